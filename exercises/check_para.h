#pragma once
// The test window CheckPara: one question of a paragraph test or of in-lecture questions
// at a time over the lecture picture frame. Choice questions (answers with mark boxes and
// fill-in boxes in the question text) and term questions (a term list per definition)
// are answered here and judged when the pupil clicks the ready label "Ответ готов";
// crosswords, tables and script records run to their end while the window waits. The
// test runner (test_runner.h) creates it for each run.

#include "exercises/check_schemes.h"
#include "exercises/test_runner.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/fx/fxlabel.h"
#include "platform/fx/fxpicture.h"

#include <array>

namespace exercises {

class CheckParaForm : public plat::Form {
    Q_OBJECT
public:
    CheckParaForm();

    plat::Image *Phon = nullptr;    // the page's background picture
    plat::FxLabel *invis = nullptr; // the ready label
    plat::FxLabel *quest = nullptr;
    plat::FxLabel *cap = nullptr;
    plat::FxPic *Pict = nullptr; // loads the background; shows the extra picture
    std::array<plat::FxLabel *, 15> answ{};
    std::array<plat::ComboBox *, 15> thermin{};
    std::array<plat::TextBox *, 13> Inp{};
    std::array<plat::FxLabel *, 10> FXPod{};
    plat::ListBox *Abc = nullptr;
    plat::Label *test = nullptr; // measuring label

    int CurrentFragment = 1;
    int LinkCount = 0;
    int BlankCount = 0;
    int BlankFocus = 0;

    // Shows fragment `number` (advanced when something was shown): -1 a question waits
    // for the ready click, -2 an exercise or script has run, 0 past the last fragment.
    int ShowFragment(int &number);
    void invis_Click();
    void CheckAnswer();
    void answ_Click(int index);
    void Abc_Click();
    void FXPod_Click(int index);
    void Form_Click();

private:
    void Form_Load();
    void HideFragmentControls();
    void ResetFragmentControls();
    void ShowFragmentControls();
    // Lays the question's markup out into quest with its blanks and links; returns the
    // text shown (the markup's display form).
    QString layOutMarkup(const QString &markup);
    void choiceLayout(TestFragment &f);
    void termLayout(TestFragment &f);
    void endTest();
    // A crossword's or a table's background picture, shown on the page beneath it too.
    void showGround(const QImage &ground);
    QImage markPicture(bool marked) const;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Which answer rows and term boxes the layout placed (shown and judged).
    std::array<bool, 15> m_placedAnswers{};
    std::array<bool, 15> m_placedCombos{};
};

// The window of the running test, else nullptr.
CheckParaForm *CheckParaIfOpen();

// The test runner's window maker for the real window.
std::unique_ptr<TestWindow> MakeCheckParaWindow();

// The exercise services of the script engine with the real test window, installed at
// start-up.
void InstallExercises();

} // namespace exercises
