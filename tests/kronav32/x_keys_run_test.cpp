// kronav32 on a real X display: Xvfb without a window manager, keys and clicks sent at the
// X level with xdotool (XTest), as a pupil's keyboard sends them. F4 must end the program
// from every state of the lecture screen: waiting for a choice, with the panel up after a
// click, and inside a script that loops without ever waiting. And a window opened first
// thing after start-up shows itself on the real display (the screen is read with xwd).
// Skips, saying why, where Xvfb, xdotool or xwd is missing or no X server can be started.
#include "platform/files/profile.h"
#include "platform/text/text.h"
#include "shell/scramble.h"
#include "shell/state.h"
#include "tests/tools/testenv.h"
#include "tests/tools/xvfb.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QImage>

#include <functional>
#include <unistd.h>

namespace {

constexpr int kScreenWidth = 1280, kScreenHeight = 1024;
// The picture frame's top on that screen (scale 2: 1280 x 960, over the panel's place).
constexpr int kFrameTop = 0;


class XKeysRun : public testenv::Test {
protected:
    void SetUp() override
    {
        m_xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        if (m_xdotool.isEmpty())
            GTEST_SKIP() << "xdotool is not installed (scripts/install-deps.sh brings it)";
        const QString why = m_x.start();
        if (!why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        course = env.folder("course");
        for (int k = 1; k <= 7; ++k)
            QFile::copy(QStringLiteral(KRONAV_SOURCE_DIR "/demo/course/ZAST/O%1.bmp").arg(k),
                        env.folder("course/ZAST") + QStringLiteral("/O%1.bmp").arg(k));
    }

    // Every run is a first start, on a settings file and a work folder of its own: the
    // first start leaves the start-up form enabled behind the lecture, with the keyboard.
    void freshStart(int run)
    {
        const QString work = env.folder(QStringLiteral("work%1").arg(run));
        const QString ini = env.root() + "/windows/KRONAV20.INI";
        QFile::remove(ini);
        ASSERT_TRUE(plat::writeProfileString(ini, "VemraSoft", "VDIR", work));
        // Installed: a first run would show the installer and wait for it.
        resetShellState();
        shell().WorkFolder = work;
        QDir().mkpath(work + "/USERS");
        ASSERT_TRUE(WriteCommonValue("FIRSTLOAD", "1"));
        resetShellState();
    }

    ~XKeysRun() override
    {
        if (m_program.state() != QProcess::NotRunning) {
            m_program.kill();
            m_program.waitForFinished(3000);
        }
    }

    QProcessEnvironment xEnvironment() const { return m_x.environment(); }

    // The X screen as it is now (null where xwd is missing or fails).
    QImage grab() const
    {
        static const QString xwd = QStandardPaths::findExecutable(QStringLiteral("xwd"));
        return xwd.isEmpty() ? QImage() : testenv::grabScreen(xEnvironment(), xwd);
    }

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
    // right end, which moves on) aside.
    static int changedBesideTheClock(const QImage &a, const QImage &b)
    {
        if (a.size() != b.size())
            return a.width() * a.height();
        const QRect clock(kScreenWidth * 3 / 4, kScreenHeight - 60, kScreenWidth / 4, 60);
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

    // Reads the program's trace until it holds `line`, within the time.
    bool traceReaches(const QString &line, int ms = 30000)
    {
        QElapsedTimer t;
        t.start();
        while (!m_trace.contains(line) && t.elapsed() < ms && m_program.state() == QProcess::Running) {
            m_program.waitForReadyRead(100);
            m_trace += QString::fromUtf8(m_program.readAllStandardError());
        }
        return m_trace.contains(line);
    }

    // Starts kronav32 on the course and waits until the main script has run the line
    // that begins with `reached` (the commands trace says so). Message boxes go to a file
    // unless `realBoxes`. With `settle` it then waits until the screen stands still; a test
    // that must act while a short lecture still plays does not: on a busy machine the
    // lecture may end meanwhile.
    void startProgram(const QString &reached, bool realBoxes = false, bool settle = true)
    {
        QProcessEnvironment e = xEnvironment();
        if (!realBoxes)
            e.insert("KRONAV_TEST_MESSAGES", env.root() + "/messages.txt");
        e.insert("KRONAV_TRACE", "commands");
        m_program.setProcessEnvironment(e);
        m_program.setWorkingDirectory(course);
        m_program.start(QStringLiteral(KRONAV_BINARY_DIR "/bin/kronav32"), {"*" + course + "#20"});
        ASSERT_TRUE(m_program.waitForStarted(10000));
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 30000 && m_program.state() == QProcess::Running) {
            m_program.waitForReadyRead(50);
            m_trace += QString::fromUtf8(m_program.readAllStandardError());
            if (m_trace.contains(QStringLiteral("kronav commands: ") + reached))
                break;
        }
        ASSERT_TRUE(m_trace.contains(QStringLiteral("kronav commands: ") + reached)) << m_trace.toStdString();
        // The line has run; the keyboard comes once the screen has settled.
        if (settle)
            settledScreen();
    }

    void xdotool(const QStringList &args)
    {
        QProcess p;
        p.setProcessEnvironment(xEnvironment());
        p.start(m_xdotool, args);
        ASSERT_TRUE(p.waitForFinished(10000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    }

    // True when a window of that title shows within the time.
    bool windowShows(const QString &title, int ms)
    {
        QElapsedTimer t;
        t.start();
        do {
            QProcess p;
            p.setProcessEnvironment(xEnvironment());
            p.start(m_xdotool, {"search", "--onlyvisible", "--name", title});
            p.waitForFinished(10000);
            if (p.exitCode() == 0 && !p.readAllStandardOutput().trimmed().isEmpty())
                return true;
            QThread::msleep(200);
        } while (t.elapsed() < ms);
        return false;
    }

    // The number of visible windows of that title.
    int visibleWindows(const QString &title)
    {
        QProcess p;
        p.setProcessEnvironment(xEnvironment());
        p.start(m_xdotool, {"search", "--onlyvisible", "--name", title});
        p.waitForFinished(10000);
        return int(QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts).size());
    }

    // The first visible window of that title, or an empty text.
    QString windowOf(const QString &title)
    {
        QProcess p;
        p.setProcessEnvironment(xEnvironment());
        p.start(m_xdotool, {"search", "--onlyvisible", "--name", title});
        p.waitForFinished(10000);
        return QString::fromUtf8(p.readAllStandardOutput()).section(u'\n', 0, 0).trimmed();
    }

    void copyDemoCourse()
    {
        QProcess copy;
        copy.start("cp", {"-r", QStringLiteral(KRONAV_SOURCE_DIR "/demo/course/."), course});
        ASSERT_TRUE(copy.waitForFinished(30000));
    }

    // In the demo's classroom a first pupil clicks the journal zone (at 1280 x 1024, scale
    // 2): the box that points to the registration comes.
    void clickTheJournalZoneUpToTheHint()
    {
        settledScreen(); // the classroom's entrance transition
        xdotool({"mousemove", "808", "816", "click", "1"});
        ASSERT_TRUE(windowShows(QStringLiteral("Кронавия"), 20000)) << "no hint box";
        settledScreen();
    }

    // Whether window `id` stands on top at its middle: the window under the pointer moved
    // there is it, or the frame a window manager put round it.
    bool onTopAtItsMiddle(const QString &id)
    {
        const auto run = [this](const QString &program, const QStringList &args) {
            QProcess p;
            p.setProcessEnvironment(xEnvironment());
            p.start(program, args);
            p.waitForFinished(10000);
            return QString::fromUtf8(p.readAllStandardOutput());
        };
        int x = 0, y = 0, w = 0, h = 0;
        for (const QString &line : run(m_xdotool, {"getwindowgeometry", "--shell", id}).split(u'\n')) {
            const QString key = line.section(u'=', 0, 0);
            const int value = line.section(u'=', 1).toInt();
            if (key == QLatin1String("X"))
                x = value;
            else if (key == QLatin1String("Y"))
                y = value;
            else if (key == QLatin1String("WIDTH"))
                w = value;
            else if (key == QLatin1String("HEIGHT"))
                h = value;
        }
        xdotool({"mousemove", QString::number(x + w / 2), QString::number(y + h / 2)});
        QString under;
        for (const QString &line : run(m_xdotool, {"getmouselocation", "--shell"}).split(u'\n'))
            if (line.startsWith(QLatin1String("WINDOW=")))
                under = line.section(u'=', 1).trimmed();
        if (under.isEmpty())
            return false;
        if (under == id)
            return true;
        const QString xwininfo = QStandardPaths::findExecutable(QStringLiteral("xwininfo"));
        const QString hex = QStringLiteral("0x") + QString::number(id.toULong(), 16) + u' ';
        return !xwininfo.isEmpty() && run(xwininfo, {"-tree", "-id", under}).contains(hex);
    }

    // Runs `run` on this X server with no window manager, then under openbox where it is
    // installed; a fatal failure in the first run ends the test.
    void withAndWithoutWindowManager(const std::function<void(bool withManager)> &run)
    {
        const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
        for (const bool withManager : {false, true}) {
            SCOPED_TRACE(withManager ? "openbox" : "no window manager");
            if (withManager && openbox.isEmpty())
                continue;
            QProcess manager;
            if (withManager) {
                manager.setProcessEnvironment(xEnvironment());
                manager.setStandardOutputFile(QProcess::nullDevice());
                manager.setStandardErrorFile(QProcess::nullDevice());
                manager.start(openbox, {});
                ASSERT_TRUE(manager.waitForStarted(5000));
                // It has taken the screen over once it names its check window on the root.
                QElapsedTimer t;
                t.start();
                for (bool managed = false; !managed && t.elapsed() < 20000;) {
                    QProcess xprop;
                    xprop.setProcessEnvironment(xEnvironment());
                    xprop.start(QStringLiteral("xprop"), {"-root", "_NET_SUPPORTING_WM_CHECK"});
                    xprop.waitForFinished(10000);
                    managed = xprop.readAllStandardOutput().contains("window id");
                    if (!managed)
                        QThread::msleep(100);
                }
            }
            run(withManager);
            if (withManager) {
                manager.terminate();
                manager.waitForFinished(3000);
            }
            if (HasFatalFailure())
                return;
        }
    }

    // True when the program ended by itself within the time.
    bool endsWithin(int ms) { return m_program.waitForFinished(ms); }

    QString course;
    QProcess m_program;
    QString m_trace;

private:
    testenv::Xvfb m_x;
    QString m_xdotool;
};

struct Case {
    const char *name;
    const char *script;  // main.scr
    const char *reached; // the command line after which the keys come
    bool clickFirst;     // a left click on the screen before F4 (the pause panel comes up)
};

const Case kCases[] = {
    {"waiting for a choice", "Text\r\nSelect \"a\",40,120,560\r\nStop\r\nSelect\r\n", "Select", false},
    {"the pause panel after a click", "Text\r\nSelect \"a\",40,120,560\r\nStop\r\nSelect\r\n", "Select", true},
    {"a loop without a wait", "L:\r\nGoto L\r\n", "Goto L", false},
    {"a loop without a wait after a click", "L:\r\nGoto L\r\n", "Goto L", true},
};

TEST_F(XKeysRun, F4EndsTheProgramFromEveryState)
{
    int run = 0;
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        freshStart(++run);
        env.writeFile("course/main.scr", c.script);
        m_trace.clear();
        startProgram(QString::fromLatin1(c.reached));
        ASSERT_EQ(m_program.state(), QProcess::Running) << m_trace.toStdString();
        if (c.clickFirst)
            xdotool({"mousemove", QString::number(kScreenWidth / 2), QString::number(kScreenHeight / 3), "click", "1"});
        settledScreen();
        xdotool({"key", "F4"});
        const bool ended = endsWithin(10000);
        if (!ended) {
            m_program.kill();
            m_program.waitForFinished(3000);
        }
        EXPECT_TRUE(ended) << "kronav32 kept running after F4";
        if (ended) {
            EXPECT_EQ(m_program.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(m_program.exitCode(), 0);
        }
    }
}

// Pixels of the literature book's pages (light cream), sampled every 8th pixel.
int pagePixels(const QImage &img)
{
    int n = 0;
    for (int y = 0; y < img.height(); y += 8)
        for (int x = 0; x < img.width(); x += 8) {
            const QColor c = img.pixelColor(x, y);
            n += c.red() > 210 && c.green() > 200 && c.blue() > 170 && c.red() - c.blue() > 15;
        }
    return n;
}

TEST_F(XKeysRun, TheLiteratureWindowOpenedFirstThingShowsItsBook)
{
    const QString xwd = QStandardPaths::findExecutable(QStringLiteral("xwd"));
    if (xwd.isEmpty())
        GTEST_SKIP() << "xwd is not installed (scripts/install-deps.sh brings it with x11-apps)";
    // The demo course, whose main script opens the literature window and nothing before.
    const QDir demo(QStringLiteral(KRONAV_SOURCE_DIR "/demo/course"));
    QProcess copy;
    copy.start("cp", {"-r", demo.path() + "/.", course});
    ASSERT_TRUE(copy.waitForFinished(30000));
    freshStart(1);
    env.writeFile("course/main.scr", "List\r\n");
    startProgram(QStringLiteral("List"));
    // The book comes with its transition; a loaded machine may take seconds to draw it.
    int pages = 0;
    QElapsedTimer t;
    t.start();
    QImage shot;
    while (t.elapsed() < 30000 && pages < 1500) {
        shot = testenv::grabScreen(xEnvironment(), xwd);
        pages = pagePixels(shot);
        if (pages < 1500)
            QThread::msleep(300);
    }
    shot.save(QStringLiteral(KRONAV_BINARY_DIR "/screenshots/x_literature_first.png"));
    // Two pages of 1280 x 1024 at scale 2 are far more than 1,500 samples.
    EXPECT_GE(pages, 1500) << "the literature window shows no pages on its first opening";
}

// Samples (every 8th pixel) that are not near black.
int litPixels(const QImage &img)
{
    int n = 0;
    for (int y = 0; y < img.height(); y += 8)
        for (int x = 0; x < img.width(); x += 8)
            n += qGray(img.pixel(x, y)) > 40;
    return n;
}

// Pixels that differ between two screens of one size.
int changedPixels(const QImage &a, const QImage &b)
{
    int n = 0;
    for (int y = 0; y < a.height() && y < b.height(); ++y)
        for (int x = 0; x < a.width() && x < b.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

// A first pupil opens the journal from the classroom: the hint box and then the
// registration form stand over the classroom's picture (the journal comes after them),
// and the form takes the keyboard in its first box without a window manager: typing
// shows there, Esc cancels it.
TEST_F(XKeysRun, TheJournalsFirstBoxesStandOverTheClassroomAndTakeTheKeyboard)
{
    const QString xwd = QStandardPaths::findExecutable(QStringLiteral("xwd"));
    if (xwd.isEmpty())
        GTEST_SKIP() << "xwd is not installed (scripts/install-deps.sh brings it with x11-apps)";
    ASSERT_NO_FATAL_FAILURE(copyDemoCourse());
    freshStart(1);
    startProgram(QStringLiteral("Klass"), true);
    ASSERT_NO_FATAL_FAILURE(clickTheJournalZoneUpToTheHint());
    const QImage hint = testenv::grabScreen(xEnvironment(), xwd);
    hint.save(QStringLiteral(KRONAV_BINARY_DIR "/screenshots/x_journal_hint.png"));
    // The box covers a small part; the classroom lights most of the rest.
    EXPECT_GT(litPixels(hint), (kScreenWidth / 8) * (kScreenHeight / 8) * 6 / 10) << "the hint box stands on a black screen";
    xdotool({"key", "Return"});
    ASSERT_TRUE(windowShows(QStringLiteral("Регистрация пользователя"), 20000)) << "no registration form";
    const QImage before = settledScreen();
    EXPECT_GT(litPixels(before), (kScreenWidth / 8) * (kScreenHeight / 8) * 6 / 10) << "the form stands on a black screen";
    xdotool({"type", "--delay", "50", "WWW"});
    // Three bold capitals are far more than a blinking caret.
    QImage after = screenWhere([&](const QImage &shot) { return changedPixels(before, shot) > 150; });
    if (after.isNull())
        after = grab();
    after.save(QStringLiteral(KRONAV_BINARY_DIR "/screenshots/x_journal_typed.png"));
    // Three bold capitals are far more than a blinking caret.
    EXPECT_GT(changedPixels(before, after), 150) << "the typing reached no box";
    xdotool({"key", "Escape"});
    QElapsedTimer t;
    t.start();
    bool closed = false;
    while (!closed && t.elapsed() < 10000) {
        closed = !windowShows(QStringLiteral("Регистрация пользователя"), 0);
        if (!closed)
            QThread::msleep(200);
    }
    EXPECT_TRUE(closed) << "Esc left the registration form open";
}

// A pupil with a password in row 1 opens section 1 from the journal, without a window
// manager: a wrong password, the box that says so closed with Enter, then the right one
// typed and Enter log the pupil in. The keys after the box reach the password box, not the
// journal under it.
TEST_F(XKeysRun, AfterAWrongPasswordTheRightOneTypedAndEnterLogIn)
{
    const QString xwd = QStandardPaths::findExecutable(QStringLiteral("xwd"));
    QProcess copy;
    copy.start("cp", {"-r", QStringLiteral(KRONAV_SOURCE_DIR "/demo/course/."), course});
    ASSERT_TRUE(copy.waitForFinished(30000));
    freshStart(1);
    shell().WorkFolder = env.root() + "/work1";
    shell().ScrambledFiles = true;
    ASSERT_TRUE(WriteUserValue("petrov", "UN", QStringLiteral("Петров Пётр")));
    WriteUserValue("petrov", "UR", "2");
    WriteUserValue("petrov", "UM", "03");
    WriteUserValue("petrov", "PA", "CAT"); // kept from an old version: compared as typed in capitals
    WriteCommonValue("U1", "petrov");
    resetShellState();
    startProgram(QStringLiteral("Klass"), true);
    const QImage classroom = settledScreen(); // the classroom's entrance transition
    xdotool({"mousemove", "808", "816", "click", "1"});
    const QImage journal = settledScreen(); // the journal's entrance
    if (!journal.isNull()) {
        journal.save(QStringLiteral(KRONAV_BINARY_DIR "/screenshots/x_journal_rows.png"));
        // The journal's page stands where the classroom was: most of the frame is new.
        EXPECT_GT(changedBesideTheClock(classroom, journal), 640 * 480) << "the journal did not come over the classroom";
    }
    // Row 1's cell of section 1: design pixel (336, 122) of the 640 x 480 frame, at scale 2.
    xdotool({"mousemove", "673", QString::number(kFrameTop + 244), "click", "1"});
    ASSERT_TRUE(windowShows(QStringLiteral("Ввод пароля"), 20000)) << "no password box";
    settledScreen();
    xdotool({"type", "--delay", "50", "dog"});
    xdotool({"key", "Return"});
    // The box that says the password is wrong has the same title: two windows of that name.
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 10000 && visibleWindows(QStringLiteral("Ввод пароля")) < 2)
        QThread::msleep(200);
    ASSERT_EQ(visibleWindows(QStringLiteral("Ввод пароля")), 2) << "no box for the wrong password";
    settledScreen();
    xdotool({"key", "Return"});
    t.restart();
    while (t.elapsed() < 10000 && visibleWindows(QStringLiteral("Ввод пароля")) > 1)
        QThread::msleep(200);
    ASSERT_EQ(visibleWindows(QStringLiteral("Ввод пароля")), 1) << "Enter left the box open";
    settledScreen();
    xdotool({"type", "--delay", "50", "cat"});
    xdotool({"key", "Return"});
    t.restart();
    bool loggedIn = false;
    while (!loggedIn && t.elapsed() < 20000 && m_program.state() == QProcess::Running) {
        m_program.waitForReadyRead(100);
        m_trace += QString::fromUtf8(m_program.readAllStandardError());
        loggedIn = m_trace.contains(QStringLiteral("kronav commands: Phon \\zast\\menu.pic"))
                   || m_trace.contains(QStringLiteral("TELVO"), Qt::CaseInsensitive);
    }
    EXPECT_TRUE(loggedIn) << "the right password and Enter did not log in: " << m_trace.toStdString();
    EXPECT_EQ(visibleWindows(QStringLiteral("Ввод пароля")), 0);
}

// The teacher with no window manager and, where openbox is installed, with one: the
// journal's teacher row opens the panel, a double click on the pupil opens the protocol
// viewer, and Esc closes it. The panel under it has the keyboard again: a second Esc closes
// the panel as well.
TEST_F(XKeysRun, EscClosesTheProtocolViewerAndThePanelUnderIt)
{
    QProcess copy;
    copy.start("cp", {"-r", QStringLiteral(KRONAV_SOURCE_DIR "/demo/course/."), course});
    ASSERT_TRUE(copy.waitForFinished(30000));
    withAndWithoutWindowManager([&](bool withManager) {
        const int run = withManager ? 2 : 1;
        freshStart(run);
        shell().WorkFolder = env.root() + QStringLiteral("/work%1").arg(run);
        shell().ScrambledFiles = true;
        ASSERT_TRUE(WriteUserValue("petrov", "UN", QStringLiteral("Петров Пётр")));
        WriteUserValue("petrov", "UR", "2");
        WriteUserValue("petrov", "UM", "03");
        WriteCommonValue("U1", "petrov");
        resetShellState();
        env.writeFile(QStringLiteral("work%1/USERS/petrov.log").arg(run),
                      plat::toCp1251(QStringLiteral("14.12.2026 10:00:00 Вход в раздел 1\r\r\n10:30:00 Конец работы\r\r\n\r\n")));
        m_trace.clear();
        startProgram(QStringLiteral("Klass"), true);
        settledScreen(); // the classroom's entrance transition
        xdotool({"mousemove", "808", "816", "click", "1"});
        settledScreen(); // the journal's entrance
        // The teacher's row above the pupils' (design 56..312 x 80..100 of the frame, scale 2).
        xdotool({"mousemove", "300", QString::number(kFrameTop + 180), "click", "1"});
        const QString panelTitle = QStringLiteral("Режим преподавателя");
        ASSERT_TRUE(windowShows(panelTitle, 20000)) << "no teacher panel: " << m_trace.toStdString();
        settledScreen();
        const QString panel = windowOf(panelTitle);
        ASSERT_FALSE(panel.isEmpty());
        // The pupils' list lies at twips 3240, 240 of the panel: its first entry (a place
        // inside the window, which xdotool turns into one on the screen, frame or not).
        xdotool({"mousemove", "--window", panel, QString::number(3240 * 2 / 15 + 40), QString::number(240 * 2 / 15 + 10),
                 "click", "--repeat", "2", "--delay", "80", "1"});
        const QString viewerTitle = QStringLiteral("Протокол работы");
        ASSERT_TRUE(windowShows(viewerTitle, 20000)) << "no protocol viewer";
        settledScreen();
        xdotool({"key", "Escape"});
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 10000 && visibleWindows(viewerTitle) > 0)
            QThread::msleep(200);
        ASSERT_EQ(visibleWindows(viewerTitle), 0) << "Esc left the protocol viewer open";
        EXPECT_EQ(visibleWindows(panelTitle), 1) << "the panel went with the viewer";
        settledScreen();
        xdotool({"key", "Escape"});
        t.restart();
        while (t.elapsed() < 10000 && visibleWindows(panelTitle) > 0)
            QThread::msleep(200);
        EXPECT_EQ(visibleWindows(panelTitle), 0) << "the panel did not get the keyboard back";
        m_program.kill();
        m_program.waitForFinished(3000);
    });
}

// Samples (every 8th pixel) that are white.
int whitePixels(const QImage &img)
{
    int n = 0;
    for (int y = 0; y < img.height(); y += 8)
        for (int x = 0; x < img.width(); x += 8)
            n += (img.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF;
    return n;
}

// A first pupil's registration form is modal: with no window manager and, where openbox
// is installed, with one, a click on the classroom outside it does nothing (the lecture
// under it does not pause) and the keys stay in the form: typing shows in it, Esc closes
// it and the journal stands drawn; the next Esc leaves the journal for the classroom.
TEST_F(XKeysRun, TheRegistrationFormKeepsClicksAndKeysFromTheClassroomUnderIt)
{
    const QString xwd = QStandardPaths::findExecutable(QStringLiteral("xwd"));
    if (xwd.isEmpty())
        GTEST_SKIP() << "xwd is not installed (scripts/install-deps.sh brings it with x11-apps)";
    ASSERT_NO_FATAL_FAILURE(copyDemoCourse());
    const QString formTitle = QStringLiteral("Регистрация пользователя");
    const auto readTrace = [&] {
        m_program.waitForReadyRead(100);
        m_trace += QString::fromUtf8(m_program.readAllStandardError());
    };
    withAndWithoutWindowManager([&](bool withManager) {
        const QString wm = withManager ? QStringLiteral("_wm") : QString();
        freshStart(withManager ? 2 : 1);
        m_trace.clear();
        startProgram(QStringLiteral("Klass"), true);
        ASSERT_NO_FATAL_FAILURE(clickTheJournalZoneUpToTheHint());
        xdotool({"key", "Return"});
        ASSERT_TRUE(windowShows(formTitle, 20000)) << "no registration form";
        settledScreen();
        const QString form = windowOf(formTitle);
        ASSERT_FALSE(form.isEmpty());
        readTrace();
        const qsizetype traceAtForm = m_trace.size();

        // The classroom outside the form.
        xdotool({"mousemove", "300", "180", "click", "1"});
        // Nothing is to come of the click: what it might start has played out once the
        // screen stands still.
        settledScreen();
        testenv::grabScreen(xEnvironment(), xwd)
            .save(QStringLiteral(KRONAV_BINARY_DIR "/screenshots/x_registration_clicked_outside%1.png").arg(wm));
        EXPECT_EQ(visibleWindows(formTitle), 1) << "the click outside took the registration form away";
        // The form stays on top, where the pupil sees it: the window under the pointer at
        // its middle is the form (a window manager raises the clicked classroom).
        EXPECT_TRUE(onTopAtItsMiddle(form)) << "the registration form went under the classroom";
        // The form's own place on the screen, as shown there (whatever lies over it).
        const QImage before = testenv::grabWindow(xEnvironment(), xwd, form);
        xdotool({"type", "--delay", "50", "WWW"});
        QImage typed;
        QElapsedTimer typing;
        typing.start();
        do {
            QThread::msleep(100);
            typed = testenv::grabWindow(xEnvironment(), xwd, form);
        } while (changedPixels(before, typed) <= 150 && typing.elapsed() < 30000);
        typed.save(QStringLiteral(KRONAV_BINARY_DIR "/screenshots/x_registration_typed%1.png").arg(wm));
        ASSERT_FALSE(before.isNull());
        ASSERT_EQ(before.size(), typed.size());
        // Three bold capitals are far more than a blinking caret.
        EXPECT_GT(changedPixels(before, typed), 150) << "after the click outside, the typing did not reach the form";

        xdotool({"key", "Escape"});
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 10000 && visibleWindows(formTitle) > 0)
            QThread::msleep(200);
        EXPECT_EQ(visibleWindows(formTitle), 0) << "Esc did not reach the registration form";
        const QImage journal = settledScreen();
        journal.save(QStringLiteral(KRONAV_BINARY_DIR "/screenshots/x_registration_closed%1.png").arg(wm));
        ASSERT_FALSE(journal.isNull());
        EXPECT_LT(whitePixels(journal), (kScreenWidth / 8) * (kScreenHeight / 8) / 4) << "a white journal";
        EXPECT_GT(litPixels(journal), (kScreenWidth / 8) * (kScreenHeight / 8) * 6 / 10) << "no journal drawn";
        readTrace();
        // The scripts under the form waited for it: the journal's own script is still on.
        EXPECT_FALSE(m_trace.mid(traceAtForm).contains(QStringLiteral("kronav commands: End")))
            << m_trace.mid(traceAtForm).toStdString();

        // The journal has the keyboard back: Esc leaves it and the classroom comes again.
        xdotool({"key", "Escape"});
        t.restart();
        bool classroom = false;
        while (!classroom && t.elapsed() < 20000 && m_program.state() == QProcess::Running) {
            readTrace();
            classroom = m_trace.mid(traceAtForm).contains(QStringLiteral("kronav commands: Klass"));
        }
        EXPECT_TRUE(classroom) << "Esc did not lead from the journal back to the classroom: "
                               << m_trace.mid(traceAtForm).toStdString();
        m_program.kill();
        m_program.waitForFinished(3000);
    });
}

} // namespace

namespace {

// The demo's first paragraph paused on a real X display, with no window manager and,
// where openbox is installed, with one: the document window from the panel, its web link
// (no browser here, so the real error box comes), the box closed with Enter, the window
// with Esc. The screen is then the paused lecture's as it was before the window, control
// panel and all, and the panel's "Продолжить" takes the click.
TEST_F(XKeysRun, AfterTheWebLinkErrorBoxTheLecturePanelIsThereAndGoesOn)
{
    const QString xwd = QStandardPaths::findExecutable(QStringLiteral("xwd"));
    if (xwd.isEmpty())
        GTEST_SKIP() << "xwd is not installed (scripts/install-deps.sh brings it with x11-apps)";
    if (!QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty())
        GTEST_SKIP() << "xdg-open is installed: the web link would open instead of failing";
    QProcess copy;
    copy.start("cp", {"-r", QStringLiteral(KRONAV_SOURCE_DIR "/demo/course/."), course});
    ASSERT_TRUE(copy.waitForFinished(30000));
    env.writeFile("course/main.scr", "Call \\P1\\P1\r\nStop\r\n");
    withAndWithoutWindowManager([&](bool withManager) {
        freshStart(withManager ? 2 : 1);
        m_trace.clear();
        // The click comes while the third picture's transition plays: the lecture ends
        // four seconds after that line.
        startProgram(QStringLiteral("Pic3"), true, false);
        // The panel's lit buttons stand on the strip (light grey with dark letters).
        const auto panelShown = [](const QImage &shot) {
            int panel = 0;
            for (int y = kScreenHeight - 40; y < kScreenHeight; ++y)
                for (int x = 0; x < kScreenWidth / 2; ++x)
                    panel += qGray(shot.pixel(x, y)) > 180;
            return panel > kScreenWidth / 2 * 40 / 3;
        };
        xdotool({"mousemove", "640", "300", "click", "1"});
        ASSERT_FALSE(screenWhere(panelShown).isNull()) << "the click brought no control panel";
        const QImage paused = settledScreen();
        // "Документы" on the panel at the screen's bottom, then the link "статью в сети" on
        // the book's right page (places on the 1280 x 1024 screen at scale 2).
        xdotool({"mousemove", "611", "1005", "click", "1"});
        ASSERT_FALSE(screenWhere([](const QImage &shot) { return pagePixels(shot) > 1500; }).isNull())
            << "no document window";
        settledScreen();
        xdotool({"mousemove", "1081", "566", "click", "1"});
        ASSERT_TRUE(windowShows(QStringLiteral("frmAbout::ExecuteLink"), 20000)) << "no error box for the web link";
        settledScreen();
        xdotool({"key", "Return"});
        QElapsedTimer t;
        t.start();
        while (visibleWindows(QStringLiteral("frmAbout::ExecuteLink")) > 0 && t.elapsed() < 20000)
            QThread::msleep(200);
        EXPECT_EQ(visibleWindows(QStringLiteral("frmAbout::ExecuteLink")), 0) << "Enter left the box open";
        xdotool({"key", "Escape"});
        // The screen comes back to the paused lecture's as it was, the panel's clock aside.
        const QImage back = screenWhere([&](const QImage &shot) { return changedBesideTheClock(paused, shot) == 0; });
        const QImage last = back.isNull() ? grab() : back;
        last.save(QStringLiteral(KRONAV_BINARY_DIR "/screenshots/x_web_link_back%1.png").arg(withManager ? "_wm" : ""));
        EXPECT_FALSE(back.isNull()) << "the screen after the box and the window is not the paused lecture's: "
                                    << changedBesideTheClock(paused, last) << " pixels differ";
        EXPECT_TRUE(panelShown(last)) << "no control panel";
        // "Продолжить": the lecture goes on to its end and the main script's Stop.
        xdotool({"mousemove", "66", "1005", "click", "1"});
        const bool ended = endsWithin(20000);
        if (!ended) {
            m_program.kill();
            m_program.waitForFinished(3000);
        }
        EXPECT_TRUE(ended) << "the panel's click did not go on: " << m_trace.toStdString();
    });
}

} // namespace

// Where a row of the screen shows the colour: its first and last column, or -1 both.
std::pair<int, int> columnsOfColour(const QImage &img, int y, const std::function<bool(QColor)> &is)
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

// A picture with the transition "left to right" is revealed from its left edge over the
// seconds its speed gives, as the screen shows it, not drawn whole at once: the slot,
// sized while hidden, is shown as the transition starts.
TEST_F(XKeysRun, APictureComesInFromItsLeftEdgeWhileItsTransitionPlays)
{
    const QString xwd = QStandardPaths::findExecutable(QStringLiteral("xwd"));
    if (xwd.isEmpty())
        GTEST_SKIP() << "xwd is not installed (scripts/install-deps.sh brings it with x11-apps)";
    freshStart(1);
    QImage ground(640, 480, QImage::Format_RGB32);
    ground.fill(QColor(0, 0, 200));
    ASSERT_TRUE(ground.save(course + "/bg.jpg"));
    QImage picture(300, 200, QImage::Format_RGB32);
    picture.fill(QColor(250, 250, 0));
    ASSERT_TRUE(picture.save(course + "/m.jpg"));
    env.writeFile("course/main.scr", "Phon \\bg.jpg\r\nPic1 \\m.jpg,,100,50,1,60\r\nPause 60\r\n");
    startProgram(QStringLiteral("Pic1"));
    // At scale 2 the picture spans columns 200 to 799 at the frame's row 300; the wipe
    // crosses the frame in several seconds.
    const auto yellow = [](QColor c) { return c.red() > 200 && c.green() > 200 && c.blue() < 100; };
    bool part = false, whole = false;
    QElapsedTimer t;
    t.start();
    while (!whole && t.elapsed() < 60000) {
        const QImage shot = testenv::grabScreen(xEnvironment(), xwd);
        const auto [first, last] = columnsOfColour(shot, 300, yellow);
        if (first >= 0 && last < 780) {
            if (!part)
                shot.save(QStringLiteral(KRONAV_BINARY_DIR "/screenshots/x_transition_part.png"));
            part = true;
            EXPECT_LE(first, 210) << "the picture comes in from elsewhere than its left edge";
            // Right of the part shown, the ground still shows.
            const QColor beyond = shot.pixelColor(std::min(last + 15, 790), 300);
            EXPECT_GT(beyond.blue(), 150) << "beyond the part shown: " << beyond.name().toStdString();
        }
        whole = first >= 0 && first <= 210 && last >= 790;
    }
    EXPECT_TRUE(whole) << "the picture never came whole";
    EXPECT_TRUE(part) << "the picture came whole at once: no part of its transition was seen";
}
// Pixels of the dark text of a list's lines on its light ground in the row band y..y+h
// between columns x0 and x1, sampled every 2nd pixel.
int darkPixels(const QImage &img, int x0, int x1, int y, int h)
{
    int n = 0;
    for (int yy = y; yy < y + h && yy < img.height(); yy += 2)
        for (int x = x0; x < x1 && x < img.width(); x += 2)
            n += qGray(img.pixel(x, yy)) < 60;
    return n;
}

// The search's hits opened one after another, as a pupil does: a hit in a lecture text
// opens its viewer and Esc comes back to the list; a hit in a document then opens the
// document window over the screen (not a black screen: the control panel, laid out while
// hidden, once raised the lecture screen over it when the window grabbed the screen), and
// Esc comes back to the list again.
TEST_F(XKeysRun, TheSearchsHitsOpenTheTextViewerAndThenTheDocumentAndComeBack)
{
    const QString xwd = QStandardPaths::findExecutable(QStringLiteral("xwd"));
    const QString xmodmap = QStandardPaths::findExecutable(QStringLiteral("xmodmap"));
    if (xwd.isEmpty() || xmodmap.isEmpty())
        GTEST_SKIP() << "xwd or xmodmap is not installed (scripts/install-deps.sh brings x11-apps and x11-xserver-utils)";
    // The Cyrillic letters get keys of their own before the program starts: typed through
    // keys remapped on the fly, a letter is now and then lost on a busy machine.
    const QStringList letters{"Cyrillic_ya", "Cyrillic_er", "Cyrillic_em", "Cyrillic_a", "Cyrillic_ka"};
    QStringList map;
    for (int i = 0; i < letters.size(); ++i)
        map << "-e" << QStringLiteral("keycode %1 = %2").arg(200 + i).arg(letters[i]);
    QProcess keys;
    keys.setProcessEnvironment(xEnvironment());
    keys.start(xmodmap, map);
    ASSERT_TRUE(keys.waitForFinished(10000));
    ASSERT_NO_FATAL_FAILURE(copyDemoCourse());
    freshStart(1);
    env.writeFile("course/main.scr", "Find\r\n");
    startProgram(QStringLiteral("Find"));
    // The hit list at 1280 x 1024: its first two lines' bands, left part.
    constexpr int kListLeft = 85, kListRight = 520, kFirstLine = 272, kSecondLine = 302, kLine = 24;
    xdotool({"key", "--delay", "100", "Cyrillic_ya", "Cyrillic_er", "Cyrillic_em", "Cyrillic_a", "Cyrillic_er",
             "Cyrillic_ka", "asterisk", "Return"});
    // "ярмарк*": a text item of § 1 first, then documents 2 and 3 of § 1.
    // The list shows its lines when three lines' bands hold dark text (one of them may be
    // the selected line, light on dark); a window over it shows no such text there.
    const auto listShown = [&](const QImage &s) { return darkPixels(s, kListLeft, kListRight, kFirstLine, 3 * kLine + 6) > 300; };
    const QImage list = screenWhere(listShown, 30000);
    ASSERT_FALSE(list.isNull()) << "no hits listed";
    xdotool({"mousemove", "313", QString::number(kFirstLine + kLine / 2), "click", "--repeat", "2", "--delay", "80", "1"});
    ASSERT_TRUE(traceReaches(QStringLiteral("kronav commands: ViewPar"), 30000)) << m_trace.toStdString();
    ASSERT_FALSE(screenWhere([&](const QImage &s) { return !listShown(s); }, 30000).isNull())
        << "the text viewer did not come over the list";
    xdotool({"key", "Escape"});
    ASSERT_FALSE(screenWhere(listShown, 30000).isNull())
        << "Esc did not bring the hit list back";
    xdotool({"mousemove", "313", QString::number(kSecondLine + kLine / 2), "click", "--repeat", "2", "--delay", "80", "1"});
    ASSERT_TRUE(traceReaches(QStringLiteral("kronav commands: Doc \"\\P1\\Doc.txt,2;\""), 30000)) << m_trace.toStdString();
    const QImage doc = screenWhere([](const QImage &s) { return pagePixels(s) > 1500; }, 30000);
    grab().save(QStringLiteral(KRONAV_BINARY_DIR "/screenshots/x_search_document.png"));
    ASSERT_FALSE(doc.isNull()) << "the document hit shows no document's pages";
    xdotool({"key", "Escape"});
    EXPECT_FALSE(screenWhere(listShown, 30000).isNull())
        << "Esc on the document did not bring the hit list back";
}
