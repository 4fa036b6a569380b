/*
 * Applies scheme rectangles and text styles to form controls through short-lived StyledControl
 * adapters, and builds the hidden effect labels of the exercise windows.
 */
#include "exercises/styled_controls.h"

namespace exercises {

void PlaceControl(plat::ControlBase &c, const PlaceRect &r)
{
    StyledLabel s(c);
    PlaceInRect(s, r);
}

void StyleLabel(plat::FxLabel &l, const TextStyleBlock &b)
{
    StyledFxLabel s(l);
    ApplyTextStyle(s, b);
}

void StyleLabel(plat::Label &l, const TextStyleBlock &b)
{
    StyledLabel s(l);
    ApplyTextStyle(s, b);
}

plat::FxLabel *ExerciseLabel(QWidget *parent, const QString &name, int index)
{
    auto *l = new plat::FxLabel(parent);
    l->setName(name);
    // A negative index leaves the label outside a control array.
    if (index >= 0)
        l->setIndex(index);
    l->setVisible(false);
    l->setProp(plat::FxProp::BackStyle, 0);
    return l;
}

} // namespace exercises
