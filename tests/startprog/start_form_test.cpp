// The start form's load with real command lines, its buttons clicked, the about box and
// the instance test, on the virtual clock.
#include "controls/tovrelbutton/tovrelbutton.h"
#include "platform/runtime/instance.h"
#include "platform/text/text.h"
#include "shell/state.h"
#include "startprog/fr_newsize.h"
#include "startprog/fr_start.h"
#include "startprog/start_program.h"
#include "startprog/writable_state.h"
#include "tests/startprog/startprog_helpers.h"
#include "tests/tools/caption_ink.h"

#include <QDir>
#include <QImage>

namespace {

using namespace startprog;

// Loads the start form with chosen command lines, clicks its buttons and reads back what follows:
// captions, colours, visibility and the shell's folder. Endings land in ends through the hook the
// fixture installs, so a test goes on after the program has "ended". Tests that load twice call
// UnloadStartForms in between, because the next load has to start from an unused form. A step for
// a modal box is registered before the click that opens it, since that click returns only once the
// box is closed.
class StartForm : public startprog_test::StartTest {};

// Red sits in the lowest byte, then green, then blue, so the bare 173 used for edition 20 is a
// pure dark red.
constexpr uint32_t kOrange = 246 + (158 << 8) + (12 << 16);

TEST_F(StartForm, TheCommandLineSetsTitleFolderAndEditionColours)
{
    struct Case {
        const char *line;
        const char *title;
        const char *folder;
        uint32_t back, fore; // of the buttons; 0xFFFFFFFF: as made
    };
    // In the first line the space, the star and the trailing backslash all drop out, leaving "D:".
    // Nothing before the # means the current folder, and nothing after it leaves the title without
    // an edition name.
    const Case cases[] = {
        {" *D:\\#20", "Кронавия. Тарвион", "D:", 173, 0xFFFFFF},
        {"#19", "Кронавия. Мерисан", "<cwd>", kOrange, 0},
        {"X#", "Кронавия. ", "X", 0xFFFFFFFF, 0xFFFFFFFF},
        {"#18", "Кронавия. Ладорис", "<cwd>", 0xFFFFFFFF, 0xFFFFFFFF},
    };
    for (const Case &c : cases) {
        FR_StartForm &start = FR_Start();
        // Read before Form_Load, which is what recolours the buttons; read later, the "as made"
        // cases would compare a colour with itself.
        const uint32_t madeBack = start.Command1->backColor(), madeFore = start.Command1->foreColor();
        start.Form_Load(QString::fromUtf8(c.line));
        const QString folder = QString(c.folder) == "<cwd>" ? QDir::currentPath() : QString::fromUtf8(c.folder);
        EXPECT_TRUE(start.isVisible()) << c.line;
        EXPECT_EQ(start.Caption(), QString::fromUtf8(c.title)) << c.line;
        EXPECT_EQ(start.Label1->Caption(), "Запустить программу ''" + QString::fromUtf8(c.title) + "''?") << c.line;
        EXPECT_EQ(shell::state().ProgramFolder, folder) << c.line;
        for (TovrelButton *b : {start.Command1, start.Command2, start.Command3, start.Command4}) {
            EXPECT_EQ(b->backColor(), c.back == 0xFFFFFFFF ? madeBack : c.back) << c.line;
            EXPECT_EQ(b->foreColor(), c.fore == 0xFFFFFFFF ? madeFore : c.fore) << c.line;
        }
        EXPECT_TRUE(ends.empty()) << c.line;
        // Without this the next round would take its "made" colours from a form the previous
        // edition had already painted.
        UnloadStartForms();
    }
}

TEST_F(StartForm, TheRedEditionShowsRedButtonsOnTheScreen)
{
    FR_StartForm &start = FR_Start();
    start.Form_Load("*D:\\#20");
    const QImage shot = start.grab().toImage();
    QDir().mkpath(KRONAV_BINARY_DIR "/screenshots");
    shot.save(KRONAV_BINARY_DIR "/screenshots/startprog_start.png");
    const QRect yes = start.Command1->geometry();
    int red = 0;
    // Three pixels are left out on each side, so the button's border does not count as face.
    for (int y = yes.top() + 3; y < yes.bottom() - 3; ++y)
        for (int x = yes.left() + 3; x < yes.right() - 3; ++x) {
            const QColor c = shot.pixelColor(x, y);
            // The edition's 173, 0, 0 passes; white letters fail on green and blue.
            red += c.red() > 150 && c.green() < 40 && c.blue() < 40 ? 1 : 0;
        }
    // A third is enough because the caption and the skipped border take their share: a button of
    // 90 by 30 would need more than 900 red pixels.
    EXPECT_GT(red, yes.width() * yes.height() / 3) << "the face of \"Да\" is the edition's red";
}

// "Настройка программы" (bold Arial 9) stands on one line inside its button, with every
// stroke on the screen: its white ink on the edition's red is one line high, clear of the
// button's edges, and as much as the caption drawn alone. Its neighbour keeps its room.
TEST_F(StartForm, TheSettingsCaptionStandsWholeOnOneLineInsideItsButton)
{
    FR_StartForm &start = FR_Start();
    start.Form_Load("*D:\\#20");
    const QImage shot = start.grab().toImage();
    TovrelButton *settings = start.Command4;
    const QRect button = settings->geometry();
    EXPECT_TRUE(start.rect().contains(button));
    EXPECT_FALSE(button.intersects(start.Command3->geometry()));
    const QColor ink(Qt::white), ground(173, 0, 0);
    QRect inked;
    // Grows one rectangle around every light pixel. The red ground has a grey value of 59 and
    // white has 255, so 160 parts them and still takes in the brighter edge pixels of the letters.
    for (int y = button.top(); y <= button.bottom(); ++y)
        for (int x = button.left(); x <= button.right(); ++x)
            if (qGray(shot.pixel(x, y)) > 160)
                inked |= QRect(x, y, 1, 1);
    ASSERT_FALSE(inked.isNull()) << "no caption on the button";
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(9);
    font.setBold(true);
    // Measuring against an image ties the metrics to an image's resolution, the same way
    // wholeCaptionInk measures, and not to the screen's.
    QImage probe(1, 1, QImage::Format_RGB32);
    EXPECT_LE(inked.height(), QFontMetrics(font, &probe).height()) << "the caption takes more than one line";
    // QRect's right and bottom are the last pixels inside, so all four differences count the free
    // pixels between ink and edge.
    EXPECT_GE(inked.left() - button.left(), 2);
    EXPECT_GE(button.right() - inked.right(), 2);
    EXPECT_GE(inked.top() - button.top(), 2);
    EXPECT_GE(button.bottom() - inked.bottom(), 2);
    const int whole = testink::wholeCaptionInk(settings->caption(), font, ink, ground);
    // A tenth may be missing, since smoothed letter edges differ with position: of 200 ink pixels,
    // 180 must be there. The multiplication comes first, as 9 / 10 alone would be 0.
    EXPECT_GE(testink::inkPixels(shot.copy(button), ink, ground), whole * 9 / 10) << "part of the caption is cut";
    QDir().mkpath(KRONAV_BINARY_DIR "/screenshots");
    shot.save(KRONAV_BINARY_DIR "/screenshots/startprog_start.png");
}

TEST_F(StartForm, AnInstallationRunSaysYesAtOnceWithoutTheForm)
{
    // Starts as true, so the check below passes only if the hook ran and found the form hidden.
    bool visibleAtYes = true;
    int yes = 0;
    startState().yes = [&] {
        ++yes;
        visibleAtYes = FR_Start().isVisible();
    };
    FR_Start().Form_Load("UW");
    EXPECT_EQ(yes, 1);
    EXPECT_FALSE(visibleAtYes);
    EXPECT_FALSE(FR_Start().isVisible());
    EXPECT_TRUE(startState().InstallRun);
}

TEST_F(StartForm, OnlyACommandLineWaitsASecondBeforeTheInstanceTest)
{
    for (const char *line : {"", "#20"}) {
        // Virtual time: the difference is what the load asked to wait, not how long the test took.
        const int64_t before = env.clock.elapsedMs();
        FR_Start().Form_Load(QString::fromUtf8(line));
        const int64_t waited = env.clock.elapsedMs() - before;
        if (*line)
            EXPECT_GT(waited, 1000) << line;
        else
            EXPECT_LT(waited, 100) << "an empty line";
        UnloadStartForms();
    }
}

TEST_F(StartForm, ARunningCourseEndsTheStartSilently)
{
    // Stands in for a running course: the instance test looks for this window class together with
    // the edition's title.
    plat::registerWindow(plat::kFormWindowClass, "Кронавия. Тарвион");
    FR_Start().Form_Load("*D:\\#19"); // another edition: no course of that title runs
    EXPECT_TRUE(ends.empty());
    UnloadStartForms();
    FR_Start().Form_Load("*D:\\#20");
    // Taken back before the checks, so the registration does not reach later tests.
    plat::unregisterWindow(plat::kFormWindowClass, "Кронавия. Тарвион");
    EXPECT_EQ(ends, std::vector<int>{0});
    EXPECT_FALSE(FR_Start().isVisible());
    // The load ended before it gave the form its title.
    EXPECT_TRUE(FR_Start().Caption().isEmpty());
    EXPECT_TRUE(env.answers.records().empty());
}

TEST_F(StartForm, TheAboutBoxShowsTheLicenceAndGivesTheFormBack)
{
    const QString course = env.folder("course");
    // Written in code page 1251 under the folder that the command line names; the box has to
    // decode it and keep the line break.
    env.writeFile("course/INI/Licen.txt", plat::toCp1251("Лицензия: учебный курс.\r\nВторая строка."));
    FR_StartForm &start = FR_Start();
    start.Form_Load("*" + course + "#20");
    QString shown;
    bool startEnabled = true;
    // Runs while the click on Command3 is still waiting inside the modal box; the click on Cancel
    // is what lets that call return.
    steps.whenShown("FR_Licen", [&](QWidget *) {
        FR_LicenForm *licen = FR_LicenIfLoaded();
        shown = licen->Text1->Text();
        startEnabled = start.isEnabled();
        click(licen->Cancel);
    });
    click(start.Command3);
    EXPECT_EQ(shown, "Лицензия: учебный курс.\r\nВторая строка.");
    EXPECT_FALSE(startEnabled);
    EXPECT_TRUE(start.isEnabled());
    EXPECT_EQ(FR_LicenIfLoaded(), nullptr) << "the next click loads a fresh box";

    // Without the file the box is empty, and nothing is said.
    steps.whenShown("FR_Licen", [&](QWidget *) {
        shown = FR_LicenIfLoaded()->Text1->Text();
        click(FR_LicenIfLoaded()->Cancel);
    });
    QFile::remove(course + "/INI/Licen.txt");
    click(start.Command3);
    // The variable still held the first text, so an empty value proves that the second box opened.
    EXPECT_EQ(shown, "");
    EXPECT_TRUE(env.answers.records().empty());
}

TEST_F(StartForm, NoEndsAtOnceWithoutASwitchAndRestoresTheInitialModeAfterOne)
{
    fake.modes = {{800, 600, 32, 60}, {1024, 768, 32, 60}, {1280, 1024, 32, 60}};
    // Set before the load, because the form remembers the mode it finds then as the one to return
    // to.
    fake.currentIndex = 1;
    FR_StartForm &start = FR_Start();
    start.Form_Load("#20");
    click(start.Command2);
    EXPECT_EQ(ends, std::vector<int>{0});
    EXPECT_TRUE(fake.calls.empty());

    // The recorder only notes the end, so the same form can be used again, and its second end is
    // counted from nothing.
    ends.clear();
    steps.whenShown("FR_NewSize", [&](QWidget *) {
        FR_NewSizeForm *dialog = FR_NewSizeIfLoaded();
        dialog->cboMode->setCurrentIndex(2);
        click(dialog->cmdSetMode);
        click(dialog->LExit);
    });
    click(start.Command4);
    // Without a real switch to mode 2 the later return to mode 1 would prove nothing.
    ASSERT_EQ(fake.currentIndex, 2);
    click(start.Command2);
    EXPECT_EQ(fake.currentIndex, 1) << "the mode found at the first load is back";
    EXPECT_EQ(ends, std::vector<int>{0});
}

} // namespace
