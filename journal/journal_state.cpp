/*
 * Reaches the journal's globals as one part of the program state, shared by all callers.
 */
#include "journal/journal_state.h"

#include "journal/writable_state.h"
#include "platform/state/program_state.h"

namespace journal {

JournalState &journalState() { return plat::program().part<JournalState>(); }

int16_t CurrentJournalRow() { return journalState().JournalRow; }

} // namespace journal
