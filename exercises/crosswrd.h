#pragma once
// The crossword window CrossWrd: one crossword question of a test over the lecture
// picture frame. A text box per letter cell, the word numbers, the two headings with
// their clue lists over the crossword's background; the pupil types one Russian capital
// a cell and presses the ready label "Ответ готов". The grid's rules live in
// CrosswordGrid (crossword_grid.h); this window only applies them to its controls. It is
// loaded for each crossword, started by a change of its hidden check box `display`, and
// unloaded when the crossword has been judged.

#include "exercises/crossword_file.h"
#include "exercises/crossword_grid.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/fx/fxlabel.h"
#include "platform/fx/fxpicture.h"

#include <array>
#include <functional>
#include <cstdint>

namespace exercises {

class CrossWrdForm : public plat::Form {
    Q_OBJECT
public:
    CrossWrdForm();

    plat::Image *Phon = nullptr; // the window's background picture
    std::array<plat::TextBox *, kMaxCrosswordCells> W{};
    std::array<plat::FxLabel *, kMaxCrosswordWords + 1> L{}; // L(0) is never used
    std::array<plat::FxLabel *, 2> define{};                 // headings: 0 vertical, 1 horizontal
    std::array<plat::FxLabel *, 2> quest{};                  // clue lists: 0 vertical, 1 horizontal
    plat::Label *test = nullptr;                             // measures a heading
    plat::FxLabel *invis = nullptr;                          // the ready label
    plat::FxLabel *cap = nullptr;                            // caption: styled and filled, never shown
    plat::FxPic *Pict = nullptr;                             // loads the background picture
    plat::ListBox *Abc = nullptr;                            // the on-screen alphabet
    plat::CheckBox *display = nullptr;                       // a change of its value starts the crossword

    int16_t ExerciseEntry = 0; // the crossword's number in the test's CrosswordRegistry
    // Shows the background picture on the test page beneath too (OpenCrossword sets it).
    std::function<void(const QImage &)> GroundBeneath;
    int CurrentCell = 0;
    QString PicturePath;
    CrosswordEntry Entry; // the layout of the crossword shown
    CrosswordGrid Grid;

    void display_Click();
    void W_Change(int i);
    void W_GotFocus(int i);
    void W_KeyDown(int i, int &keyCode, int shift);
    void Abc_Click();
    void invis_Click();
    void CheckCrossword();
    void Form_Click();

private:
    void Form_Load();
    CrosswordGeometry geometry() const;
    // A heading over its clue list; the rectangle's Top moves below it.
    void showHeading(int direction, const CrosswordEntry &before, PlaceRect &rect);
    void placeWordControls(int firstCell, int number);
    // The steps of display_Click.
    CrosswordSection readSection() const;
    void placeSteps(const CrosswordSection &section);
    void showGroundAndReady();
    void giveFocus(int i);
    bool eventFilter(QObject *watched, QEvent *event) override;
    // The cell a letter typed or chosen on cell i goes to (the focus then goes there).
    int cellTaking(int i, const QString &typed);
    bool m_writing = false; // the window itself writes a cell's text
    // The twin on a crossing the focus moved on to from the cell just filled, while it
    // keeps the focus; -1 otherwise.
    int m_movedOnto = -1;
};

// The crossword window while it is loaded, else nullptr.
CrossWrdForm *CrossWrdIfOpen();

// The question display's start of crossword `entry` (1-based in the test's
// CrosswordRegistry): loads the window, flips `display`, fills the alphabet and brings the
// window to the front. A crossword that cannot be read ends the program.
// `groundBeneath` shows the crossword's background picture on the test page beneath it too
// (none without a page).
CrossWrdForm &OpenCrossword(int16_t entry, std::function<void(const QImage &)> groundBeneath = {});
// OpenCrossword, then waits while the window is visible and unloads it.
void RunCrossword(int16_t entry, std::function<void(const QImage &)> groundBeneath = {});

} // namespace exercises
