#pragma once
// Fatal conditions of the engine: a message, then the program ends with a non-zero code.

#include <QString>

inline constexpr int kFatalExitCode = 1;

// Shows the message (style as MsgBox takes it) and ends the program through EndProgram.
[[noreturn]] void EndWithMessage(const QString &text, int style);
