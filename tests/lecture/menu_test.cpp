#include "controls/tovrelbutton/tovrelbutton.h"
#include "lecture/writable_state.h"
#include "script/writable_state.h"
#include "services/journal_services.h"
#include "lecture/choice.h"
#include "lecture/fr_avi.h"
#include "lecture/fr_help.h"
#include "lecture/fr_menu.h"
#include "lecture/lecture_clock.h"
#include "lecture/panel.h"
#include "platform/forms/form.h"
#include "platform/forms/screen.h"
#include "platform/forms/vb.h"
#include "platform/fx/fxlabel.h"
#include "platform/runtime/runtime.h"
#include "services/reference_services.h"
#include "script/dispatcher.h"
#include "script/engine_state.h"
#include "script/player_style.h"
#include "shell/layout.h"
#include "shell/state.h"
#include "lecture/fr_photo.h"
#include "shell/writable_state.h"
#include "tests/script/script_helpers.h"
#include "tests/tools/caption_ink.h"
#include "services/works_services.h"

#include <QApplication>
#include <QMouseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QProcess>
#include <QTest>

using namespace lecture;

namespace {

// The screen of this run: 1024 x 768, or the size a parent run asks for.
QSize testScreen()
{
    const QByteArray asked = qgetenv("KRON_MENU_TEST_SCREEN");
    const QList<QByteArray> parts = asked.split('x');
    if (parts.size() == 2)
        return QSize(parts[0].toInt(), parts[1].toInt());
    return QSize(1024, 768);
}
const bool kScreenFixed = plat::useFixedOffscreenScreen(testScreen().width(), testScreen().height());

using scripttest::calls;

class MenuTest : public scripttest::ScriptTest {
protected:
    MenuTest()
    {
        shell::writableState().ScaleFactor = int16_t(std::min(testScreen().width() / 640, testScreen().height() / 480));
    }
    ~MenuTest() override { plat::destroyHost(); }

    static void click(int n)
    {
        TovrelButton *b = FR_Menu().Comm(n);
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(b->width() / 2, b->height() / 2));
    }
    static double pixelsOf(double designPixels) { return designPixels * testScreen().width() / 640.0 * 15; }
};

TEST_F(MenuTest, TheBarIsLaidOutByTheRealScreenRatio)
{
    FR_MenuForm &menu = FR_Menu();
    const double s = testScreen().width() / 640.0;
    EXPECT_DOUBLE_EQ(menu.Height(), 285 * s);
    EXPECT_DOUBLE_EQ(menu.Top(), testScreen().height() * 15 - 285 * s);
    EXPECT_DOUBLE_EQ(menu.Width(), testScreen().width() * 15);
    // 8 points at 640 pixels, or smaller where the captions would not fit side by side.
    const double fontSize = menu.Comm(1)->buttonFont().size();
    EXPECT_LE(fontSize, 8 * s + 0.05);
    EXPECT_GE(fontSize, 4 * s);
    for (int i = 0; i < FR_MenuForm::kButtons; ++i) {
        const tovrel::ButtonFont &f = menu.Comm(i)->buttonFont();
        SCOPED_TRACE(i);
        EXPECT_NEAR(f.size(), fontSize, 0.05);
        EXPECT_EQ(f.name(), i == 2 ? QStringLiteral("Arial") : QStringLiteral("Times New Roman"));
        // The caption's width and 7 design pixels; a caption that would wrap onto lines
        // the button cannot hold ("Доп. информация", "9999 c") gets the width of one line.
        const double design =
            shell::GetCaptionWidth(menu.Comm(i)->caption(), f.name(), f.size(), f.bold(), f.italic()) + pixelsOf(7);
        if (i == 5 || i == 11)
            EXPECT_DOUBLE_EQ(menu.CommWidth(i), std::max(design, menu.Comm(i)->oneLineCaptionSize().width() * 15.0));
        else
            EXPECT_DOUBLE_EQ(menu.CommWidth(i), design);
        EXPECT_DOUBLE_EQ(menu.CommTop(i), pixelsOf(2));
        EXPECT_DOUBLE_EQ(menu.CommHeight(i), 285 * s - pixelsOf(4));
        if (i != 0 && i != 2) {
            EXPECT_FALSE(menu.Comm(i)->borderEdged());
        }
    }
    // Left group from the left edge, 3 px apart; right group from the right edge.
    const int left[] = {1, 8, 9, 3, 4, 6, 7, 5};
    EXPECT_DOUBLE_EQ(menu.CommLeft(1), pixelsOf(1));
    for (int k = 1; k < 8; ++k)
        EXPECT_DOUBLE_EQ(menu.CommLeft(left[k]),
                         menu.CommLeft(left[k - 1]) + menu.CommWidth(left[k - 1]) + pixelsOf(3));
    const int right[] = {2, 0, 11, 10};
    EXPECT_DOUBLE_EQ(menu.CommLeft(2) + menu.CommWidth(2), menu.Width() - pixelsOf(2));
    for (int k = 1; k < 4; ++k)
        EXPECT_DOUBLE_EQ(menu.CommLeft(right[k]) + menu.CommWidth(right[k]), menu.CommLeft(right[k - 1]) - pixelsOf(3));
    EXPECT_EQ(menu.Comm(1)->caption(), QStringLiteral("Продолжить"));
    EXPECT_EQ(menu.Comm(2)->caption(), QStringLiteral("X"));
    EXPECT_EQ(menu.Comm(11)->caption(), QStringLiteral("9999 c"));
    EXPECT_EQ(menu.Comm(1)->geometry().left(), qRound(s));
}

