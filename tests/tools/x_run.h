#pragma once
// A test that runs our programs on an X server of its own (tests/tools/xvfb.h) and plays
// them as a user does: keys and clicks sent at the X level with xdotool (XTest), the screen
// read back with xwd as the X server holds it. It waits on conditions (a window shown, a
// line of the program's trace, pixels), never on fixed times. SetUp skips, saying why,
// where Xvfb, xdotool or xwd is missing or no X server can be started.
#include "platform/files/profile.h"
#include "shell/scramble.h"
#include "shell/state.h"
#include "shell/writable_state.h"
#include "tests/tools/testenv.h"
#include "tests/tools/xvfb.h"

#include <QColor>
#include <QDir>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QStandardPaths>
#include <QThread>

#include <functional>
#include <string>
#include <utility>
#include <unistd.h>

namespace testenv {

// Pixels of a book's pages (light cream: the literature's and the documents' windows),
// sampled every 8th pixel.
inline int pagePixels(const QImage &img)
{
    int n = 0;
    for (int y = 0; y < img.height(); y += 8)
        for (int x = 0; x < img.width(); x += 8) {
            const QColor c = img.pixelColor(x, y);
            n += c.red() > 210 && c.green() > 200 && c.blue() > 170 && c.red() - c.blue() > 15;
        }
    return n;
}

// Where a row of the screen shows the colour: its first and last column, or -1 both.
inline std::pair<int, int> columnsOfColour(const QImage &img, int y, const std::function<bool(QColor)> &is)
{
    int first = -1, last = -1;
    for (int x = 0; y < img.height() && x < img.width(); ++x)
        if (is(img.pixelColor(x, y))) {
            if (first < 0)
                first = x;
            last = x;
        }
    return {first, last};
}

// The first picture of the demo's § 1 on the 1280 x 1024 screen (scale 2).
inline const QRect kFirstPicture(63, 101, 564, 425);

// Pixels of the first picture of § 1 (teal) in its place, sampled every 4th pixel.
inline int firstPicturePixels(const QImage &shot)
{
    int n = 0;
    for (int y = kFirstPicture.top(); y <= kFirstPicture.bottom(); y += 4)
        for (int x = kFirstPicture.left(); x <= kFirstPicture.right(); x += 4) {
            const QColor c = shot.pixelColor(x, y);
            n += c.green() > c.red() + 15 && c.blue() > c.red();
        }
    return n;
}
inline constexpr int kFirstPictureSamples = (564 / 4 + 1) * (425 / 4 + 1);

// The demo's map of the town's surroundings (its light parchment).
inline bool mapColour(QColor c) { return c.red() > 190 && c.green() > 170 && c.blue() > 120 && c.blue() < 190; }

class XRun : public Test {
protected:
    // How long a program may take from its start to the line a test waits for: a few
    // seconds on a quiet machine, many more beside a parallel suite and busy loops.
    static constexpr int kStartMs = 90000;

