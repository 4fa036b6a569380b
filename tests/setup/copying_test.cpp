// The per-file copy rule, the folder walk and the progress window, on real temporary folders.
#include "platform/runtime/endprogram.h"
#include "platform/runtime/messages.h"
#include "setup/copying.h"
#include "tests/tools/testenv.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace setup;

namespace {

class Copying : public testenv::Test {
protected:
    void TearDown() override { UnloadFR_Wait(); }

    QString put(const QString &relative, const QByteArray &text, int ageSeconds)
    {
        const QString path = env.writeFile(relative, text);
        QFile f(path);
        f.open(QIODevice::ReadWrite);
        f.setFileTime(base.addSecs(-ageSeconds), QFileDevice::FileModificationTime);
        return path;
    }
    QByteArray read(const QString &path) const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    QStringList listed() const
    {
        QStringList lines;
        if (FR_WaitForm *w = FR_WaitIfLoaded())
            for (int i = 0; i < w->List1->ListCount(); ++i)
                lines << w->List1->List(i);
        return lines;
    }

    const QDateTime base = QDateTime::currentDateTime().addSecs(-3600);
};

TEST_F(Copying, TheRuleCopiesOnlyWhatIsNotOlderThanItsTarget)
{
    struct Case {
        const char *name;
        int sourceAge; // seconds; -1: no source
        int targetAge; // seconds; -1: no target
        bool readOnlyTarget;
        bool copied;
    };
    const Case cases[] = {
        {"no target", 100, -1, false, true},
        {"target newer", 100, 50, false, false},
        {"equal times", 100, 100, false, true},
        {"older target", 50, 100, false, true},
        {"older read-only target", 50, 100, true, true},
        {"missing source, target kept", -1, 100, false, false},
    };
    for (const Case &c : cases) {
        const QString dir = env.folder(c.name);
        const QString source = dir + "/source.txt", target = dir + "/target.txt";
        if (c.sourceAge >= 0)
            put(QString(c.name) + "/source.txt", "new text", c.sourceAge);
        if (c.targetAge >= 0)
            put(QString(c.name) + "/target.txt", "old", c.targetAge);
        if (c.readOnlyTarget)
            QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
        CopyIfNewer(source, target);
        if (c.copied) {
            EXPECT_EQ(read(target), QByteArray("new text")) << c.name;
            EXPECT_EQ(QFileInfo(target).lastModified(), QFileInfo(source).lastModified()) << c.name;
            EXPECT_EQ(listed(), QStringList{target}) << c.name;
            EXPECT_TRUE(FR_Wait().Visible()) << c.name;
        } else {
            EXPECT_EQ(read(target), QByteArray("old")) << c.name;
            EXPECT_TRUE(listed().isEmpty()) << c.name;
        }
        // Nothing but the two files: no temporary copy is left behind.
        EXPECT_LE(QDir(dir).entryList(QDir::Files | QDir::Hidden).size(), 2) << c.name;
        UnloadFR_Wait();
    }
}

TEST_F(Copying, TheSamePathIsNotCopiedAndShowsNoWindow)
{
    const QString file = put("a/file.txt", "text", 10);
    CopyIfNewer(file, file);
    EXPECT_EQ(FR_WaitIfLoaded(), nullptr);
    EXPECT_EQ(read(file), QByteArray("text"));
}

TEST_F(Copying, ProgramsStayExecutable)
{
    const QString source = put("a/Kronav20", "#!/bin/sh\n", 10);
    QFile::setPermissions(source, QFile::permissions(source) | QFileDevice::ExeOwner);
    CopyIfNewer(source, env.folder("b") + "/Kronav20");
    EXPECT_TRUE(QFileInfo(env.root() + "/b/Kronav20").isExecutable());
}

// A copy that fails ends the program with the cause as it is: a full disk is named only
// when the disk is full.
TEST_F(Copying, AFailedCopyEndsTheProgramNamingItsCause)
{
    put("disc/a.txt", "a", 10);
    env.writeFile("plain.txt", "a file where a folder should be");
    struct Case {
        const char *name;
        const char *source; // under the root
        const char *target; // under the root
        const char *cause;  // the message's end, a pattern
    };
    const Case cases[] = {
        {"missing source", "disc/gone.txt", "work/gone.txt", "Файл не найден\\."},
        {"missing target folder", "disc/a.txt", "nowhere/a.txt", "Нет каталога .*/nowhere\\."},
        {"a file for the target folder", "disc/a.txt", "plain.txt/a.txt",
         "Путь .*/plain\\.txt не является каталогом\\."},
    };
    env.folder("work");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString source = env.root() + "/" + c.source, target = env.root() + "/" + c.target;
        EXPECT_EXIT(
            {
                env.answers.onMessage = [](const plat::MessageRequest &r) {
                    std::fprintf(stderr, "box %d|%s\n", r.style, qPrintable(r.text));
                };
                CopyIfNewer(source, target);
            },
            ::testing::ExitedWithCode(0),
            std::string("box 16\\|Не удалось скопировать файл .*/")
                + QString(c.source).replace(".", "\\.").toStdString() + "\\. " + c.cause + "\n");
    }
}

