#pragma once
// The shell's state to change: only shell/ includes this header (the build defines
// KRON_FOLDER_SHELL for shell/'s sources, KRON_WRITES_ALL_STATES for tests and benchmarks,
// which set states up). Other folders read shell::state() and change it through the shell's
// named functions, so a write from elsewhere does not compile.

#if !defined(KRON_FOLDER_SHELL) && !defined(KRON_WRITES_ALL_STATES)
#error "shell/writable_state.h compiles in shell/ only: read shell::state(), change it through the shell's functions"
#endif

#include "shell/state.h"

namespace shell {

ShellState &writableState();

} // namespace shell
