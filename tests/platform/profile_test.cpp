#include "platform/files/paths.h"
#include "platform/files/profile.h"
#include "platform/text/text.h"
#include "tests/tools/as_owner.h"
#include "tests/tools/child_processes.h"
#include "tests/tools/full_disk.h"
#include "tests/tools/lock_holder.h"
#include "tests/tools/testenv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDevice>
#include <functional>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using ProfileTest = testenv::Test;

TEST_F(ProfileTest, ReadsDefaultsEmptiesAndAnyCase)
{
    const QString ini =
        env.writeText(QStringLiteral("a.ini"), QStringLiteral("; comment\n[VemraSoft]\nVDIR = C:\\Курс\\ \nEmpty=\n"
                                                              "Quoted=\"x y\"\n[Other]\nWAIT=3\n"));
    struct Case {
        const char *section;
        const char *key;
        const char *expect;
    };
    const Case cases[] = {
        {"VemraSoft", "VDIR", "C:\\Курс\\"},
        {"vemrasoft", "vdir", "C:\\Курс\\"},
        {"VemraSoft", "Empty", ""},
        {"VemraSoft", "WAIT", "dflt"},
        {"Other", "wait", "3"},
        {"Missing", "VDIR", "dflt"},
        {"VemraSoft", "Quoted", "x y"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(plat::readProfileString(ini, QString::fromUtf8(c.section), QString::fromUtf8(c.key),
                                          QStringLiteral("dflt")),
                  QString::fromUtf8(c.expect))
            << c.section << "/" << c.key;
    EXPECT_EQ(plat::readProfileString(env.root() + "/none.ini", "S", "K", "d"), QStringLiteral("d"));
}

TEST_F(ProfileTest, WriteKeepsOtherLinesAndSurvivesSpecialText)
{
    const QString ini =
        env.writeText(QStringLiteral("b.ini"), QStringLiteral("; keep me\n[VemraSoft]\nA=1\nB=2\n\n[Other]\nA=x\n"));
    const QString special = QStringLiteral("D:\\Курс;E:\\Ёлка\\;  a=b");
    ASSERT_TRUE(plat::writeProfileString(ini, "vemrasoft", "b", special));
    ASSERT_TRUE(plat::writeProfileString(ini, "VemraSoft", "C", "3"));
    ASSERT_TRUE(plat::writeProfileString(ini, "New", "K", "v"));
    EXPECT_EQ(plat::readProfileString(ini, "VemraSoft", "B", ""), special);
    EXPECT_EQ(plat::readProfileString(ini, "Other", "A", ""), QStringLiteral("x"));
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = plat::fromCp1251(f.readAll());
    EXPECT_EQ(text, QStringLiteral("; keep me\r\n[VemraSoft]\r\nA=1\r\nb=") + special
                        + QStringLiteral("\r\nC=3\r\n\r\n[Other]\r\nA=x\r\n[New]\r\nK=v\r\n"));
}

TEST_F(ProfileTest, NewFileHasCrLfAndLongValuesAreCut)
{
    const QString ini = env.root() + "/new.ini";
    const QString longValue(250, u'я');
    ASSERT_TRUE(plat::writeProfileString(ini, "VemraSoft", "Long", longValue));
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray raw = f.readAll();
    EXPECT_TRUE(raw.startsWith("[VemraSoft]\r\nLong="));
    EXPECT_TRUE(raw.endsWith("\r\n"));
    EXPECT_EQ(raw.count('\n'), raw.count("\r\n"));
    EXPECT_EQ(plat::readProfileString(ini, "VemraSoft", "Long", ""), longValue.left(199));
    ASSERT_TRUE(plat::writeProfileString(ini, "VemraSoft", "Exact", QString(199, u'x')));
    EXPECT_EQ(plat::readProfileString(ini, "VemraSoft", "Exact", "").size(), 199);
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}

// Puts the file's modification time far back, so that any rewrite shows.
void makeOld(const QString &path)
{
    const struct timespec old[2] = {{946684800, 0}, {946684800, 0}};
    ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), old, 0);
}

