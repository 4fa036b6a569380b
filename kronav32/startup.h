#pragma once
// The start-up of kronav32: the load handler of the start-up form.

#include <QElapsedTimer>
#include <QString>

// The command line as the program received it (without the program name).
void SetMainCommandLine(const QString &line);

// Runs the start-up: everything from reading the command line to the main script; when
// the main script returns, the program ends. Never returns.
[[noreturn]] void RunStartup();

// Started when the process starts. With the environment variable KRONAV_TRACE_STARTUP
// set, the start-up prints "startup-ms <n>" on standard error when it hands over to the
// main script (a measure for the start-up's speed), after a line "scale-factor <s>
// frame-top <twips> panel-height <twips>" with the layout it chose for the screen.
QElapsedTimer &StartupClock();
