// "Да" on the start form: the program files into the system folder, the main program's
// start with its one argument, the display mode set for the course and set back after it,
// and the course installation of "U" and "UW".
#include "controls/tovrelbutton/tovrelbutton.h"
#include "platform/files/paths.h"
#include "platform/files/profile.h"
#include "platform/runtime/instance.h"
#include "remover/removal.h"
#include "setup/copying.h"
#include "shell/state.h"
#include "startprog/fr_black.h"
#include "startprog/fr_newsize.h"
#include "startprog/fr_start.h"
#include "startprog/offers.h"
#include "startprog/start_program.h"
#include "startprog/writable_state.h"
#include "tests/startprog/startprog_helpers.h"
#include "tests/tools/file_trees.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QScreen>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace startprog;

// Clicks Command1 on the start form, or loads it with "U" or "UW", and checks the programs
// started, the messages shown and the files left in the system, font and work folders. SetUp makes
// the course the current folder, so an empty line loads the course from there. Installation adds
// course files to copy, which Form_Load does without a click; Offers adds the installers and
// decides which fonts and decoders count as present. The lists started and ends grow from run to
// run unless a test clears them.
class Yes : public startprog_test::StartTest {
protected:
    void SetUp() override
    {
        StartTest::SetUp();
        // The blank in the name is there on purpose: a path split at blanks would show up in the
        // argument checks.
        course = env.folder("my course");
        enterFolder(course);
        system = plat::systemFolder() + "/";
    }
    QString course, system;
};

TEST_F(Yes, TheMainProgramStartsWithOneArgumentAndTheStartEndsWithoutWaiting)
{
    struct Case {
        const char *line;
        QString argument;
    };
    // The argument is the line as the form understood it: "W#20" passes unchanged, an empty line
    // becomes the current folder with "#20", and "*D:\#19" loses its backslash.
    const Case cases[] = {
        {"W#20", "W#20"},
        {"", "*" + course + "#20"}, // the current folder, blanks kept in the one argument
        {"*D:\\#19", "*D:#19"},
    };
    for (const Case &c : cases) {
        started.clear();
        ends.clear();
        FR_StartForm &start = FR_Start();
        start.Form_Load(c.line);
        // The time is read from env.clock around the click; a result from 5000 up to 5500 ms
        // leaves room for the fixed pause but not for waiting on the started program.
        const int64_t before = env.clock.elapsedMs();
        click(start.Command1);
        ASSERT_EQ(started.size(), 1u) << c.line;
        EXPECT_EQ(started[0].first, system + "kronav32") << c.line;
        EXPECT_EQ(started[0].second, QStringList{c.argument}) << c.line;
        EXPECT_EQ(ends, std::vector<int>{0}) << c.line;
        const int64_t took = env.clock.elapsedMs() - before;
        EXPECT_GE(took, 5000) << c.line;
        EXPECT_LT(took, 5500) << c.line << ": no wait for the main program";
        // In later tests the start form's caption and the course's window bear the same text, so
        // the form must give up its own before a search by title can tell them apart.
        EXPECT_TRUE(start.Caption().isEmpty()) << c.line;
        EXPECT_FALSE(plat::findWindow(plat::kFormWindowClass, shell::state().CourseTitle)) << c.line;
        // Unloading lets the next pass begin with a fresh form, which is why start is fetched
        // again inside the loop.
        UnloadStartForms();
    }
    EXPECT_TRUE(env.answers.records().empty());
}

TEST_F(Yes, TheMainProgramAndOurLibrariesGoIntoTheSystemFolder)
{
    // The folder is spelled LIB here and Lib in the font test; both spellings have to be found.
    env.writeFile("my course/LIB/kronav32", "main");
    env.writeFile("my course/LIB/libblkcode32.so", "lib");
    env.writeFile("my course/LIB/notes.txt", "no");
    FR_Start().Form_Load("");
    click(FR_Start().Command1);
    EXPECT_TRUE(QFileInfo::exists(system + "kronav32"));
    EXPECT_TRUE(QFileInfo::exists(system + "libblkcode32.so"));
    EXPECT_FALSE(QFileInfo::exists(system + "notes.txt"));
}

