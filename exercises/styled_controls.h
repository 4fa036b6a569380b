#pragma once
// The schemes' styling interface (check_schemes.h) over the forms' controls, shared by the
// exercise windows (the test window, the table, the crossword): placing a control in a
// scheme rectangle, styling a label's text, and the effect labels the windows build.

#include "exercises/check_schemes.h"
#include "platform/forms/control.h"
#include "platform/forms/controls.h"
#include "platform/fx/fxlabel.h"

namespace exercises {

// A control with the styling interface: place, font and text colour.
class StyledLabel : public StyledControl {
public:
    explicit StyledLabel(plat::ControlBase &c) : m_c(c) {}
    void setLeft(double v) override { m_c.setLeft(v); }
    void setTop(double v) override { m_c.setTop(v); }
    void setWidth(double v) override { m_c.setWidth(v); }
    void setHeight(double v) override { m_c.setHeight(v); }
    void setFontBold(bool b) override { m_c.setFontBold(b); }
    void setFontItalic(bool b) override { m_c.setFontItalic(b); }
    void setFontName(const QString &n) override { m_c.setFontName(n); }
    void setFontSize(double s) override { m_c.setFontSize(s); }
    double fontSize() const override { return m_c.FontSize(); }
    void setForeColor(int32_t c) override { m_c.setForeColor(c); }

private:
    plat::ControlBase &m_c;
};

// An effect label draws its text in the style's colour.
class StyledFxLabel : public StyledLabel {
public:
    explicit StyledFxLabel(plat::FxLabel &l) : StyledLabel(l), m_l(l) {}
    void setForeColor(int32_t c) override { m_l.setProp(plat::FxProp::TextColor, c); }

protected:
    plat::FxLabel &m_l;
};

void PlaceControl(plat::ControlBase &c, const PlaceRect &r);
void StyleLabel(plat::FxLabel &l, const TextStyleBlock &b);
void StyleLabel(plat::Label &l, const TextStyleBlock &b);

// A hidden, transparent effect label of an exercise window, named as the windows name
// their controls (an index for a control array).
plat::FxLabel *ExerciseLabel(QWidget *parent, const QString &name, int index = -1);

} // namespace exercises
