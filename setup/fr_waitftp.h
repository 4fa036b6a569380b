#pragma once
// FR_WaitFTP: the progress and cancel window of downloads. A fixed dialog in light grey
// with a centred blue caption (Label1, set by the caller), one progress line (List1) and
// the button "Прервать" (Cancel). Loaded hidden by the first progress line; only the
// update check shows it. Its Tag is "0" after load and "1" once the user asked to cancel,
// which the running download notices within moments, between blocks or during one.

#include "platform/forms/controls.h"
#include "platform/forms/form.h"

namespace setup {

class FR_WaitFTPForm : public plat::Form {
    Q_OBJECT
public:
    FR_WaitFTPForm();

    plat::Label *Label1 = nullptr;
    plat::ListBox *List1 = nullptr;
    plat::CommandButton *Cancel = nullptr;

    void Cancel_Click();

private:
    void Form_Load();
};

FR_WaitFTPForm &FR_WaitFTP();
// The form when loaded, else nullptr (nothing is loaded).
FR_WaitFTPForm *FR_WaitFTPIfLoaded();
void UnloadFR_WaitFTP();

} // namespace setup
