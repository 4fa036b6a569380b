// The settings dialog opened from the start form with a click, filled in and saved: the
// keys it writes, the folders and the program group, the idle minutes and the fonts.
#include "controls/tovrelbutton/tovrelbutton.h"
#include "platform/files/paths.h"
#include "platform/files/profile.h"
#include "platform/forms/screen.h"
#include "platform/text/text.h"
#include "setup/program_group.h"
#include "shell/settings.h"
#include "shell/state.h"
#include "shell/writable_state.h"
#include "startprog/fr_newsize.h"
#include "startprog/fr_start.h"
#include "startprog/start_program.h"
#include "tests/startprog/startprog_helpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTest>
#include <functional>

namespace {

using namespace startprog;

// Drives the settings dialog from the start form and checks what it leaves in its boxes, in
// KRONAV20.INI, in the shell state and on disk. Each test hands a step to inDialog, which loads
// the start form if needed, clicks Command4, runs the step while the dialog is up and then clicks
// LExit. Checks on the dialog's controls therefore belong inside the step. Values the dialog is to
// find at load must be in the settings file before that call.
class SettingsDialog : public startprog_test::StartTest {
protected:
    void SetUp() override
    {
        StartTest::SetUp();
        // Index 1, 1024x768, is the current mode; the test of strange stored values relies on it
        // when it expects entry 1 in the mode list.
        fake.modes = {{800, 600, 32, 60}, {1024, 768, 32, 60}};
        fake.currentIndex = 1;
        course = env.folder("course");
    }
    // Loads the start form on the course, opens the dialog with a click, runs the step in
    // it and leaves with "Выход".
    void inDialog(const std::function<void(FR_NewSizeForm &)> &step, const QString &line = QString())
    {
        // A second call in the same test finds the form loaded and skips Form_Load, so line
        // matters only the first time.
        if (!FR_StartIfLoaded())
            FR_Start().Form_Load(line.isEmpty() ? "*" + course + "#20" : line);
        // The step is queued before the click because the dialog comes and goes while the click is
        // still running.
        steps.whenShown("FR_NewSize", [&](QWidget *) {
            step(*FR_NewSizeIfLoaded());
            // A failed ASSERT inside the step returns only from the step, so this click still
            // closes the dialog.
            click(FR_NewSizeIfLoaded()->LExit);
        });
        click(FR_Start().Command4);
        // A step left in the queue means the dialog never opened; without this check a test could
        // pass with its step's expectations never run.
        ASSERT_TRUE(steps.empty()) << "the dialog was shown";
    }
    static void type(plat::TextBox *box, const QString &text)
    {
        // Emptied first, so that the typed keys replace the old text instead of joining it.
        box->setText(QString());
        QTest::keyClicks(box->editor(), text);
    }
    QString course;
};

TEST_F(SettingsDialog, SavedFromAnEmptySettingsFileItWritesEveryKeyInOrder)
{
    QImage shot;
    inDialog([&](FR_NewSizeForm &d) {
        // Taken inside the step, because the form is released after LExit while the image outlives
        // it.
        shot = d.grab().toImage();
        click(d.LSave);
    });
    // The whole list is compared, so a missing, extra or reordered line fails. The step changes
    // nothing before saving, so these are the defaults.
    const QStringList expected = {
        "[VemraSoft]",
        "WAIT=10",
        "NewIndex=-1",
        "ARIAL=Arial Cyr",
        "SSERIF=MS Sans Serif",
        "COURIER=Courier New Cyr",
        "TIMES=Times New Roman Cyr",
        "VDIR=" + course,
        "Udvoen=0",
        "Extern=0",
        "Mouse=0",
        "Test=0",
        "Humor=0",
        "NoAnim=1",
        "FTP=1",
    };
    EXPECT_EQ(settingLines(), expected);
    EXPECT_TRUE(env.answers.records().empty());
    EXPECT_EQ(FR_NewSizeIfLoaded(), nullptr) << "released after \"Выход\"";
    EXPECT_TRUE(FR_Start().isEnabled());

    QDir().mkpath(KRONAV_BINARY_DIR "/screenshots");
    shot.save(KRONAV_BINARY_DIR "/screenshots/startprog_settings.png");
    // The edition's red is the dialog's background; the entry fields stay white.
    const QColor back = shot.pixelColor(shot.width() / 2, shot.height() - 4);
    EXPECT_GT(back.red(), 150);
    EXPECT_LT(back.green(), 40);
}

// A course under a folder with a letter outside the settings file's code page: the work
// folder written by "Запись параметров" reads back as that very folder, not as "jos?".
TEST_F(SettingsDialog, AWorkFolderOutsideTheCodePageReadsBackAsItself)
{
    course = env.folder("josé/disc");
    inDialog([&](FR_NewSizeForm &d) { click(d.LSave); }, "*" + course + "#20");
    QString stored;
    // ReadIni must give back the exact path, and the raw lines must not hold it with "?" in place
    // of "é".
    shell::ReadIni(QStringLiteral("VDIR"), stored, QString());
    EXPECT_EQ(stored, course);
    EXPECT_FALSE(settingLines().contains("VDIR=" + env.root() + "/jos?/disc"))
        << settingLines().join(u'\n').toStdString();
    EXPECT_EQ(QDir(env.root()).entryList({"jos*"}, QDir::Dirs), QStringList{"josé"});
}

TEST_F(SettingsDialog, TheAutomaticModeCaptionWrapsInsteadOfBeingCut)
{
    inDialog([&](FR_NewSizeForm &d) {
        const QImage shot = d.grab().toImage();
        const QRect box = d.Check1->geometry();
        // The caption in one line is wider than the box: it must take a second line.
        ASSERT_GT(QFontMetrics(d.Check1->font()).horizontalAdvance(d.Check1->Caption()), box.width() - 20);
        // Counts light pixels as caption ink. The first 20 px, the same amount taken off the width
        // above, are left out so that the tick square does not count.
        auto light = [&](int top, int bottom) {
            int n = 0;
            for (int y = top; y < bottom; ++y)
                for (int x = box.left() + 20; x < box.right(); ++x)
                    n += QColor(shot.pixel(x, y)).lightness() > 200 ? 1 : 0;
            return n;
        };
        const int middle = box.top() + box.height() / 2;
        EXPECT_GT(light(box.top(), middle), 30) << "the first line";
        EXPECT_GT(light(middle, box.bottom()), 30) << "the rest on the second";
        // Nothing runs into the right edge.
        int inkAtEdge = 0;
        // QRect::right() is left + width - 1, so this is the last column but one: for a box at 10
        // with width 100, column 108 is read.
        for (int y = box.top(); y < box.bottom(); ++y)
            inkAtEdge += QColor(shot.pixel(box.right() - 1, y)).lightness() > 200 ? 1 : 0;
        EXPECT_EQ(inkAtEdge, 0);
    });
}

TEST_F(SettingsDialog, TheCaptionAndTheColoursComeFromTheStartForm)
{
    inDialog(
        [&](FR_NewSizeForm &d) {
            EXPECT_EQ(d.Caption(), "Кронавия. Мерисан. Настройка программы");
            // Red is in the lowest byte, then green and blue: 246, 158 and 12 make 0x0C9EF6.
            EXPECT_EQ(d.BackColor(), 246 + (158 << 8) + (12 << 16));
            EXPECT_EQ(d.CHrap->BackColor(), 246 + (158 << 8) + (12 << 16));
            EXPECT_EQ(d.WDIR->BackColor(), 0xFFFFFF);
            EXPECT_EQ(d.FontCombo[2]->ForeColor(), 0);
        },
        "*" + course + "#19");
}

TEST_F(SettingsDialog, TheIdleMinutesFollowTheTwoBoxes)
{
    struct Case {
        const char *name;
        int hrap, rolik;
        const char *typed;
        const char *wait;
        const char *shown;
    };
    // The sign of WAIT carries the CRolik box: "5" with both boxes is stored as -5 but still shown
    // as 5. With neither box the typed 7 becomes 0 in both places. 40000 exceeds 32767, so like
    // "abc" it stays in the box while the file keeps its old value.
    const Case cases[] = {
        {"both boxes", 1, 1, "5", "-5", "5"},
        {"snoring, negative typed", 1, 0, "-3", "-3", "-3"},
        {"neither box", 0, 0, "7", "0", "0"},
        {"snoring", 1, 0, "12", "12", "12"},
        {"not a number: kept", 1, 0, "abc", "<kept>", "abc"},
        {"beyond 16 bits: kept", 1, 0, "40000", "<kept>", "40000"},
    };
    for (const Case &c : cases) {
        // None of the cases would write 9, so finding it afterwards proves that the save left WAIT
        // alone.
        ASSERT_TRUE(plat::writeProfileString(plat::windowsFolder() + "/KRONAV20.INI", "VemraSoft", "WAIT", "9"));
        inDialog([&](FR_NewSizeForm &d) {
            d.CHrap->setValue(c.hrap);
            d.CRolik->setValue(c.rolik);
            type(d.Hrap, c.typed);
            click(d.LSave);
            EXPECT_EQ(d.Hrap->Text(), c.shown) << c.name;
        });
        EXPECT_EQ(setting("WAIT"), QString(c.wait) == "<kept>" ? QString("9") : QString(c.wait)) << c.name;
    }
    // The stored negative number ticks the demo box at the next load.
    ASSERT_TRUE(plat::writeProfileString(plat::windowsFolder() + "/KRONAV20.INI", "VemraSoft", "WAIT", "-3"));
    inDialog([&](FR_NewSizeForm &d) {
        EXPECT_EQ(d.CRolik->Value(), 1);
        EXPECT_EQ(d.CHrap->Value(), 0);
        EXPECT_EQ(d.Hrap->Text(), "3");
    });
}

// Each stored value is judged by itself: "soon" becomes 10 with CHrap ticked, "x" picks the
// current mode, and 7 is no check box state and gives 0. Test=2 stays, as 2 is the box's third
// state.
TEST_F(SettingsDialog, StrangeStoredValuesShowTheirDefaults)
{
    const QString ini = plat::windowsFolder() + "/KRONAV20.INI";
    ASSERT_TRUE(plat::writeProfileString(ini, "VemraSoft", "WAIT", "soon"));
    ASSERT_TRUE(plat::writeProfileString(ini, "VemraSoft", "NewIndex", "x"));
    ASSERT_TRUE(plat::writeProfileString(ini, "VemraSoft", "Humor", "7"));
    ASSERT_TRUE(plat::writeProfileString(ini, "VemraSoft", "Test", "2"));
    inDialog([&](FR_NewSizeForm &d) {
        EXPECT_EQ(d.Hrap->Text(), "10");
        EXPECT_EQ(d.CHrap->Value(), 1);
        EXPECT_EQ(d.Check1->Value(), 0);
        EXPECT_EQ(d.cboMode->ListIndex(), 1) << "the initial mode";
        EXPECT_EQ(d.CHumor->Value(), 0);
        EXPECT_EQ(d.CTest->Value(), 2) << "grey";
    });
    // The step never clicks LSave, so the 10 in the file comes from loading the dialog.
    EXPECT_EQ(setting("WAIT"), "10") << "written back at load";
}

TEST_F(SettingsDialog, ATypedWorkFolderIsNormalisedStoredAndMade)
{
    inDialog([&](FR_NewSizeForm &d) {
        type(d.WDIR, "C:/Kurs/");
        click(d.LSave);
        EXPECT_EQ(d.WDIR->Text(), "C:\\Kurs\\");
    });
    EXPECT_EQ(setting("VDIR"), "C:\\Kurs");
    EXPECT_EQ(shell::state().WorkFolder, "C:\\Kurs");
    EXPECT_TRUE(QFileInfo(env.root() + "/C/Kurs").isDir());
    EXPECT_TRUE(QFileInfo::exists(env.root() + "/C/Kurs/.kronavia-work")) << "a work folder it made is marked";
}

TEST_F(SettingsDialog, ATypedFolderOfThisSystemIsStoredAsItsOwnPath)
{
    // Unlike "C:/Kurs/", this path keeps its forward slashes; the closing one stays in the box and
    // is dropped only for storing.
    const QString typed = env.root() + "/home/teacher/wd/";
    inDialog([&](FR_NewSizeForm &d) {
        type(d.WDIR, typed);
        click(d.LSave);
        EXPECT_EQ(d.WDIR->Text(), typed);
    });
    EXPECT_EQ(setting("VDIR"), env.root() + "/home/teacher/wd");
    EXPECT_EQ(shell::state().WorkFolder, env.root() + "/home/teacher/wd");
    EXPECT_TRUE(QFileInfo(env.root() + "/home/teacher/wd").isDir());
}

TEST_F(SettingsDialog, AProgramFolderMustHoldTheProgram)
{
    const QString empty = env.folder("empty");
    inDialog([&](FR_NewSizeForm &d) {
        type(d.CDDIR, empty + "\\");
        click(d.LSave);
        EXPECT_EQ(d.CDDIR->Text(), course);
    });
    ASSERT_EQ(env.answers.records().size(), 1u);
    EXPECT_EQ(env.answers.records()[0].request.text,
              empty + "\\ не может быть стартовым каталогом, т.к. там нет программы.");
    EXPECT_EQ(env.answers.records()[0].request.style, plat::vbOKOnly);
    EXPECT_EQ(env.answers.records()[0].request.title, "Кронавия. Тарвион");
    EXPECT_EQ(setting("Currdir"), "<missing>");
    EXPECT_EQ(shell::state().ProgramFolder, course);

    const QString other = env.folder("other");
    env.writeFile("other/MAIN.SCR", "x");
    env.writeFile("other/remover", "x");
    env.writeFile("other/Kronav20", "x");
    inDialog([&](FR_NewSizeForm &d) {
        type(d.CDDIR, other);
        click(d.LSave);
    });
    EXPECT_EQ(setting("Currdir"), other);
    EXPECT_EQ(shell::state().ProgramFolder, other);
    QFile remover(setup::DataHome() + "/applications/kronavia20-remover.desktop");
    ASSERT_TRUE(remover.open(QIODevice::ReadOnly)) << "the group was built anew";
    const QString entry = QString::fromUtf8(remover.readAll());
    // The expected line is built with DesktopExec so that the quoting agrees, and ends in a
    // newline so that a longer command does not match.
    EXPECT_TRUE(entry.contains("Exec=" + setup::DesktopExec({other + "/remover"}) + "\n")) << entry.toStdString();
    EXPECT_TRUE(QFileInfo::exists(setup::DataHome() + "/applications/kronavia20-course.desktop"));
    // The next load of the dialog takes the stored program folder.
    shell::writableState().ProgramFolder = course;
    // ProgramFolder was just set back to course in memory, so finding other in the box shows that
    // the stored Currdir was read.
    inDialog([&](FR_NewSizeForm &d) { EXPECT_EQ(d.CDDIR->Text(), other); });
}

TEST_F(SettingsDialog, AStoredFontThatIsNotInstalledIsKeptAndAnInstalledOneChosen)
{
    const QString installed = plat::Screen::Fonts().value(0);
    ASSERT_FALSE(installed.isEmpty());
    ASSERT_TRUE(plat::writeProfileString(plat::windowsFolder() + "/KRONAV20.INI", "VemraSoft", "TIMES", installed));
    inDialog([&](FR_NewSizeForm &d) {
        // No ARIAL was stored here, so the box shows the default name, and saving must write it
        // unchanged rather than put an installed face in its place.
        EXPECT_EQ(d.FontCombo[1]->Text(), "Arial Cyr");
        EXPECT_EQ(d.FontCombo[2]->Text(), installed);
        EXPECT_EQ(d.FontCombo[2]->ListIndex(), d.FontCombo[2]->findText(installed));
        EXPECT_EQ(d.FontCombo[0]->ListCount(), plat::Screen::Fonts().size());
        click(d.LSave);
    });
    EXPECT_EQ(setting("ARIAL"), "Arial Cyr");
    EXPECT_EQ(setting("TIMES"), installed);
}

} // namespace
