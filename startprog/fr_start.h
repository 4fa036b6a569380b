#pragma once
// The start program's windows: the start form FR_Start ("Запустить программу ...?" with
// "Да", "Нет", "О программе" and "Настройка программы") and the about box FR_Licen. The
// start form's load is the whole start-up sequence.

#include "platform/forms/controls.h"
#include "platform/forms/form.h"

#include <QString>
#include <cstdint>

class TovrelButton;

namespace startprog {

class FR_StartForm : public plat::Form {
    Q_OBJECT
public:
    FR_StartForm();

    plat::Label *Label1 = nullptr;
    TovrelButton *Command1 = nullptr; // "Да"
    TovrelButton *Command2 = nullptr; // "Нет"
    TovrelButton *Command3 = nullptr; // "О программе"
    TovrelButton *Command4 = nullptr; // "Настройка программы"
    // The installer offers answered in this run (-1), one flag a slot.
    int16_t OfferAsked[8] = {};

    // The start-up sequence for this command line (the arguments joined by blanks).
    // Ends the program through End() where another copy was started or the course runs
    // already; shows the form, or runs "Да" at once in an installation run.
    void Form_Load(const QString &commandLine);

    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();

protected:
    void closeEvent(QCloseEvent *event) override;
};

class FR_LicenForm : public plat::Form {
    Q_OBJECT
public:
    FR_LicenForm();

    plat::Label *Label1 = nullptr;
    plat::TextBox *Text1 = nullptr;
    TovrelButton *Cancel = nullptr; // "Выход"

protected:
    void closeEvent(QCloseEvent *event) override;
};

FR_StartForm &FR_Start();
FR_StartForm *FR_StartIfLoaded();
FR_LicenForm *FR_LicenIfLoaded();
void UnloadFR_Start();
void UnloadFR_Licen();
// Every form of the start program, the settings dialog and the black cover too
// (start_answers.cpp, which stands above them all).
void UnloadStartForms();

// The modal wait of the start form: disabled while the window is shown, then back in front.
void WaitWhileShown(FR_StartForm &start, plat::Form &window);

// Ends the start program (tests put a recorder in its place: startState().end).
void End(int code = 0);

} // namespace startprog
