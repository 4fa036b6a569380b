#pragma once
// Making sure the course content is reachable: the program folder stands for the drive,
// and marker files tell which disc of the course it holds.

#include <cstdint>
#include <functional>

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

// The course disc in the drive: the one found last, or, while none is known, the one
// GetDiscNumber finds (and the shell keeps).
int16_t PresentDiscNumber();
// The whole course is on the disk now: no disc is asked for, and the settings file keeps
// it (Full = -1).
void MarkFullInstall();
// Whether the course folder holds the content of every disc (its D3.SCR is there):
// OneDiscLayout then puts each paragraph on disc 1.
void LookForOneDiscLayout();
// The idle demonstration's way of being interrupted by a disc prompt: it returns true when
// a demonstration ran and is now marked interrupted (AskForDisc then asks nothing).
void SetIdleDemoInterrupter(std::function<bool()> interrupt);

} // namespace shell
