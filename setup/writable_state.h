#pragma once
// setup/'s state to change: only setup/ includes this header (the build defines
// KRON_FOLDER_SETUP for setup/'s sources, KRON_WRITES_ALL_STATES for tests and benchmarks,
// which set states up). Other folders do not reach this state, so a write from elsewhere
// does not compile.
// The types are only declared here: a source includes the state's own header too, so this
// header includes none of its folder's and closes no include loop.

#if !defined(KRON_FOLDER_SETUP) && !defined(KRON_WRITES_ALL_STATES)
#error "setup/writable_state.h compiles in setup/ only: change its state through setup/'s functions"
#endif

namespace setup {

struct BannerWeightsState;
struct HttpLimits;

BannerWeightsState &BannerWeights();
// The limits in force; a part of the program state, so tests shorten them per test.
HttpLimits &httpLimits();

} // namespace setup
