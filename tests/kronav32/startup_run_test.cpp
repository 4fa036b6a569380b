// kronav32 started as a child process on the offscreen platform, on a small course in a
// temporary folder, with its settings, work and temporary folders in the test's tree.
#include "platform/files/paths.h"
#include "platform/files/profile.h"
#include "platform/runtime/instance.h"
#include "platform/text/text.h"
#include "shell/course.h"
#include "shell/scramble.h"
#include "shell/settings.h"
#include "kronav32/startup_logic.h"
#include "shell/state.h"
#include "shell/writable_state.h"
#include "tests/tools/file_trees.h"
#include "tests/tools/lock_holder.h"
#include "tests/tools/as_owner.h"
#include "tests/tools/testenv.h"
#include "tests/tools/child_run.h"
#include "tests/tools/child_processes.h"
#include "tests/tools/full_disk.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QFileInfo>
#include <QDir>
#include <QDateTime>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <QDirIterator>

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <map>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class StartupRun : public testenv::Test {
protected:
    void SetUp() override
    {
        course = env.folder("course");
        work = env.folder("work");
        env.writeText("course/main.scr", "' main\n");
        // The mark pictures the lecture screen loads, in another case than the program asks.
        for (int k = 1; k <= 7; ++k)
            QFile::copy(QStringLiteral(KRONAV_SOURCE_DIR "/demo/course/ZAST/O%1.bmp").arg(k),
                        env.folder("course/zast") + QStringLiteral("/o%1.BMP").arg(k));
        messages = env.root() + "/messages.txt";
        markInstalled(work);
    }

    // The course counts as installed: a first run shows the installer and waits for it.
    static void markInstalled(const QString &workFolder)
    {
        shell::resetShellState();
        shell::writableState().WorkFolder = workFolder;
        QDir().mkpath(workFolder + "/USERS");
        ASSERT_TRUE(shell::WriteCommonValue("FIRSTLOAD", "1"));
        shell::resetShellState();
    }

    QString ini(int edition) const { return env.root() + QStringLiteral("/windows/KRONAV%1.INI").arg(edition); }
    // An installed edition-19 course whose main menu waits for a choice that never comes;
    // returns its title, by which its window is found.
    QString courseWaitingInItsMenu()
    {
        shell::resetShellState();
        shell::writableState().EditionNumber = 19;
        shell::SetCourseTitle();
        EXPECT_TRUE(plat::writeProfileString(ini(19), "VemraSoft", "VDIR", work));
        env.writeText("course/main.scr", "Select \"Пункт\"\nStop\nSelect\n");
        return shell::state().CourseTitle;
    }

    // Runs kronav32 with the command line; returns its exit code (-1 when it did not end).
    QProcessEnvironment childEnvironment(const QString &messageFile, const QString &answers) const
    {
        QProcessEnvironment e = testenv::headlessChild(messageFile);
        e.insert("KRONAV_TEST_ANSWERS", answers);
        return e;
    }

    int run(const QString &commandLine, const QString &answers = QString())
    {
        return testenv::runChild(QStringLiteral(KRONAV_BINARY_DIR "/bin/kronav32"),
                                 commandLine.isEmpty() ? QStringList() : QStringList{commandLine}, course,
                                 childEnvironment(messages, answers), 60000, &stderrText);
    }

    QStringList messageLines() const
    {
        QFile f(messages);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

    QString key(int edition, const char *name) const
    {
        return plat::readProfileString(ini(edition), "VemraSoft", QString::fromLatin1(name), "<missing>");
    }

    QString commonValue(const QString &name)
    {
        shell::resetShellState();
        shell::writableState().WorkFolder = work;
        QString value;
        shell::ReadCommonValue(name, value, "<missing>");
        return value;
    }

    QString course, work, messages, stderrText;
};

TEST_F(StartupRun, FirstAndSecondStartWriteTheirSettings)
{
    ASSERT_TRUE(plat::writeProfileString(ini(19), "VemraSoft", "VDIR", work));
    ASSERT_EQ(run("*" + course + "#19"), 0) << stderrText.toStdString();
    EXPECT_TRUE(messageLines().isEmpty()) << messageLines().join('\n').toStdString();
    EXPECT_EQ(commonValue("FIRSTLOAD"), QStringLiteral("2"));
    struct Written {
        const char *key;
        const char *value;
    };
    const Written written[] = {{"Udvoen", "0"},     {"Full", "0"},   {"WAIT", "10"}, {"RolikStart", "0"},
                               {"RolikStop", "24"}, {"Extern", "0"}, {"Mouse", "0"}, {"FTP", "1"}};
    for (const Written &w : written)
        EXPECT_EQ(key(19, w.key), QString::fromLatin1(w.value)) << w.key;
    EXPECT_EQ(key(19, "Currdir"), course);
    for (const char *font : {"ARIAL", "SSERIF", "COURIER", "TIMES"})
        EXPECT_NE(key(19, font), QStringLiteral("<missing>")) << font;

    // A second start checks the fonts instead of choosing them: a sans-serif name that is
    // not installed stays as stored. FTP other than 2 is neither changed nor written.
    ASSERT_TRUE(plat::writeProfileString(ini(19), "VemraSoft", "SSERIF", "Not Installed Sans"));
    ASSERT_TRUE(plat::writeProfileString(ini(19), "VemraSoft", "FTP", "0"));
    ASSERT_TRUE(plat::writeProfileString(ini(19), "VemraSoft", "WAIT", "-3"));
    ASSERT_EQ(run("*" + course + "#19"), 0) << stderrText.toStdString();
    EXPECT_EQ(key(19, "SSERIF"), QStringLiteral("Not Installed Sans"));
    EXPECT_EQ(key(19, "FTP"), QStringLiteral("0"));
    EXPECT_EQ(key(19, "WAIT"), QStringLiteral("-3"));
    EXPECT_EQ(commonValue("FIRSTLOAD"), QStringLiteral("3"));
    // Nothing was written into the course folder.
    EXPECT_FALSE(QFile::exists(course + "/USERS"));
}

// A start clears what a killed run's rewrites left, and nothing else: a teacher's copies
// "All.txt.backup" or "KRONAV20.INI.backup" (a USB stick's, a year old) stay for good.
TEST_F(StartupRun, AStartRemovesWhatAKilledRunLeftAndKeepsTheUsersOwnCopies)
{
    ASSERT_TRUE(plat::writeProfileString(ini(20), "VemraSoft", "VDIR", work));
    QStringList leftovers;
    for (const QString &target : {ini(20), work + "/USERS/All.txt", work + "/USERS/pupil.ini"})
        leftovers << testenv::leftoverOfAKilledWriter(target);
    ASSERT_FALSE(leftovers.contains(QString())) << leftovers.join(' ').toStdString();
    const QStringList own = {ini(20) + ".backup",
                             env.root() + "/windows/KRONAV19.INI.AbCdEf",
                             work + "/USERS/All.txt.backup",
                             work + "/USERS/All.txt.AbCdEf",
                             work + "/USERS/petrov.ini.backup",
                             work + "/USERS/Klass5.INI.Zapasn"};
    const QDateTime old = QDateTime::currentDateTime().addYears(-1);
    for (const QString &path : own) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[VemraSoft]\r\nUN=Копия\r\n");
        ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
    }
    for (int start = 1; start <= 2; ++start) {
        ASSERT_EQ(run(QString()), 0) << stderrText.toStdString();
        for (const QString &path : leftovers)
            EXPECT_FALSE(QFile::exists(path)) << start << ": " << path.toStdString();
        for (const QString &path : own)
            EXPECT_TRUE(QFile::exists(path)) << start << ": " << path.toStdString();
    }
    EXPECT_EQ(key(20, "VDIR"), work);
}

