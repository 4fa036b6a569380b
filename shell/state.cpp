#include "shell/state.h"

namespace {
ShellState g_state;
}

ShellState &shell() { return g_state; }

void resetShellState() { g_state = ShellState(); }
