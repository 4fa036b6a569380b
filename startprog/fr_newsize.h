#pragma once
// The settings dialog of the start program: the main program's options, its two folders,
// the four font substitutes and the display mode, read from and written to the settings
// file KRONAV<nn>.INI. Loading it reads the settings and the display modes anew.

#include "platform/forms/controls.h"
#include "platform/forms/form.h"

#include <array>

namespace startprog {

class FR_NewSizeForm : public plat::Form {
    Q_OBJECT
public:
    FR_NewSizeForm();

    // Options of the program.
    plat::CheckBox *CHrap = nullptr;
    plat::TextBox *Hrap = nullptr;
    plat::Label *Label7 = nullptr;
    plat::CheckBox *CRolik = nullptr;
    plat::CheckBox *CFTP = nullptr;
    plat::CheckBox *CExtern = nullptr;
    plat::CheckBox *CUdvoen = nullptr;
    plat::CheckBox *CMouse = nullptr;
    plat::CheckBox *CTest = nullptr;
    plat::CheckBox *CHumor = nullptr;
    plat::CheckBox *CAnim = nullptr;
    // Display mode.
    plat::Label *Label3 = nullptr;
    plat::Label *Label1 = nullptr;
    plat::ComboBox *cboMode = nullptr;
    plat::CheckBox *Check1 = nullptr;
    plat::Label *LabelReg = nullptr;
    plat::CommandButton *cmdSetMode = nullptr;
    // Folders.
    plat::Label *Label8 = nullptr;
    plat::TextBox *CDDIR = nullptr;
    plat::Label *Label5 = nullptr;
    plat::TextBox *WDIR = nullptr;
    plat::Label *Label10 = nullptr;
    // Fonts: 0 Sans Serif, 1 Arial, 2 Times, 3 Courier.
    std::array<plat::ComboBox *, 4> FontCombo{};
    plat::CommandButton *LSave = nullptr;
    plat::CommandButton *LExit = nullptr;

    void LSave_Click();
    void LExit_Click();
    void cmdSetMode_Click();
    // Switches to the mode of list line `index` (the start sequence, "Нет").
    void RestoreMode(int index);
    // The opener's colours on every control, the entry fields white with black text.
    void paintControls(int32_t back, int32_t fore);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void Form_Load();
    void loadModes();
    // Tries mode number n and stores it; false (after its message) when it was not set.
    bool switchTo(int n);
};

// The dialog, loaded on first use; the next use after UnloadFR_NewSize loads it anew.
FR_NewSizeForm &FR_NewSize();
FR_NewSizeForm *FR_NewSizeIfLoaded();
void UnloadFR_NewSize();

} // namespace startprog
