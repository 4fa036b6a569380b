/*
 * Carries out the engine's calls on the works windows: each one reaches the editor, viewer or
 * training form and shows, arranges, fills or closes it. The class has no fields; whether a work
 * is open and what the viewer shows are kept in worksState(), which SetViewerContent fills and the
 * editor calls consult. A single static instance stands behind both the default registration and
 * InstallWorks.
 */
#include "works/works_editor.h"

#include "platform/state/program_state.h"
#include "works/fr_prakt.h"
#include "works/fr_script.h"
#include "works/fr_view.h"
#include "works/run_editor.h"
#include "works/works_frame.h"
#include "works/works_state.h"
#include "works/writable_state.h"

namespace works {

void WorksEditor::ShowScript()
{
    MDIFrmForm &frame = MDIFrm();
    FR_ScriptForm &editor = FR_Script();
    QMdiSubWindow *window = ScriptEditorWindow();
    if (!worksState().EditorOpen)
        editor.StartEmptyWork();
    // The viewer on top, the editor below it, both as high as half the screen less 495 twips.
    const int w = frame.width();
    // A frame 800 high gives 400 - 33 = 367; under 266 the floor of 100 applies.
    const int half = std::max(100, frame.height() / 2 - 33);
    window->showNormal();
    window->setGeometry(0, half, w, half);
    window->show();
    ShowWorksFrame();
    if (QMdiSubWindow *viewer = ViewerWindow()) {
        viewer->showNormal();
        viewer->setGeometry(0, 0, w, half);
        viewer->raise();
    }
    // Follows the viewer's raise, so that the editor ends as the active window.
    frame.Area->setActiveSubWindow(window);
    editor.setFocus(); // the window, not a box: a focused box would select its row
}

void WorksEditor::OpenWork(const QString &path) { FR_Script().OpenWork(path); }

void WorksEditor::MaximizeEditor()
{
    FR_Script();
    ScriptEditorWindow()->showMaximized();
    MDIFrm().ZOrder(0);
}

// `cancel` is written only when CloseWork returns false; otherwise the caller's value stands, so
// it must come in as 0.
void WorksEditor::UnloadEditor(int16_t &cancel)
{
    FR_ScriptForm *editor = ScriptEditorIfLoaded();
    if (!editor || !worksState().EditorOpen)
        return;
    if (!editor->CloseWork(true))
        cancel = -1;
}

void WorksEditor::SetFrameVisible(bool visible)
{
    if (!visible) {
        HideWorksFrame();
        return;
    }
    // The frame appears only with an open work or a loaded viewer to show in it.
    const bool editor = ScriptEditorIfLoaded() && worksState().EditorOpen;
    if (!editor && !FR_ViewIfLoaded())
        return;
    ShowWorksFrame();
    // A maximized editor with an open work keeps its place in front.
    if (QMdiSubWindow *viewer = ViewerWindow(); viewer && !(editor && ScriptEditorWindow()->isMaximized()))
        viewer->raise();
}

void WorksEditor::SetViewerContent(const QString &caption, ViewerContent content, const QString &text)
{
    // The state is complete before the form is touched, so loading it cannot meet the previous
    // content.
    worksState().ViewerCaption = caption;
    worksState().ViewerShows = content;
    worksState().ViewerText = text;
    // Setting the caption loads the viewer and its frame.
    FR_ViewForm &viewer = FR_View();
    viewer.setCaption(caption);
    viewer.UpdateViewChecks();
}

void WorksEditor::ShowViewer()
{
    FR_ViewForm &viewer = FR_View();
    viewer.ScrollToTop();
    BringViewerToFront();
}

void WorksEditor::BringViewerToFront()
{
    FR_ViewForm &viewer = FR_View();
    ShowWorksFrame();
    if (QMdiSubWindow *window = ViewerWindow()) {
        window->show();
        window->raise();
        MDIFrm().Area->setActiveSubWindow(window);
    }
    viewer.Form_Resize(); // the text may have changed under it
    viewer.setFocus();
}

void WorksEditor::ShowTraining() { FR_Prakt().Show(); }

bool WorksEditor::TrainingVisible()
{
    const FR_PraktForm *window = FR_PraktIfLoaded();
    return window && window->Visible();
}

void WorksEditor::UnloadTraining() { UnloadPrakt(); }

// Without the qualifier the name would find this member and recurse.
void WorksEditor::RunEditor(const QString &file, const QString &position) { works::RunEditor(file, position); }

namespace {

// Built on the first call, so it does not depend on the order of static initialization.
WorksEditor &worksEditor()
{
    static WorksEditor editor;
    return editor;
}

// works::services() serves the editor while nothing is installed (the start-up installs it too).
const bool g_registered =
    (plat::registerDefaultService<WorksServices>([]() -> WorksServices & { return worksEditor(); }), true);

} // namespace

void InstallWorks() { works::setServices(&worksEditor()); }

} // namespace works
