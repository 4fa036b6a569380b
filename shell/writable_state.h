#pragma once
// The shell's state to change: only shell/ includes this header (the build defines
// KRON_FOLDER_SHELL for shell/'s sources, KRON_WRITES_ALL_STATES for tests and benchmarks,
// which set states up). Other folders read shell::state() and change it through the shell's
// named functions, so a write from elsewhere does not compile.
// The types are only declared here: a source includes the state's own header too, so this
// header includes none of its folder's and closes no include loop.

#if !defined(KRON_FOLDER_SHELL) && !defined(KRON_WRITES_ALL_STATES)
#error "shell/writable_state.h compiles in shell/ only: read shell::state(), change it through the shell's functions"
#endif

namespace shell {

struct ShellState;

ShellState &writableState();

} // namespace shell
