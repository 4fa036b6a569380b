#include "services/setup_services.h"

#include "platform/runtime/program_state.h"

SetupServices &setup() { return plat::service<SetupServices>(); }

void setSetupServices(SetupServices *services) { plat::installService(services); }