bool untouchedSinceMadeOld(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && st.st_mtim.tv_sec == 946684800;
}

// A file is parsed once and kept while unchanged; a change by hand or by another program
// is read at the next call, even one in place, at once, to the same size.
TEST_F(ProfileTest, AChangeByAnotherProgramIsReadAtTheNextCall)
{
    const QString ini = env.writeText(QStringLiteral("c.ini"), QStringLiteral("[S]\nK=1\n"));
    ASSERT_EQ(plat::readProfileString(ini, "S", "K", ""), QStringLiteral("1"));
    struct Case {
        const char *text;
        const char *k;
    };
    const Case cases[] = {{"[S]\nK=2\n", "2"}, {"[S]\nK=33\n", "33"}, {"[S]\nL=1\n", "none"}, {"[S]\nK=4\n", "4"}};
    for (const Case &c : cases) {
        QFile f(ini); // rewritten in place: same inode
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.text);
        f.close();
        EXPECT_EQ(plat::readProfileString(ini, "S", "K", "none"), QString::fromLatin1(c.k)) << c.text;
    }
    QFile::remove(ini);
    EXPECT_EQ(plat::readProfileString(ini, "S", "K", "gone"), QStringLiteral("gone"));
}

// Reads inside a snapshot see each file as the first of them found it (a change by another
// program meanwhile is read after the snapshot), and their own writes at once; a name given
// in another case is resolved once as well. Nested snapshots end with the outermost.
TEST_F(ProfileTest, ASnapshotLooksAtEachFileOnceAndSeesItsOwnWrites)
{
    const QString ini = env.writeText(QStringLiteral("Snap.ini"), QStringLiteral("[S]\nK=1\nL=1\n"));
    const QString otherCase = env.root() + QStringLiteral("/SNAP.INI");
    const auto changeOnDisk = [&](const char *text) {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    {
        const plat::ProfileReadSnapshot outer;
        EXPECT_EQ(plat::readProfileString(ini, "S", "K", ""), QStringLiteral("1"));
        EXPECT_EQ(plat::readProfileString(otherCase, "S", "K", ""), QStringLiteral("1"));
        changeOnDisk("[S]\nK=2\nL=2\n");
        {
            const plat::ProfileReadSnapshot inner;
            EXPECT_EQ(plat::readProfileString(ini, "S", "L", ""), QStringLiteral("1")) << "as first found";
        }
        EXPECT_EQ(plat::readProfileString(otherCase, "S", "K", ""), QStringLiteral("1")) << "the outer one goes on";
        ASSERT_TRUE(plat::writeProfileString(ini, "S", "M", "3"));
        EXPECT_EQ(plat::readProfileString(ini, "S", "M", ""), QStringLiteral("3")) << "its own write";
        EXPECT_EQ(plat::readProfileString(ini, "S", "K", ""), QStringLiteral("2")) << "the write read the file anew";
        changeOnDisk("[S]\nK=4\n");
        EXPECT_EQ(plat::readProfileString(ini, "S", "K", ""), QStringLiteral("2"));
    }
    EXPECT_EQ(plat::readProfileString(ini, "S", "K", ""), QStringLiteral("4"));
    EXPECT_EQ(plat::readProfileString(otherCase, "S", "K", ""), QStringLiteral("4"));
}

// Writes that belong together are one rewrite at the end of their batch (reads see them at
// once); a write that changes nothing rewrites nothing.
TEST_F(ProfileTest, ABatchWritesOnceAtItsEndAndAnUnchangedValueNotAtAll)
{
    const QString ini = env.writeText(QStringLiteral("b.ini"), QStringLiteral("[S]\nA=1\n"));
    makeOld(ini);
    EXPECT_TRUE(plat::writeProfileString(ini, "S", "A", "1"));
    EXPECT_TRUE(plat::writeProfileString(ini, "s", "A", "1"));
    EXPECT_TRUE(untouchedSinceMadeOld(ini)) << "a write of the value it has rewrote the file";
    {
        plat::ProfileWriteBatch batch;
        ASSERT_TRUE(plat::writeProfileString(ini, "S", "A", "2"));
        ASSERT_TRUE(plat::writeProfileString(ini, "S", "B", "3"));
        ASSERT_TRUE(plat::writeProfileString(ini, "T", "C", "4"));
        EXPECT_EQ(plat::readProfileString(ini, "S", "A", ""), QStringLiteral("2"));
        EXPECT_EQ(plat::profileKeys(ini, "S"), QStringList({"A", "B"}));
        EXPECT_TRUE(untouchedSinceMadeOld(ini));
        EXPECT_EQ(fileBytes(ini), QByteArray("[S]\r\nA=1\r\n"));
        EXPECT_TRUE(batch.commit());
    }
    EXPECT_EQ(fileBytes(ini), QByteArray("[S]\r\nA=2\r\nB=3\r\n[T]\r\nC=4\r\n"));
    // A batch that cannot write says so, and the next read sees the file as it is.
    {
        plat::ProfileWriteBatch batch;
        ASSERT_TRUE(plat::writeProfileString(env.root() + "/missing/x.ini", "S", "K", "v"));
        EXPECT_FALSE(batch.commit());
    }
    EXPECT_EQ(plat::readProfileString(env.root() + "/missing/x.ini", "S", "K", "none"), QStringLiteral("none"));
}

TEST_F(ProfileTest, FailedWritesAreReportedAndLoseNothing)
{
    EXPECT_FALSE(plat::writeProfileString(env.root() + "/missing/dir/x.ini", "S", "K", "v"));
    // A path that is a folder cannot be written, whatever the rights of the user.
    EXPECT_FALSE(plat::writeProfileString(env.folder("adir.ini"), "S", "K", "v"));
}

using testenv::asOwnerWith;

// `step` as a user to whom `file` is write-only: reading it fails, writing beside it works.
bool asWriteOnlyOwner(const QString &root, const QString &folder, const QString &file,
                      const std::function<bool()> &step)
{
    return asOwnerWith(root, folder, 0700, file, S_IWUSR, step);
}

TEST_F(ProfileTest, ReadOnlyFileIsNotChanged)
{
    const QString folder = env.folder(QStringLiteral("ro"));
    const QString ini = env.writeText(QStringLiteral("ro/c.ini"), QStringLiteral("[S]\nK=old\n"));
    // A read-only file in a read-only folder: neither it nor a file beside it can be written.
    EXPECT_FALSE(asOwnerWith(env.root(), folder, 0500, ini, S_IRUSR,
                             [&] { return plat::writeProfileString(ini, "S", "K", "new"); }));
    ::chmod(QFile::encodeName(ini).constData(), S_IRUSR | S_IWUSR);
    EXPECT_EQ(plat::readProfileString(ini, "S", "K", ""), QStringLiteral("old"));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("c.ini")}) << "no file left beside it";
}

