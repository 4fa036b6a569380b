// The removal program's window in this process: captions by edition, the removals that a
// real click on "Удалить" runs, and the guards that keep a work folder which is not
// plainly the course's own.
#include "platform/files/profile.h"
#include "remover/fr_removerall.h"
#include "remover/removal.h"
#include "remover/remover_command.h"
#include "setup/program_group.h"
#include "shell/course.h"
#include "shell/folders.h"
#include "shell/state.h"
#include "shell/writable_state.h"
#include "tests/tools/testenv.h"

#include <QDir>
#include <QDirIterator>
#include <QMap>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <gmock/gmock.h>

#include <memory>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void click(QWidget *w) { QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center()); }
// A check box toggles only where its box or caption is: its box at the left.
void clickBox(QWidget *w) { QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(6, w->height() / 2)); }

class RemoverWindow : public testenv::Test {
protected:
    void SetUp() override { m_cwd = QDir::currentPath(); }
    void TearDown() override
    {
        QDir::setCurrent(m_cwd);
        if (!m_home.isNull())
            qputenv("HOME", m_home);
    }
    // The settings file of an edition with the work folder.
    QString settings(int edition, const QString &workFolder) const
    {
        const QString path = env.root() + "/windows/KRONAV" + QString::number(edition) + ".INI";
        EXPECT_TRUE(plat::writeProfileString(path, "VemraSoft", "VDIR", workFolder));
        return path;
    }
    std::unique_ptr<FR_RemoverallForm> open(const QString &commandLine) const
    {
        auto form = std::make_unique<FR_RemoverallForm>(commandLine);
        form->Load();
        if (!form->Ended())
            form->Show();
        return form;
    }
    void setHome(const QString &home)
    {
        if (m_home.isNull())
            m_home = qgetenv("HOME");
        qputenv("HOME", home.toUtf8());
    }
    // A marked work folder with pupils' files in it.
    QString workTree(const QString &relative) const
    {
        const QString work = env.root() + '/' + relative;
        shell::MakeWorkFolder(work);
        env.writeFile(relative + "/USERS/P1.ini", "pupil");
        env.writeFile(relative + "/USERS/P1/R1/task.rft", "#1~1~x");
        return work;
    }
    // Dark (text) pixels in a rectangle of the shot given in twips.
    static int ink(const QImage &shot, const QRect &twips)
    {
        int n = 0;
        for (int y = twips.top() / 15; y < (twips.top() + twips.height()) / 15 && y < shot.height(); ++y)
            for (int x = twips.left() / 15; x < (twips.left() + twips.width()) / 15 && x < shot.width(); ++x)
                n += QColor(shot.pixel(x, y)).lightness() < 90 ? 1 : 0;
        return n;
    }

private:
    QString m_cwd;
    QByteArray m_home;
};

TEST(RemoverCommand, TheLineGivesTheEditionAndTheModeWord)
{
    struct Case {
        const char *line;
        int edition;
        const char *mode;
    };
    const Case cases[] = {
        {"", 20, ""},
        {"#19", 19, ""},
        {"#20.", 20, ""},
        {"Exit.", 20, "Exit"},
        {"Exit", 20, "Exit"},
        {"Exit#18.", 18, "Exit"},
        {"Other #18", 18, "Other"},
        {"#19abc", 19, ""},
        {"#", 0, ""},
        {".", 20, ""},
    };
    for (const Case &c : cases) {
        const RemoverCommandLine r = ParseRemoverCommandLine(QString::fromUtf8(c.line));
        EXPECT_EQ(r.EditionNumber, c.edition) << c.line;
        EXPECT_EQ(r.Mode, QString::fromUtf8(c.mode)) << c.line;
    }
}

