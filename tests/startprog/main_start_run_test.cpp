// The real kronav32 started by "Да" through the start program's own start step: it runs
// (the start form's window is gone by then, so it meets no second instance).
#include "controls/tovrelbutton/tovrelbutton.h"
#include "platform/files/paths.h"
#include "platform/files/profile.h"
#include "platform/runtime/instance.h"
#include "shell/scramble.h"
#include "shell/state.h"
#include "shell/writable_state.h"
#include "startprog/fr_start.h"
#include "startprog/start_program.h"
#include "startprog/writable_state.h"
#include "tests/startprog/startprog_helpers.h"
#include "tests/tools/child_run.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

namespace {

using namespace startprog;

class MainStart : public startprog_test::StartTest {
protected:
    void SetUp() override
    {
        StartTest::SetUp();
        course = env.folder("course");
        work = env.folder("work");
        // The course waits in its main menu for a choice that never comes.
        env.writeText("course/main.scr", "Select \"Пункт\"\nStop\nSelect\n");
        for (int k = 1; k <= 7; ++k)
            QFile::copy(QStringLiteral(KRONAV_SOURCE_DIR "/demo/course/ZAST/O%1.bmp").arg(k),
                        env.folder("course/zast") + QStringLiteral("/o%1.BMP").arg(k));
        ASSERT_TRUE(QFile::copy(KRONAV_BINARY_DIR "/bin/kronav32", env.folder("course/Lib") + "/kronav32"));
        // Installed: no installer at the first start.
        shell::writableState().WorkFolder = work;
        QDir().mkpath(work + "/USERS");
        ASSERT_TRUE(shell::WriteCommonValue("FIRSTLOAD", "1"));
        shell::resetShellState();
        ASSERT_TRUE(plat::writeProfileString(plat::windowsFolder() + "/KRONAV20.INI", "VemraSoft", "VDIR", work));
        enterFolder(course);
    }
    void TearDown() override
    {
        if (child.state() != QProcess::NotRunning) {
            child.kill();
            child.waitForFinished(10000);
        }
        StartTest::TearDown();
    }
    QString course, work;
    QProcess child;
};

TEST_F(MainStart, TheRealMainProgramRunsWithoutASecondInstanceRefusal)
{
    const QString messages = env.root() + "/messages.txt";
    // The start step's own program and argument; the child is held here so the test can
    // end it, and its boxes go to a file.
    startState().startProgram = [&](const QString &program, const QStringList &arguments) {
        child.setProcessEnvironment(testenv::headlessChild(messages));
        child.setWorkingDirectory(QDir::currentPath());
        child.start(program, arguments);
        return child.waitForStarted(10000);
    };
    FR_StartForm &start = FR_Start();
    start.Form_Load("");
    const QString title = shell::state().CourseTitle;
    ASSERT_TRUE(plat::findWindow(plat::kFormWindowClass, title)) << "the start form holds the title";
    click(start.Command1);
    EXPECT_TRUE(start.Caption().isEmpty());
    ASSERT_EQ(child.program(), plat::systemFolder() + "/kronav32");
    EXPECT_EQ(child.arguments(), QStringList{"*" + course + "#20"});
    EXPECT_EQ(ends, std::vector<int>{0});
    // Real time: the child runs on the real clock, this test on the virtual one.
    QElapsedTimer waited;
    waited.start();
    while (!plat::findWindow(plat::kFormWindowClass, title) && child.state() == QProcess::Running
           && waited.elapsed() < 30000)
        QThread::msleep(20);
    EXPECT_TRUE(plat::findWindow(plat::kFormWindowClass, title)) << "the course's window is up";
    // A refused start would end within a second or two of its start (after its 1 s delay).
    EXPECT_FALSE(child.waitForFinished(3000)) << child.readAllStandardError().toStdString();
    EXPECT_EQ(child.state(), QProcess::Running);
    QFile boxes(messages);
    if (boxes.open(QIODevice::ReadOnly)) {
        EXPECT_FALSE(QString::fromUtf8(boxes.readAll()).contains("уже запущена"));
    }
}

TEST_F(MainStart, TheDisplayModeComesBackOnlyAfterTheMainProgramEndedHoweverLongTheWait)
{
    fake.modes = {{800, 600, 24, 60}, {1280, 1024, 24, 60}};
    fake.currentIndex = 1;
    ASSERT_TRUE(plat::writeProfileString(plat::windowsFolder() + "/KRONAV20.INI", "VemraSoft", "NewIndex", "0"));
    const QString title = shell::state().CourseTitle;
    startState().startProgram = [&](const QString &program, const QStringList &arguments) {
        child.setProcessEnvironment(testenv::headlessChild(env.root() + "/messages.txt"));
        child.setWorkingDirectory(QDir::currentPath());
        child.start(program, arguments);
        // The course's window is up before the wait begins (real time: the child runs on
        // the real clock, this test on the virtual one).
        QElapsedTimer up;
        up.start();
        while (child.waitForStarted(10000) && !plat::findWindow(plat::kFormWindowClass, title)
               && child.state() == QProcess::Running && up.elapsed() < 30000)
            QThread::msleep(20);
        return child.state() == QProcess::Running;
    };
    // The wait looks twice a DoEvents pair; the course ends after well over 1,000 looks.
    int pumps = 0;
    bool ended = false;
    env.clock.onDoEvents = [&] {
        if (child.state() != QProcess::Running || ended)
            return;
        if (++pumps == 2400) {
            child.kill();
            child.waitForFinished(10000);
            ended = true;
        }
    };
    std::vector<bool> runningAtSwitch;
    fake.onSwitch = [&] { runningAtSwitch.push_back(child.state() == QProcess::Running); };
    FR_StartForm &start = FR_Start();
    start.Form_Load("");
    click(start.Command1);
    EXPECT_TRUE(ended) << "the wait ended before the course did";
    EXPECT_EQ(fake.calls,
              (std::vector<std::pair<int, int>>{
                  {0, ChangeFullScreen}, {0, ChangeUpdateStore}, {1, ChangeFullScreen}, {1, ChangeUpdateStore}}));
    EXPECT_EQ(runningAtSwitch, (std::vector<bool>{false, false}))
        << "the first before the start, the second after the end";
    EXPECT_EQ(fake.currentIndex, 1);
    EXPECT_EQ(ends, std::vector<int>{0});
}

} // namespace