// Every caption of the shown bar is drawn whole: the button's face holds as much ink as
// the caption drawn on one line in the same font ("Доп. информация" used to wrap onto two
// lines that the bar's height cut at the top and the bottom).
TEST_F(MenuTest, TheBarsButtonsShowTheirWholeCaptions)
{
    script::writableEngine().CallLevel = 0;
    FR_Menu().setCommTag(5, QStringLiteral("\\ini\\dop1.txt"));
    ShowControlPanel();
    plat::DoEvents();
    for (int i = 0; i < FR_MenuForm::kButtons; ++i) {
        TovrelButton *b = FR_Menu().Comm(i);
        if (!b->isVisible())
            continue;
        SCOPED_TRACE(b->caption().toStdString());
        b->Refresh();
        const QColor ink = b->resolve(b->foreColor()), face = b->resolve(b->backColor());
        // Inside the border only (its shadow lines may be dark).
        const QImage shown = b->face().copy(QRect(QPoint(2, 2), b->face().size() - QSize(4, 4)));
        const int whole = testink::wholeCaptionInk(b->caption(), b->buttonFont().font(), ink, face);
        ASSERT_GT(whole, 0);
        EXPECT_GE(testink::inkPixels(shown, ink, face), whole * 9 / 10) << "of " << whole;
    }
    // Both groups fit side by side: no caption runs under the volume and time buttons.
    EXPECT_LT(FR_Menu().CommLeft(5) + FR_Menu().CommWidth(5), FR_Menu().CommLeft(10));
    const QString dir = QStringLiteral(KRONAV_BINARY_DIR) + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    FR_Menu().grab().save(dir
                          + QStringLiteral("/menu_bar_%1x%2.png").arg(testScreen().width()).arg(testScreen().height()));
}

TEST_F(MenuTest, TheChosenArialReplacesTheDesignArial)
{
    FR_MenuForm &menu = FR_Menu();
    menu.applyChosenFonts(QStringLiteral("Liberation Sans"), 1);
    EXPECT_EQ(menu.Comm(2)->buttonFont().name(), QStringLiteral("Liberation Sans"));
    EXPECT_TRUE(menu.Comm(2)->buttonFont().bold());
    // At 640 pixels wide every button is Arial; wider, the others lose bold at factor 1.
    const bool others = testScreen().width() == 640;
    EXPECT_EQ(menu.Comm(1)->buttonFont().bold(), others);
}

