#pragma once
// The works frame MDIFrm: a hosted form over the whole screen whose MDI area holds the
// lecture and album viewer (works/fr_view.h) above the editor (works/fr_script.h). The two
// windows meet here: the viewer's menus hand their work items to the editor, and the
// editor reaches the viewer only through `ViewerPane`, so neither window's file needs the
// other's the other way round.

#include "platform/forms/form.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <functional>

namespace works {

class MDIFrmForm : public plat::Form {
    Q_OBJECT
public:
    MDIFrmForm();
    QMdiArea *Area = nullptr;
};

// What the editor asks of the viewer beside it; the viewer's form is one.
class ViewerPane {
public:
    // Loaded and not unloaded since (an unloaded viewer keeps its window made, hidden).
    virtual bool loaded() const = 0;
    // "&Вид" item 0..2: play the lecture item, lecture text, album.
    virtual void Lett_Click(int index) = 0;
    // Every link of the text into the work, after its last used row.
    virtual void Ill2Doc() = 0;
    // Switches between lecture text and album.
    virtual void LKonsp_Click() = 0;
    virtual bool lectureTextShown() const = 0;

protected:
    ~ViewerPane() = default;
};

// The names the frame's two windows go by.
inline constexpr char kEditorWindowName[] = "FR_ScriptWindow";
inline constexpr char kViewerWindowName[] = "FR_ViewWindow";

// The frame, made on first use.
MDIFrmForm &MDIFrm();
// Unloads the frame and the windows in it.
void UnloadWorksFrame();
// Hides the frame (the viewer's close does).
void HideWorksFrame();
// Shows the frame in front, its caption naming the course and the pupil working now.
void ShowWorksFrame();
// Runs `play` on the lecture screen in place of the frame: the screen is shown for it (the
// Album command hid it), the frame hidden meanwhile; then the frame comes back in front and
// the screen is hidden behind it with its own background back (the viewer's close shows
// it again: a section's menu on its picture, not on the black one links play over).
void PlayOnTheStage(const std::function<void()> &play);

// The viewer's window inside the frame while the viewer is loaded (for placing it), or nullptr.
QMdiSubWindow *ViewerWindow();
// The viewer while it is loaded, else nullptr.
ViewerPane *LoadedViewerPane();
// Unloads the viewer as its close box does (nothing when it is not loaded).
void CloseViewer();

} // namespace works