// A file system that is really full, in a mount namespace of the test's own.
TEST_F(Copying, AFullDiskIsNamedAsSuch)
{
    const QString disk = env.folder("small-disk");
    if (geteuid() != 0 || ::unshare(CLONE_NEWNS) != 0
        || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        GTEST_SKIP() << "no mount namespace of its own here (needs root)";
    if (::mount("none", QFile::encodeName(disk).constData(), "tmpfs", 0, "size=16k") != 0)
        GTEST_SKIP() << "no tmpfs can be mounted here";
    const QString source = put("disc/big.dat", QByteArray(256 * 1024, 'x'), 10);
    EXPECT_EXIT(
        {
            env.answers.onMessage = [](const plat::MessageRequest &r) {
                std::fprintf(stderr, "box %d|%s\n", r.style, qPrintable(r.text));
            };
            CopyIfNewer(source, disk + "/big.dat");
        },
        ::testing::ExitedWithCode(0),
        "box 16\\|Не удалось скопировать файл .*/disc/big\\.dat\\. Вероятно, переполнен диск\\.\n");
    EXPECT_EQ(QDir(disk).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList())
        << "no half copy left on the full disk";
    ::umount2(QFile::encodeName(disk).constData(), MNT_DETACH);
}

// The course's "ini" lands in the "INI" the installer made first, whatever the case of
// the target path as written; the progress list names the file where it went.
TEST_F(Copying, AFileGoesIntoTheFolderThereInWhateverCase)
{
    const QString source = put("disc/ini/Course.ini", "course", 10);
    const QString work = env.folder("work/INI");
    CopyIfNewer(source, env.root() + "/work/ini/Course.ini");
    EXPECT_EQ(read(work + "/Course.ini"), QByteArray("course"));
    EXPECT_EQ(QDir(env.root() + "/work").entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{"INI"});
    EXPECT_EQ(listed(), QStringList{work + "/Course.ini"});
    // A folder made under another case is the one there too.
    MakeFolder(env.root() + "/work/ini/Sub");
    EXPECT_TRUE(QFileInfo(work + "/Sub").isDir());
}

TEST_F(Copying, CancelEndsTheProgramAtTheNextFile)
{
    const QString first = put("disc/1.txt", "one", 10), second = put("disc/2.txt", "two", 10);
    const QString work = env.folder("work");
    EXPECT_EXIT(
        {
            plat::addClosingStep([work] {
                std::fprintf(stderr, "first %d second %d\n", int(QFile::exists(work + "/1.txt")),
                             int(QFile::exists(work + "/2.txt")));
            });
            CopyIfNewer(first, work + "/1.txt");
            QTest::mouseClick(FR_Wait().Cancel, Qt::LeftButton);
            std::fprintf(stderr, "button %s\n", qPrintable(FR_Wait().Cancel->Caption()));
            CopyIfNewer(second, work + "/2.txt");
            std::fprintf(stderr, "went on\n");
        },
        ::testing::ExitedWithCode(0), "button Ждите\\.\\.\\.\nfirst 1 second 0\n$");
}

// A copy cut off halfway (the program killed while it read a slow disc) leaves the old
// target as it was, not a truncated file dated like the source.
TEST_F(Copying, AnInterruptedCopyLeavesTheOldTarget)
{
    const QString target = put("work/big.dat", "old", 100);
    const QString pipe = env.root() + "/slow-disc";
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    EXPECT_EXIT(
        {
            const QDateTime oldTime = QFileInfo(target).lastModified();
            QThread *writer = QThread::create([pipe, target, oldTime, this] {
                QFile f(pipe);
                f.open(QIODevice::WriteOnly);
                f.write(QByteArray(100000, 'x'));
                f.flush();
                QThread::msleep(300);
                // Killed in the middle of the copy: what lies under the target's name?
                std::fprintf(stderr, "target %s same-time %d\n", read(target).constData(),
                             int(QFileInfo(target).lastModified() == oldTime));
                ::_exit(3);
            });
            writer->start();
            (void)CopyFileKeepingTime(pipe, target); // the writer ends the process in the middle of it
            ::_exit(4);
        },
        ::testing::ExitedWithCode(3), "target old same-time 1");
}

// A child process copying a file from a slow disc that the test feeds: it has begun to
// write its temporary copy once started, and is killed when the test leaves early.
class SlowDiscCopy {
public:
    SlowDiscCopy(const QString &pipe, const QString &target, const QByteArray &text)
    {
        const QByteArray path = QFile::encodeName(pipe);
        if (::mkfifo(path.constData(), 0600) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0)
            ::_exit(CopyFileKeepingTime(pipe, target) ? 0 : 1);
        m_disc = ::open(path.constData(), O_WRONLY); // once the child reads
        if (::write(m_disc, text.constData(), size_t(text.size())) != text.size())
            std::perror("the slow disc");
    }
    ~SlowDiscCopy()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            end();
        }
    }
    pid_t pid() const { return m_pid; }
    // Ends the disc: the copy goes on to its end. The child's exit code.
    int end()
    {
        ::close(m_disc);
        int status = -1;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t m_pid = -1;
    int m_disc = -1;
};

