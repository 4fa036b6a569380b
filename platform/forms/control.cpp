#include "platform/forms/control.h"

#include "platform/forms/screen.h"
#include "platform/forms/vb.h"
#include "platform/state/program_state.h"

#include <QApplication>
#include <QMouseEvent>
#include <QResizeEvent>

namespace plat {

namespace {

struct LastMouse {
    QPoint at;
};

// The press that raised a MouseDown last. Qt hands a press a control leaves unaccepted on
// to the widget beneath it, and an inner widget's press comes round again at its control:
// the same press (same time, place and button) raises MouseDown only once.
struct LastPress {
    quint64 timestamp = 0;
    QPoint global;
    Qt::MouseButton button = Qt::NoButton;
    bool same(const QMouseEvent &me) const
    {
        return timestamp == me.timestamp() && global == me.globalPosition().toPoint() && button == me.button();
    }
    void take(const QMouseEvent &me)
    {
        timestamp = me.timestamp();
        global = me.globalPosition().toPoint();
        button = me.button();
    }
};

LastPress &lastPress() { return program().part<LastPress>(); }

// Forwards the events of a widget to its ControlBase (which is no QObject).
class EventRelay : public QObject {
public:
    EventRelay(QObject *owner, ControlBase *control) : QObject(owner), m_control(control) {}
    bool eventFilter(QObject *watched, QEvent *event) override { return m_control->relayEvent(watched, event); }

private:
    ControlBase *m_control;
};

} // namespace

QPoint lastMousePosition() { return program().part<LastMouse>().at; }

ControlBase::ControlBase(QWidget *self) : m_self(self)
{
    const QRect r = self->geometry();
    m_left = pixelsToTwips(r.x());
    m_top = pixelsToTwips(r.y());
    m_width = pixelsToTwips(r.width());
    m_height = pixelsToTwips(r.height());
    m_fontName = self->font().family();
    // MouseMove comes whenever the mouse moves over a control, with or without a button.
    self->setMouseTracking(true);
    self->installEventFilter(new EventRelay(self, this));
}

ControlBase::~ControlBase() = default;

void ControlBase::applyGeometry()
{
    m_applying = true;
    const QSize was = m_self->size();
    m_self->setGeometry(placedRect());
    m_applying = false;
    // Qt tells a hidden widget of its new size only when it is next shown, drawn or
    // grabbed, and its resize handler then runs in the middle of whatever does that (a
    // panel's raised the lecture screen over a window being opened; a slot's ended the
    // transition it was shown for). A control or form hears of its new size as it gets it.
    if (m_self->testAttribute(Qt::WA_PendingResizeEvent) && m_self->size() != was) {
        m_self->setAttribute(Qt::WA_PendingResizeEvent, false);
        QResizeEvent resized(m_self->size(), was);
        QCoreApplication::sendEvent(m_self, &resized);
    }
    geometryApplied();
}

void ControlBase::setLeft(double t)
{
    m_left = t;
    applyGeometry();
}
void ControlBase::setTop(double t)
{
    m_top = t;
    applyGeometry();
}
void ControlBase::setWidth(double t)
{
    m_width = t;
    applyGeometry();
}
void ControlBase::setHeight(double t)
{
    m_height = t;
    applyGeometry();
}

void ControlBase::Move(double left, double top, double width, double height)
{
    m_left = left;
    m_top = top;
    m_width = width;
    m_height = height;
    applyGeometry();
}

void ControlBase::Move(double left, double top) { Move(left, top, m_width, m_height); }

void ControlBase::setFontName(const QString &name)
{
    // An empty name is no font: the control keeps its own. (Qt would take the first family
    // it knows, here a mathematics font without Cyrillic, whose fallback glyphs set the
    // lines farther apart than the font's metrics say.)
    if (name.isEmpty())
        return;
    m_fontName = name;
    QFont f = m_self->font();
    f.setFamily(resolveFontFamily(name));
    m_self->setFont(f);
    geometryApplied();
}

void ControlBase::changeFont(const std::function<void(QFont &)> &change)
{
    QFont f = m_self->font();
    change(f);
    // Styling code sets every font property in turn, mostly to what it already is; a
    // font set again re-lays out the control (and a combo box its list) for nothing.
    if (f == m_self->font() && f.resolveMask() == m_self->font().resolveMask())
        return;
    m_self->setFont(f);
    geometryApplied();
}

void ControlBase::setFontSize(double points)
{
    changeFont([points](QFont &f) {
        if (points > 0)
            f.setPointSizeF(points);
    });
}

void ControlBase::setFontBold(bool on)
{
    changeFont([on](QFont &f) { f.setBold(on); });
}
void ControlBase::setFontItalic(bool on)
{
    changeFont([on](QFont &f) { f.setItalic(on); });
}
void ControlBase::setFontUnderline(bool on)
{
    changeFont([on](QFont &f) { f.setUnderline(on); });
}

void ControlBase::setForeColor(int32_t color)
{
    m_foreColor = color;
    colorsChanged();
}

void ControlBase::setBackColor(int32_t color)
{
    m_backColor = color;
    colorsChanged();
}

void ControlBase::colorsChanged()
{
    QPalette p = m_self->palette();
    p.setColor(QPalette::WindowText, vbColor(m_foreColor));
    p.setColor(QPalette::Text, vbColor(m_foreColor));
    p.setColor(QPalette::Window, vbColor(m_backColor));
    p.setColor(QPalette::Base, vbColor(m_backColor));
    m_self->setPalette(p);
    m_self->update();
}

void ControlBase::setMousePointer(int pointer)
{
    m_pointer = pointer;
    if (pointer == vbDefault)
        m_self->unsetCursor();
    else
        m_self->setCursor(cursorFor(pointer, m_mouseIcon));
}

void ControlBase::setMouseIcon(const QImage &icon)
{
    m_mouseIcon = icon;
    if (m_pointer == vbCustom)
        setMousePointer(vbCustom);
}

void ControlBase::ZOrder(int position)
{
    if (position == 0)
        m_self->raise();
    else
        m_self->lower();
}

void ControlBase::Refresh()
{
    // Showing a widget posts a paint of all of it for later: painted now, it would be
    // painted twice (a picture slot is the size of the frame).
    QCoreApplication::removePostedEvents(m_self, QEvent::UpdateLater);
    m_self->repaint(refreshRegion());
}

QRegion ControlBase::refreshRegion() const { return m_self->rect(); }

void ControlBase::SetFocus() { m_self->setFocus(Qt::OtherFocusReason); }

void ControlBase::copyBaseFrom(const ControlBase &o)
{
    m_self->setFont(o.m_self->font());
    m_fontName = o.m_fontName;
    m_foreColor = o.m_foreColor;
    m_backColor = o.m_backColor;
    colorsChanged();
    m_tag = o.m_tag;
    m_mouseIcon = o.m_mouseIcon;
    setMousePointer(o.m_pointer);
    m_self->setEnabled(o.Enabled());
    onClick = o.onClick;
    onDblClick = o.onDblClick;
    onMouseDown = o.onMouseDown;
    onMouseMove = o.onMouseMove;
    onMouseUp = o.onMouseUp;
    onKeyDown = o.onKeyDown;
    onKeyUp = o.onKeyUp;
    onKeyPress = o.onKeyPress;
    onChange = o.onChange;
    m_dragMode = o.m_dragMode;
    m_dragIcon = o.m_dragIcon;
    onDragOver = o.onDragOver;
    onDragDrop = o.onDragDrop;
    Move(o.m_left, o.m_top, o.m_width, o.m_height);
}

void ControlBase::relayFrom(QWidget *inner) { inner->installEventFilter(new EventRelay(inner, this)); }

bool ControlBase::relayEvent(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return handleKey(watched, event);
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        return handleMouse(watched, static_cast<QMouseEvent *>(event));
    case QEvent::Move:
    case QEvent::Resize:
        if (watched == m_self)
            followGeometry();
        return false;
    default:
        return false;
    }
}