TEST_F(ProfileTest, AnUnreadableFileIsNeitherRewrittenNorEmptied)
{
    // The settings file, the common file and the pupil files share this writer: a write
    // whose read failed would otherwise leave only its own key.
    const QByteArray before = plat::toCp1251(QStringLiteral("[VemraSoft]\r\nVDIR=D:\\Курс\r\nWAIT=10\r\n"));
    const QString folder = env.folder(QStringLiteral("win"));
    const QString ini = env.writeFile(QStringLiteral("win/KRONAV20.INI"), before);
    EXPECT_FALSE(asWriteOnlyOwner(env.root(), folder, ini,
                                  [&] { return plat::writeProfileString(ini, "VemraSoft", "Full", "-1"); }));
    EXPECT_FALSE(
        asWriteOnlyOwner(env.root(), folder, ini, [&] { return plat::deleteProfileKey(ini, "VemraSoft", "WAIT"); }));
    ::chmod(QFile::encodeName(ini).constData(), S_IRUSR | S_IWUSR);
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    // A file that is merely absent is created.
    EXPECT_TRUE(plat::writeProfileString(folder + "/KRONAV19.INI", "VemraSoft", "Full", "-1"));
}

// A file's first write appears whole or not at all. A write of a new file that the disk
// cannot take leaves no file (the file was once made empty first, to be locked, and stayed
// empty: a pupil file that no run cleared); a delete of a key of a missing file makes none.
TEST_F(ProfileTest, ANewFileIsNeverLeftEmpty)
{
    const QString folder = env.folder(QStringLiteral("disk"));
    for (const long sizeLimit : {-1L, 0L}) {
        const testenv::FullDiskResult run = testenv::onFullDisk(
            folder, [] {},
            [&]() -> QString {
                const QString ini = folder + QStringLiteral("/pupil.ini");
                if (plat::writeProfileString(ini, "VemraSoft", "UN", QString(100, QChar(u'я'))))
                    return QStringLiteral("the write reported success");
                const QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
                if (left != QStringList{QStringLiteral(".filler")} && !left.isEmpty())
                    return QStringLiteral("left behind: ") + left.join(u' ');
                return QString();
            },
            sizeLimit);
        EXPECT_EQ(run.failure, QString()) << (run.mounted ? "full tmpfs" : "size limit");
    }
    const QString missing = folder + QStringLiteral("/never.ini");
    EXPECT_TRUE(plat::deleteProfileKey(missing, "S", "K"));
    EXPECT_FALSE(QFile::exists(missing));
}