// A settings file a teacher saved as "Unicode" in a text editor is read as it stands: its
// work folder is used and no installation starts; the start's write-backs keep its form.
// One that is there but cannot be read is said to be so, and nothing is installed over it.
TEST_F(StartupRun, ASettingsFileSavedAsUnicodeIsReadAndAnUnreadableOneIsNeverInstalledOver)
{
    ASSERT_TRUE(plat::writeProfileString(ini(20), "VemraSoft", "VDIR", work));
    ASSERT_TRUE(plat::writeProfileString(ini(20), "VemraSoft", "Примечание", "кабинет 5"));
    QFile settings(ini(20));
    ASSERT_TRUE(settings.open(QIODevice::ReadWrite));
    const QString text = plat::fromCp1251(settings.readAll());
    const QByteArray unicode = testenv::savedAsUnicode(text);
    ASSERT_TRUE(settings.resize(0) && settings.seek(0) && settings.write(unicode) == unicode.size());
    settings.close();

    ASSERT_EQ(run(QString()), 0) << stderrText.toStdString();
    EXPECT_TRUE(messageLines().isEmpty()) << messageLines().join('\n').toStdString();
    EXPECT_EQ(commonValue("FIRSTLOAD"), QStringLiteral("2")) << "the installed work folder was used";
    plat::forgetProfileFiles();
    EXPECT_EQ(key(20, "VDIR"), work);
    EXPECT_EQ(plat::readProfileString(ini(20), "VemraSoft", "Примечание", ""), QStringLiteral("кабинет 5"));
    EXPECT_EQ(key(20, "WAIT"), QStringLiteral("10")) << "written back";
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    EXPECT_TRUE(settings.readAll().startsWith("\xFF\xFE"));
    settings.close();

    // A link at the settings file's name is none this program reads or writes through.
    const QString elsewhere = env.root() + "/elsewhere.ini";
    ASSERT_TRUE(QFile::rename(ini(20), elsewhere));
    ASSERT_TRUE(QFile::link(elsewhere, ini(20)));
    ASSERT_EQ(run(QString()), 0) << stderrText.toStdString();
    const QStringList said = messageLines();
    ASSERT_EQ(said.size(), 1) << said.join('\n').toStdString();
    EXPECT_TRUE(said[0].contains(QStringLiteral("Не удалось прочитать файл ") + ini(20) + ": это не обычный файл."))
        << said[0].toStdString();
    EXPECT_TRUE(QFileInfo(ini(20)).isSymLink());
    EXPECT_EQ(commonValue("FIRSTLOAD"), QStringLiteral("2")) << "nothing installed";
    EXPECT_FALSE(QFile::exists(course + "/USERS"));
}

