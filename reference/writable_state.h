#pragma once
// The reference windows' state to change: only reference/ includes this header (the build
// defines KRON_FOLDER_REFERENCE for reference/'s sources, KRON_WRITES_ALL_STATES for tests
// and benchmarks). Other folders read searchQuery() and change it through the reference's
// named functions, so a write from elsewhere does not compile.
// The types are only declared here: a source includes the state's own header too, so this
// header includes none of its folder's and closes no include loop.

#if !defined(KRON_FOLDER_REFERENCE) && !defined(KRON_WRITES_ALL_STATES)
#error "reference/writable_state.h compiles in reference/ only: read the state, change it through its functions"
#endif

#include <cstdint>

namespace reference {

struct SearchQuery;
struct TermTableState;
struct SectionWindows;
struct PersonState;
struct ReferenceState;

// The last query (searchQuery() reads it).
SearchQuery &writableSearchQuery();

TermTableState &termTable();
int16_t &ThermCount();
SectionWindows &sectionWindows();
PersonState &personState();
ReferenceState &referenceState();

} // namespace reference
