#pragma once
// works/'s state to change: only works/ includes this header (the build defines
// KRON_FOLDER_WORKS for works/'s sources, KRON_WRITES_ALL_STATES for tests and benchmarks,
// which set states up). Other folders do not reach this state, so a write from elsewhere
// does not compile.

#if !defined(KRON_FOLDER_WORKS) && !defined(KRON_WRITES_ALL_STATES)
#error "works/writable_state.h compiles in works/ only: change its state through works/'s functions"
#endif

#include "works/works_state.h"

namespace works {

WorksState &worksState();

} // namespace works
