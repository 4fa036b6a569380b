#pragma once
// The chronology window FR_Hron: the course's chronology as a scrolling text with link
// labels over a full-screen calendar picture, a decade ruler (hover shows a year, a click
// jumps to it), page up and down with a short scroll, and the exit label. ShowHron opens
// it on the chronology button's query and returns when it has been closed. What is shown
// is decided by ChronoView (chrono_layout.h); this form only applies it.

#include "platform/forms/form.h"
#include "platform/fx/fxlabel.h"
#include "reference/chrono_layout.h"

#include <array>

namespace reference {

class FR_HronForm : public plat::Form {
    Q_OBJECT
public:
    FR_HronForm();

    plat::FxLabel *FXPhon = nullptr;                        // the calendar picture
    plat::FxLabel *FXT = nullptr;                           // the text; its property 42 is the scroll offset
    std::array<plat::FxLabel *, kChronoLinkLabels> FXPod{}; // link labels
    std::array<plat::FxLabel *, 10> FXHot{};                // the decade ruler
    plat::FxLabel *Back = nullptr;                          // page up
    plat::FxLabel *BTop = nullptr;                          // page down
    plat::FxLabel *LExit = nullptr;                         // close: its Tag set ends the window
    plat::FxLabel *Help = nullptr;                          // the ruler's year tip

    ChronoView view; // held lines, layout and offset

    // Event handlers (tests call them too).
    void Form_Load();
    void Form_KeyDown(int &keyCode, int shift);
    void FXHot_MouseMove(int index, double x);
    void FXHot_Click(int index);
    void FXPhon_MouseMove();
    void FXPod_Click(int index);
    void LExit_Click();
    void Back_Click();
    void BTop_Click();

    // A new view from a query: 30 lines, laid out and shown (the opening and the ruler).
    void OpenView(const QString &query);
    void ResetChronoEntries();
    void FillChronology();
    void ShowVisibleChronoEntries();
    void hideLinkLabels();
    // The page labels, the exit label and the ruler.
    void setChrome(bool visible);

private:
    // Page up or down on the button's press.
    void pageStep(plat::FxLabel *button, bool down);
    void setTextDrawing(bool on);
    void showScrolled();
    // One page step, a ruler jump or a link runs at a time; what arrives meanwhile (its
    // events run inside the step's event pumps) is ignored.
    bool m_busy = false;
};

// The chronology window on top while one is open, else nullptr.
FR_HronForm *FR_HronIfOpen();

// Opens the chronology window on the query of the menu bar's chronology button and returns
// when it has been closed. Called again while the window is open (a link of the window
// asks for the chronology), it shows the new query in that window and returns at once.
void ShowHron();

// The year the ruler label `index` shows at x twips from its left edge.
int16_t ChronoRulerYear(int16_t edition, int index, double x, double width);

} // namespace reference
