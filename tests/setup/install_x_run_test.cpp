// The first run's installer in the real kronav32 on a real X display (Xvfb, no window
// manager): while the course's files are copied, the progress window's list shows the
// files as they go, on the screen's pixels as the X server holds them (xwd), not as a
// fresh render of the widgets would show them; and the full installation of the demo disc
// as scripts/run-disc.sh lays it out, also on a computer that never had the build (the
// build folder hidden). Skips, saying why, where Xvfb, xdotool or xwd is missing or no X
// server can be started.
#include "tests/tools/file_trees.h"
#include "tests/tools/hidden_build.h"
#include "tests/tools/x_run.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <csignal>
#include <functional>

namespace {

constexpr int kFiles = 60;
constexpr qint64 kFileSize = 4'000'000;

// Dark pixels (text) in an area of the screen.
int textPixels(const QImage &img, const QRect &area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += qGray(img.pixel(x, y)) < 100;
    return n;
}

class InstallOnX : public testenv::XRun {
protected:
    ~InstallOnX() override
    {
        if (m_program.state() != QProcess::NotRunning)
            ::kill(pid_t(m_program.processId()), SIGCONT); // a stopped program cannot end
    }

    // The screen once two looks in a row are the same (null if it never stands still).
    QImage stillScreen(int ms = 10000)
    {
        QElapsedTimer t;
        t.start();
        QImage before = grab();
        while (t.elapsed() < ms) {
            const QImage now = grab();
            if (!now.isNull() && now == before)
                return now;
            before = now;
        }
        return QImage();
    }

    // The demo disc as scripts/run-disc.sh lays it out: the course (its "ini" and "zast"
    // beside the "INI" the installer makes and the disc's own "ZAST"), our programs and
    // libraries in "Lib", the launcher in the root.
    QString layOutDisc()
    {
        const QString disc = env.root() + "/disc";
        testenv::copyTree(QStringLiteral(KRONAV_SOURCE_DIR "/demo/course"), disc);
        const QString lib = env.folder("disc/Lib");
        QStringList files;
        for (const char *program : {"kronav32", "Kronavru", "remover"})
            files << QStringLiteral(KRONAV_BINARY_DIR "/bin/") + program;
        for (const QFileInfo &so :
             QDir(QStringLiteral(KRONAV_BINARY_DIR "/lib")).entryInfoList({"libkronavia*.so"}, QDir::Files))
            files << so.filePath();
        files << QStringLiteral(KRONAV_BINARY_DIR "/blkcode/libblkcode32.so");
        for (const QString &file : files)
            EXPECT_TRUE(QFile::copy(file, lib + '/' + QFileInfo(file).fileName())) << file.toStdString();
        EXPECT_TRUE(QFile::copy(QStringLiteral(KRONAV_BINARY_DIR "/bin/Kronav20"), disc + "/Kronav20"));
        return disc;
    }

    // A first run's surroundings: a home of its own, the boxes written to messages.txt
    // (read back by boxes()), the script's commands traced.
    QProcessEnvironment firstRunEnvironment(const QString &home)
    {
        QProcessEnvironment e = xEnvironment();
        e.insert("HOME", home);
        e.insert("KRONAV_TEST_MESSAGES", messagesFile());
        e.insert("KRONAV_TRACE", "commands");
        return e;
    }
    // A value of a desktop entry.
    static QString entryValue(const QString &file, const QString &key)
    {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return QString();
        for (const QString &line : QString::fromUtf8(f.readAll()).split(u'\n'))
            if (line.startsWith(key + u'='))
                return line.mid(key.size() + 1);
        return QString();
    }
    // The first start's installer, which the program just started shows: "Начать
    // установку" with what it offers (the minimal installation), until the classroom; then
    // the program is ended.
    void installAsOfferedToTheClassroom()
    {
        const QString inst = windowShown(QStringLiteral("Кронавия. Тарвион"), kStartMs);
        ASSERT_FALSE(inst.isEmpty()) << "no installer window: " << m_program.readAllStandardOutput().toStdString()
                                     << m_program.readAllStandardError().toStdString();
        waitUntilDrawn(inst);
        xdotool({"mousemove", "--window", inst, "120", "262", "click", "1"}); // "Начать установку"
        ASSERT_TRUE(traceReaches(QStringLiteral("kronav commands: Klass"), 240000))
            << m_trace.toStdString() << boxes().toStdString();
        m_program.kill();
        m_program.waitForFinished(10000);
    }

