#pragma once
// The password prompt FR_Login: a small modal dialog before a pupil with a password enters
// a section. The caller hands it the pupil's stored PA value (ExpectedPassword), shows it
// modally and reads LoginSucceeded; tries are not limited. OK with a right password and
// Cancel both only hide the form (which ends the modal show); closing it counts as Cancel.
// When the stored value is an older plain password, UpgradedPassword holds the hash to
// store in its place after a right password.

#include "platform/forms/controls.h"
#include "platform/forms/form.h"

#include <functional>

namespace journal {

class FR_LoginForm : public plat::Form {
    Q_OBJECT
public:
    FR_LoginForm();

    plat::Label *lblLabels1 = nullptr; // "Пароль:"
    plat::TextBox *txtPassword = nullptr;
    plat::CommandButton *cmdOK = nullptr;
    plat::CommandButton *cmdCancel = nullptr;
    plat::ListBox *Abc = nullptr; // the on-screen alphabet (MouseOnly 1)

    QString ExpectedPassword;
    bool LoginSucceeded = false;
    QString UpgradedPassword;

    void cmdOK_Click();
    void cmdCancel_Click();
    void Abc_Click();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void Form_Load();
};

// Asks for the password of a stored PA value; true when it was typed right (then `typed`,
// when given, holds it). A right older plain password is replaced by its hash in the
// pupil's file `id`.
bool AskPupilPassword(const QString &id, const QString &stored, QString *typed = nullptr);

// The on-screen alphabet's entries after the Cyrillic capitals FillAbc puts in: the Latin
// capitals, the digits and "<"; and what a click on an entry does to a text.
void AddAbcTail(plat::ListBox &abc);

// The on-screen alphabet's list of a form: white, black "Arial Cyr" 9.6 bold, hidden
// until the mouse-only mode shows it.
plat::ListBox *MakeAbcList(plat::Form *form, double left, double top, double width, double height,
                           std::function<void()> onClick);

// Enter presses `ok` and Esc `cancel`, the dialog's default and cancel buttons.
void SetDialogKeys(plat::Form &form, std::function<void()> ok, std::function<void()> cancel);
QString ApplyAbcEntry(const QString &text, const QString &entry);

} // namespace journal
