// Kronav20 run as a child process from a temporary "disc" (a copy of the program in its
// root, the start program in lib/), with its own system folder.
#include "tests/tools/testenv.h"
#include "tests/tools/written_line.h"
#include "tests/tools/child_run.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>

namespace {

class LauncherRun : public testenv::Test {
protected:
    // A start program that writes its arguments into <folder>/started.txt.
    // The padding sets its size; its letter tells copies apart.
    QByteArray startProgram(const QString &folder, int padding, char letter = 'l') const
    {
        return "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + (folder + "/started.txt").toUtf8() + "'\n#"
               + QByteArray(padding, letter) + "\n";
    }
    QString put(const QString &relative, const QByteArray &content) const
    {
        const QString path = env.writeFile(relative, content);
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
        return path;
    }
    // Runs the launcher of the disc; its exit code.
    int run(const QString &disc, const QString &system)
    {
        QFile::copy(QStringLiteral(KRONAV_BINARY_DIR "/bin/Kronav20"), disc + "/Kronav20");
        QProcessEnvironment e = testenv::headlessChild(env.root() + "/messages.txt");
        e.insert("KRONAV_SYSTEM_DIR", system);
        return testenv::runChild(disc + "/Kronav20", {"ignored"}, env.folder("elsewhere"), e, 30000);
    }
    QString started(const QString &folder) const { return testenv::waitForWrittenLine(folder + "/started.txt"); }
    QByteArray read(const QString &path) const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
};

TEST_F(LauncherRun, TheStartProgramIsCopiedWhenMissingOrSmallerAndStarted)
{
    struct Case {
        const char *name;
        int libPadding;    // -1: no copy in lib
        int systemPadding; // -1: none in the system folder
        bool readOnly;
        bool replaced;
    };
    const Case cases[] = {
        {"empty system folder", 10, -1, false, true}, {"same size", 10, 10, false, false},
        {"smaller and read-only", 10, 5, true, true}, {"larger", 10, 20, false, false},
        {"no copy in lib", -1, 10, false, false},
    };
    for (const Case &c : cases) {
        const QString root = env.folder(c.name);
        const QString disc = env.folder(QString(c.name) + "/disc, \"D\" $x");
        const QString system = env.folder(QString(c.name) + "/system");
        if (c.libPadding >= 0)
            put(QString(c.name) + "/disc, \"D\" $x/Lib/Kronavru", startProgram(root, c.libPadding));
        QByteArray before;
        if (c.systemPadding >= 0) {
            before = startProgram(root, c.systemPadding, 's');
            put(QString(c.name) + "/system/Kronavru", before);
            if (c.readOnly)
                QFile::setPermissions(system + "/Kronavru", QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        }
        ASSERT_EQ(run(disc, system), 0) << c.name;
        EXPECT_EQ(started(root), "*" + disc + "/#20\n") << c.name;
        if (c.replaced)
            EXPECT_EQ(read(system + "/Kronavru"), startProgram(root, c.libPadding)) << c.name;
        else
            EXPECT_EQ(read(system + "/Kronavru"), before) << c.name;
    }
    EXPECT_FALSE(QFile::exists(env.root() + "/messages.txt"));
}

TEST_F(LauncherRun, ABrokenOrOutdatedStartProgramIsMendedRunnableAndNeverWritableByOthers)
{
    struct Case {
        const char *name;
        mode_t libMode;
        int systemPadding; // -1: none in the system folder
        char systemLetter; // the system copy's content differs from lib's by its letter
        mode_t systemMode;
        int libNewerBy; // seconds the lib copy is newer than the system copy
        bool replaced;
    };
    const Case cases[] = {
        {"lib without run bit", 0644, -1, 's', 0, 0, true},
        {"lib world-writable", 0777, -1, 's', 0, 0, true},
        {"system copy without run bit", 0755, 10, 'l', 0644, 0, true},
        {"same size, differs, lib newer", 0755, 10, 's', 0755, 120, true},
        {"same size, differs, lib older", 0755, 10, 's', 0755, -120, false},
    };
    for (const Case &c : cases) {
        const QString root = env.folder(c.name);
        const QString disc = env.folder(QString(c.name) + "/disc");
        const QString system = env.folder(QString(c.name) + "/system");
        const QString lib = env.writeFile(QString(c.name) + "/disc/lib/Kronavru", startProgram(root, 10));
        ::chmod(QFile::encodeName(lib).constData(), c.libMode);
        QByteArray before;
        if (c.systemPadding >= 0) {
            before = startProgram(root, c.systemPadding, c.systemLetter);
            const QString old = env.writeFile(QString(c.name) + "/system/Kronavru", before);
            ::chmod(QFile::encodeName(old).constData(), c.systemMode);
            QFile f(lib);
            f.open(QIODevice::ReadWrite);
            f.setFileTime(QFileInfo(old).lastModified().addSecs(c.libNewerBy), QFileDevice::FileModificationTime);
        }
        ASSERT_EQ(run(disc, system), 0) << c.name;
        EXPECT_EQ(started(root), "*" + disc + "/#20\n") << c.name << ": the start program ran";
        EXPECT_EQ(read(system + "/Kronavru"), c.replaced ? startProgram(root, 10) : before) << c.name;
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(system + "/Kronavru").constData(), &st), 0) << c.name;
        if (c.replaced) {
            EXPECT_EQ(st.st_mode & 07777, 0755u) << c.name;
        }
        EXPECT_EQ(QDir(system).entryList(QDir::Files | QDir::Hidden), QStringList{"Kronavru"})
            << c.name << ": no temporary copy left";
    }
}