    // The group's item "Удаление программы", run as a desktop runs it (its Exec in its
    // Path), shows the remover's window, whose "Удалить" takes the work folder, the
    // remover in it and the item away. The window is saved as build/screenshots/<shot>.png.
    void removeThroughTheItem(const QProcessEnvironment &e, const QString &work, const QString &shot)
    {
        const QString item = env.root() + "/xdg/data/applications/kronavia20-remover.desktop";
        const auto value = [&item](const QString &key) { return entryValue(item, key); };
        const QStringList command = QProcess::splitCommand(value("Exec"));
        ASSERT_EQ(command.join(u' ').toStdString(), (work + "/remover #20").toStdString());
        ASSERT_EQ(value("Path").toStdString(), work.toStdString());
        QProcess remover;
        remover.setProcessEnvironment(e);
        remover.setWorkingDirectory(value("Path"));
        remover.start(command.first(), command.mid(1));
        ASSERT_TRUE(remover.waitForStarted(10000));
        const QString window = windowShown(QStringLiteral("Удаление программы"));
        ASSERT_FALSE(window.isEmpty()) << "no remover window: " << remover.readAllStandardError().toStdString();
        // "Удалить": 1335 x 375 twips at 2460, 1812; clicked once its caption is drawn.
        const QRect removeButton(164, 121, 89, 25);
        QElapsedTimer drawn;
        drawn.start();
        QImage shown;
        do {
            shown = grabOf(window);
        } while ((shown.isNull() || textPixels(shown, removeButton) < 30) && drawn.elapsed() < 30000);
        shown.save(QStringLiteral(KRONAV_BINARY_DIR "/screenshots/") + shot + QStringLiteral(".png"));
        xdotool({"mousemove", "--window", window, "208", "133", "click", "1"});
        ASSERT_TRUE(remover.waitForFinished(60000));
        EXPECT_TRUE(boxes().contains("|Процедура удаления завершена.|")) << boxes().toStdString();
        EXPECT_FALSE(boxes().contains("Не удалось")) << boxes().toStdString();
        EXPECT_FALSE(QFileInfo::exists(work));
        EXPECT_FALSE(QFileInfo::exists(item));
    }
    QString messagesFile() const { return env.root() + "/messages.txt"; }
    QString boxes() const
    {
        QFile f(messagesFile());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

// The blue of the copy window's headline (its bold letters).
int bluePixels(const QImage &img)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            n += c.blue() > 150 && c.red() < 90 && c.green() < 90;
        }
    return n;
}

// The first run's installer, with no window manager and under openbox: the X screen shows
// the form where the window stands, as the window's own image holds it (under openbox it
// once stood black on the screen, the form only in the window's own image).
TEST_F(InstallOnX, TheInstallerStandsDrawnOnTheScreenWithAndWithoutAWindowManager)
{
    const QString course = env.folder("course");
    env.writeFile("course/main.scr", "End\r\n");
    withAndWithoutWindowManager([&](bool withManager) {
        QProcessEnvironment e = xEnvironment();
        e.insert("HOME", env.folder(withManager ? "home_wm" : "home")); // a first run each time
        e.insert("KRONAV_TEST_MESSAGES", env.root() + "/messages.txt");
        const QString inst = startFirstRun(e, course);
        ASSERT_FALSE(inst.isEmpty()) << "no installer window";
        const QImage own = grabOf(inst);
        const QRect place = geometry(inst);
        ASSERT_FALSE(own.isNull());
        ASSERT_EQ(own.size(), place.size());
        // The form: its light face and the dark letters of its captions.
        int light = 0, dark = 0;
        for (int y = 0; y < own.height(); ++y)
            for (int x = 0; x < own.width(); ++x) {
                light += qGray(own.pixel(x, y)) > 200;
                dark += qGray(own.pixel(x, y)) < 100;
            }
        ASSERT_GT(light, own.width() * own.height() / 2) << "the window's own image holds no form";
        ASSERT_GT(dark, 500) << "the window's own image holds no captions";
        const auto differing = [&](const QImage &shot) {
            if (shot.isNull())
                return own.width() * own.height();
            const QImage there = shot.copy(place);
            int n = 0;
            for (int y = 0; y < own.height(); ++y)
                for (int x = 0; x < own.width(); ++x)
                    n += there.pixel(x, y) != own.pixel(x, y);
            return n;
        };
        // A blinking caret aside.
        const QImage screen = screenWhere([&](const QImage &shot) { return differing(shot) <= 200; });
        const QImage last = screen.isNull() ? grab() : screen;
        if (!last.isNull())
            last.save(
                QStringLiteral(KRONAV_BINARY_DIR "/screenshots/install_on_screen%1.png").arg(withManager ? "_wm" : ""));
        EXPECT_FALSE(screen.isNull()) << "the screen does not show the installer's form where it stands: "
                                      << differing(last) << " of " << own.width() * own.height() << " pixels differ at "
                                      << place.x() << "," << place.y();
        m_program.kill();
        m_program.waitForFinished(10000);
    });
}

// A work folder typed below a plain file: "Начать установку" says the folder cannot be
// used, and the installer stays on the screen for another one; the course is not entered
// with no work folder.
TEST_F(InstallOnX, AWorkFolderBelowAFileIsSaidAndTheInstallerStays)
{
    const QString course = env.folder("course");
    env.writeFile("course/main.scr", "Klass\r\nEnd\r\n");
    env.writeFile("course/R1/P1.scr", "x");
    env.writeFile("plain.txt", "a file");
    const QString folder = env.root() + "/plain.txt/KRONAV20";
    QProcessEnvironment e = firstRunEnvironment(env.folder("home"));
    const QString inst = startFirstRun(e, course);
    ASSERT_FALSE(inst.isEmpty()) << "no installer window: " << m_program.readAllStandardError().toStdString();
    // WORKDIR: 3900 x 330 twips at 2400, 960; its text replaced by the folder typed.
    xdotool({"mousemove", "--window", inst, "290", "75", "click", "1"});
    xdotool({"key", "--window", inst, "ctrl+a"});
    xdotool({"type", "--window", inst, "--delay", "30", folder});
    xdotool({"mousemove", "--window", inst, "120", "262", "click", "1"}); // "Начать установку"
    const QString said = QStringLiteral("|16|Рабочий каталог ") + folder
                         + QStringLiteral(" нельзя использовать: на пути к нему находится файл ") + env.root()
                         + QStringLiteral("/plain.txt, а не каталог. Задайте другой рабочий каталог.|");
    QElapsedTimer t;
    t.start();
    while (!boxes().contains(said) && t.elapsed() < 30000)
        QThread::msleep(50);
    EXPECT_TRUE(boxes().contains(said)) << boxes().toStdString();
    // The form is still up and drawn where it stood; the course was not entered.
    EXPECT_EQ(windowOf(QStringLiteral("Кронавия. Тарвион")), inst);
    const QImage form = grabOf(inst);
    ASSERT_FALSE(form.isNull());
    form.save(QStringLiteral(KRONAV_BINARY_DIR "/screenshots/install_unusable_work_folder.png"));
    EXPECT_GT(textPixels(form, QRect(40, 248, 160, 28)), 30) << "the button's caption";
    readTrace();
    EXPECT_FALSE(m_trace.contains("kronav commands: Klass")) << m_trace.toStdString();
    EXPECT_EQ(m_program.state(), QProcess::Running);
    QFile settings(env.root() + "/windows/KRONAV20.INI");
    EXPECT_FALSE(settings.open(QIODevice::ReadOnly) && settings.readAll().contains("VDIR=")) << "no work folder stored";
    m_program.kill();
    m_program.waitForFinished(10000);
}

// A slow disc: between two looks half a second apart the program runs only until two more
// files are under way, and the screen is read in the pause, so the copy still runs at
// every look whatever the speed and the load of this machine. The X server keeps what the
// program drew meanwhile.
TEST_F(InstallOnX, TheCopyWindowListsTheFilesAsTheyAreCopied)
{
    const QString course = env.folder("course");
    env.writeFile("course/main.scr", "End\r\n");
    const QByteArray block(int(kFileSize), 'k');
    for (int i = 1; i <= kFiles; ++i)
        env.writeFile(QStringLiteral("course/R1/part%1.dat").arg(i, 2, 10, QChar(u'0')), block);
    // The first run: no settings file, so the installer comes up and offers a work folder
    // in the home folder.
    QProcessEnvironment e = xEnvironment();
    e.insert("HOME", env.folder("home"));
    e.insert("KRONAV_TEST_MESSAGES", env.root() + "/messages.txt");
    const QString inst = startFirstRun(e, course);
    ASSERT_FALSE(inst.isEmpty()) << "no installer window: " << m_program.readAllStandardError().toStdString();
    // "Начать установку": 2400 x 420 twips at 600, 3720.
    xdotool({"mousemove", "--window", inst, "120", "262", "click", "1"});

    const pid_t pid = pid_t(m_program.processId());
    const QString target = env.root() + "/home/KRONAV20/R1";
    QElapsedTimer t;
    t.start();
    QString wait;
    ::kill(pid, SIGSTOP);
    while (wait.isEmpty() && t.elapsed() < 20000) {
        ::kill(pid, SIGCONT);
        QThread::msleep(20);
        ::kill(pid, SIGSTOP);
        for (const QString &id : windowsOf(QString()))
            if (geometry(id).size() == QSize(483, 209)) // FR_Wait: 7248 x 3132 twips
                wait = id;
    }
    ASSERT_FALSE(wait.isEmpty()) << "no copy window; windows: " << windowsOf(QString()).join(u' ').toStdString()
                                 << "; copied " << QDir(target).entryList(QDir::Files).size();
    const QRect frame = geometry(wait);
    // List1: 6900 x 1680 twips at 120, 540, inside its frame.
    const QRect list = QRect(frame.left() + 8 + 3, frame.top() + 36 + 3, 460 - 6 - 20, 112 - 6);
    // Label1, the headline: 6900 x 330 twips at 120, 120.
    const QRect headline = QRect(frame.left() + 8, frame.top() + 8, 460, 22);

    const auto filesThere = [&target] { return int(QDir(target).entryList(QDir::Files).size()); };
    QList<QImage> rows, headlines;
    QList<int> copied;
    for (int look = 0; look < 4; ++look) {
        const int before = filesThere();
        QElapsedTimer ran;
        ran.start();
        ::kill(pid, SIGCONT);
        while (filesThere() < before + 2 && filesThere() < kFiles && ran.elapsed() < 5000)
            QThread::msleep(2);
        ::kill(pid, SIGSTOP);
        if (look == 0)
            continue; // the first lines may still be on their way
        // The stopped installer draws no more once the X server has done what it sent.
        const QImage shot = stillScreen();
        ASSERT_FALSE(shot.isNull());
        shot.copy(frame).save(QStringLiteral(KRONAV_BINARY_DIR "/screenshots/install_copy_%1.png").arg(look));
        copied << filesThere();
        rows << shot.copy(list);
        headlines << shot.copy(headline);
    }
    ::kill(pid, SIGCONT);
    for (int i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(QStringLiteral("look %1, %2 files copied").arg(i + 1).arg(copied[i]).toStdString());
        EXPECT_LT(copied[i], kFiles) << "the copy ended before the look: nothing to judge";
        EXPECT_GT(textPixels(rows[i], rows[i].rect()), 200) << "the list shows no lines";
        EXPECT_GT(bluePixels(headlines[i]), 100) << "no headline over the list";
        if (i > 0) {
            EXPECT_TRUE(rows[i] != rows[i - 1]) << "the list's lines did not move on with the copy";
        }
    }
    m_program.waitForFinished(30000);
}

// The demo disc as scripts/run-disc.sh lays it out. "Полная установка" into a program
// folder of its own: the completion message, every file of the disc's three folder levels
// in the program folder (a case-blind comparison), and the next start goes to the
// classroom.
TEST_F(InstallOnX, TheFullInstallationOfTheDemoDiscCopiesEveryFileAndTheNextStartGoesToTheClassroom)
{
    const QString disc = layOutDisc();
    ASSERT_FALSE(HasFailure());
    const QString home = env.folder("home");
    const QString program = home + "/Kronavia";
    QProcessEnvironment e = firstRunEnvironment(home);
    QString trace;
    // Starts the course from the disc and waits until its main script opens the classroom
    // (the commands trace says so), or until the program ends.
    const auto startAndReachTheClassroom = [&](const std::function<void()> &meanwhile) {
        trace.clear();
        m_program.setProcessEnvironment(e);
        m_program.setWorkingDirectory(disc);
        m_program.start(QStringLiteral(KRONAV_BINARY_DIR "/bin/kronav32"), {"*" + disc + "#20"});
        if (!m_program.waitForStarted(10000))
            return false;
        meanwhile();
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 240000 && m_program.state() == QProcess::Running) {
            m_program.waitForReadyRead(100);
            trace += QString::fromUtf8(m_program.readAllStandardError());
            if (trace.contains(QStringLiteral("kronav commands: Klass")))
                break;
        }
        const bool reached = trace.contains(QStringLiteral("kronav commands: Klass"));
        m_program.kill();
        m_program.waitForFinished(10000);
        return reached;
    };

