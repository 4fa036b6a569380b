#pragma once
// The lecture control panel: a strip across the bottom of the screen, scaled by the real
// ratio of the screen width to 640. Loaded the first time the start-up reads its height,
// kept until the program ends; its Tag holds the panel state ("-1" shown, "0" left by
// the user, "99" lecture stopped).

#include "platform/forms/form.h"
#include "platform/fx/fxlabel.h"

class FR_MenuForm : public plat::Form {
    Q_OBJECT
public:
    FR_MenuForm();
    plat::FxLabel *Panel = nullptr;

private:
    void load();
};

FR_MenuForm &FR_Menu();
