#include "setup/setup_services.h"

namespace {
PlaceholderSetup g_placeholder;
SetupServices *g_installed = nullptr;
} // namespace

SetupServices &setup() { return g_installed ? *g_installed : g_placeholder; }

void setSetupServices(SetupServices *services) { g_installed = services; }