    // The first start: the installer. "Полная установка", the program folder typed over
    // the one offered, the work folder as offered, "Начать установку".
    const bool first = startAndReachTheClassroom([&] {
        const QString inst = windowShown(QStringLiteral("Кронавия. Тарвион"));
        ASSERT_FALSE(inst.isEmpty()) << "no installer window";
        waitUntilDrawn(inst);
        xdotool({"mousemove", "--window", inst, "20", "130", "click", "1"}); // Option2: 120, 1800 twips
        // TCurdir: 3900 x 330 twips at 2400, 540.
        xdotool({"mousemove", "--window", inst, "290", "47", "click", "1"});
        xdotool({"key", "ctrl+a"});
        xdotool({"type", "--delay", "5", program});
        xdotool({"mousemove", "--window", inst, "120", "262", "click", "1"}); // "Начать установку"
    });
    EXPECT_TRUE(first) << "the first start did not reach the classroom: " << trace.toStdString()
                       << boxes().toStdString();
    EXPECT_TRUE(boxes().contains("|Полная установка завершена.|")) << boxes().toStdString();
    EXPECT_FALSE(boxes().contains("Не удалось")) << boxes().toStdString();

    QStringList onDisc = testenv::filesUnder(disc, 4); // the root and three folder levels below it
    ASSERT_GT(onDisc.size(), 100);
    EXPECT_EQ(testenv::missingCaseBlind(onDisc, program), QStringList());
    // One folder of each name: the disc's "ini" went into the "INI" made first.
    EXPECT_EQ(QDir(program).entryList({"ini"}, QDir::Dirs), QStringList{"INI"});
    EXPECT_EQ(QDir(program).entryList({"zast"}, QDir::Dirs).size(), 1);
    EXPECT_TRUE(QFileInfo(home + "/KRONAV20/lib/kronav32").isExecutable());

