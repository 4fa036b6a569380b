#include "services/works_services.h"

#include "platform/runtime/program_state.h"
#include "works/viewer_standin.h"

WorksServices &works() { return plat::service<WorksServices, PlaceholderWorks>("works"); }

void setWorksServices(WorksServices *services) { plat::installService(services); }

WorksState &worksState() { return plat::program().part<WorksState>(); }

void PlaceholderWorks::SetViewerContent(const QString &caption, ViewerContent content)
{
    worksState().ViewerCaption = caption;
    worksState().ViewerShows = content;
}

void PlaceholderWorks::ShowViewer() { ShowViewerStandIn(); }

// Makes the same call as ShowViewer, with no separate raising step.
void PlaceholderWorks::BringViewerToFront() { ShowViewerStandIn(); }