// The temporary copies of the start program in the system folder (".Kronavru.kronav-...").
QStringList leftovers(const QString &system)
{
    return QDir(system).entryList({".Kronavru.kronav-*"}, QDir::Files | QDir::Hidden | QDir::System);
}

// A launcher killed while it copies a large start program (a slow disc, the user closing
// the session) leaves its temporary copy; the next run takes it away, whether it copies
// again or finds a whole start program in place, so the system folder never fills up.
TEST_F(LauncherRun, ALauncherKilledMidCopyLeavesNothingAfterTheNextRun)
{
    const char *const kinds[] = {"the next run copies", "the next run finds the start program in place"};
    for (const char *kind : kinds) {
        SCOPED_TRACE(kind);
        const QString root = env.folder(kind);
        const QString disc = env.folder(QString(kind) + "/disc");
        const QString system = env.folder(QString(kind) + "/system");
        // 128 MB, sparse, so the test writes none of it: the copy writes every byte and
        // syncs them, which leaves time to kill it halfway.
        const qint64 size = 128LL << 20;
        const QByteArray program = startProgram(root, 10) + "exit 0\n";
        const QString lib = put(QString(kind) + "/disc/lib/Kronavru", program);
        ASSERT_TRUE(QFile::resize(lib, size));
        QFile::copy(QStringLiteral(KRONAV_BINARY_DIR "/bin/Kronav20"), disc + "/Kronav20");
        QProcessEnvironment e = testenv::headlessChild(env.root() + "/messages.txt");
        e.insert("KRONAV_SYSTEM_DIR", system);

        const int watch = ::inotify_init1(IN_CLOEXEC);
        ASSERT_GE(watch, 0);
        ASSERT_GE(::inotify_add_watch(watch, QFile::encodeName(system).constData(), IN_CREATE), 0);
        int killed = 0;
        for (int attempt = 0; attempt < 10 && killed < 4; ++attempt) {
            QFile::remove(system + "/Kronavru"); // a copy that got through before the kill
            QProcess launcher;
            launcher.setProcessEnvironment(e);
            launcher.setWorkingDirectory(root);
            launcher.start(disc + "/Kronav20", {});
            ASSERT_TRUE(launcher.waitForStarted(30000));
            // Killed as soon as its temporary copy is there.
            bool created = false;
            pollfd ready{watch, POLLIN, 0};
            while (!created && ::poll(&ready, 1, 60000) > 0) {
                alignas(inotify_event) char events[4096];
                const ssize_t n = ::read(watch, events, sizeof events);
                for (ssize_t at = 0; at < n;) {
                    const auto *event = reinterpret_cast<const inotify_event *>(events + at);
                    created = created || (event->len > 0 && QByteArray(event->name).startsWith(".Kronavru.kronav-"));
                    at += ssize_t(sizeof(inotify_event) + event->len);
                }
            }
            ASSERT_TRUE(created) << "the launcher made no temporary copy";
            launcher.kill();
            launcher.waitForFinished(30000);
            if (QFileInfo::exists(system + "/Kronavru"))
                continue; // the copy was whole before the kill
            ++killed;
            EXPECT_EQ(leftovers(system).size(), 1) << "each run takes away what the killed one before it left";
        }
        ::close(watch);
        ASSERT_GE(killed, 2) << "the launcher was not killed halfway again and again";
        if (kind == kinds[1]) {
            // Meanwhile a whole start program came into place (an administrator's run).
            const QString whole = put(QString(kind) + "/system/Kronavru", program);
            ASSERT_TRUE(QFile::resize(whole, size));
        }
        ASSERT_EQ(testenv::runChild(disc + "/Kronav20", {}, root, e, 60000), 0);
        EXPECT_EQ(started(root), "*" + disc + "/#20\n");
        EXPECT_EQ(leftovers(system), QStringList());
        EXPECT_EQ(QFileInfo(system + "/Kronavru").size(), size);
    }
}

