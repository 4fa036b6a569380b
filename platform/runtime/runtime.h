#pragma once
// The one seam for time: the event pump, Sleep, the time of day and elapsed time. The
// product uses the real clock; tests install a VirtualRuntime whose Sleep advances a
// virtual clock, so long waits run in milliseconds. Timers of the program run on the
// same clock (see Timer below).

#include <QDateTime>
#include <QObject>
#include <QTime>
#include <cstdint>
#include <functional>
#include <vector>

class QTimer;

namespace plat {

class Timer;

class Runtime {
public:
    virtual ~Runtime() = default;
    // Delivers pending events of every window and timer (the run time's DoEvents).
    virtual void doEvents();
    // Suspends the program for ms milliseconds.
    virtual void sleep(int ms);
    // The time of day and the date.
    virtual QDateTime now() const;
    // Milliseconds on a monotonic clock: for measuring waits, never shown or stored.
    virtual int64_t elapsedMs() const;
    // Seconds since midnight with fractions, as the run time's Timer function gives them.
    double secondsSinceMidnight() const;

    // Timers are started and stopped through the runtime that owns the clock.
    virtual void startTimer(Timer *timer);
    virtual void stopTimer(Timer *timer);

    // Counts calls of doEvents (tests check that waits pump events).
    uint64_t doEventsCount() const { return m_doEvents; }

protected:
    uint64_t m_doEvents = 0;
};

// The runtime in force; the product's real one unless a test installed another.
Runtime &runtime();
// Installs a runtime (not owned); nullptr restores the real one.
void setRuntime(Runtime *rt);

// Shorthands for the calls the program makes everywhere.
inline void DoEvents() { runtime().doEvents(); }
inline void Sleep(int ms) { runtime().sleep(ms); }

// Polls: DoEvents, then Sleep(pollMs), until done() is true or timeoutMs of elapsed time
// have passed (timeoutMs < 0: no limit). True when done() became true.
bool waitUntil(const std::function<bool()> &done, int64_t timeoutMs = -1, int pollMs = 5);

// A virtual clock for tests: sleep advances it at once and fires the timers due on the
// way, in order; doEvents fires the due timers and pumps Qt's events.
class VirtualRuntime : public Runtime {
public:
    explicit VirtualRuntime(QDateTime start = QDateTime(QDate(2026, 1, 15), QTime(10, 0, 0)));
    ~VirtualRuntime() override;
    void doEvents() override;
    void sleep(int ms) override;
    QDateTime now() const override;
    int64_t elapsedMs() const override { return m_elapsed; }
    void startTimer(Timer *timer) override;
    void stopTimer(Timer *timer) override;
    // Moves the clock forward without sleeping, firing the due timers.
    void advance(int64_t ms);
    // Called once at every doEvents, before the timers fire (tests inject actions here).
    std::function<void()> onDoEvents;

private:
    struct Armed {
        Timer *timer;
        int64_t due;
    };
    void fireDue();
    QDateTime m_start;
    int64_t m_elapsed = 0;
    std::vector<Armed> m_armed;
};

// A repeating timer on the runtime's clock: fires `onTick` every Interval ms while
// Enabled. A handler can disable its own timer (a one-shot).
class Timer : public QObject {
    Q_OBJECT
public:
    explicit Timer(QObject *parent = nullptr);
    ~Timer() override;
    int interval() const { return m_interval; }
    void setInterval(int ms);
    bool enabled() const { return m_enabled; }
    void setEnabled(bool on);
    std::function<void()> onTick;

    // Used by the runtimes.
    void fire();
    QTimer *qtTimer();
    void forgetRuntime() { m_armedOn = nullptr; }

signals:
    void timeout();

private:
    void rearm();
    int m_interval = 0;
    bool m_enabled = false;
    QTimer *m_qt = nullptr;
    Runtime *m_armedOn = nullptr;
};

} // namespace plat
