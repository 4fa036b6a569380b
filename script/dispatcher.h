#pragma once
// The command dispatcher: one command line of a lecture script, found by its word in the
// command table (script/command_table.h, exact case) and performed; and the orderly end
// of the program.

#include "script/arguments.h"

#include <QString>
#include <vector>

namespace script {

// Runs one command line. True only when its word is unknown and the line (trimmed, cut
// before a "~~" comment) neither begins with "'" nor ends with ":"; false for empty,
// comment and label lines and for every known command. Re-entrant: a command that waits
// may let other commands run.
bool ExecCommand(const QString &line);

// True when ExecCommand would find the line's word unknown; runs nothing, traces nothing.
bool IsUnknownCommand(const QString &line);

// Runs the commands of a " : " list in order through ExecCommand and stops at the first
// unknown one. A separator between "<a" and the next ">" belongs to a link. The text is
// consumed: afterwards it holds what was left when the list stopped.
void ExecCommandLine(QString &text);

// Ends the program: the pupil's session, the sound volume, the works editor, the video
// window and the script files of every level, then the process ends with the code (0, or
// 1 after a fatal message).
[[noreturn]] void QuitProgram(int exitCode = 0);

} // namespace script
