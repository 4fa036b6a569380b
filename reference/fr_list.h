#pragma once
// The literature window: the course's literature list as an open book over the background
// "book.pic". The lines are read and wrapped once when the window loads and shown two
// pages a spread: the left page FXR, the right page FXT. A click on the right page (PgDn,
// End) turns one spread forward, a click on the left page (PgUp) one back, Home back at
// most four; both pages redraw with a wipe in the direction of the turn. F3 opens the
// first literature file in the outside editor and closes; Esc and the exit label close
// (LExit's Tag "1"); F4 quits. ShowList opens it as one modal step.

#include "platform/forms/form.h"
#include "platform/fx/fxlabel.h"
#include "reference/literature.h"

namespace reference {

class FR_ListForm : public plat::Form {
    Q_OBJECT
public:
    FR_ListForm();

    plat::FxLabel *FXR = nullptr;    // left page
    plat::FxLabel *FXT = nullptr;    // right page; its font and width rule the wrapping
    plat::FxLabel *LExit = nullptr;  // exit zone over the background's own sign
    plat::FxLabel *FXPhon = nullptr; // the background

    LiteratureBook book; // the display lines, lines a page and the spread shown

    void FXT_Click(); // forward
    void FXR_Click(); // back
    void LExit_Click();
    void Form_KeyDown(int &keyCode);

private:
    void Form_Load();
};

// The window while ShowList runs it, else nullptr.
FR_ListForm *FR_ListIfOpen();

// Opens the literature window and returns when it has closed.
void ShowList();

} // namespace reference
