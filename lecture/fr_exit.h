#pragma once
// The exit label window: a small window whose clickable label Exit shows the legend of a
// choice (the stage's legend command fills, sizes, places and shows it, then waits for
// the level's continue flag). A click on the label lets the script go on; its keys are
// the lecture's keys. Loaded once, hidden until a legend waits.

#include "platform/forms/controls.h"
#include "platform/forms/form.h"

namespace lecture {

class FR_ExitForm : public plat::Form {
    Q_OBJECT
public:
    FR_ExitForm();
    ~FR_ExitForm() override;
    plat::Label *Exit = nullptr;

    // Event handlers (also called by tests).
    void Exit_Click();
    void Exit_MouseMove();
};

// The window, loaded (hidden) at its first use.
FR_ExitForm &FR_Exit();
// The window when it is loaded, else nullptr.
FR_ExitForm *FR_ExitIfLoaded();

} // namespace lecture