TEST_F(MenuTest, ButtonTagsAreTheEnginesMenuButtonTags)
{
    FR_MenuForm &menu = FR_Menu();
    EXPECT_EQ(script::engine().MenuButtonTag[1], QStringLiteral("~~Продолжение лекции"));
    EXPECT_EQ(menu.CommTag(0), QStringLiteral("~~Свернуть окно программы"));
    EXPECT_TRUE(menu.CommTag(3).isEmpty());
    script::ExecCommand(QStringLiteral("Therm Ampere"));
    EXPECT_EQ(menu.CommTag(3), script::engine().MenuButtonTag[3]);
    EXPECT_TRUE(menu.CommTag(3).startsWith(QStringLiteral("Ampere")));
}

TEST_F(MenuTest, ShowingThePanelReadsTheClockAndSetsTheButtons)
{
    script::writableEngine().CallLevel = 0;
    script::writableEngine().LectureTimeOffset = 2000;
    script::writableEngine().level().LevelSoundPos = 10600;
    shell::writableState().SoundVolume = 75;
    reference::setFindOpen(true);
    ShowControlPanel();
    FR_MenuForm &menu = FR_Menu();
    EXPECT_EQ(menu.Tag(), QStringLiteral("-1"));
    EXPECT_TRUE(menu.Visible());
    EXPECT_DOUBLE_EQ(script::engine().PanelStartTime, 12.6);
    EXPECT_DOUBLE_EQ(script::engine().SliderTime, 12.6);
    EXPECT_EQ(menu.Comm(11)->caption(), QStringLiteral("13 c"));
    EXPECT_EQ(menu.Comm(10)->caption(), QStringLiteral("75%"));
    EXPECT_FALSE(menu.Comm(9)->isEnabled());
    EXPECT_FALSE(menu.Comm(5)->isVisibleTo(&menu)); // no additional information
    EXPECT_EQ(menu.Comm(1)->backColor(), uint32_t(script::playerStyle().MenuBackColor));

    reference::setFindOpen(false);
    menu.setCommTag(5, QStringLiteral("dop.txt"));
    HideMenu();
    EXPECT_EQ(menu.Tag(), QStringLiteral("0"));
    EXPECT_FALSE(menu.Visible());
    const double below = menu.Top();
    HideMenu(); // already hidden: moves further down, state "0" again
    EXPECT_DOUBLE_EQ(menu.Top(), below + menu.Height());
    ShowControlPanel();
    EXPECT_DOUBLE_EQ(menu.Top(), testScreen().height() * 15 - menu.Height());
    EXPECT_TRUE(menu.Comm(9)->isEnabled());
    EXPECT_TRUE(menu.Comm(5)->isVisibleTo(&menu));
}

TEST_F(MenuTest, ContinueAndStopSetThePanelState)
{
    script::writableEngine().CallLevel = 0;
    ShowControlPanel();
    click(1);
    EXPECT_EQ(FR_Menu().Tag(), QStringLiteral("0"));
    EXPECT_FALSE(FR_Menu().Visible());
    EXPECT_TRUE(FR_Menu().isEnabled());
    EXPECT_EQ(plat::Screen::MousePointer(), plat::vbDefault);

    script::writableEngine().CallLevel = 1; // a lecture called from the contents
    script::writableEngine().level().LectureLength = 90000;
    ShowControlPanel();
    click(2);
    EXPECT_EQ(FR_Menu().Tag(), QStringLiteral("99"));
    EXPECT_EQ(script::engine().level().LectureLength, 0);
    EXPECT_TRUE(script::engine().ScriptJump); // End: the level ends
    EXPECT_FALSE(FR_Menu().Visible());
}

