#pragma once
// The black cover of the whole screen while the display mode changes and the main program
// starts. Apart from the start form, since a message box of any step hides it first.

#include "platform/forms/form.h"

namespace startprog {

// Borderless, maximised, disabled, above every window, not in the task bar.
class FR_BlackForm : public plat::Form {
    Q_OBJECT
public:
    FR_BlackForm();
};

FR_BlackForm &FR_Black();
FR_BlackForm *FR_BlackIfLoaded();
void UnloadFR_Black();

} // namespace startprog
