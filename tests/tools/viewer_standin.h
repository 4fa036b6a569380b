#pragma once
// The lecture and album viewer of the works stand-in (tests/tools/stand_ins.h): a plain
// read-only window over the lecture screen with the loader's caption and text (link
// markup shown as its captions) and an exit label. Esc or the exit label closes it; its
// unload clears viewerOpen(), which ends the wait of the ViewPar and Album commands.

#include "platform/forms/controls.h"
#include "platform/forms/form.h"

class FR_ViewStandIn : public plat::Form {
    Q_OBJECT
public:
    FR_ViewStandIn();
    plat::Label *Title = nullptr;  // the caption
    plat::TextBox *Text = nullptr; // the text, read-only
    plat::Label *LExit = nullptr;  // "Выход"

    // Shows the loader's caption and text from its first line.
    void ShowText();
    void LExit_Click();
};

// Opens the viewer (or refreshes the open one) on the current caption and text, in front.
void ShowViewerStandIn();
// The viewer when it is open, else nullptr.
FR_ViewStandIn *ViewerStandInIfOpen();