// Copies of one file by other processes (one still writing, one killed with kill -9
// halfway) and this process copying the file meanwhile: the killed copy's temporary file
// goes; the live writer's stays and its copy ends whole; another computer's stays.
TEST_F(Copying, ALaterCopyRemovesAKilledCopysLeftoverButNoLiveWritersFile)
{
    const QString folder = env.folder("work");
    const QString target = folder + "/plan.txt";
    const auto temporaries = [&] {
        return QDir(folder).entryList({".plan.txt.kronav-*"}, QDir::Files | QDir::Hidden, QDir::Name);
    };
    const auto waitForTemporaries = [&](int n) {
        QElapsedTimer t;
        t.start();
        while (temporaries().size() < n && t.elapsed() < 60000)
            QThread::msleep(5);
        return temporaries().size();
    };
    SlowDiscCopy live(env.root() + "/live-disc", target, "live writer");
    ASSERT_EQ(waitForTemporaries(1), 1);
    SlowDiscCopy killed(env.root() + "/killed-disc", target, "killed writer");
    ASSERT_EQ(waitForTemporaries(2), 2) << "the second writer did not start";
    const QString killedMark = QStringLiteral("-%1-").arg(killed.pid());
    ::kill(killed.pid(), SIGKILL);
    killed.end();
    const QStringList leftovers = temporaries().filter(killedMark);
    ASSERT_EQ(leftovers.size(), 1) << "no temporary file names its writer: " << temporaries().join(' ').toStdString();
    const QString leftover = leftovers.first();
    // The same file, had another computer's process of that number written it.
    const qsizetype computerEnd = leftover.indexOf(killedMark);
    const QString elsewhere = ".plan.txt.kronav-elsewhere" + leftover.mid(computerEnd);
    ASSERT_TRUE(QFile::copy(folder + '/' + leftover, folder + '/' + elsewhere));
    const QStringList before = temporaries();
    ASSERT_EQ(before.size(), 3);

    const QString source = put("disc/plan.txt", "from this process", 10);
    ASSERT_TRUE(CopyFileKeepingTime(source, target));
    EXPECT_EQ(read(target), "from this process");
    QStringList kept = before;
    kept.removeAll(leftover);
    EXPECT_EQ(temporaries(), kept) << "only the killed copy's temporary file goes";

    // The live writer was never disturbed: its copy ends whole, under the target's name.
    EXPECT_EQ(live.end(), 0);
    EXPECT_EQ(read(target), "live writer");
    EXPECT_EQ(temporaries(), QStringList{elsewhere});
}

