#include "journal/journal_services.h"

namespace {
PlaceholderJournal g_placeholder;
JournalServices *g_installed = nullptr;
JournalState g_state;
} // namespace

JournalServices &journal() { return g_installed ? *g_installed : g_placeholder; }

void setJournalServices(JournalServices *services) { g_installed = services; }

JournalState &journalState() { return g_state; }
