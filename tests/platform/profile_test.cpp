#include "platform/files/profile.h"
#include "platform/text/text.h"
#include "tests/tools/testenv.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using ProfileTest = testenv::Test;

TEST_F(ProfileTest, ReadsDefaultsEmptiesAndAnyCase)
{
    const QString ini = env.writeText(QStringLiteral("a.ini"),
                                      QStringLiteral("; comment\n[VemraSoft]\nVDIR = C:\\Курс\\ \nEmpty=\n"
                                                     "Quoted=\"x y\"\n[Other]\nWAIT=3\n"));
    struct Case { const char *section; const char *key; const char *expect; };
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
    const QString ini = env.writeText(QStringLiteral("b.ini"),
                                      QStringLiteral("; keep me\n[VemraSoft]\nA=1\nB=2\n\n[Other]\nA=x\n"));
    const QString special = QStringLiteral("D:\\Курс;E:\\Ёлка\\;  a=b");
    ASSERT_TRUE(plat::writeProfileString(ini, "vemrasoft", "b", special));
    ASSERT_TRUE(plat::writeProfileString(ini, "VemraSoft", "C", "3"));
    ASSERT_TRUE(plat::writeProfileString(ini, "New", "K", "v"));
    EXPECT_EQ(plat::readProfileString(ini, "VemraSoft", "B", ""), special);
    EXPECT_EQ(plat::readProfileString(ini, "Other", "A", ""), QStringLiteral("x"));
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = plat::fromCp1251(f.readAll());
    EXPECT_EQ(text, QStringLiteral("; keep me\r\n[VemraSoft]\r\nA=1\r\nb=") + special +
                        QStringLiteral("\r\nC=3\r\n\r\n[Other]\r\nA=x\r\n[New]\r\nK=v\r\n"));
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

TEST_F(ProfileTest, FailedWritesAreReportedAndLoseNothing)
{
    EXPECT_FALSE(plat::writeProfileString(env.root() + "/missing/dir/x.ini", "S", "K", "v"));
    // A path that is a folder cannot be written, whatever the rights of the user.
    EXPECT_FALSE(plat::writeProfileString(env.folder("adir.ini"), "S", "K", "v"));
}

// Runs `step` as the owner of `folder` and `file` with the given modes, so that what the
// modes forbid fails. As root (who may do everything, as CI runs) the step runs in a child
// that became "nobody", the owner of both. Returns the step's result; the folder is open
// to its owner again afterwards.
bool asOwnerWith(const QString &root, const QString &folder, mode_t folderMode, const QString &file, mode_t fileMode,
                 const std::function<bool()> &step)
{
    const QByteArray f = QFile::encodeName(folder), ini = QFile::encodeName(file);
    ::chmod(ini.constData(), fileMode);
    ::chmod(f.constData(), folderMode);
    bool result = false;
    if (geteuid() != 0) {
        result = step();
    } else {
        constexpr uid_t kNobody = 65534;
        ::chmod(QFile::encodeName(root).constData(), 0711);
        (void)!::chown(f.constData(), kNobody, kNobody);
        (void)!::chown(ini.constData(), kNobody, kNobody);
        const pid_t child = fork();
        if (child == 0) {
            if (setgid(kNobody) != 0 || setuid(kNobody) != 0)
                _exit(2);
            _exit(step() ? 1 : 0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        ::chmod(QFile::encodeName(root).constData(), 0700);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) < 2) << "could not become nobody";
        result = WIFEXITED(status) && WEXITSTATUS(status) == 1;
    }
    ::chmod(f.constData(), 0700);
    return result;
}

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
    EXPECT_FALSE(asWriteOnlyOwner(env.root(), folder, ini,
                                  [&] { return plat::deleteProfileKey(ini, "VemraSoft", "WAIT"); }));
    ::chmod(QFile::encodeName(ini).constData(), S_IRUSR | S_IWUSR);
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    // A file that is merely absent is created.
    EXPECT_TRUE(plat::writeProfileString(folder + "/KRONAV19.INI", "VemraSoft", "Full", "-1"));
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
