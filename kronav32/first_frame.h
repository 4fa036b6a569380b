#pragma once
// Start-up tracing: reports the first frame a program hands to the screen, as
// "first-frame-cpu-ms <n>" on standard error (the CPU time of the process until then,
// loading its libraries included, which a loaded machine inflates far less than the time
// on the clock). kronav32 and the start-up bench's bare Qt window report it the same way.

#include <QCoreApplication>
#include <QEvent>
#include <QWindow>

#include <cstdio>
#include <ctime>

class FirstFrameReport : public QObject {
public:
    // Watches every window of the application until the first one is drawn.
    static void install()
    {
        static FirstFrameReport report;
        QCoreApplication::instance()->installEventFilter(&report);
    }

    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (m_inside || e->type() != QEvent::Expose || !o->isWindowType())
            return false;
        // A window draws its frame while it handles the exposure: delivered from here first,
        // so that the report follows the drawing and the hand-over to the screen. Delivered
        // whole, through the window's own filters too: the program's wait for its first
        // exposure watches for it there, and would otherwise wait its full time out.
        m_inside = true;
        QCoreApplication::sendEvent(o, e);
        m_inside = false;
        if (static_cast<QWindow *>(o)->isExposed()) {
            timespec cpu{};
            clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
            std::fprintf(stderr, "first-frame-cpu-ms %.1f\n", double(cpu.tv_sec) * 1e3 + double(cpu.tv_nsec) / 1e6);
            std::fflush(stderr);
            QCoreApplication::instance()->removeEventFilter(this);
        }
        return true;
    }

private:
    bool m_inside = false;
};
