#pragma once
// startprog/'s state to change: only startprog/ includes this header (the build defines
// KRON_FOLDER_STARTPROG for startprog/'s sources, KRON_WRITES_ALL_STATES for tests and benchmarks,
// which set states up). Other folders do not reach this state, so a write from elsewhere
// does not compile.
// The types are only declared here: a source includes the state's own header too, so this
// header includes none of its folder's and closes no include loop.

#if !defined(KRON_FOLDER_STARTPROG) && !defined(KRON_WRITES_ALL_STATES)
#error "startprog/writable_state.h compiles in startprog/ only: change its state through startprog/'s functions"
#endif

namespace startprog {

struct StartState;

StartState &startState();

} // namespace startprog
