#pragma once
// The legend window: a small window with the caption "Легенда" that shows a legend picture
// beside the lecture (the Legenda command with a file name). Its Tag is "-1" while a legend
// picture belongs on screen; the pause shows it then and hiding the panel hides it. Keys
// and clicks are the lecture's. Loaded at start-up and kept for the session.

#include "platform/forms/form.h"
#include "platform/fx/fxpicture.h"

namespace stage {

class FR_LegForm : public plat::Form {
    Q_OBJECT
public:
    FR_LegForm();
    ~FR_LegForm() override;
    plat::FxImage *Pic = nullptr;
};

// The window, loaded (hidden) at its first use; it plugs itself into the lecture's
// neighbours as the legend window.
FR_LegForm &FR_Leg();

} // namespace stage
