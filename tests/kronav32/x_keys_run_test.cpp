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
#include "shell/writable_state.h"
#include "tests/tools/testenv.h"
#include "tests/tools/x_run.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QImage>

#include <functional>
#include <iostream>
#include <string>
#include <unistd.h>

namespace {

using testenv::columnsOfColour;
using testenv::firstPicturePixels;
using testenv::kFirstPictureSamples;
using testenv::mapColour;
using testenv::pagePixels;

constexpr int kScreenWidth = 1280, kScreenHeight = 1024;
// The picture frame's top on that screen (scale 2: 1280 x 960, over the panel's place).
constexpr int kFrameTop = 0;
// How long paragraph 1's lecture, paused in its last wait, may take to its end once it goes
// on: the thirty seconds of that wait and the main script's Stop, on a busy machine.
constexpr int kRestOfTheLectureMs = 60000;

// Whether the lecture's control panel stands on the strip at the screen's bottom: its lit
// buttons are light grey with dark letters.
bool panelShown(const QImage &shot)
{
    int panel = 0;
    for (int y = kScreenHeight - 40; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth / 2; ++x)
            panel += qGray(shot.pixel(x, y)) > 180;
    return panel > kScreenWidth / 2 * 40 / 3;
}

class XKeysRun : public testenv::XRun {
protected:
    void SetUp() override
    {
        XRun::SetUp();
        if (IsSkipped())
            return;
        for (int k = 1; k <= 7; ++k)
            QFile::copy(QStringLiteral(KRONAV_SOURCE_DIR "/demo/course/ZAST/O%1.bmp").arg(k),
                        env.folder("course/ZAST") + QStringLiteral("/O%1.bmp").arg(k));
    }

    // In the demo's classroom a first pupil clicks the journal zone (at 1280 x 1024, scale
    // 2): the box that points to the registration comes.
    void clickTheJournalZoneUpToTheHint()
    {
        xdotool({"mousemove", "808", "816", "click", "1"});
        ASSERT_TRUE(windowShows(QStringLiteral("Кронавия"), 20000)) << "no hint box";
        settledScreen();
    }

    // Whether window `id` stands on top at its middle: the window under the pointer moved
    // there is it, or the frame a window manager put round it.
    bool onTopAtItsMiddle(const QString &id)
    {
        const QRect r = geometry(id);
        xdotool({"mousemove", QString::number(r.center().x()), QString::number(r.center().y())});
        QString under;
        for (const QString &line : xdotoolOutput({"getmouselocation", "--shell"}).split(u'\n'))
            if (line.startsWith(QLatin1String("WINDOW=")))
                under = line.section(u'=', 1).trimmed();
        if (under.isEmpty())
            return false;
        if (under == id)
            return true;
        const QString xwininfo = QStandardPaths::findExecutable(QStringLiteral("xwininfo"));
        if (xwininfo.isEmpty())
            return false;
        QProcess p;
        p.setProcessEnvironment(xEnvironment());
        p.start(xwininfo, {"-tree", "-id", under});
        p.waitForFinished(10000);
        const QString hex = QStringLiteral("0x") + QString::number(id.toULong(), 16) + u' ';
        return QString::fromUtf8(p.readAllStandardOutput()).contains(hex);
    }

    // The program started afresh on paragraph 1's lecture (main.scr calls it) and paused by
    // a click once its third picture has come, in the lecture's last wait (made long enough
    // for a busy machine): the paused screen with the control panel, or a null picture (the
    // test failed) when no panel came.
    QImage pausedLectureOfParagraphOne(bool withManager)
    {
        lengthenParagraphOnesLastWait(course);
        freshStart(withManager ? 2 : 1);
        if (HasFatalFailure())
            return {};
        m_trace.clear();
        startProgram(QStringLiteral("Pic3"), true, false);
        xdotool({"mousemove", "640", "300", "click", "1"});
        const QImage clicked = grab();
        const QString under = xdotoolOutput({"getmouselocation"}).trimmed();
        if (screenWhere(panelShown).isNull()) {
            readTrace();
            clicked.save(QStringLiteral(KRONAV_BINARY_DIR "/screenshots/x_click_no_panel.png"));
            ADD_FAILURE() << "the click brought no control panel; the program "
                          << (m_program.state() == QProcess::Running ? "runs" : "ended") << "; after the click "
                          << under.toStdString() << ", the program's windows: "
                          << xdotoolOutput({"search", "--pid", QString::number(m_program.processId()), "--name", ""})
                                 .simplified()
                                 .toStdString()
                          << "; " << windowManagerState()
                          << "; its trace since the start: " << m_trace.right(2000).toStdString();
            return {};
        }
        return settledScreen();
    }

    // True when the program ended by itself within the time.
    bool endsWithin(int ms) { return m_program.waitForFinished(ms); }

