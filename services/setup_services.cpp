/*
 * Forwards lookup and installation to plat's service registry, keeping no pointer here.
 */
#include "services/setup_services.h"

#include "platform/state/program_state.h"

namespace setup {

SetupServices &services() { return plat::service<SetupServices>(); }

void setServices(SetupServices *implementation) { plat::installService(implementation); }

} // namespace setup