TEST_F(Copying, TheWalkCopiesThreeLevelsAndNoDeeper)
{
    for (const char *file : {"src/a.txt", "src/README", "src/F/b.txt", "src/F/LICENSE", "src/F/G/c.txt",
                             "src/F/G/noext", "src/F/G/H/d.txt", "src/F/v1.2/e.txt"})
        put(file, file, 10);
    const QString target = env.folder("dst");
    CopyFolderTree(env.root() + "/src", target);
    for (const char *file : {"a.txt", "README", "F/b.txt", "F/LICENSE", "F/G/c.txt", "F/G/noext", "F/v1.2/e.txt"})
        EXPECT_EQ(read(target + "/" + file), QByteArray("src/") + file) << file;
    EXPECT_FALSE(QFileInfo::exists(target + "/F/G/H")) << "a folder inside level 3 is not made";
    // Depth first, in name order.
    EXPECT_EQ(listed(),
              (QStringList{target + "/F/G/c.txt", target + "/F/G/noext", target + "/F/LICENSE", target + "/F/b.txt",
                           target + "/F/v1.2/e.txt", target + "/README", target + "/a.txt"}));
}

TEST_F(Copying, ACopyIsNeverGroupOrWorldWritableWhateverItsSourceSays)
{
    struct Case {
        const char *name;
        QByteArray content;
        mode_t sourceMode;
        mode_t copyMode;
    };
    const Case cases[] = {
        {"Kronavru",
         "\x7f"
         "ELF\x02\x01",
         0777, 0755},
        {"libblkcode32.so",
         "\x7f"
         "ELF\x02\x01",
         0666, 0755},                          // a library that lost its run bit
        {"run.sh", "#!/bin/sh\n", 0600, 0755}, // a program that lost it
        {"tool", "binary", 0775, 0755},        // a run bit says program
        {"main.scr", "Stop\n", 0666, 0644},
        {"O1.bmp", "BM", 0400, 0644},
    };
    for (const Case &c : cases) {
        const QString source = put(QStringLiteral("disc/") + c.name, c.content, 10);
        ASSERT_EQ(::chmod(QFile::encodeName(source).constData(), c.sourceMode), 0) << c.name;
        const QString target = env.folder("system") + '/' + c.name;
        ASSERT_TRUE(CopyFileKeepingTime(source, target)) << c.name;
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0) << c.name;
        EXPECT_EQ(st.st_mode & 07777, c.copyMode) << c.name;
        EXPECT_EQ(read(target), c.content) << c.name;
    }
}

TEST_F(Copying, TheWorkFolderMarkerIsNeverCopied)
{
    for (const char *file :
         {"src/.kronavia-work", "src/main.scr", "src/F/.kronavia-work", "src/F/G/.kronavia-work", "src/F/G/a.txt"})
        put(file, file, 10);
    const QString target = env.folder("dst");
    CopyFolderTree(env.root() + "/src", target);
    EXPECT_EQ(read(target + "/main.scr"), "src/main.scr");
    EXPECT_EQ(read(target + "/F/G/a.txt"), "src/F/G/a.txt");
    for (const char *marker : {"/.kronavia-work", "/F/.kronavia-work", "/F/G/.kronavia-work"})
        EXPECT_FALSE(QFileInfo::exists(target + marker)) << marker;
    EXPECT_FALSE(FolderEntries(env.root() + "/src", false).contains(".kronavia-work"));
}

TEST_F(Copying, TheWindowShowsTheCopiedFiles)
{
    const QString source = put("disc/x.txt", "x", 10);
    FR_Wait().Label1->setCaption(QStringLiteral("Ждите. Идет копирование файлов..."));
    CopyIfNewer(source, env.folder("work") + "/x.txt");
    FR_WaitForm &w = FR_Wait();
    ASSERT_TRUE(w.isVisible());
    const QImage shot = w.grab().toImage();
    QDir().mkpath(QStringLiteral(KRONAV_BINARY_DIR "/screenshots"));
    shot.save(QStringLiteral(KRONAV_BINARY_DIR "/screenshots/fr_wait.png"));
    // Blue headline, dark text of the listed path on the white list.
    auto count = [&](const QRect &r, auto pred) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                n += pred(QColor(shot.pixel(x, y))) ? 1 : 0;
        return n;
    };
    const QRect headline = w.Label1->geometry(), list = w.List1->geometry();
    EXPECT_GT(count(headline, [](QColor c) { return c.blue() > 150 && c.red() < 90 && c.green() < 90; }), 20);
    EXPECT_GT(count(list, [](QColor c) { return c.lightness() < 100; }), 20);
    EXPECT_EQ(QColor(shot.pixel(2, shot.height() / 2)), QColor(192, 192, 192));
}

} // namespace
