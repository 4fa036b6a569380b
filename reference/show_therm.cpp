#include "reference/show_therm.h"

#include "reference/fr_therm.h"
#include "reference/writable_state.h"
#include "stage/fr_pic.h"
#include "services/reference_services.h"
#include "reference/section_windows.h"
#include "reference/term_index.h"

#include "reference/linked_text.h"
#include "platform/forms/screen.h"
#include "script/engine_state.h"
#include "shell/state.h"
#include "lecture/fr_photo.h"
#include "stage/modal_step.h"
#include "stage/screen_pictures.h"
#include "reference/reference_state.h"

namespace reference {

namespace {

// A new window: the lists over the titles, the background, the panes, the terms.
void prepareNewWindow(FR_ThermForm &w)
{
    const bool arrows = shell::state().EditionNumber < 20;
    for (int p = 0; p < 2; ++p) {
        w.ComboTherm[p]->Move(w.Therm[p]->Left(), w.Therm[p]->Top());
        w.ComboTherm[p]->setWidth(w.Therm[p]->Width() + (arrows ? w.Butt[p]->Width() : 0));
    }
    w.Therm[0]->ZOrder(0);

    // The background, as every stacked window takes it: through the viewer's holder.
    w.FXPhon->setProp(plat::FxProp::CaptureState, 1);
    stage::LoadZastPicture(QStringLiteral("drower.pic"));
    plat::FxPic &holder = *stage::FR_Pic().FXPic1;
    w.FXPhon->setProp(plat::FxProp::Picture, holder.Picture());
    w.Show();
    w.FXPhon->Command(108);
    plat::DoEvents();
    lecture::FR_Photo().setVisible(false);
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

// The window kept hidden gives up its pictures until it shows again: the background (and
// its scaled copy kept for the next opening), the panes' grabs of it and what the panes and
// titles show, some 20 MB at scale 3 that would otherwise stand beside the next windows'.
// A background with a transition of its own keeps it.
void setAside(FR_ThermForm &w)
{
    if (w.FXPhon->propInt(plat::FxProp::Effect) != 0)
        return;
    w.FXPhon->setProp(plat::FxProp::Picture, QImage());
    w.FXPhon->forgetShownImage();
    stage::ForgetZastPicture(QStringLiteral("drower.pic"));
    for (int p = 0; p < 2; ++p) {
        w.FXT[p]->setProp(plat::FxProp::CaptureState, 2); // the grabs only a transition would start from
        w.FXT[p]->forgetShownImage();
        w.Therm[p]->forgetShownImage();
    }
}

// The background again, the same pixels as at the first opening, before the window shows.
void takeBackBackground(FR_ThermForm &w)
{
    if (!w.FXPhon->Picture().isNull())
        return;
    stage::LoadZastPicture(QStringLiteral("drower.pic"));
    plat::FxPic &holder = *stage::FR_Pic().FXPic1;
    w.FXPhon->setProp(plat::FxProp::Picture, holder.Picture());
    holder.setFileName(QString());
}

} // namespace

FR_ThermForm *ThermWindow(int depth) { return SectionWindowAt<FR_ThermForm>(sectionWindows().Therm, depth); }

void ShowTherm()
{
    const std::function<FR_ThermForm *()> create = [] {
        auto *w = new FR_ThermForm;
        w->Load();
        return w;
    };
    const std::function<void(FR_ThermForm &)> show = [](FR_ThermForm &w) {
        // A table that stopped at a broken line is read again at every opening.
        ForgetIncompleteTermTable();
        if (w.ComboTherm[0]->ListCount() > 0) {
            // The window kept at depth 1: only the terms change. It comes back on top of
            // whatever is open now (the search that opened it, say), with the keyboard,
            // and the lecture screen goes as for a new window.
            takeBackBackground(w);
            w.setVisible(true);
            ComeToFront(w);
            lecture::FR_Photo().setVisible(false);
            FillTermList(w);
        } else {
            prepareNewWindow(w);
        }
    };
    OpenSectionWindow(referenceState().ThermDepth, sectionWindows().Therm, true, create, show);
    if (FR_ThermForm *kept = ThermWindow(1); kept && !kept->Visible())
        setAside(*kept);
}

} // namespace reference
