#pragma once
// The registration form FR_User: a modal dialog over the journal after a click on an empty
// row (JournalRow names it). OK checks the entries in order (passwords alike, surname,
// first name, day, month, year), registers the pupil (journal/registration.h), hides the
// form and lets the journal fill its rows again; Cancel unloads it. With MouseOnly 1 the
// on-screen alphabet types into the text box that last lost the focus (Year too).

#include "platform/forms/controls.h"
#include "platform/forms/form.h"

#include <functional>

namespace journal {

class FR_UserForm : public plat::Form {
    Q_OBJECT
public:
    FR_UserForm();

    plat::TextBox *Surname = nullptr;
    plat::TextBox *Firstname = nullptr;
    plat::TextBox *Secondname = nullptr;
    plat::ComboBox *Day = nullptr;
    plat::ComboBox *Mounth = nullptr;
    plat::TextBox *Year = nullptr;
    plat::ComboBox *Ur = nullptr;
    plat::TextBox *Password1 = nullptr;
    plat::TextBox *Password2 = nullptr;
    plat::CommandButton *OK = nullptr;
    plat::CommandButton *Cancel = nullptr;
    plat::ListBox *Abc = nullptr;

    // Runs after a registration was written, with the form hidden: the journal hides its
    // tip and fills its rows again.
    std::function<void()> onRegistered;
    // Where the alphabet types: the text box that last lost the focus, else nullptr.
    plat::TextBox *TypingTarget() const { return m_target; }

    void OK_Click();
    void Cancel_Click();
    void Abc_Click();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Form_Load();
    plat::TextBox *m_target = nullptr;
};

} // namespace journal
