#include "works/works_frame.h"

#include "lecture/fr_photo.h"
#include "platform/forms/screen.h"
#include "services/journal_services.h"
#include "shell/scramble.h"
#include "shell/state.h"
#include "stage/illustration.h"
#include "works/works_state.h"
#include "works/writable_state.h"

namespace works {

namespace {

plat::FormSlot<MDIFrmForm> g_frame;

// The frame's window of that name, or nullptr.
QMdiSubWindow *subWindow(const char *name)
{
    const MDIFrmForm *frame = g_frame.peek();
    if (!frame)
        return nullptr;
    for (QMdiSubWindow *window : frame->Area->subWindowList())
        if (window->objectName() == QLatin1String(name))
            return window;
    return nullptr;
}

} // namespace

MDIFrmForm::MDIFrmForm() : plat::Form(plat::Form::Hosted)
{
    setName(QStringLiteral("MDIFrm"));
    setVisible(false);
    Move(0, 0, plat::host().width() * plat::kTwipsPerPixel, plat::host().height() * plat::kTwipsPerPixel);
    Area = new QMdiArea(this);
    Area->setObjectName(QStringLiteral("Area"));
    // Viewer and editor keep the places they were given: a click into one never
    // maximises it because the other was maximised.
    Area->setOption(QMdiArea::DontMaximizeSubWindowOnActivation);
    Area->setGeometry(rect());
    onResize = [this] { Area->setGeometry(rect()); };
    // The window manager's close on the works is the editor's "Выход" (a changed work is
    // offered for saving, and the lecture under the works comes back), or the viewer's own
    // exit while no work is open: each window's close box does the one or the other.
    onWindowClose = [] {
        if (QMdiSubWindow *editor = subWindow(kEditorWindowName); editor && worksState().EditorOpen)
            editor->close();
        else
            CloseViewer();
    };
}

MDIFrmForm &MDIFrm() { return g_frame.get(); }

void UnloadWorksFrame() { g_frame.unload(); }

void HideWorksFrame()
{
    if (MDIFrmForm *frame = g_frame.peek())
        frame->Hide();
}

void ShowWorksFrame()
{
    MDIFrmForm &frame = MDIFrm();
    // Set at every showing, so it names the pupil working now.
    QString name;
    if (!journal::currentUser().isEmpty())
        shell::ReadUserIni(journal::currentUser(), QStringLiteral("UN"), name, QString());
    frame.setCaption(shell::state().CourseTitle + QStringLiteral("   ") + name);
    frame.Show();
    frame.ZOrder(0);
}

void PlayOnTheStage(const std::function<void()> &play)
{
    // What plays stands on a black background; the screen under the works (a section's
    // menu on its picture) comes back with its own when they close.
    const stage::KeptStageBackground background;
    lecture::FR_Photo().Show();
    HideWorksFrame();
    play();
    background.restore();
    ShowWorksFrame();
    lecture::FR_Photo().Hide();
}

QMdiSubWindow *ViewerWindow()
{
    QMdiSubWindow *window = subWindow(kViewerWindowName);
    const auto *pane = window ? dynamic_cast<const ViewerPane *>(window->widget()) : nullptr;
    return pane && pane->loaded() ? window : nullptr;
}

ViewerPane *LoadedViewerPane()
{
    QMdiSubWindow *window = ViewerWindow();
    return window ? dynamic_cast<ViewerPane *>(window->widget()) : nullptr;
}

void CloseViewer()
{
    if (QMdiSubWindow *window = ViewerWindow())
        window->close();
}

} // namespace works
