#pragma once
// The glossary window: two panes side by side (pane 0 upper left, pane 1 lower right of
// the background "drower.pic"), each with a term as its title, the definition below it
// with up to 16 clickable links, and a hidden chooser of every term. A link "Therm A+B"
// replaces the term of its own pane and remembers the replaced one on a back stack of
// ten, which Esc and the exit label walk back before the window closes. Every term shown
// is written to the pupil's protocol. The window ends its step by writing "1" into
// LExit's Tag; its opener is ShowTherm (reference/show_therm.h).

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/fx/fxlabel.h"
#include "platform/fx/fxpicture.h"

#include <QString>
#include <array>
#include <utility>
#include <vector>

namespace reference {

class FR_ThermForm : public plat::Form {
    Q_OBJECT
public:
    static constexpr int kLinksPerPane = 16;
    static constexpr int kBackStackSize = 10;

    FR_ThermForm();

    std::array<plat::FxLabel *, 2> Therm{};       // pane titles
    std::array<plat::ComboBox *, 2> ComboTherm{}; // term choosers, in index order
    std::array<plat::FxLabel *, 2> FXT{};         // definitions
    std::array<plat::FxImage *, 2> Butt{};        // arrow buttons (editions below 20)
    plat::ControlArray<plat::FxLabel> FXPod;      // link labels; FXPod(2i + p) belong to pane p
    plat::FxLabel *LExit = nullptr;               // its Tag is the window's result
    plat::FxLabel *FXPhon = nullptr;              // the background

    // (list index the pane showed, pane), latest last.
    std::vector<std::pair<int, int>> ThermBackStack;
    double LinePitch = 0; // twips
    int LinkCount = 0;    // links placed in the pane laid out last

    // Shows the term chosen in ComboTherm(pane) in that pane (also raised by setting the
    // chooser's ListIndex).
    void ComboTherm_Click(int pane);
    // Lays a definition (links in their markup) out into FXT(pane) with the pane's link
    // labels.
    void ShowTermText(int pane, const QString &definition);
    void FXPod_Click(int index);
    void LExit_Click();
    void Therm_Click(int pane);
    void Butt_Click(int pane);
    void Form_KeyDown(int &keyCode);

    // The pane's link labels FXPod(2i + pane), i = 0 .. 15.
    plat::FxLabel *paneLink(int pane, int i) const { return FXPod(2 * i + pane); }

private:
    void Form_Load();
};

// Fills both term lists from the loaded table and selects the terms that the glossary
// button's target FR_Menu.Comm(3) names: "<left>+<right>", or one term for the left pane
// (the part from "~~" on is the button's tooltip). Unnamed or unknown terms give way to
// the first term on the left and the last one on the right. Loads the table first when
// none is loaded.
void FillTermList(FR_ThermForm &window);
// Loads the table when none is loaded; then, when there are terms and the window's left
// title is visible, fills its lists.
void LoadTermIndex(FR_ThermForm &window);

} // namespace reference
