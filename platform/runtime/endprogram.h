#pragma once
// The one way the program ends (End, Stop, fatal messages): runs the closing steps that
// were registered, closes every file by handle, flushes output and ends the process.

#include <functional>

namespace plat {

// Registers a closing step; steps run once, latest first.
void addClosingStep(std::function<void()> step);
// Removes every registered step (tests).
void clearClosingSteps();
// Runs the steps and ends the process with the given code. Never returns.
[[noreturn]] void EndProgram(int exitCode = 0);

} // namespace plat
