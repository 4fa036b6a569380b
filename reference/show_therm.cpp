#include "reference/show_therm.h"

#include "reference/fr_therm.h"
#include "reference/fr_pic.h"
#include "reference/reference_services.h"
#include "reference/term_index.h"

#include "platform/forms/screen.h"
#include "script/engine_state.h"
#include "shell/state.h"
#include "stage/fr_photo.h"
#include "stage/modal_step.h"
#include "stage/screen_pictures.h"

#include <QPointer>
#include <array>

namespace {

constexpr int kMaxDepth = 5;
// Entries 1..5; entry 1 keeps its hidden window between openings.
std::array<QPointer<FR_ThermForm>, kMaxDepth + 1> g_windows;

// A new window: the lists over the titles, the background, the panes, the terms.
void prepareNewWindow(FR_ThermForm &w)
{
    const bool arrows = shell().EditionNumber < 20;
    for (int p = 0; p < 2; ++p) {
        w.ComboTherm[p]->Move(w.Therm[p]->Left(), w.Therm[p]->Top());
        w.ComboTherm[p]->setWidth(w.Therm[p]->Width() + (arrows ? w.Butt[p]->Width() : 0));
    }
    w.Therm[0]->ZOrder(0);

    // The background, as every stacked window takes it: through the viewer's holder.
    w.FXPhon->setProp(plat::FxProp::CaptureState, 1);
    LoadZastPicture(QStringLiteral("drower.pic"));
    plat::FxPic &holder = *FR_Pic().FXPic1;
    w.FXPhon->setProp(plat::FxProp::Picture, holder.Picture());
    w.Show();
    w.FXPhon->Command(108);
    plat::DoEvents();
    FR_Photo().setVisible(false);
    holder.setFileName(QString());

    for (int p = 0; p < 2; ++p) {
        w.Therm[p]->setVisible(true);
        w.FXT[p]->setProp(plat::FxProp::CaptureState, 1);
        w.FXT[p]->setVisible(true);
    }
    w.LExit->setVisible(true);
    w.FXPhon->setProp(plat::FxProp::CaptureState, 2);

    LoadTermIndex(w);

    for (int p = 0; p < 2; ++p) {
        // Editions below 20 show the arrow buttons right of the titles; 20 has none.
        w.Butt[p]->setVisible(arrows);
        if (!arrows)
            continue;
        w.Butt[p]->Move(w.Therm[p]->Left() + w.Therm[p]->Width(), w.Therm[p]->Top());
        w.Butt[p]->ZOrder(0);
    }
}

} // namespace

FR_ThermForm *ThermWindow(int depth)
{
    return depth >= 1 && depth <= kMaxDepth ? g_windows[static_cast<size_t>(depth)].data() : nullptr;
}

void ShowTherm()
{
    ReferenceState &r = referenceState();
    if (engine().SuppressInteractive != 0 || r.ThermDepth >= kMaxDepth)
        return;
    // A table that stopped at a broken line is read again at every opening.
    ForgetIncompleteTermTable();
    ++r.ThermDepth;
    plat::Screen::setMousePointer(11);
    QPointer<FR_ThermForm> &entry = g_windows[static_cast<size_t>(r.ThermDepth)];
    if (!entry) {
        entry = new FR_ThermForm;
        entry->Load();
    }
    FR_ThermForm *window = entry.data();

    if (window->ComboTherm[0]->ListCount() > 0) {
        // The window kept at depth 1: only the terms change.
        window->setVisible(true);
        FillTermList(*window);
    } else {
        prepareNewWindow(*window);
    }

    // Windows opened from this one meanwhile have come and gone: the depth is ours again.
    if (r.ThermDepth == 1)
        WaitFormExit(*window);
    else
        RunFormModal(window);
    g_windows[static_cast<size_t>(r.ThermDepth)] = window;
    --r.ThermDepth;
}
