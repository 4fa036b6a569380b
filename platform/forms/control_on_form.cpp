// What a control takes of the form it sits on: the form itself, the caption bar its
// controls sit below, and the form's preview of every key. Apart from control.cpp, since a
// form is itself a control and form.h stands on control.h.
#include "platform/forms/control.h"

#include "platform/forms/form.h"
#include "platform/forms/vb.h"

#include <QKeyEvent>
#include <QPointer>

namespace plat {

Form *ControlBase::form() const
{
    for (QWidget *w = m_self; w; w = w->parentWidget())
        if (auto *f = dynamic_cast<Form *>(w))
            return f;
    return nullptr;
}

QRect ControlBase::placedRect() const
{
    QRect r = twipsToPixelRect(m_left, m_top, m_width, m_height);
    // Controls of a window with a caption bar sit below the bar.
    if (!m_self->isWindow())
        if (const auto *owner = dynamic_cast<const Form *>(m_self->parentWidget()))
            r.translate(0, owner->clientTopPixels());
    return r;
}

bool ControlBase::handleKey(QObject *watched, QEvent *event)
{
    auto *ke = static_cast<QKeyEvent *>(event);
    const bool down = event->type() == QEvent::KeyPress;
    int code = vbKeyCode(ke->key());
    const int shift = vbShiftState(ke->modifiers());
    Form *owner = form();
    auto *self = dynamic_cast<ControlBase *>(owner) == this ? nullptr : this;
    QPointer<QObject> alive(watched);
    // The form previews every key of its controls; a form with the focus itself sees
    // its own keys.
    // A handler that zeroes the code takes the key; one that closed the window took it too.
    const auto taken = [&](ControlBase &by) {
        auto &handler = down ? by.onKeyDown : by.onKeyUp;
        if (handler && code)
            handler(code, shift);
        if (!alive)
            return true;
        if (code == 0 && vbKeyCode(ke->key()) != 0) {
            event->accept();
            return true;
        }
        return false;
    };
    if (owner && (self == nullptr || owner->KeyPreview()) && taken(*owner))
        return true;
    if (self && taken(*self))
        return true;
    if (down) {
        int ascii = vbKeyAscii(*ke);
        if (ascii) {
            if (owner && self && owner->KeyPreview() && owner->onKeyPress) {
                owner->onKeyPress(ascii);
                if (!alive)
                    return true;
            }
            if (ascii && self && onKeyPress) {
                onKeyPress(ascii);
                if (!alive)
                    return true;
            }
            if (ascii == 0) {
                event->accept();
                return true;
            }
        }
    }
    // Let the widget have the key itself, and stop it there: the form has seen it already.
    watched->event(event);
    event->accept();
    return true;
}

} // namespace plat
