#include "works/works_services.h"

namespace {
PlaceholderWorks g_placeholder;
WorksServices *g_installed = nullptr;
WorksState g_state;
} // namespace

WorksServices &works() { return g_installed ? *g_installed : g_placeholder; }

void setWorksServices(WorksServices *services) { g_installed = services; }

WorksState &worksState() { return g_state; }
