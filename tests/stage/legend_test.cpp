// The Legenda command: a legend picture in the legend window (its size by scale and
// "\X4\", its wait for a pause while narration runs) and the continue label on FR_Exit
// (its corner, caption bar and the reset of the text lines after its click).
#include "tests/stage/screen_helpers.h"

#include "lecture/fr_menu.h"
#include "lecture/panel.h"
#include "lecture/pause.h"
#include "platform/forms/screen.h"
#include "platform/media/fakemedia.h"
#include "shell/fr_r1.h"
#include "stage/fr_leg.h"
#include "stage/legend.h"

#include <QFileInfo>
#include <QPainter>
#include <QTest>

using namespace stage;

KRON_FIXED_TEST_SCREEN(1024, 768);

namespace {

using stagetest::ScreenTest;

class Legend : public ScreenTest {
protected:
    void writePicture(const QString &relative, int w, int h)
    {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(QColor(0xE0, 0xC0, 0x40));
        QPainter p(&img);
        p.setPen(Qt::black);
        p.drawRect(0, 0, w - 1, h - 1);
        p.drawText(img.rect(), Qt::AlignCenter, QStringLiteral("1812"));
        p.end();
        const QString path = env.root() + QStringLiteral("/course/") + relative;
        QDir().mkpath(QFileInfo(path).path());
        ASSERT_TRUE(img.save(path, "PNG"));
    }
};

TEST_F(Legend, APictureIsShownBesideTheLectureAtItsScale)
{
    writePicture("leg/X4/map.png", 60, 40);
    writePicture("leg/map.png", 30, 20);
    struct Case {
        int scale;
        double width, height; // of the picture, twips
    };
    const Case cases[] = {
        {3, 60 * 15 * 2, 40 * 15 * 2}, // drawn at double size: twice its own size at scale 3
        {2, 60 * 15, 40 * 15},         // its own size at scale 2
        {1, 30 * 15, 20 * 15},         // scale 1 takes the file without "\X4\", at its own size
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.scale);
        setUpScreen(c.scale, 600, 300);
        ShowLegend(QStringLiteral("\\leg\\X4\\map.png"), 10, 20);
        FR_LegForm &leg = FR_Leg();
        EXPECT_TRUE(leg.Visible()); // no narration: at once
        EXPECT_EQ(leg.Tag(), QStringLiteral("-1"));
        EXPECT_DOUBLE_EQ(leg.Pic->Width(), c.width);
        EXPECT_DOUBLE_EQ(leg.Pic->Height(), c.height);
        EXPECT_DOUBLE_EQ(leg.Width(), c.width);
        EXPECT_DOUBLE_EQ(leg.Height(), c.height + 300);
        EXPECT_DOUBLE_EQ(leg.Left(), 600 + 10 * 15 * c.scale);
        EXPECT_DOUBLE_EQ(leg.Top(), 300 + 20 * 15 * c.scale);
        // The caption bar sits inside the window's height, the picture below it.
        EXPECT_TRUE(leg.CaptionBarShown());
        EXPECT_EQ(leg.Pic->geometry().top(), 20);
        EXPECT_EQ(leg.parentWidget(), &plat::host());
        plat::destroyHost();
    }
    EXPECT_TRUE(env.answers.records().empty());
}

TEST_F(Legend, WithNarrationRunningThePictureWaitsForAPause)
{
    writePicture("leg/map.png", 30, 20);
    plat::FakeMedia media;
    media.add(env.root() + QStringLiteral("/course/talk.wav"), {60000, 0, 0, false});
    plat::FxSnd &snd = *shell::FR_R1().FXSnd1;
    snd.setProp(plat::SndProp::FileName, env.root() + QStringLiteral("/course/talk.wav"));
    ASSERT_FALSE(snd.prop(plat::SndProp::FileName).toString().isEmpty());

    ShowLegend(QStringLiteral("\\leg\\map.png"), 10, 20);
    FR_LegForm &leg = FR_Leg();
    EXPECT_FALSE(leg.Visible());
    EXPECT_EQ(leg.Tag(), QStringLiteral("-1"));

    // The user's pause shows it; leaving the panel hides it again.
    bool seenAtPause = false, left = false;
    env.clock.onDoEvents = [&] {
        if (!left && lecture::FR_Menu().Tag() == lecture::kPanelShown) {
            left = true;
            seenAtPause = leg.Visible();
            lecture::HideMenu();
        }
    };
    lecture::PauseLecture(0);
    EXPECT_TRUE(seenAtPause);
    EXPECT_FALSE(leg.Visible());
    EXPECT_EQ(leg.Tag(), QStringLiteral("-1"));

    // An empty legend takes it away; a second one changes nothing.
    ShowLegend(QString(), 0, 0);
    EXPECT_TRUE(leg.Tag().isEmpty());
    ShowLegend(QString(), 0, 0);
    EXPECT_TRUE(leg.Tag().isEmpty());
    EXPECT_FALSE(leg.Visible());
    snd.setProp(plat::SndProp::FileName, QString());
}