TEST_F(StartupRun, ScreenSizeGivesTheScaleAndThePictureFrame)
{
    ASSERT_TRUE(plat::writeProfileString(ini(20), "VemraSoft", "VDIR", work));
    struct Case {
        int w, h, scale;
    };
    const Case cases[] = {{1024, 768, 1}, {1280, 1024, 2}, {1920, 1080, 2}, {3840, 2160, 3}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        const QString config = env.writeText(QStringLiteral("screen-%1.json").arg(c.w),
                                             QStringLiteral("{\"screens\":[{\"name\":\"s\",\"x\":0,\"y\":0,"
                                                            "\"width\":%1,\"height\":%2,\"logicalDpi\":96,"
                                                            "\"logicalBaseDpi\":96,\"dpr\":1}]}")
                                                 .arg(c.w)
                                                 .arg(c.h));
        QProcessEnvironment e = childEnvironment(messages, QString());
        e.insert("QT_QPA_PLATFORM", "offscreen:configfile=" + config);
        e.insert("KRONAV_TRACE_STARTUP", "1");
        QProcess p;
        p.setProcessEnvironment(e);
        p.setWorkingDirectory(course);
        // No command line: the course is the current folder, edition 20, and no wait for a
        // start program.
        p.start(QStringLiteral(KRONAV_BINARY_DIR "/bin/kronav32"), QStringList());
        ASSERT_TRUE(p.waitForFinished(60000));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        const QRegularExpressionMatch m =
            QRegularExpression("scale-factor (\\d+) frame-top (\\S+) panel-height (\\S+)").match(err);
        ASSERT_TRUE(m.hasMatch()) << err.toStdString();
        EXPECT_EQ(m.captured(1).toInt(), c.scale);
        const double top = m.captured(2).toDouble(), panel = m.captured(3).toDouble();
        const double frame = 480.0 * c.scale * 15, screen = c.h * 15.0;
        EXPECT_GT(panel, 0);
        EXPECT_DOUBLE_EQ(top, PictureFrameTop(screen, frame, panel, 15));
        // 60 pixels stay below the panel, or the frame sits at the top; never above it.
        EXPECT_GE(top, 0);
        EXPECT_TRUE(screen - top - frame - panel >= 60 * 15 || top == 0) << top;
    }
}

TEST_F(StartupRun, SecondInstanceIsRefusedAndTheFirstUntouched)
{
    // The first instance waits in its main menu for a choice that never comes.
    const QString title = courseWaitingInItsMenu();
    QProcess first;
    first.setProcessEnvironment(childEnvironment(env.root() + "/first.txt", QString()));
    first.setWorkingDirectory(course);
    first.start(QStringLiteral(KRONAV_BINARY_DIR "/bin/kronav32"), {"*" + course + "#19"});
    ASSERT_TRUE(first.waitForStarted(10000));
    // Real time: the child runs on the real clock, this test on the virtual one.
    QElapsedTimer waited;
    waited.start();
    while (!plat::findWindow(plat::kFormWindowClass, title) && waited.elapsed() < 30000)
        QThread::msleep(20);
    ASSERT_TRUE(plat::findWindow(plat::kFormWindowClass, title));

    EXPECT_EQ(run("*" + course + "#19"), 0);
    const QStringList lines = messageLines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0], QStringLiteral("Кронавия|16|Программа ''") + title + QStringLiteral("'' уже запущена!|1"));
    // The first goes on, still findable.
    EXPECT_FALSE(first.waitForFinished(0));
    EXPECT_EQ(first.state(), QProcess::Running);
    EXPECT_TRUE(plat::findWindow(plat::kFormWindowClass, title));
    // Another edition is another course: it starts.
    env.writeText("course/main.scr", "' main\n");
    ASSERT_TRUE(plat::writeProfileString(ini(20), "VemraSoft", "VDIR", work)); // installed there
    EXPECT_EQ(run("*" + course + "#20"), 0);
    EXPECT_EQ(messageLines().size(), 1);
    first.kill();
    first.waitForFinished(10000);
}

TEST_F(StartupRun, OfTwoStartsAtTheSameInstantExactlyOneRuns)
{
    // The one that runs waits in its main menu for a choice that never comes.
    const QString title = courseWaitingInItsMenu();
    QProcess starts[2];
    for (int i = 0; i < 2; ++i) {
        starts[i].setProcessEnvironment(
            childEnvironment(env.root() + QStringLiteral("/start%1.txt").arg(i), QString()));
        starts[i].setWorkingDirectory(course);
    }
    for (QProcess &p : starts)
        p.start(QStringLiteral(KRONAV_BINARY_DIR "/bin/kronav32"), {"*" + course + "#19"});
    for (QProcess &p : starts)
        ASSERT_TRUE(p.waitForStarted(10000));
    // The refused one ends after its message; the other keeps running.
    QElapsedTimer waited;
    waited.start();
    while (!starts[0].waitForFinished(10) && !starts[1].waitForFinished(10) && waited.elapsed() < 30000) {
    }
    for (QProcess &p : starts)
        p.waitForFinished(300);
    const int ended = starts[0].state() == QProcess::NotRunning ? 0 : 1;
    EXPECT_EQ(starts[ended].state(), QProcess::NotRunning);
    EXPECT_EQ(starts[1 - ended].state(), QProcess::Running);
    QFile refused(env.root() + QStringLiteral("/start%1.txt").arg(ended));
    ASSERT_TRUE(refused.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(refused.readAll()).trimmed(),
              QStringLiteral("Кронавия|16|Программа ''") + title + QStringLiteral("'' уже запущена!|1"));
    EXPECT_FALSE(QFile::exists(env.root() + QStringLiteral("/start%1.txt").arg(1 - ended)));
    EXPECT_TRUE(plat::findWindow(plat::kFormWindowClass, title));
    for (QProcess &p : starts) {
        p.kill();
        p.waitForFinished(10000);
    }
}

TEST_F(StartupRun, MissingMainScriptLeadsToTheContentPromptAndCancelEnds)
{
    const QString empty = env.folder("empty");
    ASSERT_TRUE(plat::writeProfileString(ini(20), "VemraSoft", "VDIR", work));
    EXPECT_EQ(run("*" + empty + "#20", "2"), 0);
    const QStringList lines = messageLines();
    ASSERT_EQ(lines.size(), 1);
    // No Currdir to fall back on: the given folder stays, and the prompt names it.
    EXPECT_EQ(lines[0], QStringLiteral("Кронавия|1|Нет доступа к ") + empty
                            + QStringLiteral(". Установите диск с программой.|2"));
}

