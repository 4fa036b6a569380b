#pragma once
// journal/'s state to change: only journal/ includes this header (the build defines
// KRON_FOLDER_JOURNAL for journal/'s sources, KRON_WRITES_ALL_STATES for tests and benchmarks,
// which set states up). Other folders do not reach this state, so a write from elsewhere
// does not compile.
// The types are only declared here: a source includes the state's own header too, so this
// header includes none of its folder's and closes no include loop.

#if !defined(KRON_FOLDER_JOURNAL) && !defined(KRON_WRITES_ALL_STATES)
#error "journal/writable_state.h compiles in journal/ only: change its state through journal/'s functions"
#endif

namespace journal {

struct JournalState;

JournalState &journalState();

} // namespace journal
