#pragma once
// stage/'s state to change: only stage/ includes this header (the build defines
// KRON_FOLDER_STAGE for stage/'s sources, KRON_WRITES_ALL_STATES for tests and benchmarks,
// which set states up). Other folders do not reach this state, so a write from elsewhere
// does not compile.
// The types are only declared here: a source includes the state's own header too, so this
// header includes none of its folder's and closes no include loop.

#if !defined(KRON_FOLDER_STAGE) && !defined(KRON_WRITES_ALL_STATES)
#error "stage/writable_state.h compiles in stage/ only: change its state through stage/'s functions"
#endif

namespace stage {

struct StageState;
struct TickerState;

StageState &stageState();
TickerState &tickerState();

} // namespace stage
