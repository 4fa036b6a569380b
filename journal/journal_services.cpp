/*
 * Looks up and installs the journal service and gives access to the JournalState in the program
 * state.
 */
#include "services/journal_services.h"

#include "platform/runtime/program_state.h"

JournalServices &journal() { return plat::service<JournalServices, PlaceholderJournal>("journal"); }

void setJournalServices(JournalServices *services) { plat::installService(services); }

JournalState &journalState() { return plat::program().part<JournalState>(); }
