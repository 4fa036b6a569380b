#include "platform/files/handles.h"
#include "platform/files/paths.h"
#include "platform/files/regular_files.h"
#include "tests/tools/full_disk.h"
#include "tests/tools/testenv.h"

#include <QDir>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using PathsTest = testenv::Test;

TEST_F(PathsTest, ResolvesComponentsCaseInsensitively)
{
    const QString real = env.writeFile("course/zast/O1.bmp", "x");
    const QString root = env.root() + "/COURSE";
    EXPECT_EQ(plat::resolvePath(root + "\\ZAST\\o1.BMP"), real);
    EXPECT_TRUE(plat::isExistingFile(root + "\\ZAST\\o1.BMP"));
    EXPECT_FALSE(plat::pathExists(root + "\\ZAST\\o2.BMP"));
    EXPECT_FALSE(plat::pathExists(root + "\\nofolder\\o1.BMP"));
    // A missing last component keeps its spelling under the resolved folder.
    EXPECT_EQ(plat::resolvePath(root + "\\Zast\\New.TXT"), env.root() + "/course/zast/New.TXT");
}

TEST_F(PathsTest, FileCreatedAfterLookupIsFound)
{
    env.writeFile("c/ini/a.txt", "a");
    EXPECT_FALSE(plat::pathExists(env.root() + "\\C\\INI\\B.TXT")); // listing now cached
    const QString b = env.writeFile("c/ini/b.txt", "b");
    EXPECT_EQ(plat::resolvePath(env.root() + "\\C\\INI\\B.TXT"), b);
    QFile::remove(b);
    EXPECT_FALSE(plat::pathExists(env.root() + "\\C\\INI\\B.TXT"));
}

// The pupils' files listed from the folder's own word on each name's kind give what QDir
// lists for "*.ini" among plain files without links: every spelling of the ending, no
// hidden file, no link (to a file, dangling or to a folder), folder, pipe or near miss.
TEST_F(PathsTest, RegularFilesEndingWithAnEndingListAsQDirListsThem)
{
    const QString dir = env.folder(QStringLiteral("users"));
    for (const char *name : {"a.ini", "B.INI", "c.Ini", "Ученик.ini", "x.ini.bak", "ini", "xini", ".hidden.ini",
                             "sp ace.ini", "dot.ini.ini"})
        env.writeFile(QStringLiteral("users/") + QString::fromUtf8(name), "x");
    ASSERT_TRUE(QDir(dir).mkdir(QStringLiteral("folder.ini")));
    ASSERT_TRUE(QFile::link(dir + QStringLiteral("/a.ini"), dir + QStringLiteral("/link.ini")));
    ASSERT_TRUE(QFile::link(dir + QStringLiteral("/gone"), dir + QStringLiteral("/dangling.ini")));
    ASSERT_TRUE(QFile::link(dir + QStringLiteral("/folder.ini"), dir + QStringLiteral("/tofolder.ini")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir + QStringLiteral("/pipe.ini")).constData(), 0600), 0);

    QStringList listed = plat::regularFilesEndingWith(dir, ".ini");
    QStringList expected =
        QDir(dir).entryList({QStringLiteral("*.ini")}, QDir::Files | QDir::NoSymLinks, QDir::Unsorted);
    EXPECT_EQ(listed, expected) << "in the folder's own order";
    listed.sort();
    EXPECT_EQ(listed.join(u'|'), QStringLiteral("B.INI|a.ini|c.Ini|dot.ini.ini|sp ace.ini|Ученик.ini"));
    EXPECT_TRUE(plat::regularFilesEndingWith(dir + QStringLiteral("/none"), ".ini").isEmpty()) << "no folder";
}

TEST_F(PathsTest, JoinAndFolders)
{
    EXPECT_EQ(plat::joinPath("/a/b/", "\\ini\\Ico.Ico"), QStringLiteral("/a/b/ini/Ico.Ico"));
    EXPECT_EQ(plat::joinPath("/", "x"), QStringLiteral("/x"));
    EXPECT_EQ(plat::windowsFolder(), env.root() + "/windows");
    EXPECT_EQ(plat::systemFolder(), env.root() + "/system");
}