TEST_F(RemoverWindow, CaptionsNameTheEditionsCourseSettingsFileAndWorkFolder)
{
    const QString work19 = workTree("work19");
    const QString ini19 = settings(19, work19);
    settings(20, workTree("work20"));
    auto form = open("#19");
    ASSERT_FALSE(form->Ended());
    EXPECT_EQ(form->Caption(), "Удаление программы \"Кронавия. Мерисан\"");
    EXPECT_EQ(form->ChProg->Caption(), "Удалить программу \"Кронавия. Мерисан\".");
    EXPECT_EQ(form->ChVDIR->Caption(), "Удалить каталог \"" + work19 + "\" и все файлы, размещенные в нём.");
    EXPECT_EQ(form->ChJourn->Caption(), "Удалить файл настроек  (\"" + ini19 + "\").");
    EXPECT_EQ(form->ChGroup->Caption(), "Удалить группу программ \"Кронавия\".");
    const int checked[] = {form->ChProg->Value(), form->ChVDIR->Value(), form->ChJourn->Value(),
                           form->ChGroup->Value()};
    EXPECT_THAT(checked, ::testing::ElementsAre(1, 1, 1, 0));
    EXPECT_TRUE(form->ChVDIR->isVisible());

    auto twenty = open("#20.");
    EXPECT_EQ(twenty->Caption(), "Удаление программы \"Кронавия. Тарвион\"");
    EXPECT_TRUE(twenty->ChJourn->Caption().contains("KRONAV20.INI"));
    EXPECT_TRUE(twenty->ChVDIR->Caption().contains(env.root() + "/work20\""));
}