TEST_F(MenuTest, ReferenceButtonsOpenTheirWindowsAndComeBack)
{
    script::writableEngine().CallLevel = 0;
    FR_MenuForm &menu = FR_Menu();
    menu.setCommTag(5, QStringLiteral("Call Wav x.wav~~Бегущая"));
    writeScript(QStringLiteral("Wav x.wav"), {});
    menu.setCommTag(6, QStringLiteral("doc.txt~~Текст Т"));
    ShowControlPanel();
    for (int n : {3, 4, 7, 5, 6, 9})
        click(n);
    // A "Call " Tag runs as a command line instead of opening the window: the level it
    // calls opens with a fresh screen, and level 0 comes back rebuilt.
    const QStringList freshScreen = {QStringLiteral("UnloadPictureViewer()"), QStringLiteral("ResetMovingTextLines()"),
                                     QStringLiteral("ResetPictureTransitions()"), QStringLiteral("ShowLegend(,0,0)")};
    EXPECT_EQ(
        calls(),
        QStringList({QStringLiteral("ShowTherm()"), QStringLiteral("ShowPers()"), QStringLiteral("ShowHron()"),
                     QStringLiteral("WriteProtocol(Просмотр дополнительной информации по бегущей строке: Бегущая)"),
                     QStringLiteral("SetLabelsRunState(0)"), QStringLiteral("level 1 opened Wav x.wav")})
            + freshScreen
            + QStringList({QStringLiteral("level 1 closed Wav x.wav"), QStringLiteral("ClearTextLines()")})
            + freshScreen
            + QStringList({QStringLiteral("WriteProtocol(Просмотр документа по бегущей строке: Текст Т)"),
                           QStringLiteral("ShowDoc()"), QStringLiteral("ShowFind()")}));
    EXPECT_TRUE(menu.Visible());
    EXPECT_TRUE(menu.isEnabled());
    EXPECT_EQ(menu.Tag(), QStringLiteral("-1"));
    EXPECT_EQ(script::engine().SuppressInteractive, 0);

    calls().clear();
    menu.setCommTag(6, QStringLiteral("doc.txt"));
    click(6);
    EXPECT_EQ(calls().first(), QStringLiteral("WriteProtocol(Просмотр документа)"));
}

// While a reference window opened from the panel is up, the search among them, the panel
// stays on screen, disabled; afterwards it is enabled again.
TEST_F(MenuTest, ThePanelStaysDisabledUnderEveryReferenceWindowItOpens)
{
    struct PanelWatch : scripttest::RecordingReference {
        QStringList seen;
        void note(const char *window)
        {
            seen << QString::fromLatin1(window) + (FR_Menu().Visible() ? " shown" : " hidden")
                        + (FR_Menu().isEnabled() ? " enabled" : " disabled");
        }
        void ShowTherm() override { note("Therm"); }
        void ShowPers() override { note("Pers"); }
        void ShowHron() override { note("Hron"); }
        void ShowDoc() override { note("Doc"); }
        void ShowFind() override { note("Find"); }
    } watch;
    reference::setServices(&watch);
    script::writableEngine().CallLevel = 0;
    FR_Menu().setCommTag(6, QStringLiteral("doc.txt"));
    ShowControlPanel();
    for (int n : {3, 4, 7, 6, 9})
        click(n);
    reference::setServices(&referenceDouble);
    EXPECT_EQ(watch.seen, (QStringList{"Therm shown disabled", "Pers shown disabled", "Hron shown disabled",
                                       "Doc shown disabled", "Find shown disabled"}));
    EXPECT_TRUE(FR_Menu().Visible());
    EXPECT_TRUE(FR_Menu().isEnabled());
}