    // The next start counts as installed: no installer, straight to the classroom.
    QFile::remove(messagesFile());
    EXPECT_TRUE(startAndReachTheClassroom([] {})) << trace.toStdString() << boxes().toStdString();
    EXPECT_EQ(boxes(), QString());
}

// The disc as scripts/run-disc.sh lays it out, and the main program as the start program
// leaves it: a copy in the system folder beside our libraries, with no remover of ours
// there. After "Минимальная установка" the group's item "Удаление программы" removes it.
TEST_F(InstallOnX, TheMinimalInstallationOfTheDiscLeavesARemoverItemThatRemovesIt)
{
    const QString disc = layOutDisc();
    ASSERT_FALSE(HasFailure());
    const QString system = env.folder("system"); // the test's KRONAV_SYSTEM_DIR
    for (const QFileInfo &file : QDir(disc + "/Lib").entryInfoList({"kronav32", "*.so"}, QDir::Files))
        ASSERT_TRUE(QFile::copy(file.filePath(), system + '/' + file.fileName()));
    const QString home = env.folder("home");
    const QString work = home + "/KRONAV20"; // as offered
    QProcessEnvironment e = firstRunEnvironment(home);
    m_program.setProcessEnvironment(e);
    m_program.setWorkingDirectory(disc);
    m_program.start(system + "/kronav32", {"*" + disc + "#20"});
    ASSERT_TRUE(m_program.waitForStarted(10000));
    installAsOfferedToTheClassroom();
    ASSERT_FALSE(HasFatalFailure());
    removeThroughTheItem(e, work, QStringLiteral("install_remover"));
}

