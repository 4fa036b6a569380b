#pragma once
// The option button of the run time: one of a group on the same form; selecting one clears
// the others. Click fires when it becomes selected (by the mouse, the keys or the program).

#include "platform/forms/control.h"

#include <QRadioButton>

namespace plat {

class OptionButton : public QRadioButton, public ControlBase {
    Q_OBJECT
public:
    explicit OptionButton(QWidget *parent = nullptr);
    QString Caption() const { return text(); }
    void setCaption(const QString &caption) { setText(caption); }
    bool Value() const { return isChecked(); }
    void setValue(bool on) { setChecked(on); }
};

} // namespace plat
