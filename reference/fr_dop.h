#pragma once
// The additional-text window: one course text (the file named by the control panel's
// button 5, read by ShowDop) over the background "boar0000.pic", laid out with its links
// by the one hypertext layout, scrolled eight lines a click by the arrows Back (towards
// the start) and BTop (on), printed by LPrint. Esc and LExit close it (LExit's Tag "1"),
// F3 opens the text in the outside editor and closes, F4 quits.

#include "platform/forms/form.h"
#include "platform/fx/fxlabel.h"
#include "platform/fx/fxpicture.h"
#include "reference/linked_layout.h"

#include <QString>
#include <array>

namespace reference {

class FR_DopForm : public plat::Form {
    Q_OBJECT
public:
    static constexpr int kLinkLabels = 21; // at most 20 links become active
    static constexpr int kScrollLines = 8; // lines a click of an arrow

    FR_DopForm();

    plat::FxLabel *FXPhon = nullptr; // the background
    plat::FxLabel *FXT = nullptr;    // the text; property 42 is the scroll offset (pixels)
    std::array<plat::FxLabel *, kLinkLabels> FXPod{};
    plat::FxImage *Back = nullptr; // scrolls back towards the start
    plat::FxImage *BTop = nullptr; // scrolls on
    plat::FxLabel *LPrint = nullptr;
    plat::FxLabel *LExit = nullptr; // its Tag is the window's result

    QString Text;         // the file's lines, each ended by a CR, links in their markup
    LinkedLayout layout;  // the text as laid out last
    double LinePitch = 0; // twips
    int LinkCount = 0;

    // Lays Text out into FXT with its links (the opener calls it).
    void SetPod();
    void Back_Click();
    void BTop_Click();
    void LExit_Click();
    void LPrint_Click();
    void FXPod_Click(int index);
    void Form_KeyDown(int &keyCode);

private:
    void Form_Load();
    // Moves the text by `lines` lines (negative: back), no further back than its start and
    // no further on than where its end comes into view; the links follow.
    void scroll(plat::FxImage &arrow, int lines);
};

// The window while ShowDop runs it, else nullptr.
FR_DopForm *FR_DopIfOpen();

// Opens the additional text named by FR_Menu.Comm(5)'s target (up to "~~", without a
// final ";") and returns when the window has closed. Nothing happens while the engine
// replays or skips lines, with an empty target, or when the file cannot be opened.
void ShowDop();

} // namespace reference