// The README's way: scripts/run.sh, once it has built, starts the program from the build
// folder on the demo course in the source tree through scripts/start-demo.sh, which this
// test runs. The first start's installer, "Начать установку" with the minimal
// installation and the work folder the script named, copies the remover from beside the
// program, so the group gets its item "Удаление программы", which removes the work
// folder and itself; the course in the source tree stays as it was.
TEST_F(InstallOnX, TheRunScriptsFirstStartInstallsARemoverItemThatRemovesIt)
{
    const QString demo = QStringLiteral(KRONAV_SOURCE_DIR "/demo/course");
    const auto listing = [&demo] {
        QStringList entries; // every file and folder, a file with its time
        QDirIterator it(demo, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo entry(it.next());
            entries << entry.filePath()
                           + (entry.isFile() ? u' ' + QString::number(entry.lastModified().toMSecsSinceEpoch())
                                             : QString());
        }
        entries.sort();
        return entries;
    };
    const QStringList before = listing();
    ASSERT_GT(before.size(), 100);
    const QString home = env.folder("home");
    QProcessEnvironment e = firstRunEnvironment(home);
    e.insert("BUILD_DIR", QStringLiteral(KRONAV_BINARY_DIR));
    const QString work = e.value("XDG_DATA_HOME") + "/kronavia/work"; // as the script names it
    ASSERT_TRUE(work.startsWith(env.root())) << work.toStdString();
    m_program.setProcessEnvironment(e);
    m_program.start(QStringLiteral("bash"), {QStringLiteral(KRONAV_SOURCE_DIR "/scripts/start-demo.sh")});
    ASSERT_TRUE(m_program.waitForStarted(10000));
    installAsOfferedToTheClassroom();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(boxes().contains("Не удалось")) << boxes().toStdString();
    EXPECT_TRUE(QFileInfo(work + "/remover").isExecutable());

    removeThroughTheItem(e, work, QStringLiteral("install_run_remover"));
    EXPECT_EQ(listing(), before) << "the first start changed the course in the source tree";
}

