/*
 * Reaches the setup services through the platform's service lookup and installs an implementation
 * by pointer.
 */
#include "services/setup_services.h"

#include "platform/runtime/program_state.h"

SetupServices &setup() { return plat::service<SetupServices, PlaceholderSetup>("setup"); }

void setSetupServices(SetupServices *services) { plat::installService(services); }
