#pragma once
// The class journal's window FR_Jorn as the journal loop (ShowJorn) drives it: the
// background FXPhon, the pupil rows Uchenik(0..11) (a row's Tag is empty while no pupil
// is registered in it), the exit zone LExit whose Tag is the window's result ("1" when
// the pupil leaves, "Call \R<section>" when a section was chosen) and the hint label Help.
//
// Until the journal itself is built this is a minimal window: the rows show their Tags,
// a click on a row with a pupil chooses the first section ("Call \R1"), a move over a
// free row shows the registration hint, and Esc or the exit zone leave.

#include "platform/forms/controls.h"
#include "platform/forms/form.h"

#include <array>

class FR_JornForm : public plat::Form {
    Q_OBJECT
public:
    FR_JornForm();

    static constexpr int kRows = 12;
    plat::PictureBox *FXPhon = nullptr;          // the background picture
    std::array<plat::Label *, kRows> Uchenik{};  // the pupil rows; row 0 shows a sample entry
    plat::Label *LExit = nullptr;                // "Выход"
    plat::Label *Help = nullptr;                 // the journal's hint

    // The row's hint as if the mouse were over it.
    void Uchenik_MouseMove(int row, int button = 0, int shift = 0, double x = 0, double y = 0);
    void Uchenik_Click(int row);
    void LExit_Click();
    void Form_KeyDown(int &keyCode);
    // Showing the window shows each row's Tag as its text.
    void setVisible(bool on) override;

private:
    void Form_Load();
};
