#pragma once
// The reference windows' state to change: only reference/ includes this header (the build
// defines KRON_FOLDER_REFERENCE for reference/'s sources, KRON_WRITES_ALL_STATES for tests
// and benchmarks). Other folders read searchQuery() and change it through the reference's
// named functions, so a write from elsewhere does not compile.

#if !defined(KRON_FOLDER_REFERENCE) && !defined(KRON_WRITES_ALL_STATES)
#error "reference/writable_state.h compiles in reference/ only: read the state, change it through its functions"
#endif

#include "reference/fr_pers.h"
#include "reference/reference_state.h"
#include "reference/section_windows.h"
#include "reference/term_index.h"
#include "reference/word_search.h"

namespace reference {

// The last query (searchQuery() reads it).
SearchQuery &writableSearchQuery();

TermTableState &termTable();
int16_t &ThermCount();
SectionWindows &sectionWindows();
PersonState &personState();
ReferenceState &referenceState();

} // namespace reference