bool ControlBase::handleMouse(QObject *watched, QMouseEvent *me)
{
    program().part<LastMouse>().at = me->globalPosition().toPoint();
    QPointer<QObject> alive(watched);
    QPoint local = me->position().toPoint();
    if (watched != m_self)
        local = static_cast<QWidget *>(watched)->mapTo(m_self, local);
    if (!admitPress(*me)) {
        me->accept();
        return true;
    }
    raiseMouseEvent(*me, local, alive);
    if (!alive)
        return true; // a handler that unloaded the form ends the event here
    if (watched != m_self)
        return false;
    // The control keeps its mouse events: a press on a picture is not also a press
    // on the form beneath it.
    watched->event(me);
    me->accept();
    return true;
}

bool ControlBase::admitPress(const QMouseEvent &me)
{
    const bool press =
        me.type() == QEvent::MouseButtonPress || (me.type() == QEvent::MouseButtonDblClick && !onDblClick);
    if (!press)
        return true;
    // A disabled window takes no mouse input (a panel disabled while one of its buttons
    // works keeps a second press from starting), and a press that has acted once does not
    // act again on the form beneath.
    if (!m_self->isEnabled() || lastPress().same(me))
        return false;
    lastPress().take(me);
    return true;
}

void ControlBase::raiseMouseEvent(const QMouseEvent &me, QPoint local, const QPointer<QObject> &alive)
{
    const double x = pixelsToTwips(local.x()), y = pixelsToTwips(local.y());
    const int shift = vbShiftState(me.modifiers());
    switch (me.type()) {
    case QEvent::MouseButtonPress:
        m_pressed = true;
        if (onMouseDown)
            onMouseDown(vbButton(me.button()), shift, x, y);
        if (alive && m_dragMode == 1 && me.button() == Qt::LeftButton && m_self->isVisible()) {
            m_pressed = false; // the press became a drag: its release is no click
            Drag(vbBeginDrag);
        }
        break;
    case QEvent::MouseMove:
        if (onMouseMove)
            onMouseMove(vbButtons(me.buttons()), shift, x, y);
        break;
    case QEvent::MouseButtonRelease: {
        const bool wasPressed = m_pressed;
        m_pressed = false;
        if (onMouseUp)
            onMouseUp(vbButton(me.button()), shift, x, y);
        if (alive && m_clickOnRelease && wasPressed && me.button() == Qt::LeftButton && m_self->rect().contains(local)
            && onClick)
            onClick();
        break;
    }
    default:
        // A double click: the second press raises DblClick (not MouseDown) as the run
        // time does.
        m_pressed = true;
        if (onDblClick)
            onDblClick();
        else if (onMouseDown)
            onMouseDown(vbButton(me.button()), shift, x, y);
        break;
    }
}

void ControlBase::followGeometry()
{
    if (m_applying || m_self->geometry() == placedRect())
        return;
    // Resized or moved by other means (a window manager, AutoSize): follow it.
    const int bar = placedRect().y() - twipsToPixelRect(m_left, m_top, m_width, m_height).y();
    const QRect r = m_self->geometry().translated(0, -bar);
    m_left = pixelsToTwips(r.x());
    m_top = pixelsToTwips(r.y());
    m_width = pixelsToTwips(r.width());
    m_height = pixelsToTwips(r.height());
}

} // namespace plat
