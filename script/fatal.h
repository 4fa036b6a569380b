#pragma once
// Fatal conditions of the engine: a message, then the program ends with a non-zero code.

#include <QString>

namespace script {

inline constexpr int kFatalExitCode = 1;

// Shows the message (style as MsgBox takes it; an empty title gives the program's) and
// ends the program with its closing steps (QuitProgram), so the pupil's session is closed
// and the files are given back as at any other end.
[[noreturn]] void EndWithMessage(const QString &text, int style, const QString &title = QString());

} // namespace script