TEST_F(MenuTest, TheNotesButtonOpensTheParagraphsAlbum)
{
    script::writableEngine().CallLevel = 0;
    shell::writableState().WorkFolder = env.folder(QStringLiteral("work"));
    journal::setCurrentUser(QStringLiteral("pupil"));
    FR_MenuForm &menu = FR_Menu();
    plat::FxLabel &slot = FR_Photo().PicE(1);
    slot.setVisible(true);
    // Without an album only the pupil's folder is made.
    ShowControlPanel();
    click(8);
    EXPECT_TRUE(QFileInfo(env.folder(QStringLiteral("work")) + QStringLiteral("/USERS/pupil")).isDir());
    EXPECT_FALSE(calls().contains(QStringLiteral("HideCaptions()")));
    EXPECT_TRUE(slot.Visible());

    writableChoiceState().CurrentAlbum = QStringLiteral("Alb1");
    env.clock.onDoEvents = [] { works::setViewerOpen(false); }; // the pupil closes the album
    click(8);
    env.clock.onDoEvents = nullptr;
    // The album runs on a level of its own, with the pupil's work beside it.
    EXPECT_TRUE(calls().contains(QStringLiteral("level 1 opened :Album Alb1,\"0\"")))
        << calls().join(u'\n').toStdString();
    EXPECT_TRUE(calls().contains(QStringLiteral("LoadAlbum(Alb1)"))) << calls().join(u'\n').toStdString();
    EXPECT_TRUE(calls().contains(QStringLiteral("ShowScript()"))) << calls().join(u'\n').toStdString();
    // The paused lecture keeps its pictures: the return from the album's level rebuilt its
    // screen, and nothing clears it afterwards.
    EXPECT_TRUE(slot.Visible());
    EXPECT_TRUE(menu.Visible());
    EXPECT_EQ(menu.Tag(), QStringLiteral("-1"));
}

// The clip window plugs itself into what the pauses, the clock and the panel reach; an
// entry left unset would make them act as if there were no clip window.
TEST_F(MenuTest, TheLectureWindowsPlugIntoTheLecturesNeighbours)
{
    FR_AviForm &avi = FR_Avi();
    const LectureNeighbours &n = lectureNeighbours();
    EXPECT_EQ(n.clipWindow, &avi);
    EXPECT_EQ(n.clipPlayer, avi.Video);
    EXPECT_EQ(n.clipFrame, avi.FXLabel1);
    EXPECT_TRUE(n.clipMode);
    EXPECT_TRUE(n.setVideoInterval);
}

TEST_F(MenuTest, NonStopModeKeepsMinimiseAndVolumeFromActing)
{
    FR_MenuForm &menu = FR_Menu();
    ShowControlPanel();
    script::writablePlayerSettings().NonStopMode = 1;
    click(10);
    EXPECT_FALSE(menu.Cursor1->Visible());
    click(0);
    EXPECT_TRUE(menu.isEnabled());
    script::writablePlayerSettings().NonStopMode = 0;
    click(10);
    EXPECT_TRUE(menu.Cursor1->isVisibleTo(&menu));
    EXPECT_EQ(menu.Cursor1->Tag(), QStringLiteral("Snd"));
    EXPECT_FALSE(menu.Comm(3)->isVisibleTo(&menu));
    click(10);
    EXPECT_FALSE(menu.Cursor1->isVisibleTo(&menu));
    EXPECT_TRUE(menu.Comm(3)->isVisibleTo(&menu));
    script::writablePlayerSettings().NonStopMode = 0;
}

TEST_F(MenuTest, TooltipShowsAfterOneSecondAndGoesFiveSecondsLater)
{
    FR_MenuForm &menu = FR_Menu();
    ShowControlPanel();
    TovrelButton *cont = menu.Comm(1);
    QTest::mouseMove(cont, QPoint(cont->width() / 2, cont->height() / 2)); // a real hover
    FR_HelpForm &help = FR_Help();
    EXPECT_EQ(help.Help->Caption(), QStringLiteral("Продолжение лекции"));
    EXPECT_FALSE(help.Visible());
    env.clock.advance(600);
    menu.commMouseMove(1); // the same button again: the timer goes on
    env.clock.advance(450);
    EXPECT_TRUE(help.Visible());
    EXPECT_DOUBLE_EQ(help.Top(), menu.Top() - help.Height() - 260);
    EXPECT_GE(help.Left(), 0);
    env.clock.advance(4900);
    EXPECT_TRUE(help.Visible());
    env.clock.advance(200);
    EXPECT_FALSE(help.Visible());
    EXPECT_TRUE(help.Help->Caption().isEmpty());

    // Another button restarts the delay; no "~~" shows nothing.
    menu.commMouseMove(2);
    env.clock.advance(500);
    menu.commMouseMove(11);
    env.clock.advance(700);
    EXPECT_FALSE(help.Visible());
    env.clock.advance(400);
    EXPECT_TRUE(help.Visible());
    EXPECT_LE(help.Left() + help.Width(), plat::Screen::Width());
    HideHelp();
    EXPECT_FALSE(help.Visible());
    menu.setCommTag(3, QStringLiteral("Ampere"));
    menu.commMouseMove(3);
    env.clock.advance(1500);
    EXPECT_FALSE(help.Visible());
}

