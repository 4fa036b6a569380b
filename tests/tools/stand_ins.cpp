/*
 * Supplies the viewer part of PlaceholderWorks and registers the placeholders as default services.
 * A loader calls SetViewerContent first, which leaves the content in the shared works state, and
 * then ShowViewer.
 */
#include "tests/tools/stand_ins.h"

#include "platform/runtime/trace.h"
#include "platform/state/program_state.h"
#include "tests/tools/viewer_standin.h"
#include "works/works_state.h"
#include "works/writable_state.h"

void PlaceholderWorks::SetViewerContent(const QString &caption, works::ViewerContent content, const QString &text)
{
    works::worksState().ViewerCaption = caption;
    works::worksState().ViewerShows = content;
    works::worksState().ViewerText = text;
}

void PlaceholderWorks::ShowViewer() { ShowViewerStandIn(); }

void PlaceholderWorks::BringViewerToFront() { ShowViewerStandIn(); }

namespace {

template <class Interface, class StandIn> void registerStandIn(const char *subsystem)
{
    // Static so that the captureless lambda can use it; each pair of types has its own copy, fixed
    // by the first call.
    static const char *name = subsystem;
    plat::registerDefaultService<Interface>([]() -> Interface & {
        // Built on the first request and shared by later ones, while the trace line is written at
        // each request.
        static StandIn standIn;
        plat::trace(plat::TraceTopic::StandIns, QString::fromLatin1(name));
        return standIn;
    });
}

} // namespace

void registerStandIns()
{
    registerStandIn<reference::ReferenceServices, PlaceholderReference>("reference");
    registerStandIn<exercises::ExerciseServices, PlaceholderExercises>("exercises");
    registerStandIn<journal::JournalServices, PlaceholderJournal>("journal");
    registerStandIn<works::WorksServices, PlaceholderWorks>("works");
    registerStandIn<setup::SetupServices, PlaceholderSetup>("setup");
}