    void SetUp() override
    {
        m_xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        m_xwd = QStandardPaths::findExecutable(QStringLiteral("xwd"));
        if (m_xdotool.isEmpty() || m_xwd.isEmpty())
            GTEST_SKIP() << "xdotool or xwd is not installed (scripts/install-deps.sh brings xdotool and x11-apps)";
        const QString why = m_x.start();
        if (!why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        course = env.folder("course");
    }

    ~XRun() override
    {
        if (m_program.state() != QProcess::NotRunning) {
            m_program.kill();
            m_program.waitForFinished(3000);
        }
    }

    QProcessEnvironment xEnvironment() const { return m_x.environment(); }

    // The X screen as it is now (null where xwd fails).
    QImage grab() const { return grabScreen(xEnvironment(), m_xwd); }
    // One window's pixels (no frame), or a null image.
    QImage grabOf(const QString &id) const { return grabWindow(xEnvironment(), m_xwd, id); }

    // The first screen, within the time, for which `holds` is true; a null image if none.
    QImage screenWhere(const std::function<bool(const QImage &)> &holds, int ms = 30000) const
    {
        QElapsedTimer t;
        t.start();
        do {
            const QImage shot = grab();
            if (!shot.isNull() && holds(shot))
                return shot;
            QThread::msleep(100);
        } while (t.elapsed() < ms);
        return QImage();
    }

    // Pixels that differ between two screens of one size, the panel's clock (the strip's
    // right end at the screen's bottom, which moves on) aside.
    static int changedBesideTheClock(const QImage &a, const QImage &b)
    {
        if (a.size() != b.size())
            return a.width() * a.height();
        const QRect clock(a.width() * 3 / 4, a.height() - 60, a.width() / 4, 60);
        int n = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                n += !clock.contains(x, y) && a.pixel(x, y) != b.pixel(x, y);
        return n;
    }

    // Waits until the screen stops changing (a transition or an entrance has played out):
    // two looks a moment apart differ in no more than a text caret's pixels. Gives the
    // screen then; after the time, the last look (a screen that keeps moving is the
    // caller's to judge).
    QImage settledScreen(int ms = 20000) const
    {
        QElapsedTimer t;
        t.start();
        QImage before = grab();
        for (;;) {
            QThread::msleep(300);
            const QImage now = grab();
            if (changedBesideTheClock(before, now) <= 60 || t.elapsed() > ms)
                return now;
            before = now;
        }
    }

    // Reads the program's trace (its standard error) into m_trace.
    void readTrace()
    {
        m_program.waitForReadyRead(100);
        m_trace += QString::fromUtf8(m_program.readAllStandardError());
    }

    // Reads the program's trace until it holds `line` after `from`, within the time.
    bool traceReaches(const QString &line, int ms = 30000, qsizetype from = 0)
    {
        QElapsedTimer t;
        t.start();
        while (m_trace.indexOf(line, from) < 0 && t.elapsed() < ms && m_program.state() == QProcess::Running)
            readTrace();
        readTrace();
        return m_trace.indexOf(line, from) >= 0;
    }

    // Double-clicks at (x, y) until the trace holds `line` after the click. On a machine
    // busy with three times its cores the X server may stamp the two clicks too far apart
    // for one double click (a single click only chooses a line); the pupil then double-clicks
    // again. False when three double clicks brought no such line.
    bool doubleClickUntilTrace(int x, int y, const QString &line, int ms = 30000)
    {
        readTrace();
        const qsizetype from = m_trace.size();
        for (int tries = 0; tries < 3; ++tries) {
            xdotool(
                {"mousemove", QString::number(x), QString::number(y), "click", "--repeat", "2", "--delay", "80", "1"});
            if (traceReaches(line, ms / 3, from))
                return true;
        }
        return false;
    }

    // xdotool's output for `args` (its exit code aside). A search walks every window and
    // asks for its attributes; a window that goes in between (a box the program just closed)
    // makes Xlib end xdotool on BadWindow with nothing printed, which would read as "no such
    // window". Such a walk is asked again.
    QString xdotoolOutput(const QStringList &args) const
    {
        for (int tries = 1;; ++tries) {
            QProcess p;
            p.setProcessEnvironment(xEnvironment());
            p.start(m_xdotool, args);
            p.waitForFinished(10000);
            const QString out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
            if (tries == 10 || !p.readAllStandardError().contains("X Error of failed request"))
                return out;
        }
    }

    // xdotool with `args`, which must succeed.
    void xdotool(const QStringList &args) const
    {
        QProcess p;
        p.setProcessEnvironment(xEnvironment());
        p.start(m_xdotool, args);
        ASSERT_TRUE(p.waitForFinished(10000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    }

    // The visible windows of that title (the empty title: every visible window).
    QStringList windowsOf(const QString &title) const
    {
        return xdotoolOutput({"search", "--onlyvisible", "--name", title}).split(u'\n', Qt::SkipEmptyParts);
    }
    int visibleWindows(const QString &title) const { return int(windowsOf(title).size()); }
    // The first visible window of that title, or an empty text.
    QString windowOf(const QString &title) const { return windowsOf(title).value(0); }

    // The first visible window of that title that shows within the time, or empty.
    QString windowShown(const QString &title, int ms = 30000) const
    {
        QElapsedTimer t;
        t.start();
        do {
            const QString id = windowOf(title);
            if (!id.isEmpty())
                return id;
            QThread::msleep(200);
        } while (t.elapsed() < ms);
        return QString();
    }
    bool windowShows(const QString &title, int ms) const { return !windowShown(title, ms).isEmpty(); }

    // True when no window of that title is visible within the time.
    bool windowGoes(const QString &title, int ms = 20000) const
    {
        QElapsedTimer t;
        t.start();
        while (visibleWindows(title) > 0 && t.elapsed() < ms)
            QThread::msleep(200);
        return visibleWindows(title) == 0;
    }

    // A window's client area on the screen, as xwininfo gives it (xdotool's place of a
    // framed window is off by the frame).
    QRect geometry(const QString &id) const
    {
        QProcess p;
        p.setProcessEnvironment(xEnvironment());
        p.start(QStringLiteral("xwininfo"), {"-id", id});
        p.waitForFinished(10000);
        QRect r;
        for (QString line : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n')) {
            line = line.trimmed();
            const int value = line.section(u':', 1).trimmed().toInt();
            if (line.startsWith(QLatin1String("Absolute upper-left X:")))
                r.moveLeft(value);
            else if (line.startsWith(QLatin1String("Absolute upper-left Y:")))
                r.moveTop(value);
            else if (line.startsWith(QLatin1String("Width:")))
                r.setWidth(value);
            else if (line.startsWith(QLatin1String("Height:")))
                r.setHeight(value);
        }
        return r;
    }

    // The demo course, copied whole into `course`.
    void copyDemoCourse()
    {
        QProcess copy;
        copy.start("cp", {"-r", QStringLiteral(KRONAV_SOURCE_DIR "/demo/course/."), course});
        ASSERT_TRUE(copy.waitForFinished(30000));
        ASSERT_EQ(copy.exitCode(), 0);
    }

    // Paragraph 1's lecture in the course copy at `dir` ends in "Wait 8", where tests click
    // it to a pause: eight seconds go by unseen while a machine busy with four times its
    // cores reads the trace and starts xdotool, and the lecture has ended before the click
    // comes. Thirty leave it running. A second call leaves the script as it is.
    static void lengthenParagraphOnesLastWait(const QString &dir)
    {
        QFile script(dir + QStringLiteral("/P1/P1.SCR"));
        ASSERT_TRUE(script.open(QIODevice::ReadWrite));
        QByteArray text = script.readAll();
        if (text.endsWith("\r\nWait 30\r\n"))
            return;
        ASSERT_TRUE(text.endsWith("\r\nWait 8\r\n"));
        text.chop(8);
        text += "Wait 30\r\n";
        ASSERT_TRUE(script.resize(0));
        ASSERT_TRUE(script.seek(0));
        ASSERT_EQ(script.write(text), text.size());
    }

    // An installed program on a settings file and a work folder of run `run`'s own (the
    // first start after the installation: it leaves the start-up form enabled behind the
    // lecture, with the keyboard).
    void freshStart(int run)
    {
        const QString work = env.folder(QStringLiteral("work%1").arg(run));
        const QString ini = env.root() + "/windows/KRONAV20.INI";
        QFile::remove(ini);
        ASSERT_TRUE(plat::writeProfileString(ini, "VemraSoft", "VDIR", work));
        shell::resetShellState();
        shell::writableState().WorkFolder = work;
        QDir().mkpath(work + "/USERS");
        ASSERT_TRUE(shell::WriteCommonValue("FIRSTLOAD", "1"));
        shell::resetShellState();
    }

    // Starts kronav32 on `course`, its commands and media traced, and returns at once.
    // Message boxes go to a file unless `realBoxes`.
    void launchProgram(bool realBoxes = false)
    {
        QProcessEnvironment e = xEnvironment();
        if (!realBoxes)
            e.insert("KRONAV_TEST_MESSAGES", env.root() + "/messages.txt");
        // The media lines say why a clip did not end, where a test waits for one in vain.
        e.insert("KRONAV_TRACE", "commands,media");
        m_program.setProcessEnvironment(e);
        m_program.setWorkingDirectory(course);
        // What a program ended before left unread is not this one's trace.
        m_program.readAllStandardError();
        m_program.start(QStringLiteral(KRONAV_BINARY_DIR "/bin/kronav32"), {"*" + course + "#20"});
        ASSERT_TRUE(m_program.waitForStarted(10000));
    }

    // Starts kronav32 on `course` and waits until the main script has run the line that
    // begins with `reached` (the commands trace says so). Message boxes go to a file unless
    // `realBoxes`. With `settle` it then waits until the screen stands still; a test that
    // must act while a short lecture still plays does not: on a busy machine the lecture
    // may end meanwhile.
    void startProgram(const QString &reached, bool realBoxes = false, bool settle = true)
    {
        ASSERT_NO_FATAL_FAILURE(launchProgram(realBoxes));
        ASSERT_TRUE(traceReaches(QStringLiteral("kronav commands: ") + reached, kStartMs)) << m_trace.toStdString();
        // The line has run; the keyboard comes once the screen has settled.
        if (settle)
            settledScreen();
    }

    // The opening of a test in the demo's classroom: the course copied (once), a fresh
    // start of run `run`, what `prepare` writes (pupils, their files), kronav32 with real
    // message boxes up to the classroom, whose entrance has played out. Gives the
    // classroom's screen (null after a fatal failure).
    QImage startInTheClassroom(int run = 1, const std::function<void()> &prepare = {})
    {
        if (!QFileInfo::exists(course + "/main.scr"))
            copyDemoCourse();
        if (!HasFatalFailure())
            freshStart(run);
        if (!HasFatalFailure() && prepare) {
            shell::writableState().WorkFolder = env.root() + QStringLiteral("/work%1").arg(run);
            prepare();
            shell::resetShellState();
        }
        m_trace.clear();
        if (!HasFatalFailure())
            startProgram(QStringLiteral("Klass"), true);
        return HasFatalFailure() ? QImage() : settledScreen();
    }

    // Gives keycodes 200 on of their own to these key names (Cyrillic letters, say):
    // typed through keys remapped on the fly, a letter is now and then lost on a busy
    // machine.
    void keysOfTheirOwn(const QStringList &names) const
    {
        QStringList map;
        for (int i = 0; i < names.size(); ++i)
            map << "-e" << QStringLiteral("keycode %1 = %2").arg(200 + i).arg(names[i]);
        QProcess keys;
        keys.setProcessEnvironment(xEnvironment());
        keys.start(QStringLiteral("xmodmap"), map);
        ASSERT_TRUE(keys.waitForFinished(10000));
        ASSERT_EQ(keys.exitCode(), 0) << keys.readAllStandardError().toStdString();
    }

    // Starts kronav32 on `course` where no settings exist yet (a first run) and gives the
    // installer's window once it is drawn; empty when none came.
    QString startFirstRun(const QProcessEnvironment &e, const QString &course)
    {
        m_program.setProcessEnvironment(e);
        m_program.setWorkingDirectory(course);
        m_program.start(QStringLiteral(KRONAV_BINARY_DIR "/bin/kronav32"), {"*" + course + "#20"});
        if (!m_program.waitForStarted(10000))
            return QString();
        // A first start does the most before its first window: on a machine busy with three
        // times its cores it can take half a minute.
        const QString inst = windowShown(QStringLiteral("Кронавия. Тарвион"), 90000);
        if (!inst.isEmpty())
            waitUntilDrawn(inst);
        return inst;
    }

    // Waits until the window is drawn and stands still (two looks a moment apart give the
    // same pixels, not all of one colour), so a click lands on a form that takes it.
    void waitUntilDrawn(const QString &id, int ms = 30000) const
    {
        QElapsedTimer t;
        t.start();
        QImage before;
        while (t.elapsed() < ms) {
            const QImage now = grabOf(id);
            const bool drawn = !now.isNull() && now.pixel(0, 0) != now.pixel(now.width() / 2, now.height() / 2);
            if (drawn && now == before)
                return;
            before = now;
            QThread::msleep(100);
        }
    }

    // Starts openbox on this X server and waits until it has taken the screen over (it
    // names its check window on the root). False where openbox is not installed.
    bool startWindowManager(QProcess &manager) const
    {
        const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
        if (openbox.isEmpty())
            return false;
        manager.setProcessEnvironment(xEnvironment());
        manager.setStandardOutputFile(QProcess::nullDevice());
        manager.setStandardErrorFile(QProcess::nullDevice());
        manager.start(openbox, {});
        if (!manager.waitForStarted(5000))
            return false;
        m_managerPid = manager.processId();
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 20000) {
            QProcess xprop;
            xprop.setProcessEnvironment(xEnvironment());
            xprop.start(QStringLiteral("xprop"), {"-root", "_NET_SUPPORTING_WM_CHECK"});
            xprop.waitForFinished(10000);
            if (xprop.readAllStandardOutput().contains("window id"))
                return true;
            QThread::msleep(100);
        }
        return false;
    }

    // Runs `run` on this X server with no window manager, then under openbox where it is
    // installed; a fatal failure in the first run ends the test.
    void withAndWithoutWindowManager(const std::function<void(bool withManager)> &run)
    {
        for (const bool withManager : {false, true}) {
            SCOPED_TRACE(withManager ? "openbox" : "no window manager");
            QProcess manager;
            if (withManager && !startWindowManager(manager))
                continue;
            run(withManager);
            if (withManager) {
                manager.terminate();
                manager.waitForFinished(3000);
            }
            if (HasFatalFailure())
                return;
        }
    }

    // How the window manager stood: its process state, its CPU time and where it waits in
    // the kernel (for a test whose pointer or window reached nothing under it).
    std::string windowManagerState() const
    {
        if (m_managerPid <= 0)
            return "no window manager";
        const QString proc = QStringLiteral("/proc/%1/").arg(m_managerPid);
        QFile stat(proc + "stat"), wchan(proc + "wchan");
        if (!stat.open(QIODevice::ReadOnly))
            return "the window manager is gone";
        // After the name in parentheses: state, then utime and stime as the 12th and 13th.
        const QList<QByteArray> f = stat.readAll().split(')').last().trimmed().split(' ');
        const double ticks = f.size() > 12 ? f[11].toDouble() + f[12].toDouble() : 0;
        return "openbox state " + (f.isEmpty() ? std::string("?") : f[0].toStdString()) + ", CPU "
               + std::to_string(ticks / double(sysconf(_SC_CLK_TCK))) + " s, waiting in "
               + (wchan.open(QIODevice::ReadOnly) ? wchan.readAll().toStdString() : std::string("?"));
    }

    QProcess m_program;
    QString m_trace;
    QString course; // the course the program runs

private:
    Xvfb m_x;
    QString m_xdotool, m_xwd;
    mutable qint64 m_managerPid = 0;
};

} // namespace testenv