TEST_F(MenuTest, ScreenshotOfThePanelOverALectureScreen)
{
    FR_PhotoForm &photo = FR_Photo();
    QImage picture(640, 480, QImage::Format_RGB32);
    {
        QPainter p(&picture);
        QLinearGradient g(0, 0, 640, 480);
        g.setColorAt(0, QColor(30, 70, 140));
        g.setColorAt(1, QColor(200, 160, 60));
        p.fillRect(picture.rect(), g);
        p.setPen(Qt::white);
        p.setFont(QFont(QStringLiteral("Liberation Serif"), 28));
        p.drawText(picture.rect(), Qt::AlignCenter, QStringLiteral("Лекция"));
    }
    plat::FxLabel *frame = &photo.PicE(0);
    const double w = testScreen().width() * 15.0, h = testScreen().height() * 15.0;
    frame->Move(0, 0, w, h - FR_Menu().Height());
    frame->setProp(plat::FxProp::Picture, picture);
    frame->setProp(plat::FxProp::DrawSwitch, true);
    frame->setVisible(true);
    photo.Show();
    script::writableEngine().CallLevel = 0;
    script::writableEngine().level().LevelSoundPos = 42000;
    ShowControlPanel();
    FR_Menu().commMouseMove(8);
    env.clock.advance(1100);
    plat::DoEvents();
    const QImage shot = plat::host().grab().toImage();
    const QString dir = QStringLiteral(KRONAV_BINARY_DIR) + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    const QString file =
        dir + QStringLiteral("/menu_panel_%1x%2.png").arg(testScreen().width()).arg(testScreen().height());
    ASSERT_TRUE(shot.save(file));
    EXPECT_EQ(shot.size(), testScreen());
}

// The same layout, tooltip and screenshot cases on a 1920 x 1080 screen, in a child run.
TEST(MenuScreens, FullHdScreen)
{
    if (testScreen().width() != 1024)
        GTEST_SKIP() << "the child run itself";
    // 1280 x 1024 too: the bar's buttons showed cut captions there.
    for (const char *screen : {"1920x1080", "1280x1024"}) {
        SCOPED_TRACE(screen);
        QProcess child;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("KRON_MENU_TEST_SCREEN"), QString::fromLatin1(screen));
        e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(e);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=MenuTest.TheBar*:MenuTest.Tooltip*:MenuTest.Screenshot*")});
        ASSERT_TRUE(child.waitForFinished(60000));
        EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();
    }
}

// Hovering a panel button changes its border only: the caption stays where it was.
TEST_F(MenuTest, AHoveredButtonDrawsItsCaptionInPlace)
{
    script::writableEngine().CallLevel = 0;
    ShowControlPanel();
    for (int n : {3, 10}) {
        TovrelButton *b = FR_Menu().Comm(n);
        b->Refresh();
        const QImage normal = b->grab().toImage();
        QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(b->mapToGlobal(QPoint(5, 5))), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(b, &move);
        const QImage hovered = b->grab().toImage();
        // Compare inside the border (two pixels all round).
        const QRect inner = normal.rect().adjusted(2, 2, -2, -2);
        EXPECT_EQ(normal.copy(inner), hovered.copy(inner)) << b->caption().toStdString();
    }
}

} // namespace