    // Fails with `why` unless `held`, keeping the screen as screenshots/<name>[_wm].png;
    // then ends the program for the next run.
    void expectAndEnd(bool held, const QString &name, bool withManager, const std::string &why)
    {
        if (!held)
            grab().save(QStringLiteral(KRONAV_BINARY_DIR "/screenshots/%1%2.png")
                            .arg(name, withManager ? QStringLiteral("_wm") : QString()));
        EXPECT_TRUE(held) << why;
        m_program.kill();
        m_program.waitForFinished(3000);
    }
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

TEST_F(XKeysRun, TheLiteratureWindowOpenedFirstThingShowsItsBook)
{
    const QString xwd = QStandardPaths::findExecutable(QStringLiteral("xwd"));
    if (xwd.isEmpty())
        GTEST_SKIP() << "xwd is not installed (scripts/install-deps.sh brings it with x11-apps)";
    // The demo course, whose main script opens the literature window and nothing before.
    ASSERT_NO_FATAL_FAILURE(copyDemoCourse());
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
    ASSERT_FALSE(startInTheClassroom().isNull());
    ASSERT_NO_FATAL_FAILURE(clickTheJournalZoneUpToTheHint());
    const QImage hint = testenv::grabScreen(xEnvironment(), xwd);
    hint.save(QStringLiteral(KRONAV_BINARY_DIR "/screenshots/x_journal_hint.png"));
    // The box covers a small part; the classroom lights most of the rest.
    EXPECT_GT(litPixels(hint), (kScreenWidth / 8) * (kScreenHeight / 8) * 6 / 10)
        << "the hint box stands on a black screen";
    xdotool({"key", "Return"});
    ASSERT_TRUE(windowShows(QStringLiteral("Регистрация пользователя"), 20000)) << "no registration form";
    const QImage before = settledScreen();
    EXPECT_GT(litPixels(before), (kScreenWidth / 8) * (kScreenHeight / 8) * 6 / 10)
        << "the form stands on a black screen";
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

// The journal's yellow hint "Регистрация нового ученика" on the screen: its box in the
// names' column (left of the cells), or an empty box.
QRect registrationHint(const QImage &shot)
{
    QRect box;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < 640 && x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            if (c.red() > 240 && c.green() > 240 && c.blue() < 40)
                box |= QRect(x, y, 1, 1);
        }
    return box;
}

// A pupil in row 1 opens the journal, with no window manager and under openbox: the hint
// "Регистрация нового ученика" stands in a free row, and a click on the hint itself (where
// a pupil clicks first) opens the registration form, as a click on the row beside it does.
TEST_F(XKeysRun, AClickOnTheRegistrationHintOpensTheForm)
{
    withAndWithoutWindowManager([&](bool withManager) {
        const QImage classroom = startInTheClassroom(withManager ? 2 : 1, [] {
            shell::writableState().ScrambledFiles = true;
            ASSERT_TRUE(shell::WriteUserValue("petrov", "UN", QStringLiteral("Петров Пётр")));
            ASSERT_TRUE(shell::WriteCommonValue("U1", "petrov"));
        });
        ASSERT_FALSE(classroom.isNull());
        xdotool({"mousemove", "808", "816", "click", "1"});
        const QImage journal = screenWhere([](const QImage &s) { return registrationHint(s).width() > 100; });
        ASSERT_FALSE(journal.isNull()) << "no registration hint in the journal";
        const QPoint hint = registrationHint(journal).center();
        xdotool({"mousemove", QString::number(hint.x()), QString::number(hint.y()), "click", "1"});
        const QString form = QStringLiteral("Регистрация пользователя");
        const bool opened = windowShows(form, 20000);
        if (opened) {
            settledScreen();
            xdotool({"key", "Escape"});
            EXPECT_TRUE(windowGoes(form)) << "Esc left the registration form open";
        }
        expectAndEnd(opened, QStringLiteral("x_journal_hint_clicked"), withManager,
                     "the click on the hint at " + std::to_string(hint.x()) + "," + std::to_string(hint.y())
                         + " opened no registration form");
    });
}

// A pupil with a password in row 1 opens section 1 from the journal, without a window
// manager: a wrong password, the box that says so closed with Enter, then the right one
// typed and Enter log the pupil in. The keys after the box reach the password box, not the
// journal under it.
TEST_F(XKeysRun, AfterAWrongPasswordTheRightOneTypedAndEnterLogIn)
{
    const QString xwd = QStandardPaths::findExecutable(QStringLiteral("xwd"));
    const QImage classroom = startInTheClassroom(1, [] {
        shell::writableState().ScrambledFiles = true;
        ASSERT_TRUE(shell::WriteUserValue("petrov", "UN", QStringLiteral("Петров Пётр")));
        ASSERT_TRUE(shell::WriteUserValue("petrov", "UR", "2"));
        ASSERT_TRUE(shell::WriteUserValue("petrov", "UM", "03"));
        ASSERT_TRUE(
            shell::WriteUserValue("petrov", "PA", "CAT")); // kept from an old version: compared as typed in capitals
        ASSERT_TRUE(shell::WriteCommonValue("U1", "petrov"));
    });
    ASSERT_FALSE(classroom.isNull());
    xdotool({"mousemove", "808", "816", "click", "1"});
    const QImage journal = settledScreen(); // the journal's entrance
    if (!journal.isNull()) {
        journal.save(QStringLiteral(KRONAV_BINARY_DIR "/screenshots/x_journal_rows.png"));
        // The journal's page stands where the classroom was: most of the frame is new.
        EXPECT_GT(changedBesideTheClock(classroom, journal), 640 * 480)
            << "the journal did not come over the classroom";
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
    withAndWithoutWindowManager([&](bool withManager) {
        const int run = withManager ? 2 : 1;
        ASSERT_FALSE(startInTheClassroom(run, [&] {
                         shell::writableState().ScrambledFiles = true;
                         ASSERT_TRUE(shell::WriteUserValue("petrov", "UN", QStringLiteral("Петров Пётр")));
                         ASSERT_TRUE(shell::WriteUserValue("petrov", "UR", "2"));
                         ASSERT_TRUE(shell::WriteUserValue("petrov", "UM", "03"));
                         ASSERT_TRUE(shell::WriteCommonValue("U1", "petrov"));
                         env.writeFile(
                             QStringLiteral("work%1/USERS/petrov.log").arg(run),
                             plat::toCp1251(QStringLiteral(
                                 "14.12.2026 10:00:00 Вход в раздел 1\r\r\n10:30:00 Конец работы\r\r\n\r\n")));
                     }).isNull());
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
        xdotool({"mousemove", "--window", panel, QString::number(3240 * 2 / 15 + 40),
                 QString::number(240 * 2 / 15 + 10), "click", "--repeat", "2", "--delay", "80", "1"});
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

// The tests count a program's windows by title while its boxes come and go. A window that
// stays is counted every time, however many others open and close during the count.
TEST_F(XKeysRun, AWindowThatStaysIsCountedWhileOthersComeAndGo)
{
    const QString xlogo = QStandardPaths::findExecutable(QStringLiteral("xlogo"));
    const QString xeyes = QStandardPaths::findExecutable(QStringLiteral("xeyes"));
    if (xlogo.isEmpty() || xeyes.isEmpty())
        GTEST_SKIP() << "xlogo or xeyes is not installed (scripts/install-deps.sh brings them with x11-apps)";
    QProcess stays;
    stays.setProcessEnvironment(xEnvironment());
    stays.start(xlogo, {"-title", "Stays"});
    ASSERT_TRUE(windowShows(QStringLiteral("Stays"), 20000));
    QProcess churn;
    churn.setProcessEnvironment(xEnvironment());
    churn.start(QStringLiteral("bash"),
                {"-c", QStringLiteral("for i in $(seq 2000); do \"%1\" -geometry 40x40+$((i % 20 * 40))+0 & p=$!; "
                                      "sleep 0.01; kill $p; wait $p; done")
                           .arg(xeyes)});
    ASSERT_TRUE(churn.waitForStarted());
    int counted = 0, missed = 0;
    for (; counted < 300 && churn.state() == QProcess::Running; ++counted)
        missed += visibleWindows(QStringLiteral("Stays")) != 1;
    churn.kill();
    churn.waitForFinished(5000);
    stays.kill();
    stays.waitForFinished(5000);
    EXPECT_GE(counted, 100) << "the windows stopped coming and going too soon";
    EXPECT_EQ(missed, 0) << "of " << counted << " counts";
}

// A test's programs and tools connect to its server one after another, often while the one
// before is going: none of them is ever refused.
TEST_F(XKeysRun, ClientsComingOneAfterAnotherAreNeverRefused)
{
    QProcess clients;
    clients.setProcessEnvironment(xEnvironment());
    clients.start(QStringLiteral("bash"),
                  {"-c", QStringLiteral("for j in 1 2 3 4 5 6 7 8; do (for i in $(seq 150); do "
                                        "\"%1\" getmouselocation >/dev/null 2>&1 || echo refused; done) & done; wait")
                             .arg(QStandardPaths::findExecutable(QStringLiteral("xdotool")))});
    ASSERT_TRUE(clients.waitForFinished(180000));
    EXPECT_EQ(clients.readAllStandardOutput().count("refused"), 0);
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
    const QString formTitle = QStringLiteral("Регистрация пользователя");
    withAndWithoutWindowManager([&](bool withManager) {
        const QString wm = withManager ? QStringLiteral("_wm") : QString();
        ASSERT_FALSE(startInTheClassroom(withManager ? 2 : 1).isNull());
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
    ASSERT_NO_FATAL_FAILURE(copyDemoCourse());
    env.writeFile("course/main.scr", "Call \\P1\\P1\r\nStop\r\n");
    withAndWithoutWindowManager([&](bool withManager) {
        // The click comes while the third picture's transition plays: the lecture ends
        // four seconds after that line.
        const QImage paused = pausedLectureOfParagraphOne(withManager);
        ASSERT_FALSE(paused.isNull());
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
        const bool ended = endsWithin(kRestOfTheLectureMs);
        if (!ended) {
            m_program.kill();
            m_program.waitForFinished(3000);
        }
        EXPECT_TRUE(ended) << "the panel's click did not go on: " << m_trace.toStdString();
    });
}

} // namespace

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
    env.writeFile("course/main.scr", "Phon \\bg.jpg\r\nPic1 \\m.jpg,,100,50,1,400\r\nPause 60\r\n");
    // The looks start at once: the wipe changes the screen from its first step on, so a
    // still screen would come only once it has ended.
    startProgram(QStringLiteral("Pic1"), false, false);
    // At scale 2 the picture spans columns 200 to 799 at the frame's row 300; the wipe
    // crosses it in about 24 seconds (10 pixels every 400 ms), so that on a busy machine,
    // where one look at the screen can take seconds, several looks still fall inside it.
    const auto yellow = [](QColor c) { return c.red() > 200 && c.green() > 200 && c.blue() < 100; };
    bool part = false, whole = false;
    QElapsedTimer t;
    t.start();
    while (!whole && t.elapsed() < 120000) {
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
        GTEST_SKIP()
            << "xwd or xmodmap is not installed (scripts/install-deps.sh brings x11-apps and x11-xserver-utils)";
    // The Cyrillic letters get keys of their own before the program starts.
    ASSERT_NO_FATAL_FAILURE(keysOfTheirOwn({"Cyrillic_ya", "Cyrillic_er", "Cyrillic_em", "Cyrillic_a", "Cyrillic_ka"}));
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
    const auto listShown = [&](const QImage &s) {
        return darkPixels(s, kListLeft, kListRight, kFirstLine, 3 * kLine + 6) > 300;
    };
    const QImage list = screenWhere(listShown, 30000);
    ASSERT_FALSE(list.isNull()) << "no hits listed";
    ASSERT_TRUE(doubleClickUntilTrace(313, kFirstLine + kLine / 2, QStringLiteral("kronav commands: ViewPar")))
        << m_trace.toStdString();
    ASSERT_FALSE(screenWhere([&](const QImage &s) { return !listShown(s); }, 30000).isNull())
        << "the text viewer did not come over the list";
    xdotool({"key", "Escape"});
    ASSERT_FALSE(screenWhere(listShown, 30000).isNull()) << "Esc did not bring the hit list back";
    ASSERT_TRUE(doubleClickUntilTrace(313, kSecondLine + kLine / 2,
                                      QStringLiteral("kronav commands: Doc \"\\P1\\Doc.txt,2;\"")))
        << m_trace.toStdString();
    const QImage doc = screenWhere([](const QImage &s) { return pagePixels(s) > 1500; }, 30000);
    grab().save(QStringLiteral(KRONAV_BINARY_DIR "/screenshots/x_search_document.png"));
    ASSERT_FALSE(doc.isNull()) << "the document hit shows no document's pages";
    xdotool({"key", "Escape"});
    EXPECT_FALSE(screenWhere(listShown, 30000).isNull()) << "Esc on the document did not bring the hit list back";
}

// "Карты" in the demo's classroom: the map stands on a screen of its own (not over the
// classroom with its zones' captions around it), with its caption under it at once, and a
// click on it shows it enlarged at the size of its large variant (twice its design size),
// not at its design size: bigger than half the screen's width.
TEST_F(XKeysRun, TheMapsZoneShowsTheMapWithItsCaptionAndEnlargesIt)
{
    const QString xwd = QStandardPaths::findExecutable(QStringLiteral("xwd"));
    if (xwd.isEmpty())
        GTEST_SKIP() << "xwd is not installed (scripts/install-deps.sh brings it with x11-apps)";
    ASSERT_FALSE(startInTheClassroom().isNull());
    // The maps zone, design twips 600,5280 1452 x 1452, at scale 2.
    xdotool({"mousemove", "176", "800", "click", "1"});
    ASSERT_TRUE(traceReaches(QStringLiteral("kronav commands: Select \"Назад\""), 30000)) << m_trace.toStdString();
    // The map (560 x 400 design pixels at 40,40) spans about 80..1200 on the row 300.
    const QImage map = screenWhere([&](const QImage &s) {
        const auto [first, last] = columnsOfColour(s, 300, mapColour);
        return first >= 0 && last - first > 1000;
    });
    grab().save(QStringLiteral(KRONAV_BINARY_DIR "/screenshots/x_maps_map.png"));
    ASSERT_FALSE(map.isNull()) << "the map did not come";
    const QImage shown = settledScreen();
    // Above the map (its top at row 80) no classroom: its own ground.
    int dark = 0;
    for (int x = 0; x < kScreenWidth; ++x)
        dark += qGray(shown.pixel(x, 40)) < 40;
    EXPECT_GT(dark, kScreenWidth * 9 / 10) << "the classroom shows around the map";
    // The caption: light letters under the map (its bottom at row 884), left of "Назад".
    int letters = 0;
    for (int y = 888; y < 958; ++y)
        for (int x = 100; x < 940; ++x)
            letters += qGray(shown.pixel(x, y)) > 200;
    EXPECT_GT(letters, 300) << "no caption under the map";
    xdotool({"mousemove", "640", "300", "click", "1"});
    // The viewer's black where the lecture screen showed the map's upper part.
    const QImage enlarged = screenWhere([&](const QImage &s) { return qGray(s.pixel(640, 90)) < 40; });
    grab().save(QStringLiteral(KRONAV_BINARY_DIR "/screenshots/x_maps_enlarged.png"));
    ASSERT_FALSE(enlarged.isNull()) << "the map was not shown enlarged";
    const QImage whole = settledScreen();
    const auto [first, last] = columnsOfColour(whole, kScreenHeight / 2, mapColour);
    EXPECT_GT(last - first, kScreenWidth * 3 / 4) << "the enlarged map is narrower than on the lecture screen";
}

// A first pupil looks at the map from the classroom, goes back with Esc and opens the
// journal: the classroom comes back as it was, and the box that points to the registration
// stands over the classroom, not over the map and its caption (the lecture screen the
// classroom hands over must not keep the page shown before it).
TEST_F(XKeysRun, TheJournalsHintAfterTheMapStandsOverTheClassroomNotTheMap)
{
    const QString xwd = QStandardPaths::findExecutable(QStringLiteral("xwd"));
    if (xwd.isEmpty())
        GTEST_SKIP() << "xwd is not installed (scripts/install-deps.sh brings it with x11-apps)";
    const QImage classroom = startInTheClassroom();
    ASSERT_FALSE(classroom.isNull());
    xdotool({"mousemove", "176", "800", "click", "1"});
    ASSERT_TRUE(traceReaches(QStringLiteral("kronav commands: Select \"Назад\""), 30000)) << m_trace.toStdString();
    ASSERT_FALSE(screenWhere([&](const QImage &s) {
                     const auto [first, last] = columnsOfColour(s, 300, mapColour);
                     return first >= 0 && last - first > 1000;
                 }).isNull())
        << "the map did not come";
    settledScreen();
    const qsizetype back = m_trace.size();
    // The pointer waits over the classroom's background, where no zone shows its tip.
    xdotool({"mousemove", "500", "550"});
    xdotool({"key", "Escape"});
    ASSERT_TRUE(traceReaches(QStringLiteral("kronav commands: Klass"), 30000, back)) << m_trace.toStdString();
    const QImage again = settledScreen();
    grab().save(QStringLiteral(KRONAV_BINARY_DIR "/screenshots/x_classroom_after_map.png"));
    EXPECT_LT(changedBesideTheClock(classroom, again), 600) << "the classroom did not come back as it was";
    ASSERT_NO_FATAL_FAILURE(clickTheJournalZoneUpToTheHint());
    const QString box = windowOf(QStringLiteral("Кронавия"));
    ASSERT_FALSE(box.isEmpty());
    const QRect boxArea = geometry(box);
    const QImage hint = grab();
    hint.save(QStringLiteral(KRONAV_BINARY_DIR "/screenshots/x_journal_hint_after_map.png"));
    ASSERT_EQ(hint.size(), classroom.size());
    // Round the box, the screen is the classroom's as it was before the map: the box's
    // rectangle is taken from the classroom, and then the two are compared.
    QImage round = hint.copy();
    int mapLike = 0;
    for (int y = 0; y < round.height(); ++y)
        for (int x = 0; x < round.width(); ++x) {
            if (boxArea.contains(x, y))
                round.setPixel(x, y, classroom.pixel(x, y));
            else if (round.pixel(x, y) != classroom.pixel(x, y))
                mapLike += mapColour(round.pixelColor(x, y));
        }
    EXPECT_LT(changedBesideTheClock(classroom, round), 600)
        << "round the registration hint the screen is not the classroom (" << mapLike
        << " changed pixels in the map's colour)";
}

// The "_" of the lecture's panel, with no window manager and under openbox. Under openbox
// it minimises the program. With none, nothing would ever give the window back (no task
// bar, no icon): the paused lecture stays on the screen with its panel, and "Продолжить"
// goes on. (The classroom's "_" minimises the same way.)
TEST_F(XKeysRun, TheMinimiseButtonLeavesTheLectureWhereNoWindowManagerGivesItBack)
{
    const QString xwd = QStandardPaths::findExecutable(QStringLiteral("xwd"));
    if (xwd.isEmpty())
        GTEST_SKIP() << "xwd is not installed (scripts/install-deps.sh brings it with x11-apps)";
    ASSERT_NO_FATAL_FAILURE(copyDemoCourse());
    env.writeFile("course/main.scr", "Call \\P1\\P1\r\nStop\r\n");
    withAndWithoutWindowManager([&](bool withManager) {
        const QImage paused = pausedLectureOfParagraphOne(withManager);
        ASSERT_FALSE(paused.isNull());
        // The panel's "_", second from the right.
        xdotool({"mousemove", "1231", "1005", "click", "1"});
        if (withManager) {
            const QImage minimised =
                screenWhere([&](const QImage &s) { return changedBesideTheClock(paused, s) > 640 * 480; });
            expectAndEnd(!minimised.isNull(), QStringLiteral("x_minimise"), withManager,
                         "under openbox \"_\" did not minimise the program");
            return;
        }
        xdotool({"mousemove", "640", "300"});
        const QImage after = settledScreen();
        if (!panelShown(after) || changedBesideTheClock(paused, after) >= 600)
            after.save(QStringLiteral(KRONAV_BINARY_DIR "/screenshots/x_minimise_without_manager.png"));
        EXPECT_TRUE(panelShown(after)) << "the panel went with \"_\"";
        EXPECT_LT(changedBesideTheClock(paused, after), 600) << "the paused lecture left the screen";
        // "Продолжить": the lecture goes on to its end and the main script's Stop.
        xdotool({"mousemove", "66", "1005", "click", "1"});
        expectAndEnd(endsWithin(kRestOfTheLectureMs), QStringLiteral("x_minimise_continue"), withManager,
                     "\"Продолжить\" after \"_\" did not go on");
    });
}

// The classroom's tip over the prize zone ("Приз пока не заработан") goes as soon as the
// pointer leaves the zone, with no window manager and under openbox: onto the background,
// onto the tip itself where it stands beside the zone, across several zones at once, and
// out of the classroom onto the strip under it (where no zone or background sees the
// pointer). The pointer comes into the zone from the exit's zone beside it.
TEST_F(XKeysRun, ThePrizesTipGoesWhenThePointerLeavesTheZone)
{
    const QString xwd = QStandardPaths::findExecutable(QStringLiteral("xwd"));
    if (xwd.isEmpty())
        GTEST_SKIP() << "xwd is not installed (scripts/install-deps.sh brings it with x11-apps)";
    withAndWithoutWindowManager([&](bool withManager) {
        const QImage classroom = startInTheClassroom(withManager ? 2 : 1);
        ASSERT_FALSE(classroom.isNull());
        // At scale 2 the prize zone spans 256..338 x 432..626; its tip stands over its top,
        // wider than the zone.
        const struct {
            const char *name;
            QStringList moves;
        } aways[] = {{"the background", {"mousemove", "500", "550"}},
                     {"the tip beside the zone", {"mousemove", "400", "430"}},
                     {"several zones crossed",
                      {"mousemove", "400", "400", "mousemove", "700", "200", "mousemove", "1000", "600"}},
                     {"the strip under the classroom", {"mousemove", "297", "1000"}}};
        for (const auto &away : aways) {
            SCOPED_TRACE(away.name);
            xdotool({"mousemove", "150", "529", "mousemove", "297", "529"});
            const QImage tip = screenWhere([&](const QImage &s) { return changedPixels(classroom, s) > 1000; }, 30000);
            if (tip.isNull())
                grab().save(QStringLiteral(KRONAV_BINARY_DIR "/screenshots/x_prize_no_tip.png"));
            ASSERT_FALSE(tip.isNull()) << "no tip over the prize zone; the pointer "
                                       << xdotoolOutput({"getmouselocation"}).trimmed().toStdString() << "; "
                                       << windowManagerState();
            xdotool(away.moves);
            const QImage gone = screenWhere([&](const QImage &s) { return changedPixels(classroom, s) < 50; }, 10000);
            if (gone.isNull())
                grab().save(QStringLiteral(KRONAV_BINARY_DIR "/screenshots/x_prize_tip_stays%1.png")
                                .arg(withManager ? "_wm" : ""));
            EXPECT_FALSE(gone.isNull()) << "the tip stays with the pointer on " << away.name;
        }
        m_program.kill();
        m_program.waitForFinished(3000);
    });
}

// The album of § 1 in the viewer, with no window manager and under openbox: a click on
// the heading "3. Мост через реку" shows that entry, and Esc then still closes the viewer
// (the script goes on to its next line). While the entry loaded, the viewer was disabled
// and handed the keyboard on to the lecture screen under it, which kept it: the pupil's
// Esc went nowhere.
TEST_F(XKeysRun, AfterAnAlbumsHeadingIsClickedEscStillClosesTheViewer)
{
    ASSERT_NO_FATAL_FAILURE(copyDemoCourse());
    env.writeFile("course/main.scr", "Album \\ini\\p1.TXT\r\nText\r\nStop\r\n");
    withAndWithoutWindowManager([&](bool withManager) {
        freshStart(withManager ? 2 : 1);
        m_trace.clear();
        startProgram(QStringLiteral("Album"));
        const QImage firstEntry = settledScreen();
        // The heading's label in the list of the album's titles at the viewer's top.
        xdotool({"mousemove", "80", "90", "click", "1"});
        ASSERT_FALSE(
            screenWhere([&](const QImage &s) { return changedBesideTheClock(firstEntry, s) > 300; }, 30000).isNull())
            << "the heading's entry did not come";
        settledScreen();
        const qsizetype before = m_trace.size();
        xdotool({"key", "Escape"});
        expectAndEnd(traceReaches(QStringLiteral("kronav commands: Text"), 20000, before),
                     QStringLiteral("x_album_heading_esc"), withManager,
                     "Esc after the heading's click did not close the viewer");
    });
}

// A test question with gaps and a link to the glossary, with no window manager and under
// openbox: the pupil types into a gap, opens the glossary from the link, comes back with
// Esc and types on: the letters go on into the gap (the glossary, gone, had left the
// keyboard nowhere).
TEST_F(XKeysRun, AfterTheGlossaryOfAQuestionsLinkTheLettersGoOnIntoTheGap)
{
    ASSERT_NO_FATAL_FAILURE(keysOfTheirOwn({"Cyrillic_ve", "Cyrillic_ie", "Cyrillic_che"}));
    ASSERT_NO_FATAL_FAILURE(copyDemoCourse());
    // The demo's control to § 1 with only its question of gaps.
    env.writeText("course/ini/check1.ini",
                  QString::fromUtf8("[PARAGRAPH1]\nTEXT=Народное собрание города называлось <a>вече,вечем</a>, а его "
                                    "глава - <a>посадник</a>. Подсказка: <a1 Therm Вече+Посадник : "
                                    "Therm>глоссарий</a>.\n?\n"));
    env.writeFile("course/main.scr", "Test 1\r\nStop\r\n");
    // At 1280 x 1024: the first gap (white, black letters) and the link "глоссарий".
    const QRect gap(778, 162, 86, 32);
    const QPoint link(585, 222);
    const auto letters = [&](const QImage &s) {
        int n = 0;
        for (int y = gap.top(); y <= gap.bottom(); ++y)
            for (int x = gap.left(); x <= gap.right(); ++x)
                n += qGray(s.pixel(x, y)) < 100;
        return n;
    };
    const auto gapUp = [&](const QImage &s) { return qGray(s.pixel(gap.right() - 4, gap.center().y())) > 240; };
    withAndWithoutWindowManager([&](bool withManager) {
        freshStart(withManager ? 2 : 1);
        m_trace.clear();
        startProgram(QStringLiteral("Test 1"));
        ASSERT_FALSE(screenWhere(gapUp).isNull()) << "no gap";
        xdotool({"mousemove", QString::number(gap.center().x()), QString::number(gap.center().y()), "click", "1"});
        xdotool({"key", "--delay", "100", "Cyrillic_ve", "Cyrillic_ie"});
        ASSERT_FALSE(screenWhere([&](const QImage &s) { return letters(s) > 40; }).isNull())
            << "the letters typed show nowhere in the gap";
        const int typed = letters(settledScreen());
        const qsizetype before = m_trace.size();
        xdotool({"mousemove", QString::number(link.x()), QString::number(link.y()), "click", "1"});
        ASSERT_TRUE(traceReaches(QStringLiteral("kronav commands: Therm Вече+Посадник"), 30000, before))
            << m_trace.mid(before).toStdString();
        ASSERT_FALSE(screenWhere([&](const QImage &s) { return !gapUp(s); }).isNull()) << "no glossary";
        settledScreen();
        xdotool({"key", "Escape"});
        ASSERT_FALSE(screenWhere(gapUp).isNull()) << "Esc did not bring the question back";
        settledScreen();
        xdotool({"key", "--delay", "100", "Cyrillic_che", "Cyrillic_ie"});
        expectAndEnd(!screenWhere([&](const QImage &s) { return letters(s) > typed + 40; }, 10000).isNull(),
                     QStringLiteral("x_gap_after_glossary"), withManager,
                     "after the glossary the letters typed did not reach the gap");
    });
}

// The works editor's question on leaving a changed work ("Работа изменена, сохранить её?",
// with "Да", "Нет" and "Отмена"), with no window manager and under openbox: Esc is its
// "Отмена", as in every box that offers one. The box goes, the work stays open, and the
// letters typed next go on into the cell typed in before.
TEST_F(XKeysRun, EscCancelsTheQuestionOnLeavingAChangedWork)
{
    ASSERT_NO_FATAL_FAILURE(copyDemoCourse());
    env.writeFile("course/main.scr", "Album \\ini\\p1.TXT,0\r\nText\r\nStop\r\n");
    const QString boxTitle = QStringLiteral("Кронавия");
    withAndWithoutWindowManager([&](bool withManager) {
        freshStart(withManager ? 2 : 1);
        m_trace.clear();
        startProgram(QStringLiteral("Album"), true);
        const QImage frame = settledScreen();
        // A line typed into the work's first text cell (the editor under the album's viewer).
        xdotool({"mousemove", "669", "564", "click", "1"});
        xdotool({"type", "--delay", "30", "Moya rabota"});
        ASSERT_FALSE(
            screenWhere([&](const QImage &s) { return changedBesideTheClock(frame, s) > 300; }, 30000).isNull())
            << "the typing shows nowhere";
        settledScreen();
        // The editor's "Выход".
        xdotool({"mousemove", "302", "511", "click", "1"});
        const QString box = windowShown(boxTitle, 20000);
        ASSERT_FALSE(box.isEmpty()) << "no question on leaving the changed work";
        waitUntilDrawn(box);
        const qsizetype before = m_trace.size();
        xdotool({"key", "Escape"});
        const bool gone = windowGoes(boxTitle, 10000);
        readTrace();
        EXPECT_LT(m_trace.indexOf(QStringLiteral("kronav commands: Text"), before), 0)
            << "the work was left: " << m_trace.mid(before).toStdString();
        if (gone) {
            // The pupil goes on typing where the line was: the cell still has the keyboard.
            const QImage back = settledScreen();
            xdotool({"type", "--delay", "30", " dalshe"});
            EXPECT_FALSE(
                screenWhere([&](const QImage &s) { return changedBesideTheClock(back, s) > 150; }, 15000).isNull())
                << "the letters typed after the question went nowhere";
        }
        expectAndEnd(gone, QStringLiteral("x_leave_work_esc"), withManager, "Esc did not cancel the question");
    });
}

// The search's hit list, with no window manager and under openbox: a hit of a lecture text
// opened with a double click and its viewer closed with Esc, the down arrow selects the
// next hit, as after a document's hit (the viewer, gone, had left the keyboard with the
// bare window, which took Esc but moved nothing in the list).
TEST_F(XKeysRun, AfterTheLectureTextOfAHitTheArrowKeysMoveInTheHitList)
{
    ASSERT_NO_FATAL_FAILURE(keysOfTheirOwn({"Cyrillic_em", "Cyrillic_o", "Cyrillic_es", "Cyrillic_te"}));
    ASSERT_NO_FATAL_FAILURE(copyDemoCourse());
    env.writeFile("course/main.scr", "Find\r\n");
    // At 1280 x 1024, "мост": a text item of § 1 first, then documents 1 and 3 and a person.
    constexpr int kLeft = 85, kRight = 520, kFirstLine = 272, kLine = 30;
    const QRect secondLine(kLeft, kFirstLine + kLine + 4, kRight - kLeft, kLine - 8);
    const auto lineLook = [&](const QImage &s) { return s.copy(secondLine); };
    withAndWithoutWindowManager([&](bool withManager) {
        freshStart(withManager ? 2 : 1);
        m_trace.clear();
        startProgram(QStringLiteral("Find"));
        xdotool({"key", "--delay", "100", "Cyrillic_em", "Cyrillic_o", "Cyrillic_es", "Cyrillic_te", "Return"});
        const QImage list =
            screenWhere([&](const QImage &s) { return darkPixels(s, kLeft, kRight, kFirstLine, 4 * kLine) > 300; });
        ASSERT_FALSE(list.isNull()) << "no hits listed";
        settledScreen();
        const qsizetype before = m_trace.size();
        ASSERT_TRUE(doubleClickUntilTrace(313, kFirstLine + kLine / 2, QStringLiteral("kronav commands: ViewPar")))
            << windowManagerState() << "; " << m_trace.mid(before).toStdString();
        ASSERT_FALSE(screenWhere([&](const QImage &s) {
                         return darkPixels(s, kLeft, kRight, kFirstLine, 4 * kLine) < 300;
                     }).isNull())
            << "the text viewer did not come over the list";
        settledScreen();
        xdotool({"key", "Escape"});
        const QImage back =
            screenWhere([&](const QImage &s) { return darkPixels(s, kLeft, kRight, kFirstLine, 4 * kLine) > 300; });
        ASSERT_FALSE(back.isNull()) << "Esc did not bring the hit list back";
        const QImage unselected = lineLook(settledScreen());
        xdotool({"key", "Down"});
        expectAndEnd(!screenWhere([&](const QImage &s) { return lineLook(s) != unselected; }, 10000).isNull(),
                     QStringLiteral("x_search_list_keys"), withManager,
                     "after the lecture text the down arrow did not move in the hit list");
    });
}

// The window manager's close (Alt+F4 under openbox) asks the program and never takes its
// window away from it. A pupil of the journal in paragraph 1's paused lecture opens the
// works ("Конспект") and types a line: the close on the works asks "Работа изменена,
// сохранить её?", as "Выход" does, and "Да" writes the pupil's 01.rft; the close on the
// paused lecture then ends the program as F4 does: the protocol gets its "Конец работы",
// and the next start is not refused as a program still running.
TEST_F(XKeysRun, TheWindowManagersCloseAsksTheWorksAndEndsTheLectureAsItsExitDoes)
{
    QProcess manager;
    if (!startWindowManager(manager))
        GTEST_SKIP() << "openbox is not installed (scripts/install-deps.sh brings it)";
    const QString work = env.root() + "/work1";
    ASSERT_FALSE(startInTheClassroom(1, [] {
                     shell::writableState().ScrambledFiles = true;
                     ASSERT_TRUE(shell::WriteUserValue("petrov", "UN", QStringLiteral("Петров Пётр")));
                     ASSERT_TRUE(shell::WriteCommonValue("U1", "petrov"));
                 }).isNull());
    // The journal, the pupil's section 1, its first item: the lecture, paused by a click.
    xdotool({"mousemove", "808", "816", "click", "1"});
    settledScreen();
    xdotool({"mousemove", "673", QString::number(kFrameTop + 244), "click", "1"});
    ASSERT_TRUE(traceReaches(QStringLiteral("kronav commands: Select \"§ 1. Первый параграф\"")))
        << m_trace.toStdString();
    settledScreen();
    qsizetype mark = m_trace.size();
    xdotool({"mousemove", "200", "257", "click", "1"});
    ASSERT_TRUE(traceReaches(QStringLiteral("kronav commands: Select \"1. Город на реке\""), 30000, mark));
    settledScreen();
    mark = m_trace.size();
    xdotool({"mousemove", "200", "257", "click", "1"});
    ASSERT_TRUE(traceReaches(QStringLiteral("kronav commands: Pic3"), 60000, mark)) << m_trace.mid(mark).toStdString();
    xdotool({"mousemove", "640", "300", "click", "1"});
    ASSERT_FALSE(screenWhere(panelShown).isNull()) << "the click brought no control panel";
    const QImage paused = settledScreen();

    // "Конспект": the album's viewer above the pupil's work; a line typed into the work.
    mark = m_trace.size();
    xdotool({"mousemove", "185", "1005", "click", "1"});
    ASSERT_TRUE(traceReaches(QStringLiteral("kronav commands: Album"), 30000, mark));
    ASSERT_FALSE(screenWhere([&](const QImage &s) { return changedBesideTheClock(paused, s) > 500000; }).isNull())
        << "no viewer and editor over the lecture";
    const QImage frame = settledScreen();
    xdotool({"mousemove", "669", "564", "click", "1"});
    xdotool({"type", "--delay", "30", "Moya rabota"});
    ASSERT_FALSE(screenWhere([&](const QImage &s) { return changedBesideTheClock(frame, s) > 300; }).isNull())
        << "the typing shows nowhere";
    settledScreen();

    const QString boxTitle = QStringLiteral("Кронавия");
    xdotool({"key", "alt+F4"});
    const QString box = windowShown(boxTitle, 20000);
    if (box.isEmpty())
        grab().save(QStringLiteral(KRONAV_BINARY_DIR "/screenshots/x_wm_close_works.png"));
    ASSERT_FALSE(box.isEmpty()) << "the close on the changed work asked nothing; the program "
                                << (m_program.state() == QProcess::Running ? "runs on" : "ended");
    waitUntilDrawn(box);
    xdotool({"key", "Return"}); // "Да", the box's first button
    const QString saved = work + "/USERS/petrov/01.rft";
    {
        QElapsedTimer t;
        t.start();
        while (!(QFileInfo(saved).size() > 0) && t.elapsed() < 20000)
            QThread::msleep(100);
    }
    EXPECT_GT(QFileInfo(saved).size(), 0) << "\"Да\" did not save the work";
    // As after "Выход": the paused lecture again, the program at work.
    ASSERT_FALSE(screenWhere(panelShown).isNull()) << "the paused lecture did not come back";
    settledScreen();
    ASSERT_EQ(m_program.state(), QProcess::Running);

    xdotool({"key", "alt+F4"});
    const bool ended = endsWithin(20000);
    if (!ended)
        grab().save(QStringLiteral(KRONAV_BINARY_DIR "/screenshots/x_wm_close_lecture.png"));
    ASSERT_TRUE(ended) << "the close on the paused lecture left the program running";
    EXPECT_EQ(m_program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_program.exitCode(), 0);
    QFile log(work + "/USERS/petrov.log");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(plat::fromCp1251(log.readAll()).contains(QStringLiteral("Конец работы")))
        << "the protocol was not closed";

    // The next start comes up to the classroom: no "...уже запущена!".
    m_trace.clear();
    startProgram(QStringLiteral("Klass"));
    QFile said(env.root() + "/messages.txt");
    const QString messages = said.open(QIODevice::ReadOnly) ? QString::fromUtf8(said.readAll()) : QString();
    EXPECT_FALSE(messages.contains(QStringLiteral("уже запущена"))) << messages.toStdString();
    m_program.kill();
    m_program.waitForFinished(3000);
    manager.terminate();
    manager.waitForFinished(3000);
}

// Under openbox a pupil goes to another program's window with Alt+Tab while the first
// picture of paragraph 1 comes in with its transition (its iris slowed down in this copy
// of the demo, so that the keys surely come while it plays; it opens from the picture's
// own middle), and comes back with Alt+Tab.
// The Alt pauses the lecture (any key does), and the screen is whole again: the picture
// that was coming in stands in its place, and the control panel's buttons are drawn, "_"
// too. "Продолжить" goes on with the picture still there.
TEST_F(XKeysRun, AltTabAwayWhileAPictureComesInAndBackLeavesTheScreenWhole)
{
    const QString xwd = QStandardPaths::findExecutable(QStringLiteral("xwd"));
    const QString xlogo = QStandardPaths::findExecutable(QStringLiteral("xlogo"));
    if (xwd.isEmpty() || xlogo.isEmpty())
        GTEST_SKIP() << "xwd or xlogo is not installed (scripts/install-deps.sh brings them with x11-apps)";
    QProcess manager;
    if (!startWindowManager(manager))
        GTEST_SKIP() << "openbox is not installed (scripts/install-deps.sh brings it)";
    ASSERT_NO_FATAL_FAILURE(copyDemoCourse());
    env.writeFile("course/main.scr", "Call \\P1\\P1\r\nStop\r\n");
    {
        // The first picture's iris: 10 pixels every 400 ms instead of every 4 ms.
        QFile script(course + "/P1/P1.SCR");
        ASSERT_TRUE(script.open(QIODevice::ReadOnly));
        QByteArray text = script.readAll();
        script.close();
        ASSERT_TRUE(text.contains("1.pic,"));
        text.replace(",30,50,22,4\r\n", ",30,50,22,400\r\n");
        ASSERT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
        script.write(text);
        script.close();
    }
    // Another program's window to go to, away from the first picture.
    QProcess other;
    other.setProcessEnvironment(xEnvironment());
    other.start(xlogo, {"-geometry", "200x200+900+600"});
    ASSERT_TRUE(other.waitForStarted(10000));
    ASSERT_FALSE(windowShown(QStringLiteral("xlogo")).isEmpty())
        << "no xlogo window; xlogo " << (other.state() == QProcess::Running ? "runs" : "ended")
        << " and says: " << other.readAllStandardError().toStdString()
        << "; visible windows: " << xdotoolOutput({"search", "--onlyvisible", "--name", ""}).split(u'\n').size() << "; "
        << windowManagerState();
    freshStart(1);
    m_trace.clear();
    startProgram(QStringLiteral("Pic1"), true, false);
    const QImage coming = screenWhere([](const QImage &s) {
        const int n = firstPicturePixels(s);
        return n > 0 && n < kFirstPictureSamples * 9 / 10;
    });
    ASSERT_FALSE(coming.isNull()) << "the first picture was never seen coming in";
    coming.save(QStringLiteral(KRONAV_BINARY_DIR "/screenshots/x_alt_tab_coming.png"));
    // Its iris opens from the picture's own middle (340, 312), not from the screen's.
    int middle = 0;
    for (int y = 252; y <= 372; y += 4)
        for (int x = 280; x <= 400; x += 4) {
            const QColor c = coming.pixelColor(x, y);
            middle += c.green() > c.red() + 15 && c.blue() > c.red();
        }
    EXPECT_GT(middle, 0) << "the first picture comes in elsewhere than from its middle";
    xdotool({"key", "alt+Tab"});
    ASSERT_FALSE(screenWhere(panelShown).isNull()) << "Alt brought no control panel";
    xdotool({"key", "alt+Tab"});
    // The panel's "_" (second from the right): its light face with its dark stroke.
    const QRect minimise(1221, 992, 20, 26);
    const auto minimiseDrawn = [&](const QImage &s) {
        int light = 0, dark = 0;
        for (int y = minimise.top(); y <= minimise.bottom(); ++y)
            for (int x = minimise.left(); x <= minimise.right(); ++x) {
                light += qGray(s.pixel(x, y)) > 170;
                dark += qGray(s.pixel(x, y)) < 60;
            }
        return light > minimise.width() * minimise.height() / 2 && dark >= 6;
    };
    const QImage back = screenWhere([&](const QImage &s) {
        return panelShown(s) && minimiseDrawn(s) && firstPicturePixels(s) > kFirstPictureSamples * 9 / 10;
    });
    const QImage last = back.isNull() ? settledScreen() : back;
    last.save(QStringLiteral(KRONAV_BINARY_DIR "/screenshots/x_alt_tab_back.png"));
    EXPECT_GT(firstPicturePixels(last), kFirstPictureSamples * 9 / 10) << "the first picture is not whole";
    EXPECT_TRUE(panelShown(last)) << "no control panel";
    EXPECT_TRUE(minimiseDrawn(last)) << "the panel's \"_\" is not drawn";
    // "Продолжить": the lecture goes on, the picture stays.
    xdotool({"mousemove", "66", "1005", "click", "1"});
    EXPECT_FALSE(screenWhere([](const QImage &s) {
                     return !panelShown(s) && firstPicturePixels(s) > kFirstPictureSamples * 9 / 10;
                 }).isNull())
        << "after \"Продолжить\" the lecture did not go on with its first picture";
    other.kill();
    other.waitForFinished(3000);
    m_program.kill();
    m_program.waitForFinished(3000);
    manager.terminate();
    manager.waitForFinished(3000);
}

// Another client that destroys the program's screen outright (xdotool windowclose: no
// request, the X window is gone), with no window manager and under openbox: the program
// does not run on without a window; it ends as its own exit does.
TEST_F(XKeysRun, TheScreenDestroyedByAnotherClientEndsTheProgram)
{
    ASSERT_NO_FATAL_FAILURE(copyDemoCourse());
    env.writeFile("course/main.scr", "Call \\P1\\P1\r\nStop\r\n");
    withAndWithoutWindowManager([&](bool withManager) {
        ASSERT_FALSE(pausedLectureOfParagraphOne(withManager).isNull());
        const QStringList screens =
            xdotoolOutput({"search", "--onlyvisible", "--class", "kronav32"}).split(u'\n', Qt::SkipEmptyParts);
        ASSERT_EQ(screens.size(), 1) << screens.join(u' ').toStdString();
        xdotool({"windowclose", screens[0]});
        const bool ended = endsWithin(20000);
        if (ended) {
            EXPECT_EQ(m_program.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(m_program.exitCode(), 0);
        }
        expectAndEnd(ended, QStringLiteral("x_screen_destroyed"), withManager, "the program ran on without its screen");
    });
}

// The demo's first paragraph paused, with no window manager and under openbox: the link of
// the caption "Первая ярмарка" opens the person's window over the lecture, and the panel
// stands disabled under it as under the windows it opens itself: "Термины" and
// "Продолжить" clicked there do nothing (no glossary stacked on the person, the lecture
// not going on behind). Esc then brings back the paused lecture with its panel, and
// "Продолжить" goes on to the lecture's end.
TEST_F(XKeysRun, TheWindowOfACaptionsLinkKeepsThePanelFromTheClicks)
{
    ASSERT_NO_FATAL_FAILURE(copyDemoCourse());
    env.writeFile("course/main.scr", "Call \\P1\\P1\r\nStop\r\n");
    // At 1280 x 1024: the caption under the second picture, and the panel's buttons.
    const QPoint caption(963, 566), glossary(368, 1005), goOn(66, 1005);
    const auto click = [&](QPoint p) {
        xdotool({"mousemove", QString::number(p.x()), QString::number(p.y()), "click", "1"});
    };
    withAndWithoutWindowManager([&](bool withManager) {
        const QImage paused = pausedLectureOfParagraphOne(withManager);
        ASSERT_FALSE(paused.isNull());
        const qsizetype before = m_trace.size();
        click(caption);
        ASSERT_TRUE(traceReaches(QStringLiteral("kronav commands: Pers Мирон Кузнецов"), 30000, before))
            << m_trace.mid(before).toStdString();
        ASSERT_FALSE(screenWhere([&](const QImage &s) { return changedBesideTheClock(paused, s) > 10000; }).isNull())
            << "no person's window over the lecture";
        settledScreen();
        click(glossary);
        click(goOn);
        xdotool({"key", "Escape"});
        // The person's window gone, the paused lecture is back as it was, panel and all.
        const QImage back = screenWhere([&](const QImage &s) { return changedBesideTheClock(paused, s) < 200; });
        const QImage last = back.isNull() ? grab() : back;
        if (back.isNull())
            last.save(QStringLiteral(KRONAV_BINARY_DIR "/screenshots/x_caption_link_panel%1.png")
                          .arg(withManager ? "_wm" : ""));
        EXPECT_FALSE(back.isNull()) << "after Esc the screen is not the paused lecture's: "
                                    << changedBesideTheClock(paused, last) << " pixels differ";
        EXPECT_TRUE(panelShown(last)) << "no control panel";
        click(goOn);
        const bool ended = endsWithin(30000);
        if (!ended) {
            m_program.kill();
            m_program.waitForFinished(3000);
        }
        EXPECT_TRUE(ended) << "the panel's click did not go on: " << m_trace.mid(before).toStdString();
    });
}

// The works editor's "Передача работы в MS Word", with no window manager and under
// openbox: after the message that names the document, closed with Enter, the editor is the
// one window drawn active (its title bar lit, the viewer's above it not) and the letters
// typed next go on into the cell typed in before. The viewer, brought back after the
// export, had taken the activation and the keyboard: the letters went nowhere.
TEST_F(XKeysRun, AfterTheWordExportsMessageTheLettersGoOnIntoTheCell)
{
    if (!QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty())
        GTEST_SKIP() << "xdg-open is installed: the document would open instead of the message";
    ASSERT_NO_FATAL_FAILURE(copyDemoCourse());
    env.writeFile("course/main.scr", "Album \\ini\\p1.TXT,0\r\nText\r\nStop\r\n");
    // At 1280 x 1024: the work's first text cell, the editor's menu "Работа" and its item,
    // the middles of the viewer's and the editor's title bars.
    const QPoint cell(669, 564), workMenu(34, 511), wordItem(125, 622);
    const QPoint viewerTitle(300, 12), editorTitle(300, 490);
    const auto lit = [](const QImage &s, QPoint p) {
        const QColor c = s.pixelColor(p);
        return c.blue() > c.red() + 60;
    };
    const auto click = [&](QPoint p) {
        xdotool({"mousemove", QString::number(p.x()), QString::number(p.y()), "click", "1"});
    };
    withAndWithoutWindowManager([&](bool withManager) {
        freshStart(withManager ? 2 : 1);
        m_trace.clear();
        startProgram(QStringLiteral("Album"), true);
        const QImage frame = settledScreen();
        click(cell);
        xdotool({"type", "--delay", "30", "Moya rabota"});
        ASSERT_FALSE(
            screenWhere([&](const QImage &s) { return changedBesideTheClock(frame, s) > 300; }, 30000).isNull())
            << "the typing shows nowhere";
        settledScreen();
        click(workMenu);
        settledScreen();
        click(wordItem);
        const QString box = windowShown(QStringLiteral("Кронавия"), 30000);
        ASSERT_FALSE(box.isEmpty()) << "no message after the export";
        waitUntilDrawn(box);
        xdotool({"key", "Return"});
        ASSERT_TRUE(windowGoes(QStringLiteral("Кронавия"), 10000)) << "Enter left the message open";
        const QImage back = settledScreen();
        EXPECT_TRUE(lit(back, editorTitle)) << "the editor is not drawn active";
        EXPECT_FALSE(lit(back, viewerTitle)) << "the viewer is drawn active too";
        xdotool({"type", "--delay", "30", " dalshe"});
        expectAndEnd(
            !screenWhere([&](const QImage &s) { return changedBesideTheClock(back, s) > 150; }, 15000).isNull(),
            QStringLiteral("x_word_export_keys"), withManager, "the letters typed after the message went nowhere");
    });
}

// The classroom's "Титры", with no window manager and under openbox: clicks on the screen
// while the credits' lines run (on "Титры" itself, where the pupil clicked) bring no
// lecture control panel over the classroom: the lines run on to their end and the
// classroom comes back.
TEST_F(XKeysRun, ClicksOnTheRunningCreditsBringNoControlPanel)
{
    withAndWithoutWindowManager([&](bool withManager) {
        const QImage classroom = startInTheClassroom(withManager ? 2 : 1);
        ASSERT_FALSE(classroom.isNull());
        // The zone "Титры" at 1280 x 1024 (scale 2).
        const QStringList onTheCredits{"mousemove", "1216", "240", "click", "1"};
        readTrace();
        const qsizetype chosen = m_trace.size();
        xdotool(onTheCredits);
        const QString line = QStringLiteral("kronav commands: MText \"");
        ASSERT_TRUE(traceReaches(line, 30000, chosen)) << m_trace.mid(chosen).toStdString();
        // The first line runs in: a click on it.
        ASSERT_FALSE(screenWhere([&](const QImage &s) { return changedBesideTheClock(classroom, s) > 300; }).isNull())
            << "no running line over the classroom";
        xdotool(onTheCredits);
        // The next line: another click (the first may have fallen in the second of the
        // choosing one, which a lecture takes as one click).
        const qsizetype first = m_trace.indexOf(line, chosen) + line.size();
        const bool second = traceReaches(line, 30000, first);
        if (second)
            xdotool(onTheCredits);
        // Until the classroom is back (or the time is up) no panel may show.
        bool panel = false, back = false;
        QElapsedTimer t;
        t.start();
        while (!back && !panel && t.elapsed() < 90000) {
            panel = panelShown(grab());
            readTrace();
            back = m_trace.indexOf(QStringLiteral("kronav commands: Klass"), first) >= 0;
        }
        EXPECT_TRUE(second) << "the credits stopped at their first line";
        EXPECT_TRUE(back) << "the credits did not lead back to the classroom";
        expectAndEnd(!panel, QStringLiteral("x_credits_clicked"), withManager,
                     "a click on the running credits brought the lecture's control panel");
    });
}
