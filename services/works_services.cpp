#include "services/works_services.h"

#include "platform/runtime/program_state.h"

WorksServices &works() { return plat::service<WorksServices>(); }

void setWorksServices(WorksServices *services) { plat::installService(services); }

WorksState &worksState() { return plat::program().part<WorksState>(); }
