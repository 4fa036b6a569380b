#pragma once
// The person window: one biography of the person file with its title (name and life
// dates), its portrait and, below edition 20, a row of buttons for the alternate portraits;
// the text scrolls by two lines a step, prints under "Персоналии", and its "Pers" links
// stay in the window: the person left is pushed on a back stack of twenty (with its scroll
// offset), which Esc and the exit label walk back before the window closes. A press on the
// portrait shows it enlarged in the picture viewer; resting on it shows its caption.
// Opened by ShowPers, up to five deep (reference/section_windows.h).

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/fx/fxlabel.h"
#include "platform/fx/fxpicture.h"
#include "reference/linked_layout.h"

#include <QString>
#include <array>
#include <utility>
#include <vector>

namespace reference {

// What the person shown last left for the portrait handlers.
struct PersonState {
    QString PortraitPath;     // "\Pers\" + the portrait code, without ".pic"
    QString PortraitCaptions; // the caption field, "+"-separated, "" without one
};

class FR_PersForm : public plat::Form {
    Q_OBJECT
public:
    static constexpr int kLinkLabels = 141; // at most 140 links become active
    static constexpr int kBackStackSize = 20;
    static constexpr int kPortraits = 9;

    FR_PersForm();

    plat::FxLabel *FXPhon = nullptr;         // the background "foto.pic"
    plat::FxLabel *FXT = nullptr;            // the biography; property 42 is its offset (pixels)
    plat::FxLabel *FXTitle = nullptr;        // name and life dates
    plat::ControlArray<plat::FxLabel> FXPod; // link labels over the biography
    plat::FxLabel *Pers = nullptr;           // the name shown; a click opens the list
    plat::FxImage *Butt = nullptr;           // the arrow beside Pers (editions below 20)
    plat::ComboBox *ComboPers = nullptr;     // every person, in the hidden list's order
    plat::FxImage *Back = nullptr;           // scrolls back towards the start
    plat::FxImage *BTop = nullptr;           // scrolls on
    plat::FxLabel *LPrint = nullptr;
    plat::FxLabel *LExit = nullptr;                     // its Tag is the window's result
    plat::FxPic *Portret = nullptr;                     // the portrait; its Tag is the caption shown
    std::array<plat::FxImage *, kPortraits + 1> PicN{}; // 1..9, the portrait buttons
    plat::FxImage *PicYes = nullptr;                    // the marked button's picture
    plat::FxImage *PicNo = nullptr;                     // an unmarked button's picture
    plat::FxLabel *Help = nullptr;                      // the caption tip under the portrait

    // (list index, text offset) of the persons left through "Pers" links, latest last.
    std::vector<std::pair<int, int>> PersBackStack;
    QString Biography;        // the person's text, links in their markup
    LinkedLayout layout;      // the biography as laid out last
    double PersLinePitch = 0; // twips
    int PersLinkCount = 0;

    void Pers_Click();
    void Butt_Click();
    void ComboPers_Click();
    void Back_Click();
    void BTop_Click();
    void FXPod_Click(int index);
    void LExit_Click();
    void LPrint_Click();
    void Form_KeyDown(int &keyCode);
    void PicN_Click(int index);
    void Portret_MouseDown();
    void Portret_MouseMove();
    void FXPhon_MouseMove();
    // Lays Biography out into FXT with its links at the current offset.
    void ShowPersonText();

private:
    // The constructor's steps.
    void makePage();
    void makeNavigation();
    void makePortraits();
    void Form_Load();
    plat::FxLabel *link(int i) const { return FXPod(i); }
    void moveText(plat::FxImage &arrow, bool forward, int clicks);
};

// The person window at a depth of the stack (1 to 5), nullptr when none.
FR_PersForm *PersWindow(int depth);

// Fills the hidden person list FR_R1.ListPers from the index (LoadPersonList, which
// rebuilds a missing or stale index file) unless it holds entries already.
void FillPersonList();
// Fills the hidden person list once per run (FillPersonList), then the window's list in
// the same order, and selects the person the persons button targets (its Tag up to "~~";
// with none the edition's default person): the last of that name, else the first.
void LoadPersonIndex(FR_PersForm &window);
// The person window's opener (script command Pers, the panel's persons button).
void ShowPers();

// The person a window opens on when the persons button names none (course content).
QString DefaultPerson(int16_t edition);

} // namespace reference
