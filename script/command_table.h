#pragma once
// The interpreter's command words as a table. Each entry is the word (compared in exact
// case), the range of arguments a script line gives it, its handler and one line that says
// what it does; the entries are grouped by the subsystem that carries them out. Adding a
// word is one entry in its group plus its handler.
//
// The entries themselves are in command_words.cpp: the words join every part of the
// interpreter (Call runs a level, whose lines come back through the dispatcher), so the
// table stands above all of them while this header, which the dispatcher reads it
// through, stands below.

#include "script/arguments.h"

#include <QStringView>
#include <vector>

namespace script {

struct CommandSpec {
    const char16_t *word;
    int16_t minArgs; // the arguments (a1 to a10) the word reads; fewer or more are not
    int16_t maxArgs; // refused, only traced (the script format never refused them)
    void (*run)(const CommandArgs &args);
    const char *about;
};

struct CommandGroup {
    const char *subsystem; // "interpreter", "style", "lecture", "stage", "reference", "exercises"
    std::vector<CommandSpec> commands;
};

// Every group with its words.
const std::vector<CommandGroup> &CommandGroups();

// The entry of a word; nullptr when no group has it.
const CommandSpec *FindCommand(QStringView word);

} // namespace script