// The disc and what its installation leaves, on a computer that never had the build: each
// program runs in a namespace of its own where an empty file system lies over the build
// folder, so our libraries are found only where the disc and the installation put them.
class DiscWithoutTheBuild : public InstallOnX {
protected:
    void SetUp() override
    {
        InstallOnX::SetUp();
        if (IsSkipped())
            return;
        const QString why = testenv::buildCannotBeHidden();
        if (!why.isEmpty())
            GTEST_SKIP() << why.toStdString();
    }

    // The start program's form, then "Да": the first visible window of the course's title,
    // drawn. Its id, or empty when none came.
    QString answerTheStartForm()
    {
        const QString start = windowShown(kTitle, 90000);
        if (start.isEmpty())
            return QString();
        waitUntilDrawn(start);
        xdotool({"mousemove", "--window", start, "76", "108", "click", "1"}); // "Да": 1812 x 612 twips at 240, 1320
        return start;
    }

    // Runs the command of a desktop entry (its Exec in its Path) or the disc's launcher with
    // the build hidden, says "Да" on the start form and, on the first run, installs as
    // `install` does in the installer's window; true once the main script opens the
    // classroom. The run is ended then.
    bool reachTheClassroom(const QStringList &command, const QString &folder,
                           const std::function<void(const QString &installer)> &install = {})
    {
        QFile::remove(m_traceFile);
        if (!m_run.start(command.first(), command.mid(1), folder, m_environment)) {
            ADD_FAILURE() << "not started: " << command.join(u' ').toStdString();
            return false;
        }
        const QString start = answerTheStartForm();
        if (start.isEmpty()) {
            ADD_FAILURE() << "no start form: " << m_run.failure().toStdString() << m_run.trace().toStdString();
            return false;
        }
        if (install) {
            // The installer has the course's title too; the start form is gone by then.
            QString installer;
            QElapsedTimer t;
            t.start();
            while (installer.isEmpty() && t.elapsed() < 90000) {
                for (const QString &id : windowsOf(kTitle))
                    if (id != start)
                        installer = id;
                QThread::msleep(200);
            }
            if (installer.isEmpty()) {
                ADD_FAILURE() << "no installer window: " << m_run.trace().toStdString() << boxes().toStdString();
                return false;
            }
            waitUntilDrawn(installer);
            install(installer);
        }
        const bool reached = m_run.traceReaches(QStringLiteral("kronav commands: Klass"), 240000);
        EXPECT_TRUE(reached) << command.join(u' ').toStdString() << ": " << m_run.trace().toStdString()
                             << boxes().toStdString();
        m_run.end();
        return reached;
    }

