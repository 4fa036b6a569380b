#pragma once
// startprog/'s state to change: only startprog/ includes this header (the build defines
// KRON_FOLDER_STARTPROG for startprog/'s sources, KRON_WRITES_ALL_STATES for tests and benchmarks,
// which set states up). Other folders do not reach this state, so a write from elsewhere
// does not compile.

#if !defined(KRON_FOLDER_STARTPROG) && !defined(KRON_WRITES_ALL_STATES)
#error "startprog/writable_state.h compiles in startprog/ only: change its state through startprog/'s functions"
#endif

#include "startprog/start_program.h"

namespace startprog {

StartState &startState();

} // namespace startprog
