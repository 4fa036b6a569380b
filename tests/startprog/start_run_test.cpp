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
#include <QThread>

namespace {

class StartRun : public testenv::Test {
protected:
    // Runs the start program with one argument in the folder; its exit code (-1: it did
    // not end by itself within the time).
    int run(const QString &folder, const QString &argument, int timeoutMs = 20000)
    {
        return testenv::runChild(KRONAV_BINARY_DIR "/bin/Kronavru", {argument}, folder,
                                 testenv::headlessChild(env.root() + "/messages.txt"), timeoutMs);
    }
    QString waitForFile(const QString &path) const { return testenv::waitForWrittenLine(path); }
};

TEST_F(StartRun, ARunningCourseEndsTheStartAtOnceAndSilently)
{
    const QString disc = env.folder("disc");
    plat::registerWindow(plat::kFormWindowClass, "Кронавия. Тарвион");
    EXPECT_EQ(run(disc, "*" + disc + "/#20"), 0);
    plat::unregisterWindow(plat::kFormWindowClass, "Кронавия. Тарвион");
    EXPECT_FALSE(QFile::exists(env.root() + "/messages.txt"));
}

TEST_F(StartRun, ANewerLibCopyIsStartedWithDollarAndTheCommandLine)
{
    const QString disc = env.folder("disc");
    const QString lib = env.writeFile("disc/Lib/Kronavru", "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" +
                                                               (env.root() + "/started.txt").toUtf8() + "'\n");
    QFile::setPermissions(lib, QFile::permissions(lib) | QFileDevice::ExeOwner);
    const QString system = env.writeFile("system/Kronavru", "old");
    QFile old(system);
    old.open(QIODevice::ReadWrite);
    old.setFileTime(QDateTime::currentDateTime().addDays(-1), QFileDevice::FileModificationTime);
    old.close();
    EXPECT_EQ(run(disc, " *D:\\#20"), 0);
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
    for (int n = 0; n < 1000 && modes->mode(n, mode); ++n)
        listed << startprog::DescribeMode(mode);
    EXPECT_FALSE(listed.isEmpty());
    EXPECT_TRUE(listed.contains(startprog::DescribeMode(current))) << listed.join("; ").toStdString();
    EXPECT_TRUE(startprog::DescribeMode(current).startsWith("1024 x 768 (24 бит) , частота: "));
}

} // namespace