TEST_F(Legend, ABrokenPictureShowsTheControlsErrorAndNothingElse)
{
    env.writeFile("course/leg/bad.png", "not a picture");
    ShowLegend(QStringLiteral("\\leg\\bad.png"), 0, 0);
    EXPECT_FALSE(FR_Leg().Visible());
    ASSERT_EQ(env.answers.texts().size(), 1);
    EXPECT_TRUE(env.answers.texts()[0].startsWith(QStringLiteral("Error  "))) << env.answers.texts()[0].toStdString();
    // A missing file shows nothing at all.
    ShowLegend(QStringLiteral("\\leg\\none.png"), 0, 0);
    EXPECT_EQ(env.answers.texts().size(), 1);
}

struct LabelCase {
    const char *name;
    double frameLeft, frameTop;
    int16_t x, y;
    bool bar;
    double raised; // how far the window moved up from the corner
};

void PrintTo(const LabelCase &c, std::ostream *os) { *os << c.name; }

class LegendLabel : public Legend, public ::testing::WithParamInterface<LabelCase> {};

TEST_P(LegendLabel, WaitsForItsClickInTheCornerOrAtItsPlace)
{
    const LabelCase c = GetParam();
    setUpScreen(1, c.frameLeft, c.frameTop);
    // A choice item prepared on a text line.
    plat::FxLabel &t1 = photo->TLine(1);
    t1.setTag(QStringLiteral("Call \\P1"));
    t1.setCaption(QStringLiteral("§ 1. Начало"));
    t1.setProp(plat::FxProp::LinkLook, true);

    struct Seen {
        bool visible = false, bar = false;
        double left = 0, top = 0, width = 0, height = 0, labelWidth = 0, labelTop = 0;
    } seen;
    bool clicked = false;
    env.clock.onDoEvents = [&] {
        lecture::FR_ExitForm *w = lecture::FR_ExitIfLoaded();
        if (clicked || !w || !w->Visible() || script::engine().LectureOnHold == 0)
            return;
        seen = {true,       w->CaptionBarShown(), w->Left(),        w->Top(),
                w->Width(), w->Height(),          w->Exit->Width(), double(w->Exit->geometry().top())};
        if (c.x <= 0)
            screenshot(QStringLiteral("stage_legend_label"));
        clicked = true;
        QTest::mouseClick(w->Exit, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    };
    ShowLegend(QStringLiteral("Далее"), c.x, c.y);
    ASSERT_TRUE(seen.visible);
    EXPECT_EQ(seen.bar, c.bar);
    const double screenW = plat::Screen::Width(), screenH = plat::Screen::Height();
    if (c.x > 0) {
        EXPECT_DOUBLE_EQ(seen.left, c.frameLeft + c.x * 15);
        EXPECT_DOUBLE_EQ(seen.top, c.frameTop + c.y * 15);
    } else {
        EXPECT_DOUBLE_EQ(seen.left + seen.width, screenW);
        EXPECT_DOUBLE_EQ(seen.top + seen.height, screenH);
        EXPECT_DOUBLE_EQ(seen.height, 6 * 15 + lecture::FR_Exit().TextHeight(QStringLiteral("Далее")) + c.raised);
    }
    EXPECT_EQ(seen.labelTop, c.bar ? 20 : 0); // the label sits under the bar
    // One average character wider than the text.
    EXPECT_NEAR(seen.labelWidth, lecture::FR_Exit().TextWidth(QStringLiteral("Далее")) * 6 / 5, 15);
    // After the click: the window is gone and every text line is reset.
    EXPECT_FALSE(lecture::FR_Exit().Visible());
    EXPECT_TRUE(t1.Tag().isEmpty());
    EXPECT_FALSE(t1.Visible());
    EXPECT_FALSE(t1.flag(static_cast<int>(plat::FxProp::LinkLook)));
    EXPECT_EQ(script::engine().LectureOnHold, -1);
}

INSTANTIATE_TEST_SUITE_P(Places, LegendLabel,
                         ::testing::Values(LabelCase{"CornerClearOfTheFrame", 0, 0, 0, 0, false, 0},
                                           // The frame reaches the screen's lower right corner: a caption bar and
                                           // 300 twips up.
                                           LabelCase{"CornerOverTheFrame", 15360 - 9600, 11520 - 7200, 0, 0, true, 300},
                                           LabelCase{"AtItsPlace", 300, 600, 100, 50, true, 0}),
                         [](const ::testing::TestParamInfo<LabelCase> &i) { return std::string(i.param.name); });

TEST_F(Legend, ScreenshotOfTheLegendWindow)
{
    writePicture("leg/map.png", 120, 80);
    QImage pic(640, 480, QImage::Format_RGB32);
    pic.fill(QColor(0x30, 0x30, 0x60));
    frame->setProp(plat::FxProp::Picture, pic);
    ShowLegend(QStringLiteral("\\leg\\map.png"), 420, 300);
    ASSERT_TRUE(FR_Leg().Visible());
    screenshot(QStringLiteral("stage_legend_window"));
}

} // namespace
