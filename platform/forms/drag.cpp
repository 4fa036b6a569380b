// The one drag that can run at a time: which control is dragged, which one the mouse is
// over, and the pointer shown meanwhile. The session watches every mouse event of the
// application while it runs, so a drag ends where the button is let go whichever widget
// the event was delivered to (the pressed one keeps the mouse on a real screen; a test
// may send the release to the target itself).

#include "platform/forms/control.h"
#include "platform/forms/screen.h"
#include "platform/forms/vb.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>

namespace plat {

namespace {

class DragSession : public QObject {
public:
    bool active() const { return m_source != nullptr && !m_sourceWidget.isNull(); }
    ControlBase *source() { return stillRunning() ? m_source : nullptr; }

    void begin(ControlBase &source)
    {
        if (m_source || m_cursorPushed)
            end();
        m_source = &source;
        m_sourceWidget = source.widget();
        qApp->installEventFilter(this);
        QGuiApplication::setOverrideCursor(source.DragIcon());
        m_cursorPushed = true;
        // The mouse stands over the source when the drag begins.
        moveTo(lastMousePosition());
    }

    void end()
    {
        if (m_cursorPushed)
            QGuiApplication::restoreOverrideCursor();
        m_cursorPushed = false;
        qApp->removeEventFilter(this);
        m_source = nullptr;
        m_sourceWidget.clear();
        m_over = nullptr;
        m_overWidget.clear();
    }

    void iconChanged(const ControlBase &control)
    {
        if (active() && m_source == &control && m_cursorPushed)
            QGuiApplication::changeOverrideCursor(control.DragIcon());
    }

    // DragOver for the control under the mouse (and vbLeave for the one it left).
    void moveTo(const QPoint &global)
    {
        if (!stillRunning())
            return;
        ControlBase *target = controlAt(global);
        QWidget *targetWidget = target ? target->widget() : nullptr;
        int state = vbOver;
        if (targetWidget != m_overWidget.data()) {
            if (m_overWidget && m_over)
                raiseOver(*m_over, global, vbLeave);
            if (!stillRunning())
                return;
            m_over = target;
            m_overWidget = targetWidget;
            state = vbEnter;
        }
        if (m_overWidget && m_over)
            raiseOver(*m_over, global, state);
    }

    // The drop where the mouse is; the drag has ended before DragDrop runs.
    void dropAt(const QPoint &global)
    {
        moveTo(global);
        if (!stillRunning())
            return; // a DragOver cancelled it, or the source is gone
        ControlBase *source = m_source;
        ControlBase *target = m_over;
        const QPointer<QWidget> sourceAlive = m_sourceWidget, targetAlive = m_overWidget;
        end();
        if (!targetAlive || !sourceAlive || !target->onDragDrop)
            return;
        const auto handler = target->onDragDrop;
        const QPoint local = targetAlive->mapFromGlobal(global);
        if (!handler(*source, pixelsToTwips(local.x()), pixelsToTwips(local.y())))
            Beep();
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!stillRunning())
            return false;
        // Events of widgets only: the window's own come round again at the widget.
        if (!watched->isWidgetType())
            return false;
        switch (event->type()) {
        case QEvent::MouseMove:
            moveTo(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
            return true;
        case QEvent::MouseButtonRelease: {
            auto *me = static_cast<QMouseEvent *>(event);
            if (me->button() == Qt::LeftButton)
                dropAt(me->globalPosition().toPoint());
            return true;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            return true;
        default:
            return false;
        }
    }

private:
    // False when no drag runs; a drag whose source was deleted is ended here.
    bool stillRunning()
    {
        if (active())
            return true;
        if (m_source || m_cursorPushed)
            end();
        return false;
    }

    // The control under a point of the screen in the source's window: the topmost visible
    // one that takes mouse events, else the form beneath.
    ControlBase *controlAt(const QPoint &global) const
    {
        QWidget *top = m_sourceWidget->window();
        const QPoint local = top->mapFromGlobal(global);
        QWidget *w = top->childAt(local);
        if (!w && top->rect().contains(local))
            w = top;
        for (; w; w = w->parentWidget())
            if (auto *c = dynamic_cast<ControlBase *>(w))
                return c;
        return nullptr;
    }

    void raiseOver(ControlBase &target, const QPoint &global, int state)
    {
        if (!target.onDragOver)
            return;
        const auto handler = target.onDragOver;
        const QPoint local = target.widget()->mapFromGlobal(global);
        handler(*m_source, pixelsToTwips(local.x()), pixelsToTwips(local.y()), state);
    }

    ControlBase *m_source = nullptr;
    QPointer<QWidget> m_sourceWidget;
    ControlBase *m_over = nullptr;
    QPointer<QWidget> m_overWidget;
    bool m_cursorPushed = false;
};

// Made once and kept: it filters the application's events while a drag runs.
DragSession &session()
{
    static auto *s = new DragSession;
    return *s;
}

} // namespace

void ControlBase::setDragIcon(const QCursor &icon)
{
    m_dragIcon = icon;
    session().iconChanged(*this);
}

void ControlBase::Drag(int action)
{
    DragSession &s = session();
    switch (action) {
    case vbBeginDrag:
        s.begin(*this);
        break;
    case vbCancelDrag:
        if (s.source() == this)
            s.end();
        break;
    case vbEndDrag:
        if (s.source() == this)
            s.dropAt(lastMousePosition());
        break;
    default:
        break;
    }
}

ControlBase *draggedControl() { return session().source(); }

QCursor dragMoveIcon() { return QCursor(Qt::DragMoveCursor); }
QCursor dragRefusedIcon() { return QCursor(Qt::ForbiddenCursor); }

} // namespace plat
