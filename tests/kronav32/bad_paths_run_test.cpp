// kronav32 started as a child process with command lines and work folders it cannot use as
// given: it says why and makes no folder anybody did not name. A before/after listing of
// the test's tree (the home, the settings, the course) and of the file system's top
// folders shows what a run made.
#include "shell/scramble.h"
#include "shell/settings.h"
#include "shell/state.h"
#include "shell/writable_state.h"
#include "tests/tools/child_run.h"
#include "tests/tools/file_trees.h"
#include "tests/tools/as_owner.h"
#include "tests/tools/testenv.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class BadPaths : public testenv::Test {
protected:
    void SetUp() override
    {
        course = env.folder("course");
        env.writeText("course/main.scr", "' main\n");
        home = env.folder("home");
        messages = env.root() + "/messages.txt";
    }

    // Runs kronav32 with the command line (the home in the test's tree; the disc prompt
    // answered with Cancel); its exit code.
    int run(const QString &commandLine)
    {
        QProcessEnvironment e = testenv::headlessChild(messages);
        e.insert("HOME", home);
        return testenv::runChild(QStringLiteral(KRONAV_BINARY_DIR "/bin/kronav32"), {commandLine}, course, e, 60000,
                                 &stderrText);
    }
    // Runs it through the shell, so that the line may hold bytes that are no UTF-8:
    // `printfFormat` is printf's format of the one argument.
    int runBytes(const QString &printfFormat)
    {
        QProcessEnvironment e = testenv::headlessChild(messages);
        e.insert("HOME", home);
        return testenv::runChild(
            "/bin/sh",
            {"-c", "exec \"$0\" \"$(printf \"$1\")\"", QStringLiteral(KRONAV_BINARY_DIR "/bin/kronav32"), printfFormat},
            course, e, 60000, &stderrText);
    }

    // Every file and folder of the test's tree but the message log, and the top folders
    // of the file system.
    QStringList listing() const
    {
        QStringList all;
        QDirIterator it(env.root(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path != messages)
                all << path;
        }
        for (const QString &top : QDir("/").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
            all << "/" + top;
        all.sort();
        return all;
    }

    QString messageText() const
    {
        QFile f(messages);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // Settings of edition 20 in the test's own settings folder.
    void setting(const QString &key, const QString &value)
    {
        shell::resetShellState();
        ASSERT_TRUE(shell::WriteIni(key, value));
    }

    QString course, home, messages, stderrText;
};

QStringList added(const QStringList &before, const QStringList &after)
{
    QStringList out;
    for (const QString &p : after)
        if (!before.contains(p))
            out << p;
    return out;
}

TEST_F(BadPaths, AMissingCourseOrAnUnusableWorkFolderGetsItsMessageAndNothingIsMade)
{
    const QString longFolder = [this] {
        QString p = env.root() + "/long";
        while (p.size() < 10000)
            p += "/folder" + QString::number(p.size());
        return p;
    }();
    // A name that passes the length of a setting but not that of a file system's name.
    const QString longName = env.root() + "/" + QString(199 - env.root().size() - 1, QChar(0x44F));
    ASSERT_GT(longName.size() - env.root().size() - 1, 127) << "the test's folder leaves too few letters";
    env.writeText("plain.txt", "a file\n");
    struct Case {
        const char *name;
        QString commandLine;
        QString vdir;    // empty: none stored
        QString message; // the start of the message the run shows
    };
    const Case cases[] = {
        {"a course folder that is not there", "*" + env.root() + "/nonexistent/course#20", QString(),
         "|1|Нет доступа к " + env.root() + "/nonexistent/course. Установите диск с программой."},
        {"no folder and an edition out of range", "*#-99999", QString(),
         "|1|Нет доступа к /. Установите диск с программой."},
        {"a work folder below a plain file", "*" + course + "#20", env.root() + "/plain.txt/Kronav",
         "|16|Рабочий каталог " + env.root() + "/plain.txt/Kronav нельзя использовать: на пути к нему находится файл "
             + env.root() + "/plain.txt, а не каталог. Задайте рабочий каталог заново"},
        {"a work folder whose name is longer than a file system takes", "*" + course + "#20", longName,
         "|16|Рабочий каталог " + longName + " нельзя использовать: имя каталога в пути длиннее 255 байт."},
        {"a work folder longer than a setting is read", "*" + course + "#20", longFolder,
         "|16|Рабочий каталог " + longFolder.left(199) + "... нельзя использовать: путь длиннее 199 символов."},
        {"a work folder that is no full path", "*" + course + "#20", "pupils",
         "|16|Рабочий каталог pupils нельзя использовать: это не полный путь к каталогу."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(env.root() + "/windows/KRONAV20.INI");
        if (!c.vdir.isEmpty())
            setting("VDIR", c.vdir);
        QFile::remove(messages);
        const bool rootUsersBefore = QFileInfo::exists("/USERS");
        const QStringList before = listing();
        EXPECT_EQ(run(c.commandLine), 0) << stderrText.toStdString();
        const QStringList made = added(before, listing());
        // The old start-up made "/USERS" for an empty folder: taken away again only when
        // this run made it, and only while empty.
        if (!rootUsersBefore && QFileInfo::exists("/USERS"))
            QDir("/").rmdir("USERS");
        EXPECT_EQ(made, QStringList()) << "the run made what nobody named";
        EXPECT_TRUE(messageText().contains(c.message)) << messageText().toStdString();
    }
}

// One KRONAV20.INI copied into every account of a classroom: its work folder lies in the
// teacher's own closed folder (0700). Started by another account ("nobody"), the course
// says it cannot use that folder before anything else, and nothing lands anywhere.
TEST_F(BadPaths, AnotherAccountsClosedWorkFolderIsRefusedBeforeAnythingElse)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to start the course as a second account";
    const QString closed = env.folder("teacher/Kronav");
    setting("VDIR", closed);
    // Everything else of the test's tree is open to the other account, as a shared
    // course and a copied settings file are.
    testenv::openTreeToEveryAccount(env.root());
    ::chmod(QFile::encodeName(closed).constData(), 0700);
    const QStringList before = listing();
    QProcess p;
    QProcessEnvironment e = testenv::headlessChild(messages);
    e.insert("HOME", home);
    const testenv::NobodysRuntimeFolder runtime;
    if (!runtime.path().isEmpty())
        e.insert("XDG_RUNTIME_DIR", runtime.path());
    p.setProcessEnvironment(e);
    p.setWorkingDirectory(course);
    p.setChildProcessModifier([] {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(3);
    });
    p.start(QStringLiteral(KRONAV_BINARY_DIR "/bin/kronav32"), {"*" + course + "#20"});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QStringList boxes = messageText().split(u'\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(boxes.isEmpty());
    EXPECT_TRUE(boxes.first().contains("|16|Рабочий каталог " + closed + " нельзя использовать: нет доступа к нему."))
        << messageText().toStdString();
    EXPECT_EQ(boxes.size(), 1) << "the refusal is the only message";
    EXPECT_EQ(added(before, listing()), QStringList());
    EXPECT_EQ(QDir(closed).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

// A settings file whose VDIR is 60 MB of an encoded name is refused about as fast as 60 MB
// of a plain one, naming the beginning of the folder's own (decoded) name. The bound is
// loose for a busy machine; settings_test measures the read itself more closely.
TEST_F(BadPaths, AHugeEncodedWorkFolderIsRefusedAsFastAsAPlainOne)
{
    const auto refusalSeconds = [&](const QByteArray &stored) {
        env.writeFile("windows/KRONAV20.INI", "[VemraSoft]\r\nVDIR=" + stored + "\r\n");
        QFile::remove(messages);
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(run("*" + course + "#20"), 0) << stderrText.toStdString();
        return clock.elapsed() / 1000.0;
    };
    constexpr qsizetype kBytes = 60'000'000;
    const double plainSeconds = refusalSeconds("/home/" + QByteArray(kBytes, 'a'));
    EXPECT_TRUE(messageText().contains("|16|Рабочий каталог /home/aaa")) << messageText().toStdString();
    QByteArray encoded = "=?UTF-8?Q?/home/";
    encoded.reserve(kBytes + 64);
    while (encoded.size() < kBytes)
        encoded += "=D1=8F"; // "я"
    const double encodedSeconds = refusalSeconds(encoded + "?=");
    EXPECT_TRUE(messageText().contains("|16|Рабочий каталог /home/" + QString(193, QChar(0x44F))
                                       + "... нельзя использовать: путь длиннее 199 символов."))
        << messageText().toStdString();
    EXPECT_LT(encodedSeconds, 2 * plainSeconds + 2) << "plain " << plainSeconds << " s";
}

// A course folder whose name is not UTF-8 is named as such; no twin of it with U+FFFD in
// its name is made, and the folder itself gets no work-folder mark.
TEST_F(BadPaths, ACourseFolderWhoseNameIsNotUtf8IsNamedAndGetsNoTwin)
{
    const QByteArray folder = QFile::encodeName(env.root()) + "/disc\xff";
    ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
    {
        FILE *f = std::fopen((folder + "/main.scr").constData(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("' main\r\n", f);
        std::fclose(f);
    }
    const QStringList before = listing();
    EXPECT_EQ(runBytes("*" + env.root() + "/disc\\377#20"), 0) << stderrText.toStdString();
    EXPECT_EQ(added(before, listing()), QStringList());
    EXPECT_TRUE(messageText().contains("|16|Имя каталога " + env.root() + "/disc\uFFFD записано не в кодировке UTF-8"))
        << messageText().toStdString();
    // A name Qt cannot remove: taken away by its bytes.
    ::unlink((folder + "/main.scr").constData());
    ::rmdir(folder.constData());
}

// A work folder with a letter outside the settings file's code page is stored so that it
// reads back as itself: the next start uses that folder, and no "jos?" one is made.
TEST_F(BadPaths, AWorkFolderOutsideTheCodePageIsTheOneUsed)
{
    const QString work = env.root() + "/josé/work";
    setting("VDIR", work);
    shell::resetShellState();
    shell::writableState().WorkFolder = work;
    QDir().mkpath(work + "/USERS");
    ASSERT_TRUE(shell::WriteCommonValue("FIRSTLOAD", "1")); // installed: no installer
    shell::resetShellState();
    EXPECT_EQ(run("*" + course + "#20"), 0) << stderrText.toStdString();
    EXPECT_FALSE(messageText().contains(QStringLiteral("Рабочий каталог"))) << messageText().toStdString();
    EXPECT_EQ(QDir(env.root()).entryList({"jos*"}, QDir::Dirs), QStringList{"josé"});
    shell::resetShellState();
    shell::writableState().WorkFolder = work;
    QString launches;
    shell::ReadCommonValue("FIRSTLOAD", launches, QString());
    EXPECT_EQ(launches, "2") << "the start counted in the work folder named";
}

} // namespace
