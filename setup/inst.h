#pragma once
// The installer form Inst: a minimal installation copies the section folders into the work
// folder and leaves the rest on the disc; a full one copies every disc of the course into a
// program folder. Both end with the program group and the desktop shortcut. Closing the
// form ends the program unless its Tag reads -1 (opened from the teacher panel, or the
// installation finished).

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/option_button.h"

namespace setup {

class InstForm : public plat::Form {
    Q_OBJECT
public:
    InstForm();

    plat::Label *Label3 = nullptr;
    plat::TextBox *CDDIR = nullptr;
    plat::Label *LCurdir = nullptr;
    plat::TextBox *TCurdir = nullptr;
    plat::Label *Label2 = nullptr;
    plat::TextBox *WORKDIR = nullptr;
    plat::OptionButton *Option1 = nullptr;
    plat::OptionButton *Option2 = nullptr;
    plat::Label *Label1 = nullptr;
    plat::CommandButton *OK = nullptr;
    plat::CommandButton *Command1 = nullptr;

    void Option2_Click();
    void OK_Click();
    void Command1_Click();
    // Whether closing the form leaves the program running.
    bool ClosingKeepsProgram() const;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void Form_Load();
};

InstForm &Inst();
InstForm *InstIfLoaded();
void UnloadInst();

// Our own run-time files a full installation puts into "<WorkFolder>/lib", in this order.
QStringList RuntimeFileList();
// The libraries the removal program runs on, which go with it into "<WorkFolder>/lib".
QStringList RemoverLibraryList();

// First run: shows Inst and waits until it is hidden (leaving it without installing ends
// the program), then unloads it.
void RunFirstInstallation();
// From the teacher panel: shows Inst for a full installation only and returns at once;
// "Выход" and a finished installation only hide the form.
void RunFullInstallation();

} // namespace setup