TEST_F(Yes, TheCoursesFontsGoIntoTheUsersFontFolderOnceWithTheirWinIniEntries)
{
    // A genuine font file is needed because the WIN.INI entry is named after the family inside it.
    QFile font("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
    ASSERT_TRUE(font.open(QIODevice::ReadOnly)) << "fonts-dejavu-core (scripts/install-deps.sh)";
    env.writeFile("my course/Lib/KURS.TTF", font.readAll());
    env.writeFile("my course/Lib/BROKEN.ttf", "no font");
    const QString fonts = env.root() + "/xdg/data/fonts/";
    FR_Start().Form_Load("");
    click(FR_Start().Command1);
    EXPECT_TRUE(QFileInfo::exists(fonts + "KURS.TTF"));
    const QString winIni = plat::windowsFolder() + "/WIN.INI";
    // KURS.TTF is entered under its family, DejaVu Sans, and not under its file name. BROKEN.ttf
    // has no family to read, so its file name without the extension is used.
    EXPECT_EQ(plat::readProfileString(winIni, "fonts", "DejaVu Sans (TrueType)", "<missing>"), fonts + "KURS.TTF");
    EXPECT_EQ(plat::readProfileString(winIni, "fonts", "BROKEN (TrueType)", "<missing>"), fonts + "BROKEN.ttf");
    // Present already: neither copied nor entered again.
    ASSERT_TRUE(plat::writeProfileString(winIni, "fonts", "DejaVu Sans (TrueType)", "kept"));
    UnloadStartForms();
    FR_Start().Form_Load("");
    click(FR_Start().Command1);
    // A second entry would have put the path back in place of "kept".
    EXPECT_EQ(plat::readProfileString(winIni, "fonts", "DejaVu Sans (TrueType)", "<missing>"), "kept");
}

TEST_F(Yes, AnAutomaticModeIsSetForTheCourseAndTheInitialOneSetBackAfterIt)
{
    fake.modes = {{800, 600, 32, 60}, {1024, 768, 32, 60}, {1280, 1024, 32, 60}};
    fake.currentIndex = 0;
    // NewIndex 2 selects 1280x1024 in the list above, while the display starts at index 0, so the
    // change and the return can be told apart.
    ASSERT_TRUE(plat::writeProfileString(plat::windowsFolder() + "/KRONAV20.INI", "VemraSoft", "NewIndex", "2"));
    FR_StartForm &start = FR_Start();
    start.Form_Load("#20");
    // The course's window stands for 3 s after the start program's 5 s.
    plat::registerWindow(plat::kFormWindowClass, "Кронавия. Тарвион");
    // The black cover is up, over the whole screen, while the mode changes.
    QImage cover;
    // Runs during a mode change and keeps a picture only if the cover is visible at that moment; a
    // null image later means it never was.
    fake.onSwitch = [&] {
        if (FR_BlackForm *black = FR_BlackIfLoaded(); black && black->isVisible())
            cover = black->grab().toImage();
    };
    // No mode has index -1, so the check below fails if the hook never took its sample.
    int modeWhileRunning = -1;
    const int64_t begin = env.clock.elapsedMs();
    bool gone = false;
    // Plays the course being closed while the click is still running. After 8000 ms, the 5 s pause
    // plus 3 s, it notes the mode and only then removes the window, since the initial mode may
    // return as soon as the window is gone. The flag makes this happen once.
    env.clock.onDoEvents = [&] {
        if (!gone && env.clock.elapsedMs() - begin > 8000) {
            modeWhileRunning = fake.currentIndex;
            plat::unregisterWindow(plat::kFormWindowClass, "Кронавия. Тарвион");
            gone = true;
        }
    };
    click(start.Command1);
    EXPECT_TRUE(gone);
    EXPECT_EQ(modeWhileRunning, 2);
    EXPECT_EQ(fake.currentIndex, 0) << "the initial mode, index 0, is back";
    EXPECT_EQ(ends, std::vector<int>{0});
    EXPECT_GE(env.clock.elapsedMs() - begin, 8000);
    // The dialog may be loaded behind the scenes for the mode change, so only its being visible
    // counts as a failure.
    EXPECT_FALSE(FR_NewSizeIfLoaded() && FR_NewSizeIfLoaded()->isVisible()) << "the dialog stays unseen";
    ASSERT_FALSE(cover.isNull()) << "no cover during the change";
    EXPECT_EQ(cover.size(), QGuiApplication::primaryScreen()->size());
    for (const QPoint p : {QPoint(0, 0), cover.rect().center(), cover.rect().bottomRight()})
        EXPECT_EQ(cover.pixel(p), qRgb(0, 0, 0)) << p.x() << "," << p.y();
    EXPECT_FALSE(FR_BlackIfLoaded()->isVisible() || FR_BlackIfLoaded()->isEnabled()) << "the cover goes after";
}

TEST_F(Yes, AMainProgramThatCannotStartIsNamed)
{
    startState().startProgram = [](const QString &, const QStringList &) { return false; };
    // The box is not left under the black cover.
    bool covered = true;
    // Because covered starts as true, the test also fails if no message box appears and this hook
    // never runs.
    env.answers.onMessage = [&](const plat::MessageRequest &) {
        covered = FR_BlackIfLoaded() && FR_BlackIfLoaded()->isVisible();
    };
    FR_Start().Form_Load("#20");
    click(FR_Start().Command1);
    EXPECT_FALSE(covered);
    EXPECT_EQ(env.answers.texts(), QStringList{"Не удалось запустить программу " + system + "kronav32."});
    EXPECT_EQ(env.answers.records()[0].request.style, plat::vbCritical);
    // A failed start still ends the start program with code 0.
    EXPECT_EQ(ends, std::vector<int>{0});
}

class Installation : public Yes {
protected:
    void course_files()
    {
        // Of these eight files four are to be copied: main.scr, R1/P1.scr, R1/sub/setup.exe and
        // R1/a/b/deep.txt. SETUP.EXE and Autorun.INF are left out at the top level only, which is
        // why a setup.exe sits deeper too. R1/a/b/c is one level too deep, and the folder R1.2 is
        // skipped whole.
        for (const char *file : {"my course/main.scr", "my course/SETUP.EXE", "my course/Autorun.INF",
                                 "my course/R1/P1.scr", "my course/R1/sub/setup.exe", "my course/R1/a/b/deep.txt",
                                 "my course/R1/a/b/c/level4.txt", "my course/R1.2/old.scr"})
            env.writeFile(file, "x");
    }
};

TEST_F(Installation, AnUpdateWithAWorkFolderAsksNothingAndCountsTheCopies)
{
    course_files();
    const QString work = env.root() + "/work";
    // With VDIR stored beforehand, "U" has its target and no question is expected.
    ASSERT_TRUE(plat::writeProfileString(plat::windowsFolder() + "/KRONAV20.INI", "VemraSoft", "VDIR", work));
    FR_Start().Form_Load("U");
    EXPECT_FALSE(FR_Start().isVisible());
    EXPECT_EQ(ends, std::vector<int>{0});
    for (const char *copied : {"main.scr", "R1/P1.scr", "R1/sub/setup.exe", "R1/a/b/deep.txt"})
        EXPECT_TRUE(QFileInfo::exists(work + "/" + copied)) << copied;
    for (const char *left : {"SETUP.EXE", "Autorun.INF", "R1.2", "R1/a/b/c/level4.txt"})
        EXPECT_FALSE(QFileInfo::exists(work + "/" + left)) << left;
    // The course in this test has no such folder, so the update itself must make it.
    EXPECT_TRUE(QFileInfo(work + "/lib").isDir());
    EXPECT_TRUE(QFileInfo::exists(work + "/.kronavia-work"));
    // The lib folder and the marker do not count, so the number stays at the four files copied.
    EXPECT_EQ(env.answers.texts(),
              QStringList{"Установка обновленной версии курса завершена. Всего обновлено 4 файлов."});
}

TEST_F(Installation, AnUpdateFromAMarkedFolderIntoATeachersFolderLeavesNoMarkerSoTheRemoverKeepsIt)
{
    // The source is a work folder the course made (marked), the target a teacher's own
    // folder that already holds documents.
    course_files();
    // Markers are put both at the top and inside R1, because files from each level are copied and
    // neither marker may travel with them.
    env.writeFile("my course/.kronavia-work", "Kronavia work folder\n");
    env.writeFile("my course/R1/.kronavia-work", "Kronavia work folder\n");
    const QString work = env.root() + "/teacher";
    // Writing this file makes the target exist before the update, unlike in the test above, where
    // the update makes the folder and marks it.
    env.writeFile("teacher/Документы/plan.doc", "the teacher's own");
    ASSERT_TRUE(plat::writeProfileString(plat::windowsFolder() + "/KRONAV20.INI", "VemraSoft", "VDIR", work));
    FR_Start().Form_Load("U");
    EXPECT_EQ(ends, std::vector<int>{0});
    EXPECT_TRUE(QFileInfo::exists(work + "/main.scr")) << "the update was copied";
    EXPECT_FALSE(QFileInfo::exists(work + "/.kronavia-work"));
    EXPECT_FALSE(QFileInfo::exists(work + "/R1/.kronavia-work"));
    EXPECT_EQ(WorkFolderRefusal(work, work), "no marker") << "the removal program leaves the folder alone";
    EXPECT_TRUE(QFileInfo(work + "/Документы/plan.doc").isFile());
}

TEST_F(Installation, TheProgramFolderKeepsTheCoursesSpellingAndIsNotMadeTwice)
{
    course_files();
    env.writeFile("my course/Lib/libblkcode32.so", "x");
    const QString work = env.root() + "/work";
    ASSERT_TRUE(plat::writeProfileString(plat::windowsFolder() + "/KRONAV20.INI", "VemraSoft", "VDIR", work));
    FR_Start().Form_Load("U");
    const QStringList libs = QDir(work).entryList({"lib"}, QDir::Dirs); // any case
    // The name filter ignores case, so a second folder "lib" made beside "Lib" would be listed too
    // and fail the comparison.
    EXPECT_EQ(libs, QStringList{"Lib"});
    EXPECT_TRUE(QFileInfo(work + "/Lib/libblkcode32.so").isFile());
}

// The demo disc, written for a file system that ignores case, holds "ZAST" beside "zast":
// the update brings every file of its three folder levels, those of "zast" into the one
// "ZAST", and shows no error box.
TEST_F(Installation, AnUpdateFromTheDemoDiscCopiesEveryFileWithoutAnErrorBox)
{
    testenv::copyTree(QStringLiteral(KRONAV_SOURCE_DIR "/demo/course"), course);
    const QString work = env.root() + "/work";
    ASSERT_TRUE(plat::writeProfileString(plat::windowsFolder() + "/KRONAV20.INI", "VemraSoft", "VDIR", work));
    FR_Start().Form_Load("U");
    EXPECT_EQ(ends, std::vector<int>{0});
    const QStringList disc = testenv::filesUnder(course, 4); // the root and three levels below
    // Guards the next check: with an empty list nothing could be missing and it would pass for no
    // reason.
    ASSERT_GT(disc.size(), 90);
    // Names are compared without regard to case, because files from "zast" arrive under "ZAST".
    EXPECT_EQ(testenv::missingCaseBlind(disc, work), QStringList());
    EXPECT_EQ(env.answers.texts(), QStringList{"Установка обновленной версии курса завершена. Всего обновлено "
                                               + QString::number(disc.size()) + " файлов."});
}

// A course written on a Windows computer keeps names in its code page, which are not UTF-8
// ("Пример" as Windows-1251 bytes). The update copies them as they are, at every level and
// inside folders of such names, and the count says how many were copied.
TEST_F(Installation, AnUpdateCopiesFilesWhoseNamesAreNotUtf8AndCountsThem)
{
    course_files();
    const QByteArray name = "\xcf\xf0\xe8\xec\xe5\xf0"; // "Пример" in Windows-1251
    // mkdir makes one level at a time, so a parent stands before its child; R1 and R1/a exist
    // already from course_files.
    const QList<QByteArray> folders = {"/" + name, "/" + name + "/" + name, "/R1/" + name, "/R1/a/" + name};
    const QList<QByteArray> files = {
        "/" + name + ".txt",                           // top level
        "/R1/" + name + ".scr",                        // in a folder
        "/R1/" + name + "/a.txt",                      // in a folder so named
        "/" + name + "/" + name + "/" + name + ".bmp", // two such folders down
        "/R1/a/" + name + "/" + name + ".wav",         // the third level
    };
    // From here on paths are bytes and files are opened with system calls, since a QString cannot
    // be relied on to carry these names unchanged.
    const QByteArray from = QFile::encodeName(course);
    for (const QByteArray &folder : folders)
        ASSERT_EQ(::mkdir((from + folder).constData(), 0755), 0) << folder.constData();
    for (const QByteArray &file : files) {
        const int fd = ::open((from + file).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0) << file.toPercentEncoding().constData();
        // Each file holds its own path, so a copy that landed under another file's name is noticed
        // when read back.
        EXPECT_EQ(::write(fd, file.constData(), size_t(file.size())), file.size());
        ::close(fd);
    }
    const QString work = env.root() + "/work";
    ASSERT_TRUE(plat::writeProfileString(plat::windowsFolder() + "/KRONAV20.INI", "VemraSoft", "VDIR", work));
    FR_Start().Form_Load("U");
    EXPECT_EQ(ends, std::vector<int>{0});
    const QByteArray to = QFile::encodeName(work);
    for (const QByteArray &file : files) {
        char copied[256] = {};
        const int fd = ::open((to + file).constData(), O_RDONLY | O_CLOEXEC);
        EXPECT_GE(fd, 0) << file.toPercentEncoding().constData() << " was not copied";
        if (fd >= 0) {
            EXPECT_EQ(QByteArray(copied, int(::read(fd, copied, sizeof copied))), file);
            ::close(fd);
        }
    }
    // Four files from course_files and the five made here give 9.
    EXPECT_EQ(env.answers.texts(),
              QStringList{"Установка обновленной версии курса завершена. Всего обновлено 9 файлов."});
    // Names Qt cannot remove: taken away with their bytes.
    QProcess::execute("rm", {"-rf", course, work});
}

TEST_F(Installation, WithoutAnAnswerTheInstallationEndsAndWritesNothing)
{
    course_files();
    // An empty answer counts as no folder given: the program ends with code 0, VDIR is not written
    // and no closing message follows the question.
    env.answers.answerInput("");
    FR_Start().Form_Load("UW");
    EXPECT_EQ(ends, std::vector<int>{0});
    EXPECT_EQ(setting("VDIR"), "<missing>");
    EXPECT_EQ(env.answers.texts(), QStringList{"<input> Задайте каталог для установки учебника."});
    EXPECT_EQ(env.answers.records()[0].request.title, "Кронавия. Тарвион");
    env.answers.clear();

    ends.clear();
    UnloadStartForms();
    const QString work = env.root() + "/new work";
    env.answers.answerInput(work);
    FR_Start().Form_Load("UW");
    EXPECT_EQ(setting("VDIR"), work);
    EXPECT_TRUE(QFileInfo::exists(work + "/R1/P1.scr"));
    EXPECT_EQ(env.answers.texts(), (QStringList{"<input> Задайте каталог для установки учебника.",
                                                "Установка завершена. Всего установлено 4 файлов."}));
}

class Offers : public Yes {
protected:
    void SetUp() override
    {
        Yes::SetUp();
        // The installer paths begin with a slash, so they are joined to the folder name directly.
        for (const InstallerOffer &offer : InstallerOffers())
            env.writeFile("my course" + offer.installer, "installer");
        // Both lookups read present when they are called, so a test can fill the list after SetUp.
        // Left empty, it makes each font and decoder count as missing.
        startState().fontPresent = [this](const QString &face) { return present.contains(face); };
        startState().decoderPresent = [this](const QString &factory) { return present.contains(factory); };
    }
    QStringList present;
};

TEST_F(Offers, NoToAllEightStartsTheMainProgramInTheSameClick)
{
    // One answer is queued for each offer; a "no" moves on to the next question within the same
    // click, and after the last one the main program starts.
    for (int i = 0; i < 8; ++i)
        env.answers.answer(plat::vbNo);
    FR_Start().Form_Load("");
    click(FR_Start().Command1);
    QStringList questions;
    for (const InstallerOffer &offer : InstallerOffers())
        questions << offer.question;
    EXPECT_EQ(env.answers.texts(), questions);
    EXPECT_EQ(env.answers.records()[0].request.style, plat::vbYesNo + plat::vbExclamation);
    EXPECT_EQ(env.answers.records()[0].request.title, "Кронавия. Тарвион");
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].first, system + "kronav32");
    EXPECT_EQ(ends, std::vector<int>{0});
}