// Two programs make the same new files at the same moment, each writing its own key: one
// makes the file, the other then writes into it, and neither key is lost.
TEST_F(ProfileTest, TwoProgramsMakingOneNewFileKeepBothKeys)
{
    constexpr int kFiles = 200;
    ASSERT_TRUE(testenv::inChildProcesses(2, [&](int program) {
        for (int n = 0; n < kFiles; ++n)
            if (!plat::writeProfileString(env.root() + QStringLiteral("/new%1.ini").arg(n), "S",
                                          QStringLiteral("P%1").arg(program), QStringLiteral("v")))
                return false;
        return true;
    }));
    plat::forgetProfileFiles();
    int lost = 0;
    for (int n = 0; n < kFiles; ++n)
        lost += plat::profileKeys(env.root() + QStringLiteral("/new%1.ini").arg(n), "S").size() != 2;
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(QDir(env.root()).entryList({QStringLiteral("new*.ini.*")}, QDir::Files | QDir::Hidden), QStringList())
        << "no unfinished copy left";
}

TEST_F(ProfileTest, DeleteAndListKeys)
{
    const QString ini = env.writeText(QStringLiteral("d.ini"), QStringLiteral("[S]\nA=1\nB=2\n[T]\nC=3\n"));
    EXPECT_EQ(plat::profileKeys(ini, "s"), QStringList({"A", "B"}));
    ASSERT_TRUE(plat::deleteProfileKey(ini, "S", "a"));
    EXPECT_EQ(plat::profileKeys(ini, "S"), QStringList({"B"}));
    ASSERT_TRUE(plat::deleteProfileKey(ini, "S", ""));
    EXPECT_TRUE(plat::profileKeys(ini, "S").isEmpty());
    EXPECT_EQ(plat::readProfileString(ini, "T", "C", ""), QStringLiteral("3"));
}

} // namespace

