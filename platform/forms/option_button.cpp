/*
 * Forwards Qt's toggled signal to onClick.
 */
#include "platform/forms/option_button.h"

namespace plat {

OptionButton::OptionButton(QWidget *parent) : QRadioButton(parent), ControlBase(this)
{
    // Setting an already checked button emits nothing, so no onClick.
    connect(this, &QRadioButton::toggled, this, [this](bool on) {
        if (on && onClick)
            onClick();
    });
}

} // namespace plat