// Without VDIR the work folder is the program folder as it exists on disc, however the
// A value with a line break is written as one key: a course folder whose name holds a line
// feed, and a stored encoded value that decodes to CR LF, became keys of their own ("XORKEY",
// the scrambling key) at the next start.
TEST_F(StartupRun, AValueWithALineBreakStaysOneKeyOfTheSettings)
{
    const QString folder = env.root() + "/c\nXORKEY=3";
    ASSERT_TRUE(QDir().rename(course, folder));
    course = folder;
    ASSERT_TRUE(plat::writeProfileString(ini(19), "VemraSoft", "VDIR", work));
    ASSERT_TRUE(plat::writeProfileString(ini(19), "VemraSoft", "RolikStart", "=?UTF-8?Q?0=0D=0AXORKEY=3D17?="));
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(start);
        ASSERT_EQ(run("*" + course + "#19"), 0) << stderrText.toStdString();
        const QStringList keys = plat::profileKeys(ini(19), "VemraSoft");
        EXPECT_FALSE(keys.contains("XORKEY", Qt::CaseInsensitive)) << keys.join(u',').toStdString();
        EXPECT_TRUE(key(19, "Currdir").endsWith("/c=0AXORKEY=3D3?=")) << key(19, "Currdir").toStdString();
        shell::resetShellState();
        shell::writableState().EditionNumber = 19;
        EXPECT_EQ(shell::ReadIniUpTo("Currdir", QString(), 200), course);
        EXPECT_EQ(shell::ReadIniUpTo("RolikStart", QString(), 200), "0\r\nXORKEY=17");
    }
}

// command line spells it: nothing is created beside the course, the pupils' files and
// Currdir go to the course itself, and the next start is no first run.
TEST_F(StartupRun, AProgramFolderInAnotherCaseOrWithADriveLetterIsTheCourse)
{
    struct Case {
        const char *name;
        QString commandLine;
    };
    for (const Case &c :
         {Case{"other case", "*" + env.root() + "/COURSE#20"}, Case{"drive letter", "*C:\\Course#20"}}) {
        QFile::remove(ini(20));
        QDir(course + "/USERS").removeRecursively();
        markInstalled(course);
        QProcessEnvironment e = childEnvironment(messages, QString());
        e.insert("KRONAV_DRIVE_C", env.root());
        QProcess p;
        p.setProcessEnvironment(e);
        p.start(QStringLiteral(KRONAV_BINARY_DIR "/bin/kronav32"), {c.commandLine});
        ASSERT_TRUE(p.waitForFinished(60000)) << c.name;
        EXPECT_EQ(p.exitCode(), 0) << c.name << p.readAllStandardError().toStdString();
        EXPECT_EQ(key(20, "Currdir"), course) << c.name;
        EXPECT_TRUE(QFile::exists(course + "/USERS/All.txt")) << c.name;
        EXPECT_EQ(QDir(env.root()).entryList({"COURSE", "C:*"}, QDir::AllEntries | QDir::CaseSensitive), QStringList())
            << c.name;
    }
}

// A start in a new or moved course folder writes the program group; a start where the
// course was before leaves every file of it as it is (a desktop that watches the folders
// reloads nothing). A move rewrites only the entries that name the folder, and the icon is
// made again only from a changed picture.
TEST_F(StartupRun, TheProgramGroupIsRewrittenOnlyWhereWhatItSaysChanged)
{
    ASSERT_TRUE(plat::writeProfileString(ini(20), "VemraSoft", "VDIR", work));
    env.writeText("course/Kronav20", "x");
    ASSERT_TRUE(QFile::copy(KRONAV_SOURCE_DIR "/demo/course/ini/Ico.Ico", env.folder("course/ini") + "/Ico.Ico"));
    const QString xdg = env.root() + "/xdg";
    // Each file of the group with its inode and modification time: a rewrite renames a new
    // file over the old one.
    const auto group = [&] {
        std::map<QString, std::pair<ino_t, long long>> seen;
        QDirIterator it(xdg, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            struct stat st {};
            if (::stat(QFile::encodeName(path).constData(), &st) == 0)
                seen[path] = {st.st_ino, st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec};
        }
        return seen;
    };
    const QString item = xdg + "/data/applications/kronavia20-course.desktop";
    const QString icon = xdg + "/data/icons/hicolor/48x48/apps/kronavia20.png";
    const QString menu = xdg + "/config/menus/applications-merged/kronavia.menu";
    const auto itemText = [&] {
        QFile f(item);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };

    ASSERT_EQ(run(QString()), 0) << stderrText.toStdString();
    const auto first = group();
    for (const QString &path : {item, icon, menu})
        ASSERT_TRUE(first.count(path)) << path.toStdString();
    EXPECT_TRUE(itemText().contains(course + "/Kronav20"));

    ASSERT_EQ(run(QString()), 0) << stderrText.toStdString();
    EXPECT_EQ(group(), first) << "a start where the course was touched its group";

    struct Move {
        const char *name;
        QString to;
        QColor icon; // a new picture for the course's icon, if valid
    };
    for (const Move &m : {Move{"moved", env.root() + "/moved", QColor()},
                          Move{"moved with a new icon", env.root() + "/again", QColor(Qt::red)}}) {
        SCOPED_TRACE(m.name);
        const auto before = group();
        ASSERT_TRUE(QDir().rename(course, m.to));
        course = m.to;
        if (m.icon.isValid()) {
            QImage picture(32, 32, QImage::Format_ARGB32);
            picture.fill(m.icon);
            ASSERT_TRUE(picture.save(course + "/ini/Ico.Ico", "ICO"));
        }
        ASSERT_EQ(run(QString()), 0) << stderrText.toStdString();
        const auto after = group();
        EXPECT_TRUE(itemText().contains(course + "/Kronav20")) << itemText().toStdString();
        EXPECT_NE(after.at(item), before.at(item));
        EXPECT_EQ(after.at(menu), before.at(menu));
        EXPECT_EQ(after.at(icon) != before.at(icon), m.icon.isValid());
        const QImage themed(icon, "PNG");
        ASSERT_EQ(themed.size(), QSize(48, 48));
        if (m.icon.isValid()) {
            EXPECT_EQ(themed.pixelColor(24, 24), m.icon);
        }
    }
}