namespace {

// Two programs on one folder write 500 keys each into one file as fast as they can: every
// write reads the file anew under its lock, so none undoes the other's.
TEST_F(ProfileTest, TwoProcessesWritingDistinctKeysOfOneFileLoseNone)
{
    const QString ini = env.root() + QStringLiteral("/shared.ini");
    constexpr int kKeys = 500;
    ASSERT_TRUE(testenv::inChildProcesses(2, [&](int program) {
        for (int n = 0; n < kKeys; ++n)
            if (!plat::writeProfileString(ini, "S", QStringLiteral("P%1_%2").arg(program).arg(n), QString::number(n)))
                return false;
        return true;
    }));
    plat::forgetProfileFiles();
    EXPECT_EQ(plat::profileKeys(ini, "S").size(), 2 * kKeys);
    int lost = 0;
    for (int program = 0; program < 2; ++program)
        for (int n = 0; n < kKeys; ++n)
            lost += plat::readProfileString(ini, "S", QStringLiteral("P%1_%2").arg(program).arg(n), "lost")
                    != QString::number(n);
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(QDir(env.root()).entryList({QStringLiteral("shared.ini.*")}, QDir::Files | QDir::Hidden), QStringList())
        << "no unfinished copy left";
}

// A batch's writes go into the file as it is when the batch ends: a key another program
// wrote meanwhile stays.
TEST_F(ProfileTest, ABatchKeepsWhatAnotherProgramWroteMeanwhile)
{
    const QString ini = env.writeText(QStringLiteral("batch.ini"), QStringLiteral("[S]\nA=1\n"));
    {
        plat::ProfileWriteBatch batch;
        ASSERT_TRUE(plat::writeProfileString(ini, "S", "A", "2"));
        // Another program's write: a new file renamed over the old one.
        ASSERT_TRUE(plat::writeWholeFile(ini, "[S]\r\nA=1\r\nB=other\r\n"));
        EXPECT_TRUE(batch.commit());
    }
    plat::forgetProfileFiles();
    EXPECT_EQ(plat::readProfileString(ini, "S", "A", ""), QStringLiteral("2"));
    EXPECT_EQ(plat::readProfileString(ini, "S", "B", ""), QStringLiteral("other"));
}

// A link, a pipe or a device at a settings file's name is never followed: the pupils'
// folder is writable by every account, so such a name could point anywhere.
TEST_F(ProfileTest, LinksPipesAndDevicesAreNeitherFollowedNorRead)
{
    const QByteArray outside = "[S]\r\nK=secret\r\n";
    const QString target = env.writeFile(QStringLiteral("outside.ini"), outside);
    const QString folder = env.folder(QStringLiteral("users"));
    const QString link = folder + QStringLiteral("/link.ini");
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0);
    const QString fifo = folder + QStringLiteral("/fifo.ini");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString zero = folder + QStringLiteral("/zero.ini");
    ASSERT_EQ(::symlink("/dev/zero", QFile::encodeName(zero).constData()), 0);
    for (const QString &path : {link, fifo, zero}) {
        EXPECT_EQ(plat::readProfileString(path, "S", "K", "none"), QStringLiteral("none")) << path.toStdString();
        EXPECT_FALSE(plat::writeProfileString(path, "S", "K", "new")) << path.toStdString();
    }
    EXPECT_EQ(fileBytes(target), outside) << "the file a link points to is never written";
    struct stat info;
    ASSERT_EQ(::lstat(QFile::encodeName(link).constData(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
}

// Another program holds the file's lock for as long as it likes ("flock All.txt sleep
// 900"): a write waits a few seconds, then gives up and leaves the file as it was; a
// write right after does not wait again; once the holder is gone, writes go through.
TEST_F(ProfileTest, ALockHeldByAnotherProgramGivesUpTheWriteInsteadOfWaitingForIt)
{
    const QString file = env.writeText("All.txt", "[VemraSoft]\nA=1\n");
    testenv::LockHolder holder(file);
    ASSERT_TRUE(holder.held());
    const auto bytes = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray before = bytes();
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(plat::writeProfileString(file, "VemraSoft", "B", "2"));
    const qint64 first = clock.restart();
    EXPECT_FALSE(plat::writeProfileString(file, "VemraSoft", "C", "3"));
    const qint64 second = clock.elapsed();
    EXPECT_LT(first, 60000) << "a bounded wait, not the holder's 900 s";
    EXPECT_LT(second * 4, first) << "the next write of the file does not wait again";
    EXPECT_EQ(bytes(), before);
    EXPECT_EQ(plat::readProfileString(file, "VemraSoft", "A", ""), "1");
    holder.release();
    EXPECT_TRUE(plat::writeProfileString(file, "VemraSoft", "B", "2"));
    plat::forgetProfileFiles();
    EXPECT_EQ(plat::readProfileString(file, "VemraSoft", "B", ""), "2");
    EXPECT_EQ(plat::readProfileString(file, "VemraSoft", "A", ""), "1");
}

} // namespace
