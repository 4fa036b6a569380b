#pragma once
// Making sure the course content is reachable: the program folder stands for the drive,
// and marker files tell which disc of the course it holds.

#include <cstdint>

namespace shell {

// Returns once ProgramFolder\main.scr exists; asks for the disc meanwhile and ends the
// program when the user cancels.
void CheckDiscPresent();
// The number (1..ExtraDiscCount + 1) of the course disc in the drive. Asks until a disc of
// the course is there (ten seconds after each OK); ends the program on Cancel.
int16_t GetDiscNumber();
// Asks for the disc that holds the paragraph until it is in the drive: 1 when it is,
// 2 when the user cancelled, 0 without asking while the idle demonstration runs (which is
// then marked interrupted). Sets PresentDisc after every try.
int16_t AskForDisc(int16_t paragraph);

} // namespace shell
