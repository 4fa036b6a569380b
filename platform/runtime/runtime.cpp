/*
 * Runs waits, clock readings and timers through the Runtime in force, either the real one over Qt
 * or one installed by setRuntime. A Timer enabled with a positive interval arms itself on that
 * runtime and remembers it. The runtime calls back Timer::fire, through a QTimer on the real clock
 * or from fireDue on the virtual one, where time moves only by sleep and advance.
 */
#include "platform/runtime/runtime.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QPointer>
#include <QTimer>
#include <algorithm>

namespace plat {

namespace {

Runtime &realRuntime()
{
    static Runtime rt;
    return rt;
}

Runtime *g_runtime = nullptr;

QElapsedTimer &monotonic()
{
    static QElapsedTimer t = [] {
        QElapsedTimer e;
        e.start();
        return e;
    }();
    return t;
}

} // namespace

Runtime &runtime() { return g_runtime ? *g_runtime : realRuntime(); }

// Timers already armed stay on the runtime that armed them until their interval or enabled state
// next changes.
void setRuntime(Runtime *rt) { g_runtime = rt; }

void Runtime::doEvents()
{
    ++m_doEvents;
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void Runtime::sleep(int ms)
{
    if (ms > 0)
        QThread::msleep(static_cast<unsigned long>(ms));
}

QDateTime Runtime::now() const { return QDateTime::currentDateTime(); }

int64_t Runtime::elapsedMs() const { return monotonic().elapsed(); }

// now() is virtual, so this follows a virtual clock too; 10:00:00.500 gives 36000.5.
double Runtime::secondsSinceMidnight() const { return now().time().msecsSinceStartOfDay() / 1000.0; }

void Runtime::startTimer(Timer *timer)
{
    QTimer *qt = timer->qtTimer();
    qt->setInterval(std::max(timer->interval(), 1));
    qt->start();
}

void Runtime::stopTimer(Timer *timer) { timer->qtTimer()->stop(); }

// done() is checked after the pump and before the limit, so a timeout of 0 still gives it one
// chance. On an otherwise idle virtual clock, a limit of 12 with polls of 5 checks at 0, 5, 10 and
// 15 ms, then gives false.
bool waitUntil(const std::function<bool()> &done, int64_t timeoutMs, int pollMs)
{
    Runtime &rt = runtime();
    const int64_t start = rt.elapsedMs();
    for (;;) {
        rt.doEvents();
        if (done())
            return true;
        if (timeoutMs >= 0 && rt.elapsedMs() - start >= timeoutMs)
            return false;
        rt.sleep(pollMs);
    }
}

// ---- VirtualRuntime ----

VirtualRuntime::VirtualRuntime(QDateTime start) : m_start(std::move(start)) {}

VirtualRuntime::~VirtualRuntime()
{
    // A timer may outlive this runtime; without this its destructor would call stopTimer on a
    // destroyed object.
    for (const Armed &a : m_armed)
        a.timer->forgetRuntime();
}

QDateTime VirtualRuntime::now() const { return m_start.addMSecs(m_elapsed); }

void VirtualRuntime::doEvents()
{
    ++m_doEvents;
    if (onDoEvents)
        onDoEvents();
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    fireDue();
}

void VirtualRuntime::sleep(int ms)
{
    if (ms > 0)
        advance(ms);
}

// A timer of 30 ms armed at 0 fires at 30, 60 and 90 during advance(100), and the clock ends at
// 100.
void VirtualRuntime::advance(int64_t ms)
{
    const int64_t target = m_elapsed + ms;
    for (;;) {
        // Step to the next due timer inside the span, fire it, go on.
        int64_t next = target;
        for (const Armed &a : m_armed)
            next = std::min(next, a.due);
        // A handler that sleeps can carry the clock past this target; the maximum keeps it from
        // running backwards.
        m_elapsed = std::max(m_elapsed, next);
        fireDue();
        if (m_elapsed >= target)
            break;
    }
}

void VirtualRuntime::fireDue()
{
    // Fire in due order; a handler may stop or start timers, so look again each time.
    for (;;) {
        auto it = std::min_element(m_armed.begin(), m_armed.end(),
                                   [](const Armed &a, const Armed &b) { return a.due < b.due; });
        if (it == m_armed.end() || it->due > m_elapsed)
            return;
        Timer *t = it->timer;
        // Set before firing, because the handler may change m_armed and so invalidate the
        // iterator. Counting from the present clock means missed ticks are not made up.
        it->due = m_elapsed + std::max(t->interval(), 1);
        t->fire();
    }
}

void VirtualRuntime::startTimer(Timer *timer)
{
    stopTimer(timer);
    m_armed.push_back({timer, m_elapsed + std::max(timer->interval(), 1)});
}

void VirtualRuntime::stopTimer(Timer *timer)
{
    m_armed.erase(std::remove_if(m_armed.begin(), m_armed.end(), [timer](const Armed &a) { return a.timer == timer; }),
                  m_armed.end());
}

// ---- Timer ----

Timer::Timer(QObject *parent) : QObject(parent) {}

Timer::~Timer()
{
    if (m_armedOn)
        m_armedOn->stopTimer(this);
}

QTimer *Timer::qtTimer()
{
    if (!m_qt) {
        m_qt = new QTimer(this);
        connect(m_qt, &QTimer::timeout, this, &Timer::fire);
    }
    return m_qt;
}

void Timer::setInterval(int ms)
{
    if (ms == m_interval)
        return;
    m_interval = ms;
    rearm();
}

void Timer::setEnabled(bool on)
{
    if (on == m_enabled)
        return;
    m_enabled = on;
    rearm();
}

void Timer::rearm()
{
    if (m_armedOn) {
        // Stop on the runtime that armed the timer, since another may be in force by now.
        m_armedOn->stopTimer(this);
        m_armedOn = nullptr;
    }
    // An interval of 0 keeps the timer silent, as the run time's timers do.
    if (m_enabled && m_interval > 0) {
        m_armedOn = &runtime();
        m_armedOn->startTimer(this);
    }
}

void Timer::fire()
{
    if (!m_enabled)
        return;
    // A handler may delete the timer with its owner (a form unloaded from its own tick).
    const QPointer<Timer> alive(this);
    if (onTick)
        onTick();
    if (alive)
        emit timeout();
}

} // namespace plat
