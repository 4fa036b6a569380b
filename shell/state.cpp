#include "shell/state.h"

#include "platform/runtime/program_state.h"

ShellState &shell() { return plat::program().part<ShellState>(); }

void resetShellState() { shell() = ShellState(); }
