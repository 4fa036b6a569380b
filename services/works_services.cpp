/*
 * Passes service lookup and installation to plat, and keeps the viewer-open flag in the program
 * state, where its reader and writer meet.
 */
#include "services/works_services.h"

#include "platform/state/program_state.h"

namespace works {

WorksServices &services() { return plat::service<WorksServices>(); }

void setServices(WorksServices *implementation) { plat::installService(implementation); }

namespace {

struct SharedWorksState {
    // Starts false, so viewerOpen() reports a closed viewer until setViewerOpen(true) runs.
    bool ViewerOpen = false;
};

} // namespace

bool viewerOpen() { return plat::program().part<SharedWorksState>().ViewerOpen; }

void setViewerOpen(bool open) { plat::program().part<SharedWorksState>().ViewerOpen = open; }

} // namespace works
