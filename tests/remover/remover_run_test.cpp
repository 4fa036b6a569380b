// The program remover run as a child process, as its program-group item or a caller
// outside the system starts it: the silent "Exit" mode and the refusal while the course
// runs (the course's window registered by this process, found by the child).
#include "platform/files/profile.h"
#include "platform/runtime/instance.h"
#include "tests/tools/testenv.h"
#include "tests/tools/child_run.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace {

class RemoverRun : public testenv::Test {
protected:
    // Runs remover with the arguments from the folder; its exit code, -1 when it did not
    // end by itself (a window waiting for a click).
    int run(const QStringList &arguments, const QString &folder)
    {
        return testenv::runChild(QStringLiteral(KRONAV_BINARY_DIR "/bin/remover"), arguments, folder,
                                 testenv::headlessChild(env.root() + "/messages.txt"), 20000);
    }
    QByteArray messages() const
    {
        QFile f(env.root() + "/messages.txt");
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void setTime(const QString &path, const QDateTime &time) const
    {
        QFile f(path);
        f.open(QIODevice::ReadWrite);
        f.setFileTime(time, QFileDevice::FileModificationTime);
    }
};

TEST_F(RemoverRun, ExitRemovesTheSystemCopiesSilentlyAndKeepsNewerLibraries)
{
    const QDateTime day = QDateTime::currentDateTime().addDays(-3);
    const QString disc = env.folder("disc");
    const QString system = env.root() + "/system";
    env.writeFile("disc/Lib/libsame.so", "1");
    env.writeFile("disc/Lib/libnewer.so", "1");
    env.writeFile("disc/Lib/Kronavru", "1");
    env.writeFile("system/Kronavru", "s");
    env.writeFile("system/kronav32", "m");
    env.writeFile("system/libsame.so", "2");
    env.writeFile("system/libnewer.so", "2");
    env.writeFile("system/libother.so", "2");
    for (const char *name : {"libsame.so", "libnewer.so"}) {
        setTime(disc + "/Lib/" + name, day);
        setTime(system + '/' + name, day);
    }
    setTime(system + "/libnewer.so", day.addSecs(60));
    const QString ini = env.writeFile("windows/KRONAV20.INI", "[VemraSoft]\r\nVDIR=" + disc.toUtf8() + "\r\n");
    // Even while the course runs.
    plat::registerWindow(plat::kFormWindowClass, "Кронавия. Тарвион");

    ASSERT_EQ(run({"Exit."}, disc), 0) << "no window waits for a click";
    plat::unregisterWindow(plat::kFormWindowClass, "Кронавия. Тарвион");
    EXPECT_FALSE(QFileInfo::exists(system + "/Kronavru"));
    EXPECT_FALSE(QFileInfo::exists(system + "/kronav32"));
    EXPECT_FALSE(QFileInfo::exists(system + "/libsame.so"));
    EXPECT_TRUE(QFileInfo::exists(system + "/libnewer.so"));
    EXPECT_TRUE(QFileInfo::exists(system + "/libother.so"));
    EXPECT_EQ(messages(), QByteArray());
    EXPECT_TRUE(QFileInfo::exists(ini));
    EXPECT_TRUE(QFileInfo::exists(disc + "/Lib/libsame.so"));
}

TEST_F(RemoverRun, AnInteractiveRunIsRefusedWhileTheCourseRuns)
{
    const QString work = env.folder("work");
    env.writeFile("work/.kronavia-work", "");
    env.writeFile("work/USERS/P1.ini", "p");
    const QString ini = env.writeFile("windows/KRONAV20.INI", "[VemraSoft]\r\nVDIR=" + work.toUtf8() + "\r\n");
    env.writeFile("system/Kronavru", "s");
    plat::registerWindow(plat::kFormWindowClass, "Кронавия. Тарвион");
    for (const QStringList &arguments : {QStringList{}, QStringList{"#20."}}) {
        QFile::remove(env.root() + "/messages.txt");
        ASSERT_EQ(run(arguments, work), 0) << arguments.join(' ').toStdString();
        EXPECT_EQ(messages(), QByteArray("Кронавия|16|Сначала надо программу закрыть, а потом - удалять!|1\n"));
    }
    plat::unregisterWindow(plat::kFormWindowClass, "Кронавия. Тарвион");
    EXPECT_TRUE(QFileInfo::exists(ini));
    EXPECT_TRUE(QFileInfo::exists(work + "/USERS/P1.ini"));
    EXPECT_TRUE(QFileInfo::exists(env.root() + "/system/Kronavru"));
}

} // namespace
