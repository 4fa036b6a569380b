#pragma once
// A command's arguments as the interpreter hands them on (script/arguments.h has the
// conversions every command uses on them).

#include <QString>
#include <array>

namespace script {

// Arguments a1 to a10 of a command; index 0 is unused so the numbers read as in scripts.
using CommandArgs = std::array<QString, 11>;

} // namespace script
