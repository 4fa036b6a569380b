#pragma once
// The black full-screen window a start shows at once, so that a start is seen before the
// slower work behind it: the host of the full-screen forms is one (form.h), and kronav32
// shows one before it loads libkronavia.so, whose host then takes its place. Inline and
// with Qt alone, for that program.

#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace plat {

class BlackWindow : public QWidget {
public:
    BlackWindow() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        coverScreen();
    }

    // Its geometry set to the screen's: without a window manager a full-screen request
    // alone leaves the window at its natural size.
    void coverScreen()
    {
        if (auto *s = QGuiApplication::primaryScreen())
            setGeometry(s->geometry());
    }

    // Waits, `ms` at most, until the window system has the shown window on the screen and
    // it is drawn. Under a window manager the window is exposed only once the manager has
    // framed it.
    void waitUntilDrawn(int ms)
    {
        QWindow *window = windowHandle();
        if (!window || window->isExposed())
            return;
        QEventLoop wait;
        struct Exposed : QObject {
            QEventLoop *loop;
            explicit Exposed(QEventLoop *l) : loop(l) {}
            bool eventFilter(QObject *, QEvent *event) override
            {
                // Quit after this event: the exposure is drawn on its way to the window.
                if (event->type() == QEvent::Expose)
                    loop->quit();
                return false;
            }
        } exposed(&wait);
        window->installEventFilter(&exposed);
        QTimer::singleShot(ms, &wait, &QEventLoop::quit);
        wait.exec(QEventLoop::ExcludeUserInputEvents);
        window->removeEventFilter(&exposed);
    }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), Qt::black); }
};

} // namespace plat
