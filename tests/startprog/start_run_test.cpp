// Kronavru run as a child process (its command line, the instance test, the restart from a
// newer Lib copy), and the display modes of a real X server (Xvfb with RandR).
#include "platform/runtime/instance.h"
#include "startprog/display_modes.h"
#include "tests/tools/testenv.h"
#include "tests/tools/written_line.h"
#include "tests/tools/xvfb.h"
#include "tests/tools/child_run.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <memory>

namespace {

// Checks the start program from outside, as a separate process judged by its exit code and the
// files left behind, and the RandR modes against a private Xvfb server. The process tests prepare
// folders and window registrations first, then call run, which blocks until the child ends or its
// time is up. The display tests skip themselves where Xvfb, RandR or xrandr is missing. The last
// one adds a second mode to the server and switches between the two, comparing the answers of
// DisplayModes with those of xrandr.
class StartRun : public testenv::Test {
protected:
    // Runs the start program with one argument in the folder; its exit code (-1: it did
    // not end by itself within the time).
    int run(const QString &folder, const QString &argument, int timeoutMs = 20000)
    {
        // Message boxes go to messages.txt in the test's root, so a missing file means that none
        // was shown.
        return testenv::runChild(KRONAV_BINARY_DIR "/bin/Kronavru", {argument}, folder,
                                 testenv::headlessChild(env.root() + "/messages.txt"), timeoutMs);
    }
    QString waitForFile(const QString &path) const { return testenv::waitForWrittenLine(path); }
};

TEST_F(StartRun, ARunningCourseEndsTheStartAtOnceAndSilently)
{
    const QString disc = env.folder("disc");
    plat::registerWindow(plat::kFormWindowClass, "Кронавия. Тарвион");
    // The window is registered by this process and has to be found by the child. A start form left
    // open would run into the time limit and give -1 instead of 0.
    EXPECT_EQ(run(disc, "*" + disc + "/#20"), 0);
    plat::unregisterWindow(plat::kFormWindowClass, "Кронавия. Тарвион");
    EXPECT_FALSE(QFile::exists(env.root() + "/messages.txt"));
}

TEST_F(StartRun, ANewerLibCopyIsStartedWithDollarAndTheCommandLine)
{
    const QString disc = env.folder("disc");
    // The newer copy is a shell script that writes each argument it gets on a line of its own, so
    // the test can read exactly how it was called.
    const QString lib = env.writeFile("disc/Lib/Kronavru", "#!/bin/sh\nprintf '%s\\n' \"$@\" > '"
                                                               + (env.root() + "/started.txt").toUtf8() + "'\n");
    // A script without the execute bit could not be started; the other permissions are kept.
    QFile::setPermissions(lib, QFile::permissions(lib) | QFileDevice::ExeOwner);
    const QString system = env.writeFile("system/Kronavru", "old");
    QFile old(system);
    old.open(QIODevice::ReadWrite);
    // One day back makes this copy clearly older than the Lib one just written, whatever the file
    // system's time resolution. The file has to be open for its time to be set.
    old.setFileTime(QDateTime::currentDateTime().addDays(-1), QFileDevice::FileModificationTime);
    old.close();
    EXPECT_EQ(run(disc, " *D:\\#20"), 0);
    // The leading space is gone and a dollar stands in front. The file is waited for because the
    // script may still be writing when its starter has ended.
    EXPECT_EQ(waitForFile(env.root() + "/started.txt"), "$*D:\\#20\n");
}

TEST_F(StartRun, XvfbListsItsRealModesWithTheCurrentOneAmongThem)
{
    testenv::Xvfb x;
    const QString why = x.start(1024, 768);
    if (!why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    std::unique_ptr<startprog::DisplayModes> modes = startprog::makeRandrDisplayModes(x.display().toUtf8());
    if (!modes)
        GTEST_SKIP() << "this Xvfb has no RandR 1.3";
    startprog::DisplayMode current;
    ASSERT_TRUE(modes->current(current));
    EXPECT_EQ(current.width, 1024);
    EXPECT_EQ(current.height, 768);
    EXPECT_EQ(current.bitsPerPixel, 24);
    QStringList listed;
    startprog::DisplayMode mode;
    // The list ends at the first number that is refused; the limit keeps a list that never ends
    // from hanging the test.
    for (int n = 0; n < 1000 && modes->mode(n, mode); ++n)
        listed << startprog::DescribeMode(mode);
    EXPECT_FALSE(listed.isEmpty());
    EXPECT_TRUE(listed.contains(startprog::DescribeMode(current))) << listed.join("; ").toStdString();
    EXPECT_TRUE(startprog::DescribeMode(current).startsWith("1024 x 768 (24 бит) , частота: "));
}

// The size of the X screen as xrandr reports it ("current 800 x 600"), or why not.
QString xrandrScreenSize(const QString &display)
{
    QProcess xrandr;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    // Only the child's environment changes, so the test itself stays on its own display.
    e.insert("DISPLAY", display);
    xrandr.setProcessEnvironment(e);
    xrandr.start("xrandr", {"--current"});
    if (!xrandr.waitForFinished(10000))
        return "<xrandr did not run>";
    const QString out = QString::fromLocal8Bit(xrandr.readAllStandardOutput());
    const QRegularExpressionMatch m = QRegularExpression("current (\\d+ x \\d+)").match(out);
    // On no match the whole output comes back in brackets: it equals no size, and the failed
    // comparison prints it.
    return m.hasMatch() ? m.captured(1) : "<" + out + ">";
}

// Gives the server's first output a mode of that size, as a monitor would list it.
bool addMode(Display *x, int width, int height)
{
    const Window root = DefaultRootWindow(x);
    XRRScreenResources *resources = XRRGetScreenResourcesCurrent(x, root);
    if (!resources || resources->noutput < 1)
        return false;
    // The mode info only points at this text, so it has to live until XRRCreateMode has been
    // called.
    const QByteArray name = QByteArray::number(width) + 'x' + QByteArray::number(height);
    XRRModeInfo info{};
    info.width = unsigned(width);
    info.height = unsigned(height);
    // With the totals below, 800 x 600 becomes 1056 by 628 clocks a frame, and 40000000 / (1056 *
    // 628) gives about 60 Hz.
    info.dotClock = 40000000;
    info.hSyncStart = unsigned(width + 40);
    info.hSyncEnd = unsigned(width + 168);
    info.hTotal = unsigned(width + 256);
    info.vSyncStart = unsigned(height + 1);
    info.vSyncEnd = unsigned(height + 5);
    info.vTotal = unsigned(height + 28);
    info.name = const_cast<char *>(name.constData());
    info.nameLength = unsigned(name.size());
    const RRMode mode = XRRCreateMode(x, root, &info);
    // A created mode belongs to no output until it is added to one.
    XRRAddOutputMode(x, resources->outputs[0], mode);
    // Waits until the server has handled both requests, since the mode is next looked for over
    // another connection.
    XSync(x, False);
    XRRFreeScreenResources(resources);
    return mode != 0;
}

TEST_F(StartRun, OnXvfbTheScreenSizeFollowsEverySwitchUpAndDown)
{
    if (QStandardPaths::findExecutable("xrandr").isEmpty())
        GTEST_SKIP() << "xrandr is not installed (scripts/install-deps.sh brings x11-xserver-utils)";
    testenv::Xvfb server;
    // Xvfb's screen grows no larger than it started: it starts at the larger mode.
    const QString why = server.start(1280, 1024);
    if (!why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    Display *x = XOpenDisplay(server.display().toUtf8().constData());
    ASSERT_NE(x, nullptr);
    ASSERT_TRUE(addMode(x, 800, 600));
    std::unique_ptr<startprog::DisplayModes> modes = startprog::makeRandrDisplayModes(server.display().toUtf8());
    if (!modes) {
        XCloseDisplay(x);
        GTEST_SKIP() << "this Xvfb has no RandR 1.3";
    }
    // The numbers are looked up by size because the order of the server's list is not fixed here;
    // -1 means not found.
    int small = -1, large = -1;
    startprog::DisplayMode mode;
    for (int n = 0; n < 100 && modes->mode(n, mode); ++n) {
        if (mode.width == 800 && mode.height == 600)
            small = n;
        if (mode.width == 1280 && mode.height == 1024)
            large = n;
    }
    ASSERT_GE(small, 0);
    ASSERT_GE(large, 0);
    struct Step {
        int mode;
        const char *size;
    };
    // The server starts at the large size, so the first step already shrinks the screen, and each
    // direction is tried twice.
    for (const Step &step :
         {Step{small, "800 x 600"}, Step{large, "1280 x 1024"}, Step{small, "800 x 600"}, Step{large, "1280 x 1024"}}) {
        SCOPED_TRACE(step.size);
        ASSERT_EQ(modes->change(step.mode, startprog::ChangeFullScreen), startprog::ChangeSuccessful);
        EXPECT_EQ(modes->change(step.mode, startprog::ChangeUpdateStore), startprog::ChangeSuccessful);
        // xrandr asks the server independently, so a size that DisplayModes merely remembered
        // would not pass.
        EXPECT_EQ(xrandrScreenSize(server.display()), step.size);
        ASSERT_TRUE(modes->current(mode));
        EXPECT_EQ(QStringLiteral("%1 x %2").arg(mode.width).arg(mode.height), step.size);
    }
    XCloseDisplay(x);
}

} // namespace