// A person sees no notices of the sound back end on standard error (a machine without a
// sound server gives one for every media file); the media trace shows them.
TEST_F(StartupRun, ExpectedMediaNoticesGoToTheTraceOnly)
{
    ASSERT_TRUE(plat::writeProfileString(ini(20), "VemraSoft", "VDIR", work));
    QDir().mkpath(course + "/P1");
    ASSERT_TRUE(QFile::copy(QStringLiteral(KRONAV_SOURCE_DIR "/demo/course/P1/P1.wav"), course + "/P1/P1.wav"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(KRONAV_SOURCE_DIR "/demo/course/P2/P2.avi"), course + "/P1/c.avi"));
    env.writeText("course/main.scr", "Wav \\P1\\P1.wav\r\nWait 1\r\nVideo \\P1\\c.avi\r\n");
    const QRegularExpression notice(
        QStringLiteral("Failed to connect|PulseAudioService|XDG_RUNTIME_DIR|No RHI backend"));
    ASSERT_EQ(run("*" + course + "#20"), 0) << stderrText.toStdString();
    EXPECT_FALSE(stderrText.contains(notice)) << stderrText.toStdString();

    qputenv("KRONAV_TRACE", "media,platform");
    const int traced = run("*" + course + "#20");
    qunsetenv("KRONAV_TRACE");
    ASSERT_EQ(traced, 0) << stderrText.toStdString();
    for (const QString &line : stderrText.split(u'\n', Qt::SkipEmptyParts)) {
        if (line.contains(notice)) {
            EXPECT_TRUE(line.startsWith(QLatin1String("kronav media: "))
                        || line.startsWith(QLatin1String("kronav platform: ")))
                << line.toStdString();
        }
    }
}

// Qt's notice of a session without a runtime folder comes as the application is made,
// before the program has loaded libkronavia.so: it is held until then and goes to the
// trace as well, not to standard error.
TEST_F(StartupRun, ANoticeBeforeTheLibraryIsLoadedGoesToTheTraceOnly)
{
    ASSERT_TRUE(plat::writeProfileString(ini(20), "VemraSoft", "VDIR", work));
    QProcessEnvironment e = childEnvironment(messages, QString());
    e.remove("XDG_RUNTIME_DIR");
    e.insert("TMPDIR", env.folder("tmp")); // where Qt makes the runtime folder it names
    const QString program = QStringLiteral(KRONAV_BINARY_DIR "/bin/kronav32");
    ASSERT_EQ(testenv::runChild(program, {"*" + course + "#20"}, course, e, 60000, &stderrText), 0)
        << stderrText.toStdString();
    EXPECT_FALSE(stderrText.contains("XDG_RUNTIME_DIR")) << stderrText.toStdString();
    e.insert("KRONAV_TRACE", "platform");
    ASSERT_EQ(testenv::runChild(program, {"*" + course + "#20"}, course, e, 60000, &stderrText), 0)
        << stderrText.toStdString();
    EXPECT_TRUE(stderrText.contains("kronav platform: QStandardPaths: XDG_RUNTIME_DIR not set"))
        << stderrText.toStdString();
}

// What only sound and video, printing, zip archives and the maker's server need is loaded
// on first use (platform/runtime/modules.h): a program that waits in its main menu has
// loaded none of those libraries, and one whose script played a sound has loaded the media
// module (found beside libkronavia.so) and nothing of printing, archives or the server.
TEST_F(StartupRun, TheLibrariesOfMediaPrintingArchivesAndTheServerAreLoadedOnlyWhenUsed)
{
    const QString title = courseWaitingInItsMenu();
    QDir().mkpath(course + "/P1");
    ASSERT_TRUE(QFile::copy(QStringLiteral(KRONAV_SOURCE_DIR "/demo/course/P1/P1.wav"), course + "/P1/P1.wav"));
    const QRegularExpression media(QStringLiteral("/libQt6Multimedia\\.so|/libpulse|/libkronavia_media\\.so"));
    // Qt Multimedia itself links QtNetwork: that comes with a sound.
    const QRegularExpression network(QStringLiteral("/libQt6Network\\.so"));
    const QRegularExpression others(
        QStringLiteral("/libQt6PrintSupport\\.so|/libcurl|/libzip\\.so|/libkronavia_(net|print|zip)\\.so"));
    const struct {
        const char *script;
        bool playsSound;
    } cases[] = {
        {"Select \"Пункт\"\nStop\nSelect\n", false},
        {"Wav \\P1\\P1.wav\r\nSelect \"Пункт\"\nStop\nSelect\n", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.script);
        env.writeText("course/main.scr", QString::fromUtf8(c.script));
        QProcess p;
        QProcessEnvironment e = childEnvironment(messages, QString());
        e.insert("KRONAV_TRACE_STARTUP", "1");
        p.setProcessEnvironment(e);
        p.setWorkingDirectory(course);
        p.setReadChannel(QProcess::StandardError);
        p.start(QStringLiteral(KRONAV_BINARY_DIR "/bin/kronav32"), {"*" + course + "#19"});
        ASSERT_TRUE(p.waitForStarted(10000));
        // Real time: the child runs on the real clock. The main script starts after the
        // start-up's report; its sound (when it has one) is loaded at once.
        QString err;
        while (!err.contains("startup-ms") && p.waitForReadyRead(30000))
            err += QString::fromUtf8(p.readAllStandardError());
        ASSERT_TRUE(err.contains("startup-ms")) << err.toStdString();
        const QString maps = QStringLiteral("/proc/%1/maps").arg(p.processId());
        auto loaded = [&] {
            QFile f(maps);
            return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
        };
        QElapsedTimer waited;
        waited.start();
        // A menu is given a second to load anything it would; a sound, until it is loaded.
        while (!(c.playsSound && loaded().contains(media)) && waited.elapsed() < (c.playsSound ? 20000 : 1000))
            QThread::msleep(20);
        const QString now = loaded();
        EXPECT_EQ(now.contains(media), c.playsSound);
        if (!c.playsSound) {
            EXPECT_FALSE(now.contains(network));
        }
        EXPECT_FALSE(now.contains(others)) << others.match(now).captured().toStdString();
        EXPECT_TRUE(plat::findWindow(plat::kFormWindowClass, title));
        p.kill();
        p.waitForFinished(10000);
    }
    EXPECT_EQ(messageLines(), QStringList()) << "no module was missing";
}