TEST_F(RemoverWindow, DeleteRemovesTheEditionsItemsTheWorkTreeAndTheSettingsButKeepsTheGroup)
{
    // The installer's entries of editions 20 and 19.
    shell::writableState().EditionNumber = 19;
    shell::SetCourseTitle();
    setup::AddProgramItem("course", shell::state().CourseTitle, {"/x/Kronav19"});
    const QString other = setup::ProgramItemPath("course");
    shell::writableState().EditionNumber = 20;
    shell::SetCourseTitle();
    setup::CreateCourseGroup();
    QStringList items;
    for (const char *id : {"course", "readme", "metod", "remover"}) {
        setup::AddProgramItem(id, id, {"/x/y"});
        items << setup::ProgramItemPath(id);
    }
    setup::CreateDesktopShortcut(env.root() + "/course");
    const QString shortcut = setup::DesktopShortcutPath();
    ASSERT_TRUE(QFileInfo(shortcut).isFile());
    env.writeFile(QDir(env.root()).relativeFilePath(setup::CourseIconPath()), "png");
    const QString system = env.root() + "/system";
    env.writeFile("system/Kronavru", "s");
    env.writeFile("system/kronav32", "m");
    env.writeFile("system/libblkcode32.so", "l");

    const QString work = workTree("work");
    env.writeFile("work/USERS/P1/R1/read-only.rft", "r");
    QFile::setPermissions(work + "/USERS/P1/R1/read-only.rft", QFileDevice::ReadOwner);
    QDir().mkpath(work + "/locked/inner");
    env.writeFile("work/locked/inner/f.txt", "f");
    QFile::setPermissions(work + "/locked", QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // Links inside the tree to an outside folder and file go as links only.
    const QString outside = env.folder("outside");
    env.writeFile("outside/keep.txt", "keep");
    QFile::link(outside, work + "/USERS/P1/outside-folder");
    QFile::link(outside + "/keep.txt", work + "/outside-file");
    const QString ini = settings(20, work);
    QDir::setCurrent(work);

    auto form = open("#20");
    ASSERT_FALSE(form->Ended());
    QTest::qWait(50);
    const QImage shot = form->grab().toImage();
    QDir().mkpath(QStringLiteral(KRONAV_BINARY_DIR "/screenshots"));
    shot.save(QStringLiteral(KRONAV_BINARY_DIR "/screenshots/remover.png"));
    EXPECT_GT(ink(shot, {372, 240, 7032, 192}), 40) << "ChProg";
    EXPECT_GT(ink(shot, {372, 600, 7452, 255}), 40) << "ChVDIR";
    EXPECT_GT(ink(shot, {372, 960, 5895, 255}), 40) << "ChJourn";
    EXPECT_GT(ink(shot, {2460, 1812, 1335, 375}), 20) << "Удалить";

    clickBox(form->ChGroup);
    clickBox(form->ChGroup); // on and off again: the group stays
    EXPECT_EQ(form->ChGroup->Value(), 0);
    click(form->Command1);

    EXPECT_TRUE(form->Ended());
    EXPECT_FALSE(form->isVisible());
    ASSERT_EQ(env.answers.records().size(), 1u);
    EXPECT_EQ(env.answers.records()[0].line().toStdString(), "Кронавия|0|Процедура удаления завершена.|1");
    for (const QString &item : items)
        EXPECT_FALSE(QFileInfo::exists(item)) << item.toStdString();
    EXPECT_FALSE(QFileInfo::exists(shortcut));
    EXPECT_FALSE(QFileInfo::exists(setup::CourseIconPath())) << "the items' icon goes with them";
    EXPECT_TRUE(QFileInfo::exists(other)) << "another edition's item stays";
    for (const QString &file : setup::CourseGroupFiles())
        EXPECT_TRUE(QFileInfo::exists(file)) << file.toStdString();
    EXPECT_FALSE(QFileInfo::exists(system + "/Kronavru"));
    EXPECT_FALSE(QFileInfo::exists(system + "/kronav32"));
    EXPECT_TRUE(QFileInfo::exists(system + "/libblkcode32.so")) << "libraries go only in the Exit mode";
    EXPECT_FALSE(QFileInfo::exists(ini));
    EXPECT_FALSE(QFileInfo::exists(work));
    EXPECT_TRUE(QFileInfo(outside + "/keep.txt").isFile());
    EXPECT_EQ(QDir::currentPath(), env.root() + "/windows");
}

TEST_F(RemoverWindow, CancelAndTheCloseBoxRemoveNothing)
{
    const QString work = workTree("work");
    const QString ini = settings(20, work);
    env.writeFile("system/Kronavru", "s");
    auto cancelled = open("");
    click(cancelled->Command2);
    EXPECT_TRUE(cancelled->Ended());
    auto closed = open("");
    closed->close();
    EXPECT_TRUE(closed->Ended());
    EXPECT_TRUE(env.answers.records().empty());
    EXPECT_TRUE(QFileInfo::exists(work + "/USERS/P1/R1/task.rft"));
    EXPECT_TRUE(QFileInfo::exists(ini));
    EXPECT_TRUE(QFileInfo::exists(env.root() + "/system/Kronavru"));
}

TEST_F(RemoverWindow, AWorkFolderThatIsNotPlainlyTheCoursesOwnIsKept)
{
    struct Case {
        const char *name;
        QString stored; // the settings' value
        QString keep;   // a file that must stay
        bool clickDelete;
    };
    const QString home = workTree("home");
    setHome(home);
    const QString unmarked = env.folder("unmarked");
    env.writeFile("unmarked/USERS/P1.ini", "p");
    const QString target = workTree("target");
    QFile::link(target, env.root() + "/link");
    const QString above = workTree("above");
    qputenv("KRONAV_DESKTOP_DIR", (above + "/Desktop").toUtf8());
    QDir().mkpath(above + "/Desktop");
    const Case cases[] = {
        {"the root", "/", "", false},
        {"the home folder", home, home + "/USERS/P1.ini", true},
        {"a folder above the desktop", above + "/", above + "/USERS/P1.ini", true},
        {"no marker", unmarked, unmarked + "/USERS/P1.ini", true},
        {"a link to a marked folder", env.root() + "/link", target + "/USERS/P1.ini", true},
        {"a network share", "\\\\server\\share", "", true},
        {"a relative path", "work", "", true},
    };
    for (const Case &c : cases) {
        settings(20, c.stored);
        auto form = open("#20");
        ASSERT_FALSE(form->Ended()) << c.name;
        EXPECT_FALSE(form->ChVDIR->isVisible()) << c.name;
        EXPECT_EQ(form->ChVDIR->Value(), 0) << c.name;
        EXPECT_FALSE(form->WorkFolderRefusalReason().isEmpty()) << c.name;
        const QImage shot = form->grab().toImage();
        EXPECT_EQ(ink(shot, {372, 600, 7452, 255}), 0) << c.name;
        if (c.clickDelete) {
            clickBox(form->ChJourn); // the settings file stays for the next case
            click(form->Command1);
            EXPECT_TRUE(form->Ended()) << c.name;
        }
        if (!c.keep.isEmpty()) {
            EXPECT_TRUE(QFileInfo(c.keep).isFile()) << c.name;
        }
        env.answers.clear();
    }
    EXPECT_TRUE(QFileInfo(home + "/.kronavia-work").isFile());
}

// A teacher's folder named as the work folder holds eleven files of the teacher's own and
// what "cp -r" of a work folder brought along, its marker too; another holds the fixed
// marker text of older versions. Both are kept, and the window says why; the folder the
// program made is still removed.
TEST_F(RemoverWindow, AFolderWhoseMarkerWasCopiedFromElsewhereIsKeptAndTheProgramsOwnIsRemoved)
{
    const QString made = workTree("made");
    const QString teacher = env.folder("teacher");
    for (int i = 1; i <= 11; ++i)
        env.writeFile(QStringLiteral("teacher/урок%1.doc").arg(i), "own");
    ASSERT_TRUE(QFile::copy(made + "/.kronavia-work", teacher + "/.kronavia-work"));
    env.writeFile("teacher/USERS/P1.ini", "copied pupil");
    const QString older = env.folder("older");
    env.writeFile("older/.kronavia-work", "Kronavia work folder\n");
    env.writeFile("older/USERS/P1.ini", "p");
    const QString said =
        QStringLiteral("Каталог не будет удалён: его метка .kronavia-work сделана не для этого каталога "
                       "(скопирована из другого или записана прежней версией программы).");
    for (const QString &kept : {teacher, older}) {
        SCOPED_TRACE(kept.toStdString());
        settings(20, kept);
        auto form = open("#20");
        ASSERT_FALSE(form->Ended());
        EXPECT_EQ(form->WorkFolderRefusalReason(), "foreign marker");
        EXPECT_FALSE(form->ChVDIR->isVisible());
        EXPECT_EQ(form->LabelKept->Caption(), said);
        clickBox(form->ChJourn); // the settings file stays for the next run
        click(form->Command1);
        EXPECT_TRUE(form->Ended());
        EXPECT_TRUE(QFileInfo(kept + "/USERS/P1.ini").isFile());
        env.answers.clear();
    }
    for (int i = 1; i <= 11; ++i)
        EXPECT_TRUE(QFileInfo(teacher + QStringLiteral("/урок%1.doc").arg(i)).isFile()) << i;
    EXPECT_TRUE(QFileInfo(teacher + "/.kronavia-work").isFile());

    settings(20, made);
    auto form = open("#20");
    ASSERT_FALSE(form->Ended());
    EXPECT_EQ(form->WorkFolderRefusalReason(), QString());
    EXPECT_TRUE(form->ChVDIR->isVisible());
    click(form->Command1);
    EXPECT_FALSE(QFileInfo::exists(made));
}

// The work folder was deleted by hand and "Мои уроки" made at once in its place got the
// old folder's inode again (as ext4 gives it); the teacher put eleven files there and
// restored the old marker from a backup. The folder is not the one the program made: it
// is kept, with its files, and the window says why.
TEST_F(RemoverWindow, AFolderMadeAnewWithTheOldInodeKeepsItsFilesUnderARestoredMarker)
{
    const QString work = workTree("Мои уроки");
    QFile made(work + "/.kronavia-work");
    ASSERT_TRUE(made.open(QIODevice::ReadOnly));
    const QByteArray backup = made.readAll();
    made.close();
    struct stat old {};
    ASSERT_EQ(::stat(QFile::encodeName(work).constData(), &old), 0);
    ASSERT_TRUE(QDir(work).removeRecursively());
    // The folder made again gets the freed inode where the file system hands it out at
    // once; folders that got another one are put aside, so the next try gets a new one. On
    // a busy machine another program may take the inode first and free it again later.
    bool reused = false;
    for (int i = 0; i < 2000 && !reused; ++i) {
        ASSERT_TRUE(QDir().mkdir(work));
        struct stat now {};
        ASSERT_EQ(::stat(QFile::encodeName(work).constData(), &now), 0);
        reused = now.st_ino == old.st_ino && now.st_dev == old.st_dev;
        if (!reused) {
            ASSERT_TRUE(QDir().rename(work, env.root() + QStringLiteral("/aside%1").arg(i)));
        }
    }
    if (!reused)
        GTEST_SKIP() << "this file system gave the old folder's inode to no new folder in 2000 tries";
    for (int i = 1; i <= 11; ++i)
        env.writeFile(QStringLiteral("Мои уроки/урок%1.doc").arg(i), "own");
    env.writeFile("Мои уроки/.kronavia-work", backup);
    settings(20, work);
    auto form = open("#20");
    ASSERT_FALSE(form->Ended());
    EXPECT_EQ(form->WorkFolderRefusalReason(), "foreign marker");
    EXPECT_FALSE(form->ChVDIR->isVisible());
    EXPECT_EQ(form->LabelKept->Caption(),
              QStringLiteral("Каталог не будет удалён: его метка .kronavia-work сделана не для этого каталога "
                             "(скопирована из другого или записана прежней версией программы)."));
    click(form->Command1);
    EXPECT_TRUE(form->Ended());
    ASSERT_EQ(env.answers.records().size(), 1u);
    EXPECT_EQ(env.answers.records()[0].request.text, "Процедура удаления завершена.");
    for (int i = 1; i <= 11; ++i)
        EXPECT_TRUE(QFileInfo(work + QStringLiteral("/урок%1.doc").arg(i)).isFile()) << i;
}

TEST_F(RemoverWindow, AKeptWorkFolderSaysWhichGuardKeptIt)
{
    struct Case {
        const char *name;
        QString stored;
        QString said; // empty: the box shows and nothing is said
    };
    const QString marked = workTree("marked");
    const QString unmarked = env.folder("unmarked");
    env.writeFile("unmarked/USERS/P1.ini", "p");
    const Case cases[] = {
        {"a marked folder", marked, ""},
        {"no marker", unmarked, "Каталог не будет удалён: его создала не программа (в нём нет метки .kronavia-work)."},
        {"a relative path", "work", "Каталог не будет удалён: путь к нему неполный."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        settings(20, c.stored);
        auto form = open("#20");
        ASSERT_FALSE(form->Ended());
        EXPECT_EQ(form->ChVDIR->isVisible(), c.said.isEmpty());
        EXPECT_EQ(form->LabelKept->isVisible(), !c.said.isEmpty());
        const QImage shot = form->grab().toImage();
        if (c.said.isEmpty()) {
            EXPECT_EQ(ink(shot, {372, 1590, 7452, 210}), 0);
            continue;
        }
        EXPECT_EQ(form->LabelKept->Caption(), c.said);
        EXPECT_GT(ink(shot, {372, 1590, 7452, 210}), 40) << "the reason is on screen";
        EXPECT_EQ(ink(shot, {372, 600, 7452, 255}), 0) << "the box is not";
        // Between the boxes and the buttons, touching neither.
        EXPECT_LE(form->ChGroup->geometry().bottom(), form->LabelKept->geometry().top());
        EXPECT_LE(form->LabelKept->geometry().bottom(), form->Command1->geometry().top());
        QDir().mkpath(QStringLiteral(KRONAV_BINARY_DIR "/screenshots"));
        shot.save(QStringLiteral(KRONAV_BINARY_DIR "/screenshots/remover_kept.png"));
    }
}

// Writes one line into a file of /proc/self.
bool writeProc(const char *name, const QByteArray &line)
{
    QFile f(QString::fromLatin1("/proc/self/") + QLatin1String(name));
    return f.open(QIODevice::WriteOnly) && f.write(line) == line.size();
}

// A mount namespace of this process's own, where its mounts end with it: as root a new
// mount namespace; as another user a user namespace around it (where the system allows
// one), in which this user is root. Empty when it is there, else why not.
QString ownMountNamespace()
{
    if (geteuid() == 0) {
        if (unshare(CLONE_NEWNS) != 0)
            return QStringLiteral("no new mount namespace for root here");
    } else {
        const QByteArray uid = QByteArray::number(geteuid()), gid = QByteArray::number(getegid());
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return QStringLiteral("no user and mount namespace for this user (none allowed, or threads)");
        if (!writeProc("setgroups", "deny") || !writeProc("uid_map", "0 " + uid + " 1")
            || !writeProc("gid_map", "0 " + gid + " 1"))
            return QStringLiteral("the user namespace takes no id map");
    }
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return QStringLiteral("the mounts cannot be made private");
    return QString();
}

// A mount point needs a mount namespace of its own.
class MountedRemoverWindow : public RemoverWindow {
protected:
    void SetUp() override
    {
        RemoverWindow::SetUp();
        const QString why = ownMountNamespace();
        if (!why.isEmpty())
            GTEST_SKIP() << why.toStdString();
    }
    bool mountFileSystem(const QString &folder, const char *type)
    {
        QDir().mkpath(folder);
        if (mount("none", QFile::encodeName(folder).constData(), type, 0, nullptr) != 0)
            return false;
        m_mounts << folder;
        return true;
    }
    bool mountTmpfs(const QString &folder) { return mountFileSystem(folder, "tmpfs"); }
    // The folder `outside` shown again at `folder` (same file system, same device).
    bool mountBind(const QString &outside, const QString &folder)
    {
        QDir().mkpath(folder);
        if (mount(QFile::encodeName(outside).constData(), QFile::encodeName(folder).constData(), nullptr, MS_BIND,
                  nullptr)
            != 0)
            return false;
        m_mounts << folder;
        return true;
    }
    void TearDown() override
    {
        for (const QString &m : m_mounts)
            umount2(QFile::encodeName(m).constData(), MNT_DETACH);
        RemoverWindow::TearDown();
    }

private:
    QStringList m_mounts;
};

// A file system that keeps no birth times (ramfs): the marker binds the folder by a token
// that the settings file holds too. The program's own marker lets the folder go; the
// marker of a folder made earlier in its place, restored over it with this folder's
// device and inode (as a reused inode would give them), does not.
TEST_F(MountedRemoverWindow, WithoutBirthTimesTheSettingsTokenTellsTheProgramsOwnMarker)
{
    const QString ramfs = env.root() + "/ramfs";
    ASSERT_TRUE(mountFileSystem(ramfs, "ramfs"));
    struct Case {
        const char *name;
        bool restoredOldToken;
    };
    const Case cases[] = {{"the program's own marker", false}, {"the old folder's marker restored", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString work = workTree("ramfs/work");
        QFile first(work + "/.kronavia-work");
        ASSERT_TRUE(first.open(QIODevice::ReadOnly));
        const QByteArray oldMarker = first.readAll();
        first.close();
        ASSERT_TRUE(oldMarker.contains("\ntoken ")) << oldMarker.constData();
        EXPECT_FALSE(oldMarker.contains("\nborn "));
        // Deleted by hand and made again by the program: a new token in marker and settings.
        ASSERT_TRUE(QDir(work).removeRecursively());
        workTree("ramfs/work");
        if (c.restoredOldToken) {
            QFile now(work + "/.kronavia-work");
            ASSERT_TRUE(now.open(QIODevice::ReadOnly));
            QByteArray restored = now.readAll();
            now.close();
            restored = restored.left(restored.indexOf("token ")) + oldMarker.mid(oldMarker.indexOf("token "));
            env.writeFile("ramfs/work/.kronavia-work", restored);
        }
        settings(20, work);
        auto form = open("#20");
        ASSERT_FALSE(form->Ended());
        EXPECT_EQ(form->WorkFolderRefusalReason(), c.restoredOldToken ? "foreign marker" : "");
        EXPECT_EQ(form->ChVDIR->isVisible(), !c.restoredOldToken);
        clickBox(form->ChJourn); // the settings file (and its token) stays for the next case
        click(form->Command1);
        EXPECT_TRUE(form->Ended());
        EXPECT_EQ(QFileInfo(work + "/USERS/P1.ini").isFile(), c.restoredOldToken);
        QDir(work).removeRecursively();
        env.answers.clear();
    }
}

// Without birth times the token that proves the folder lies in the settings file, which
// the boxes as they come remove too, before the folder: the folder is proven first, and
// the settings file, the whole tree and the folder itself all go, the work folder being the
// current folder as the item starts the remover.
TEST_F(MountedRemoverWindow, WithoutBirthTimesTheBoxesAsTheyComeRemoveTheSettingsAndTheWholeWorkFolder)
{
    const QString ramfs = env.root() + "/ramfs";
    ASSERT_TRUE(mountFileSystem(ramfs, "ramfs"));
    const QString work = workTree("ramfs/work");
    env.writeFile("ramfs/work/INI/Klass.ini", "k");
    env.writeFile("ramfs/work/lib/libkronavia.so", "l");
    env.writeFile("ramfs/work/remover", "r");
    QFile marker(work + "/.kronavia-work");
    ASSERT_TRUE(marker.open(QIODevice::ReadOnly));
    ASSERT_TRUE(marker.readAll().contains("\ntoken ")) << "ramfs keeps no birth times";
    const QString ini = settings(20, work);
    QDir::setCurrent(work);
    auto form = open("#20");
    ASSERT_FALSE(form->Ended());
    EXPECT_EQ(form->WorkFolderRefusalReason(), "");
    for (const plat::CheckBox *box : {form->ChProg, form->ChVDIR, form->ChJourn})
        EXPECT_EQ(box->Value(), 1) << box->objectName().toStdString();
    click(form->Command1);
    EXPECT_TRUE(form->Ended());
    ASSERT_EQ(env.answers.records().size(), 1u);
    EXPECT_EQ(env.answers.records()[0].line().toStdString(), "Кронавия|0|Процедура удаления завершена.|1");
    EXPECT_FALSE(QFileInfo::exists(ini));
    EXPECT_FALSE(QFileInfo::exists(work))
        << QDir(work).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).join(u' ').toStdString();
    EXPECT_TRUE(QFileInfo(ramfs).isDir());
}

TEST_F(MountedRemoverWindow, AMountPointIsKeptAndAMountInsideTheTreeStaysAndIsNamed)
{
    const QString mounted = env.root() + "/mounted";
    ASSERT_TRUE(mountTmpfs(mounted));
    shell::MakeWorkFolder(mounted);
    env.writeFile("mounted/USERS/P1.ini", "p");
    settings(20, mounted);
    auto form = open("");
    EXPECT_EQ(form->WorkFolderRefusalReason(), "mount point");
    EXPECT_FALSE(form->ChVDIR->isVisible());
    click(form->Command1);
    EXPECT_TRUE(QFileInfo(mounted + "/USERS/P1.ini").isFile());

    // A share mounted inside the tree: everything else goes, and the final box names it.
    const QString work = workTree("work");
    const QString share = work + "/USERS/share";
    ASSERT_TRUE(mountTmpfs(share));
    env.writeFile("work/USERS/share/theirs.txt", "t");
    settings(20, work);
    env.answers.clear();
    auto second = open("");
    ASSERT_TRUE(second->ChVDIR->isVisible());
    click(second->Command1);
    ASSERT_EQ(env.answers.records().size(), 1u);
    EXPECT_EQ(env.answers.records()[0].request.text, "Процедура удаления завершена.\r\nНе удалось удалить: " + share);
    EXPECT_TRUE(QFileInfo(share + "/theirs.txt").isFile());
    EXPECT_FALSE(QFileInfo::exists(work + "/USERS/P1/R1/task.rft"));
    EXPECT_FALSE(QFileInfo::exists(work + "/USERS/P1.ini"));
    EXPECT_TRUE(QFileInfo(work + "/.kronavia-work").isFile()) << "a folder that stayed keeps its marker";
}

// Every file below a folder with its content, by relative path.
QMap<QString, QByteArray> listing(const QString &folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        files[QDir(folder).relativeFilePath(path)] = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unread>");
    }
    return files;
}

TEST_F(MountedRemoverWindow, AFolderMountedInsideTheTreeKeepsEveryFileWhetherABindMountOrATmpfs)
{
    struct Case {
        const char *name;
        bool bind; // the same file system as the work folder: the device alone does not tell it
    };
    for (const Case &c : {Case{"bind mount", true}, Case{"tmpfs", false}}) {
        SCOPED_TRACE(c.name);
        const QString relative = QStringLiteral("work-%1").arg(c.bind ? "bind" : "tmpfs");
        const QString work = workTree(relative);
        const QString mounted = work + "/USERS/teacher";
        const QString outside = env.root() + "/outside-" + relative;
        if (c.bind) {
            // A teacher's own folder elsewhere, with folders of its own.
            env.writeFile("outside-" + relative + "/lesson.doc", "doc");
            env.writeFile("outside-" + relative + "/plans/week1/plan.txt", "plan");
            env.writeFile("outside-" + relative + "/.hidden", "h");
            ASSERT_TRUE(mountBind(outside, mounted));
        } else {
            ASSERT_TRUE(mountTmpfs(mounted));
            env.writeFile(relative + "/USERS/teacher/lesson.doc", "doc");
            env.writeFile(relative + "/USERS/teacher/plans/week1/plan.txt", "plan");
        }
        const QMap<QString, QByteArray> before = listing(mounted);
        ASSERT_GE(before.size(), 2);
        settings(20, work);
        env.answers.clear();
        auto form = open("");
        ASSERT_TRUE(form->ChVDIR->isVisible()) << form->WorkFolderRefusalReason().toStdString();
        click(form->Command1);
        ASSERT_EQ(env.answers.records().size(), 1u);
        EXPECT_EQ(env.answers.records()[0].request.text,
                  "Процедура удаления завершена.\r\nНе удалось удалить: " + mounted);
        EXPECT_EQ(listing(mounted), before);
        if (c.bind) {
            EXPECT_EQ(listing(outside), before) << "the outside folder itself";
        }
        EXPECT_FALSE(QFileInfo::exists(work + "/USERS/P1.ini"));
        EXPECT_FALSE(QFileInfo::exists(work + "/USERS/P1/R1/task.rft"));
        EXPECT_TRUE(QFileInfo(work + "/.kronavia-work").isFile());
    }
}

TEST_F(MountedRemoverWindow, AWorkFolderThatIsItselfABindMountIsKept)
{
    const QString outside = env.root() + "/outside";
    env.writeFile("outside/USERS/P1.ini", "p");
    env.writeFile("outside/.kronavia-work", "");
    const QString work = env.root() + "/work";
    ASSERT_TRUE(mountBind(outside, work));
    settings(20, work);
    auto form = open("");
    EXPECT_EQ(form->WorkFolderRefusalReason(), "mount point");
    EXPECT_FALSE(form->ChVDIR->isVisible());
    click(form->Command1);
    EXPECT_TRUE(QFileInfo(outside + "/USERS/P1.ini").isFile());
}

} // namespace