    // The whole way of a school's computer: the disc's launcher to the classroom through
    // the installation (minimal or full), the course's menu item and the desktop shortcut
    // to the classroom, and the remover's item, which removes what it should.
    void installAndUseTheItems(bool full)
    {
        const QString disc = layOutDisc();
        ASSERT_FALSE(HasFailure());
        const QString home = env.folder("home");
        const QString work = home + "/KRONAV20"; // as offered; a full installation's program folder too
        const QString system = env.root() + "/system";
        m_environment = firstRunEnvironment(home);

        ASSERT_TRUE(reachTheClassroom({disc + "/Kronav20"}, disc, [&](const QString &installer) {
            if (full)
                xdotool({"mousemove", "--window", installer, "20", "130", "click", "1"}); // Option2
            xdotool({"mousemove", "--window", installer, "120", "262", "click", "1"}); // "Начать установку"
        }));
        EXPECT_EQ(boxes().contains("|Полная установка завершена.|"), full) << boxes().toStdString();
        // What the chain put into the system folder: the start program, the main program and
        // our libraries beside them.
        for (const char *file : {"Kronavru", "kronav32", "libkronavia.so", "libblkcode32.so"})
            EXPECT_TRUE(QFileInfo(system + '/' + file).isFile()) << file;

        const QString apps = env.root() + "/xdg/data/applications/";
        const QString launcher = (full ? work : disc) + "/Kronav20";
        const QString shortcut = env.root() + "/xdg/desktop/" + kTitle + ".desktop";
        for (const QString &entry : {apps + "kronavia20-course.desktop", shortcut}) {
            SCOPED_TRACE(entry.toStdString());
            const QStringList command = QProcess::splitCommand(entryValue(entry, "Exec"));
            ASSERT_EQ(command, QStringList{launcher});
            EXPECT_TRUE(reachTheClassroom(command, entryValue(entry, "Path")));
        }

        const QString item = apps + "kronavia20-remover.desktop";
        const QStringList command = QProcess::splitCommand(entryValue(item, "Exec"));
        ASSERT_EQ(command, (QStringList{work + "/remover", "#20"}));
        QFile::remove(messagesFile());
        ASSERT_TRUE(m_run.start(command.first(), command.mid(1), entryValue(item, "Path"), m_environment));
        const QString window = windowShown(QStringLiteral("Удаление программы"), 90000);
        ASSERT_FALSE(window.isEmpty()) << "no remover window: " << m_run.failure().toStdString()
                                       << m_run.trace().toStdString();
        waitUntilDrawn(window);
        xdotool({"mousemove", "--window", window, "208", "133", "click", "1"}); // "Удалить"
        QElapsedTimer t;
        t.start();
        while (!boxes().contains("|Процедура удаления завершена.") && t.elapsed() < 60000)
            QThread::msleep(100);
        m_run.end();
        EXPECT_TRUE(boxes().contains("|Процедура удаления завершена.|")) << boxes().toStdString();
        EXPECT_FALSE(QFileInfo::exists(work)) << "the work folder, its remover and its libraries";
        for (const QString &gone : {item, apps + "kronavia20-course.desktop", shortcut, system + "/Kronavru",
                                    system + "/kronav32", env.root() + "/windows/KRONAV20.INI"})
            EXPECT_FALSE(QFileInfo::exists(gone)) << gone.toStdString();
        EXPECT_TRUE(QFileInfo(disc + "/Kronav20").isFile()) << "the disc is never touched";
    }

    const QString kTitle = QStringLiteral("Кронавия. Тарвион");
    QString m_traceFile = env.root() + "/trace.txt";
    testenv::HiddenBuildRun m_run{m_traceFile};
    QProcessEnvironment m_environment;
};

TEST_F(DiscWithoutTheBuild, TheDiscTheMinimalInstallationsItemsAndItsRemoverRunWithoutTheBuild)
{
    installAndUseTheItems(false);
}

TEST_F(DiscWithoutTheBuild, TheDiscTheFullInstallationsItemsAndItsRemoverRunWithoutTheBuild)
{
    installAndUseTheItems(true);
}

} // namespace
