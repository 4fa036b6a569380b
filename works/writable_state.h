#pragma once
// works/'s state to change: only works/ includes this header (the build defines
// KRON_FOLDER_WORKS for works/'s sources, KRON_WRITES_ALL_STATES for tests and benchmarks,
// which set states up). Other folders do not reach this state, so a write from elsewhere
// does not compile.
// The types are only declared here: a source includes the state's own header too, so this
// header includes none of its folder's and closes no include loop.

#if !defined(KRON_FOLDER_WORKS) && !defined(KRON_WRITES_ALL_STATES)
#error "works/writable_state.h compiles in works/ only: change its state through works/'s functions"
#endif

namespace works {

struct WorksState;

WorksState &worksState();

} // namespace works