// A copy of the program that lost a module (here the media module, from a folder laid out
// as an installation lays it), or whose module was cut short by an interrupted copy (once a
// SIGBUS inside the loader) or is a pipe (once a hang in the loader), starts, tells the user
// once which module cannot be loaded when its script first plays a sound, and runs its
// script to the end without sound.
TEST_F(StartupRun, ACopyThatLostItsMediaModuleTellsTheUserOnceAndRunsOn)
{
    ASSERT_TRUE(plat::writeProfileString(ini(20), "VemraSoft", "VDIR", work));
    QDir().mkpath(course + "/P1");
    ASSERT_TRUE(QFile::copy(QStringLiteral(KRONAV_SOURCE_DIR "/demo/course/P1/P1.wav"), course + "/P1/P1.wav"));
    env.writeText("course/main.scr", "Wav \\P1\\P1.wav\r\nWait 1\r\nWav \\P1\\P1.wav\r\nWait 1\r\n");
    const QString build = QStringLiteral(KRONAV_BINARY_DIR);
    const QString media = build + "/lib/libkronavia_media.so";
    enum Module { Missing, CutShort, Pipe };
    const struct {
        const char *name;
        Module module;
        const char *reason; // after the module's path
    } cases[] = {{"missing", Missing, ": cannot open"},
                 {"cut to 16 KiB", CutShort, ": файл библиотеки повреждён или неполон"},
                 {"a pipe", Pipe, ": это не файл библиотеки"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString lib = env.folder(QStringLiteral("lib-") + QString::number(int(c.module)));
        for (const QString &file : {build + "/bin/kronav32", build + "/lib/libkronavia.so",
                                    build + "/blkcode/libblkcode32.so", build + "/lib/libkronavia_net.so",
                                    build + "/lib/libkronavia_print.so", build + "/lib/libkronavia_zip.so"})
            ASSERT_TRUE(QFile::copy(file, lib + "/" + QFileInfo(file).fileName())) << file.toStdString();
        const QString module = lib + "/libkronavia_media.so";
        if (c.module == CutShort) {
            QFile whole(media);
            ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
            env.writeFile(module.mid(env.root().size() + 1), whole.read(16 * 1024));
        } else if (c.module == Pipe) {
            ASSERT_EQ(::mkfifo(QFile::encodeName(module).constData(), 0600), 0);
        }
        QFile::remove(messages);
        EXPECT_EQ(testenv::runChild(lib + "/kronav32", {"*" + course + "#20"}, course,
                                    childEnvironment(messages, QString()), 60000, &stderrText),
                  0)
            << stderrText.toStdString();
        QFile log(messages);
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        const QString told = QString::fromUtf8(log.readAll());
        EXPECT_EQ(
            told.count(QStringLiteral("|Не удалось загрузить модуль libkronavia_media.so, нужный для звука и видео:")),
            1)
            << told.toStdString();
        EXPECT_TRUE(told.contains(module + QString::fromUtf8(c.reason)))
            << "the reason names the file: " << told.toStdString();
    }
}

// The program shows its first frame before it loads libkronavia.so. A copy whose library
// is no library (a file of one byte) or another library under its name says why, on
// standard error and in a box that waits for the user, naming the copy's own file (not
// falling back to the build's), and does not crash.
TEST_F(StartupRun, ACopyWhoseLibraryDoesNotLoadSaysWhyAndWaitsForTheUser)
{
    const QString build = QStringLiteral(KRONAV_BINARY_DIR);
    QFile other(build + "/blkcode/libblkcode32.so");
    ASSERT_TRUE(other.open(QIODevice::ReadOnly));
    const struct {
        const char *name;
        QByteArray library;
        const char *reason; // after the library's path
    } cases[] = {{"no library", "l", ": file too short"},
                 {"another library", other.readAll(), ": undefined symbol: kronav32Main"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString lib = env.folder(QStringLiteral("lib-") + QString::fromLatin1(c.name).replace(u' ', u'-'));
        ASSERT_TRUE(QFile::copy(build + "/bin/kronav32", lib + "/kronav32"));
        env.writeFile(lib.mid(env.root().size() + 1) + "/libkronavia.so", c.library);
        QProcess p;
        QProcessEnvironment e = childEnvironment(messages, QString());
        e.insert("TMPDIR", env.folder(QStringLiteral("tmp-") + QFileInfo(lib).fileName()));
        p.setProcessEnvironment(e);
        p.setWorkingDirectory(course);
        p.setReadChannel(QProcess::StandardError);
        p.start(lib + "/kronav32", {"*" + course + "#20"});
        ASSERT_TRUE(p.waitForStarted(10000));
        const QString said = QStringLiteral("kronav32: Не удалось загрузить библиотеку программы libkronavia.so:\n")
                             + lib + "/libkronavia.so" + QString::fromUtf8(c.reason) + "\n";
        QString err;
        while (!err.contains(said) && p.waitForReadyRead(30000))
            err += QString::fromUtf8(p.readAllStandardError());
        EXPECT_TRUE(err.contains(said)) << err.toStdString();
        EXPECT_EQ(p.state(), QProcess::Running) << "the box was not waiting for the user";
        p.kill();
        p.waitForFinished(10000);
    }
}

// The single-instance check leaves no socket or lock file behind after the program ends.
TEST_F(StartupRun, TheInstanceFilesGoWithTheProgram)
{
    ASSERT_TRUE(plat::writeProfileString(ini(20), "VemraSoft", "VDIR", work));
    ASSERT_EQ(run("*" + course + "#20"), 0) << stderrText.toStdString();
    EXPECT_EQ(QDir(env.folder("temp")).entryList({"kronav-*"}, QDir::AllEntries | QDir::System | QDir::Hidden),
              QStringList());
}

// Another program holds the lock of the settings file or of the common pupil file for
// as long as it likes ("flock KRONAV20.INI sleep 900"): the start-up gives its writes up
// after a few seconds and the course runs its script.
TEST_F(StartupRun, ASettingsOrCommonFileLockedByAnotherProgramDoesNotStopTheStart)
{
    ASSERT_TRUE(plat::writeProfileString(ini(20), "VemraSoft", "VDIR", work));
    env.writeText("course/main.scr", "' main\n");
    for (const QString &locked : {ini(20), work + "/USERS/All.txt"}) {
        SCOPED_TRACE(locked.toStdString());
        const testenv::LockHolder holder(locked);
        ASSERT_TRUE(holder.held());
        EXPECT_EQ(run("*" + course + "#20"), 0) << "the program ended by itself after its script";
    }
    EXPECT_TRUE(messageLines().isEmpty());
}

// Two accounts on one computer (as root, the second is "nobody"), the temporary folder
// shared by both: this account's course killed with kill -9 leaves the other account able
// to start; each account's running course refuses that account's second start and never
// the other account's.
TEST_F(StartupRun, OneAccountsKilledOrRunningCourseNeverLocksAnotherAccountOut)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to start the course as a second account";
    const QString title = courseWaitingInItsMenu();
    // Everything the other account's program reads and writes is open to it; the shared
    // temporary folder is as /tmp is.
    testenv::openTreeToEveryAccount(env.root());
    ::chmod(QFile::encodeName(env.folder("temp")).constData(), 01777);
    const testenv::NobodysRuntimeFolder runtime;
    const auto start = [&](QProcess &p, bool other, const QString &messageFile) {
        QProcessEnvironment e = childEnvironment(messageFile, QString());
        if (other && !runtime.path().isEmpty())
            e.insert("XDG_RUNTIME_DIR", runtime.path());
        p.setProcessEnvironment(e);
        p.setWorkingDirectory(course);
        if (other)
            p.setChildProcessModifier([] {
                if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                    ::_exit(3);
            });
        p.start(QStringLiteral(KRONAV_BINARY_DIR "/bin/kronav32"), {"*" + course + "#19"});
        return p.waitForStarted(10000);
    };
    const auto waitUntil = [](const std::function<bool()> &condition) {
        QElapsedTimer waited;
        waited.start();
        while (!condition() && waited.elapsed() < 30000)
            QThread::msleep(20);
        return condition();
    };
    const QString refusal = QStringLiteral("Кронавия|16|Программа ''") + title + QStringLiteral("'' уже запущена!|1");
    const auto said = [](const QString &file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
    };
    // The other account's course holds its lock once a lock file stands in its folder.
    const auto otherRuns = [&] {
        return !QDir(env.folder("temp") + "/kronav-65534").entryList({"*.lock"}, QDir::Files).isEmpty();
    };

    QProcess mine;
    ASSERT_TRUE(start(mine, false, env.root() + "/mine.txt"));
    ASSERT_TRUE(waitUntil([&] { return plat::findWindow(plat::kFormWindowClass, title); }));
    mine.kill(); // SIGKILL: its lock file stays behind
    mine.waitForFinished(10000);

    QProcess theirs;
    ASSERT_TRUE(start(theirs, true, env.root() + "/theirs.txt"));
    EXPECT_TRUE(waitUntil([&] { return otherRuns() || theirs.state() == QProcess::NotRunning; }));
    EXPECT_EQ(theirs.state(), QProcess::Running) << said(env.root() + "/theirs.txt").toStdString();
    EXPECT_TRUE(otherRuns());
    EXPECT_FALSE(plat::findWindow(plat::kFormWindowClass, title)) << "another account's course is its own";

    // The other account's second start is refused.
    QProcess theirSecond;
    ASSERT_TRUE(start(theirSecond, true, env.root() + "/theirs2.txt"));
    EXPECT_TRUE(theirSecond.waitForFinished(60000));
    EXPECT_EQ(said(env.root() + "/theirs2.txt"), refusal);

    // This account starts beside it, and its second start is refused.
    QProcess again;
    ASSERT_TRUE(start(again, false, env.root() + "/again.txt"));
    EXPECT_TRUE(waitUntil([&] { return plat::findWindow(plat::kFormWindowClass, title); }));
    EXPECT_EQ(run("*" + course + "#19"), 0);
    EXPECT_EQ(messageLines(), QStringList{refusal});
    EXPECT_EQ(again.state(), QProcess::Running);
    EXPECT_EQ(theirs.state(), QProcess::Running);
    for (QProcess *p : {&theirs, &again}) {
        p->kill();
        p->waitForFinished(10000);
    }
}

// A classroom computer where the account's lock folder cannot be made where it normally
// goes: XDG_RUNTIME_DIR on a full file system, or no runtime folder and a read-only
// temporary folder. The course locks in the next place, and everything that looks for it
// looks there too: the look finds it, a second start is refused, the remover refuses to
// remove it, the start program ends at once and silently (it used to show a second start
// form and, after "Да", set the display mode back while the course ran). Where no place
// can be made at all, the course says so and does not run unguarded.
TEST_F(StartupRun, WhereverTheLockFolderCouldBeMadeTheLookTheRemoverAndTheStartProgramFindTheCourse)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to mount file systems in a namespace of its own";
    ASSERT_TRUE(plat::writeProfileString(ini(20), "VemraSoft", "VDIR", work));
    env.writeText("course/main.scr", "Select \"Пункт\"\nStop\nSelect\n"); // waits for a choice that never comes
    const QString title = QStringLiteral("Кронавия. Тарвион");
    const QString run = env.folder("run"), tmp = env.folder("tmp"), windows = env.folder("windows");
    struct Case {
        const char *what;
        bool runtimeDir; // XDG_RUNTIME_DIR names `run`
        std::function<bool()> mounts;
        bool noPlace;
    };
    const Case cases[] = {
        {"a full runtime folder", true, [&] { return testenv::mountFullTmpfs(run); }, false},
        {"a read-only temporary folder", false, [&] { return testenv::mountReadOnlyTmpfs(tmp); }, false},
        {"no place at all", true,
         [&] {
             // The settings folder holds a plain file at the lock folder's name.
             QDir(windows + QStringLiteral("/kronav-0")).removeRecursively(); // what the course before left
             return testenv::mountFullTmpfs(run) && testenv::mountReadOnlyTmpfs(tmp)
                    && QFile(windows + QStringLiteral("/kronav-0")).open(QIODevice::WriteOnly);
         },
         true},
    };
    const auto said = [](const QString &file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString &file : {messages, env.root() + "/first.txt", env.root() + "/remover.txt"})
            QFile::remove(file);
        // The step runs in a child with a mount namespace of its own (its own full disk is
        // not used); the programs it starts share that namespace.
        const testenv::FullDiskResult result = testenv::onFullDisk(
            env.folder("scratch"), [] {},
            [&]() -> QString {
                if (!c.mounts())
                    return QStringLiteral("the folders could not be mounted");
                testenv::useLockPlaces(c.runtimeDir ? run : QString(), tmp);
                const QString line = "*" + course + "#20";
                if (c.noPlace) {
                    if (this->run(line) != 0)
                        return QStringLiteral("the course did not end by itself: ") + stderrText;
                    const QString told = said(messages);
                    return told.startsWith(QStringLiteral("Кронавия|16|Программа ''") + title
                                           + QStringLiteral("'' не может проверить, не запущена ли она уже"))
                                   && told.contains(plat::shownPath(windows + QStringLiteral("/kronav-0")))
                               ? QString()
                               : QStringLiteral("it said: ") + told;
                }
                QProcess first;
                first.setProcessEnvironment(childEnvironment(env.root() + "/first.txt", QString()));
                first.setWorkingDirectory(course);
                first.start(QStringLiteral(KRONAV_BINARY_DIR "/bin/kronav32"), {line});
                if (!first.waitForStarted(10000))
                    return QStringLiteral("the course did not start");
                QElapsedTimer waited;
                waited.start();
                while (!plat::findWindow(plat::kFormWindowClass, title) && first.state() == QProcess::Running
                       && waited.elapsed() < 60000)
                    QThread::msleep(20);
                QString failure;
                if (!plat::findWindow(plat::kFormWindowClass, title))
                    failure = QStringLiteral("the look never found the running course; it said: ")
                              + said(env.root() + "/first.txt");
                else if (this->run(line) != 0
                         || said(messages)
                                != QStringLiteral("Кронавия|16|Программа ''") + title
                                       + QStringLiteral("'' уже запущена!|1"))
                    failure = QStringLiteral("a second start said: ") + said(messages);
                else if (testenv::runChild(QStringLiteral(KRONAV_BINARY_DIR "/bin/remover"), {}, work,
                                           testenv::headlessChild(env.root() + "/remover.txt"), 60000)
                             != 0
                         || said(env.root() + "/remover.txt")
                                != QStringLiteral("Кронавия|16|Сначала надо программу закрыть, а потом - удалять!|1"))
                    failure = QStringLiteral("the remover ran beside the course: ") + said(env.root() + "/remover.txt");
                else if (testenv::runChild(QStringLiteral(KRONAV_BINARY_DIR "/bin/Kronavru"), {"*" + course + "/#20"},
                                           course, testenv::headlessChild(env.root() + "/start.txt"), 60000)
                             != 0
                         || QFile::exists(env.root() + "/start.txt"))
                    failure = QStringLiteral("the start program showed its form beside the course");
                else if (first.state() != QProcess::Running)
                    failure = QStringLiteral("the course ended");
                first.kill();
                first.waitForFinished(10000);
                return failure;
            });
        ASSERT_TRUE(result.mounted) << "no mount namespace";
        EXPECT_EQ(result.failure.toStdString(), "");
        EXPECT_TRUE(QFileInfo::exists(ini(20))) << "the remover removed nothing";
    }
}

} // namespace