TEST_F(PathsTest, AShownPathUsesThisSystemsSeparatorThroughout)
{
    const struct {
        const char *path, *shown;
    } cases[] = {
        {"\\ZAST\\O1.bmp", "/ZAST/O1.bmp"},                     // as a script writes it
        {"/home/u/kurs\\ini\\x.txt", "/home/u/kurs/ini/x.txt"}, // a folder and a content path joined
        {"/home/u/kurs/ini/x.txt", "/home/u/kurs/ini/x.txt"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(plat::shownPath(QString::fromUtf8(c.path)), QString::fromUtf8(c.shown)) << c.path;
}

TEST_F(PathsTest, TempFilesAreUniqueAndEmpty)
{
    const QString a = plat::makeTempFile(env.root(), "KRONA");
    const QString b = plat::makeTempFile(env.root(), "KRONA");
    ASSERT_FALSE(a.isEmpty());
    EXPECT_NE(a, b);
    EXPECT_TRUE(QFileInfo(a).fileName().startsWith("KRO"));
    EXPECT_EQ(QFileInfo(a).size(), 0);
    EXPECT_TRUE(plat::makeTempFile(env.root() + "/missing", "x").isEmpty());
}

TEST_F(PathsTest, WholeFileRewriteIsAtomic)
{
    const QString path = env.writeFile("w.txt", "old");
    ASSERT_TRUE(plat::writeWholeFile(path, "new"));
    QByteArray back;
    ASSERT_TRUE(plat::readWholeFile(path, back));
    EXPECT_EQ(back, QByteArray("new"));
    EXPECT_FALSE(plat::writeWholeFile(env.root() + "/no/such/w.txt", "x"));
    EXPECT_FALSE(plat::readWholeFile(env.root() + "/nothing.txt", back));
}

// A rewrite that the disk cannot take (the new content's write fails: a full file system,
// or a size limit) keeps the old file byte for byte, leaves no half-written file beside it
// and tells why; the message names the file and the reason. A small content once passed
// for written (it waited in a buffer whose flush failed) and the old file was emptied.
TEST_F(PathsTest, AWholeFileRewriteOnAFullDiskKeepsTheOldFileAndSaysWhy)
{
    const QString folder = env.root() + "/disk";
    QDir().mkpath(folder);
    const QByteArray old = "#1~0~keep me\r\n";
    for (const qsizetype size : {40, 64 * 1024}) {
        const testenv::FullDiskResult run = testenv::onFullDisk(
            folder, [&] { env.writeFile("disk/w.rft", old); },
            [&]() -> QString {
                const QString path = folder + "/w.rft";
                if (plat::writeWholeFile(path, QByteArray(size, 'x')))
                    return "the rewrite reported success";
                const int error = errno;
                if (error != ENOSPC && error != EFBIG)
                    return QStringLiteral("errno %1").arg(error);
                QByteArray back;
                if (!plat::readWholeFile(path, back) || back != old)
                    return "the old file changed: " + QString::fromLatin1(back.left(40));
                const QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
                if (left != QStringList{".filler", "w.rft"} && left != QStringList{"w.rft"})
                    return "left behind: " + left.join(u' ');
                errno = error;
                const QString text = plat::writeFailureText(path);
                const QString reason = error == ENOSPC ? "на диске нет места" : "файл больше, чем разрешено записывать";
                if (text != "Не удалось записать файл " + path + ": " + reason + ".")
                    return "message: " + text;
                return QString();
            });
        EXPECT_EQ(run.failure, QString()) << (run.mounted ? "full tmpfs" : "size limit") << ", " << size << " bytes";
    }
}

// The new file keeps the old one's rights (a file the pupils share stays shared), and a link
// at the name is replaced, never written through.
TEST_F(PathsTest, AWholeFileRewriteKeepsTheRightsAndReplacesALink)
{
    const QString path = env.writeFile("w.txt", "old");
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));
    ASSERT_TRUE(plat::writeWholeFile(path, "new"));
    EXPECT_EQ(QFile::permissions(path), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther
                                            | QFileDevice::ReadUser | QFileDevice::WriteUser);
    const QString target = env.writeFile("target.txt", "target");
    const QString link = env.root() + "/link.txt";
    ASSERT_TRUE(QFile::link(target, link));
    ASSERT_TRUE(plat::writeWholeFile(link, "through?"));
    QByteArray back;
    ASSERT_TRUE(plat::readWholeFile(target, back));
    EXPECT_EQ(back, QByteArray("target"));
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    ASSERT_TRUE(plat::readWholeFile(link, back));
    EXPECT_EQ(back, QByteArray("through?"));
}

// The process number of a program that ran and is gone, as a killed writer's is.
long deadProcess()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return long(child);
}

