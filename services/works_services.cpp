#include "services/works_services.h"

#include "platform/runtime/program_state.h"

WorksServices &works() { return plat::service<WorksServices>(); }

void setWorksServices(WorksServices *services) { plat::installService(services); }

namespace {

struct SharedWorksState {
    bool ViewerOpen = false;
};

} // namespace

bool viewerOpen() { return plat::program().part<SharedWorksState>().ViewerOpen; }

void setViewerOpen(bool open) { plat::program().part<SharedWorksState>().ViewerOpen = open; }