TEST_F(LauncherRun, WithoutAStartProgramInTheSystemFolderItAsksForAnAdministrator)
{
    const QString disc = env.folder("disc");
    put("disc/lib/Kronavru", startProgram(env.root(), 10));
    // A system folder that cannot be made (its parent is a file): even root cannot write there.
    env.writeFile("not-a-folder", "x");
    ASSERT_EQ(run(disc, env.root() + "/not-a-folder/system"), 0);
    EXPECT_EQ(read(env.root() + "/messages.txt"),
              QByteArray("|0|Первый раз программу надо запустить от имени администратора!|1\n"));
    QThread::msleep(300);
    EXPECT_FALSE(QFile::exists(env.root() + "/started.txt"));
}

// A disc folder whose name is not UTF-8: the launcher says so, not that an administrator
// is needed, and copies and starts nothing.
TEST_F(LauncherRun, ADiscFolderWhoseNameIsNotUtf8IsNamedAsTheCause)
{
    const QByteArray disc = QFile::encodeName(env.root()) + "/disc\xff";
    ASSERT_EQ(::mkdir(disc.constData(), 0755), 0);
    ASSERT_EQ(::mkdir((disc + "/lib").constData(), 0755), 0);
    const QString system = env.folder("system");
    QProcessEnvironment e = testenv::headlessChild(env.root() + "/messages.txt");
    e.insert("KRONAV_SYSTEM_DIR", system);
    // The shell lays the disc out and starts its launcher: the name's bytes stay as they are.
    const QString script =
        "d=\"$(printf \"$1\")\"; cp \"$2\" \"$d/Kronav20\" && printf '#!/bin/sh\\n' > \"$d/lib/Kronavru\" "
        "&& chmod +x \"$d/lib/Kronavru\" && exec \"$d/Kronav20\"";
    ASSERT_EQ(testenv::runChild("/bin/sh",
                                {"-c", script, "sh", env.root() + "/disc\\377", KRONAV_BINARY_DIR "/bin/Kronav20"},
                                env.folder("elsewhere"), e, 30000),
              0);
    EXPECT_EQ(QString::fromUtf8(read(env.root() + "/messages.txt")),
              "|16|Имя каталога " + env.root()
                  + "/disc\uFFFD записано не в кодировке UTF-8, и программа не может с "
                    "ним работать. Переименуйте каталог или скопируйте курс в каталог с именем в кодировке UTF-8.|1\n");
    EXPECT_EQ(QDir(system).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    // A name Qt cannot remove: taken away by its bytes.
    for (const char *file : {"/lib/Kronavru", "/Kronav20"})
        ::unlink((disc + file).constData());
    ::rmdir((disc + "/lib").constData());
    ::rmdir(disc.constData());
}

} // namespace