// What a run leaves beside its files is told by the mark in its name, never by a name's
// shape or age: a user's "w.rft.backup" or "All.txt.AbCdEf" stays whatever its date.
TEST_F(PathsTest, OnlyTemporaryFilesOfGoneWritersOfThisComputerAreRemoved)
{
    const QString win = env.folder("win");
    const QByteArray target = QFile::encodeName(win + "/KRONAV20.INI");
    // ".KRONAV20.INI.kronav-<computer>-<process>-": this process runs.
    const QByteArray ownPrefix = plat::temporaryPrefixFor(target);
    ASSERT_TRUE(ownPrefix.startsWith(QFile::encodeName(win + "/.KRONAV20.INI.kronav-"))) << ownPrefix.constData();
    const QByteArray own = ownPrefix.mid(ownPrefix.lastIndexOf('/') + 1);
    const QByteArray pid = '-' + QByteArray::number(qint64(::getpid())) + '-';
    ASSERT_TRUE(own.endsWith(pid));
    const QByteArray deadName =
        own.left(own.size() - pid.size()) + '-' + QByteArray::number(qint64(deadProcess())) + '-';
    const qsizetype computerAt = own.indexOf(".kronav-") + 8;
    QByteArray elsewhere = deadName;
    elsewhere.replace(computerAt, own.indexOf('-', computerAt) - computerAt, "otherPC");
    struct Case {
        QByteArray name;
        bool removed;
    };
    const Case cases[] = {
        {deadName + "aBcDeF", true},   // a killed writer's
        {deadName + "a1b2C3", true},   // mkstemp's letters too
        {own + "QwErTy", false},       // still writing
        {elsewhere + "QwErTy", false}, // no way to tell
        {"KRONAV20.INI", false},        {"KRONAV20.INI.backup", false},
        {"KRONAV20.INI.AbCdEf", false}, // the shape older versions used: a user may pick it
        {"Klass5.INI.Zapasn", false},   {"w.rft.Kopija", false},
        {"Essay.RFT.former", false},    {deadName + "aBcDe", false}, // not six
    };
    const QDateTime old = QDateTime::currentDateTime().addYears(-1);
    for (const Case &c : cases) {
        const QString path = env.writeFile(QStringLiteral("win/") + QFile::decodeName(c.name), "x");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
    }
    // A killed run's private folder goes with what it holds, a link in it never followed; a
    // link named like a leftover is none this program made.
    const QString runFolder = win + "/" + QString::fromUtf8(deadName) + "Folder";
    ASSERT_TRUE(QDir().mkpath(runFolder));
    const QString outside = env.writeFile("outside/keep.txt", "keep");
    ASSERT_TRUE(QFile::link(env.root() + "/outside", runFolder + "/linked"));
    ASSERT_TRUE(QFile::link(win + "/KRONAV20.INI", win + "/" + QString::fromUtf8(deadName) + "Linked"));
    EXPECT_EQ(plat::removeDeadWritersFiles(win), 3);
    for (const Case &c : cases)
        EXPECT_EQ(QFileInfo::exists(win + "/" + QFile::decodeName(c.name)), !c.removed) << c.name.constData();
    EXPECT_FALSE(QFileInfo::exists(runFolder));
    EXPECT_TRUE(QFileInfo(outside).isFile());
    EXPECT_TRUE(QFileInfo(win + "/" + QString::fromUtf8(deadName) + "Linked").isSymLink());
    EXPECT_EQ(plat::removeDeadWritersFiles(env.root() + "/missing"), 0);
}

// A name at the file system's limit is still written whole: its temporary file's name is
// cut, and a leftover of it is found by its mark.
TEST_F(PathsTest, AFileWithTheLongestNameIsRewritten)
{
    const QString path = env.folder("w") + "/" + QString(125, u'ж') + ".rft"; // 254 bytes
    ASSERT_TRUE(plat::writeWholeFile(path, "one"));
    ASSERT_TRUE(plat::writeWholeFile(path, "two"));
    QByteArray back;
    ASSERT_TRUE(plat::readWholeFile(path, back));
    EXPECT_EQ(back, QByteArray("two"));
    EXPECT_EQ(QDir(env.root() + "/w").entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(PathsTest, HandlesLowestFreeFirstWithOriginalResults)
{
    const QString path = env.writeFile("h/Data.bin", "0123456789");
    const int a = plat::openFile(env.root() + "\\H\\data.BIN", plat::OpenRead);
    const int b = plat::openFile(path, plat::OpenShareDenyNone);
    ASSERT_GE(a, 0);
    EXPECT_EQ(b, a + 1);
    EXPECT_EQ(plat::closeFile(a), 0);
    EXPECT_EQ(plat::openFile(path, 0), a); // reused
    char buf[4] = {};
    EXPECT_EQ(plat::seekFile(a, 6, 0), 6);
    EXPECT_EQ(plat::readFile(a, buf, 4), 4);
    EXPECT_EQ(QByteArray(buf, 4), QByteArray("6789"));
    EXPECT_EQ(plat::readFile(a, buf, 4), 0);
    EXPECT_EQ(plat::seekFile(a, -2, 2), 8);
    EXPECT_EQ(plat::seekFile(a, -20, 1), -1);
    EXPECT_EQ(plat::fileLength(a), 10);
    EXPECT_EQ(plat::writeFile(a, "x", 1), -1); // opened for reading

    const int c = plat::openFile(env.root() + "/h/out.txt", plat::OpenCreate);
    ASSERT_GE(c, 0);
    EXPECT_EQ(plat::writeFile(c, "abc", 3), 3);
    EXPECT_EQ(plat::seekFile(c, 0, 0), 0);
    EXPECT_EQ(plat::readFile(c, buf, 3), 3);

    EXPECT_EQ(plat::openFile(env.root() + "/h/none.txt", 0), -1);
    EXPECT_EQ(plat::openFile(env.root() + "/none/x.txt", plat::OpenCreate), -1);
    EXPECT_EQ(plat::closeFile(999), -1);
    EXPECT_EQ(plat::readFile(999, buf, 1), -1);
    plat::closeAllFiles();
    EXPECT_EQ(plat::openFileCount(), 0);
}

} // namespace
