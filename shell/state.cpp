#include "shell/state.h"

#include "platform/runtime/program_state.h"

namespace shell {

ShellState &state() { return plat::program().part<ShellState>(); }

void resetShellState() { shell::state() = ShellState(); }

} // namespace shell