TEST_F(Offers, YesStartsTheInstallerAndTheNextClickAsksOnlyTheNextOffer)
{
    // Arial and the MPEG Layer-3 codec (its second decoder) are there; Georgia's installer is
    // not on the disc.
    present = {"Arial", "avdec_mp3"};
    // Three of the eight offers drop out: Arial and the MPEG codec are present, and Georgia has no
    // installer. The five left are spread over three clicks: Times New Roman, then Courier New,
    // then Comic Sans MS, Indeo and Windows Media Video together.
    QFile::remove(course + "/Fonts/georgi32.exe");
    FR_StartForm &start = FR_Start();
    start.Form_Load("");
    env.answers.answer(plat::vbYes);
    const int64_t before = env.clock.elapsedMs();
    click(start.Command1);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0], (std::pair<QString, QStringList>{course + "/Fonts/times32.exe", {}}));
    EXPECT_GE(env.clock.elapsedMs() - before, 5000) << "the installer gets 5 s";
    // After starting an installer the program stays, with its form usable again for the next
    // click.
    EXPECT_TRUE(ends.empty());
    EXPECT_TRUE(start.isVisible() && start.isEnabled() && start.Command1->isEnabled());
    EXPECT_EQ(start.Caption(), "Кронавия. Тарвион");
    EXPECT_EQ(env.answers.texts().size(), 1);

    env.answers.clear();
    env.answers.answer(plat::vbYes);
    click(start.Command1);
    // Times New Roman is still not in present, yet it is not asked about again: the next click
    // goes on after the offer last answered.
    EXPECT_EQ(env.answers.texts(), QStringList{"На Вашем компьютере не установлен шрифт Courier New. Установить его?"});
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[1].first, course + "/Fonts/courie32.exe");

    env.answers.clear();
    for (int i = 0; i < 3; ++i)
        env.answers.answer(plat::vbNo);
    click(start.Command1);
    EXPECT_EQ(
        env.answers.texts(),
        (QStringList{"На Вашем компьютере не установлен шрифт Comic Sans MS. Установить его?",
                     "На Вашем компьютере не удалось обнаружить драйвер Intel Indeo 3.2. Установить его?",
                     "На Вашем компьютере не удалось обнаружить кодек Windows Media Video 9 VCM. Установить его?"}));
    ASSERT_EQ(started.size(), 3u);
    EXPECT_EQ(started[2].first, system + "kronav32");
    EXPECT_EQ(ends, std::vector<int>{0});
}

// Uses no fixture, so the lookups run against the fonts and decoders installed on this machine
// instead of the replacements in Offers.
TEST(InstallerOffers, FontsAndDecodersAreLookedUpAsTheyAre)
{
    // fonts-liberation stands in for Arial; gstreamer1.0-libav brings the decoders
    // (scripts/install-deps.sh).
    EXPECT_TRUE(FontPresent("Arial"));
    EXPECT_FALSE(FontPresent("arial")) << "exactly that family";
    EXPECT_FALSE(FontPresent("Kronavia No Such Face"));
    for (const char *factory : {"avdec_indeo3", "avdec_mp3", "avdec_wmv3"})
        EXPECT_TRUE(DecoderPresent(factory)) << factory;
    EXPECT_FALSE(DecoderPresent("kronavia_no_such_decoder"));
}

} // namespace
