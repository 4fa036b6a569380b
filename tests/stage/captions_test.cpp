// Picture captions: placement in twips, "+" showing at once, the move up near the frame's
// bottom, link captions and Shift+click, with real clicks on the caption labels.
#include "script/writable_state.h"
#include "tests/stage/screen_helpers.h"
#include "tests/tools/caption_ink.h"

#include "lecture/fr_menu.h"
#include "lecture/panel.h"
#include "lecture/pause.h"
#include "platform/forms/vb.h"
#include "platform/fx/fxpointer.h"
#include "services/reference_services.h"
#include "tests/tools/stand_ins.h"

#include <QTest>

using namespace stage;

KRON_FIXED_TEST_SCREEN(1024, 768);

namespace {

using stagetest::ScreenTest;

class Captions : public ScreenTest {};

// The picture of a slot: PicW in twips from the frame's corner.
void placePicture(plat::FxLabel *picW, double left, double top, double width, double height)
{
    picW->Move(left, top, width, height);
}

TEST_F(Captions, PlacementUnderThePictureInTwips)
{
    struct Case {
        const char *name;
        int scale;
        double picTop, picHeight;
        const char *text;
        int16_t capx, capy;
        double top, height, left;
        int align;
    };
    const Case cases[] = {
        {"one line, centred under the picture", 1, 600, 3000, "Москва", -1, -1, 600 + 3000 + 900, 270, 1200 + 300, 6},
        {"one // is two lines: 510 twips", 1, 600, 3000, "Москва//Кремль", -1, -1, 4500, 510, 1500, 6},
        {"twice the size at scale 2", 2, 600, 3000, "Москва//Кремль", -1, -1, 4500, 1020, 1500, 6},
        // The limit is 175 twips above the frame's bottom (900 + 7200 - 175 = 7925); past
        // it the caption moves up into the picture by its height and the border (2 px).
        {"near the bottom it moves up", 1, 3000, 3900, "Москва", -1, -1, 7800 - 270 - 30, 270, 1500, 6},
        {"just clear of the limit it stays", 1, 3000, 3755, "Москва", -1, -1, 7655, 270, 1500, 6},
        {"capy and capx place it", 1, 3000, 3900, "Москва", 20, 40, 900 + 40 * 15, 270, 300 + 20 * 15, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        setUpScreen(c.scale, 300, 900);
        placePicture(PicW, 1200, c.picTop, 4000, c.picHeight);
        QString text = QString::fromUtf8(c.text);
        SetCaption(text, 2, 0, c.capx, c.capy);
        const plat::FxLabel &p = *Podpis[2];
        EXPECT_DOUBLE_EQ(p.Top(), c.top);
        EXPECT_DOUBLE_EQ(p.Height(), c.height);
        EXPECT_DOUBLE_EQ(p.Left(), c.left);
        EXPECT_DOUBLE_EQ(p.Width(), 4000);
        EXPECT_EQ(p.propInt(plat::FxProp::Alignment), c.align);
        EXPECT_FALSE(p.Visible()); // prepared hidden: the next pause shows it
        EXPECT_EQ(p.FontSize(), 9.75 * c.scale);
        plat::destroyHost();
    }
}

TEST_F(Captions, APlusShowsTheFirstPartAtOnceWithTheLowerSlotsCaptions)
{
    placePicture(PicW, 600, 600, 3000, 2000);
    QString first = QStringLiteral("Первая");
    SetCaption(first, 1, 0, -1, -1);
    QString empty;
    SetCaption(empty, 2, 0, -1, -1);
    EXPECT_FALSE(Podpis[1]->Visible());

    QString text = QStringLiteral("Третья//строка+ и ещё");
    SetCaption(text, 3, 0, -1, -1);
    EXPECT_EQ(text, QStringLiteral("Третья\rстрока")); // the caller gets the shown part
    EXPECT_TRUE(Podpis[1]->Visible());
    EXPECT_FALSE(Podpis[2]->Visible()); // no text: stays hidden
    EXPECT_TRUE(Podpis[3]->Visible());
    // The rest waits in the caption while the label keeps drawing the first part.
    EXPECT_EQ(Podpis[3]->Caption(), QStringLiteral("Третья\rстрока и ещё"));
    EXPECT_FALSE(Podpis[3]->flag(static_cast<int>(plat::FxProp::DrawSwitch)));
    EXPECT_DOUBLE_EQ(Podpis[3]->Height(), 510);

    // A leading "+" shows the rest at once and adds nothing later; a negative speed never
    // shows at once.
    QString lead = QStringLiteral("+Сразу");
    SetCaption(lead, 4, 0, -1, -1);
    EXPECT_TRUE(Podpis[4]->Visible());
    EXPECT_EQ(Podpis[4]->Caption(), QStringLiteral("Сразу"));
    QString slow = QStringLiteral("Потом+x");
    SetCaption(slow, 5, -1, -1, -1);
    EXPECT_FALSE(Podpis[5]->Visible());
}

TEST_F(Captions, TheUsersPauseShowsEveryPreparedCaptionAndNoEmptyOne)
{
    placePicture(PicW, 1500, 1500, 3000, 2000);
    QString first = QStringLiteral("Первая");
    SetCaption(first, 1, 0, -1, -1);
    QString second = QStringLiteral("Вторая");
    SetCaption(second, 2, 0, -1, -1);
    ASSERT_FALSE(Podpis[1]->Visible());
    ASSERT_FALSE(Podpis[2]->Visible());

    // The user leaves the panel a while after it came up: by then the pause has shown
    // what it shows.
    bool seen[10] = {};
    int pumps = 0;
    env.clock.onDoEvents = [&] {
        if (lecture::FR_Menu().Tag() != lecture::kPanelShown || ++pumps != 50)
            return;
        for (int i = 1; i <= 9; ++i)
            seen[i] = Podpis[static_cast<size_t>(i)]->Visible();
        lecture::HideMenu();
    };
    lecture::PauseLecture(0);
    EXPECT_TRUE(seen[1]);
    EXPECT_TRUE(seen[2]);
    EXPECT_FALSE(seen[3]); // nothing prepared there
    EXPECT_TRUE(Podpis[1]->Visible()) << "a shown caption stays after the pause";
}

// Records the journal windows a link command opens.
struct OpenedWindows : PlaceholderJournal {
    QStringList opened;
    void ShowJorn() override { opened << QStringLiteral("Jorn"); }
};

TEST_F(Captions, ALinkCaptionRunsOnlyWhileTheLectureWaitsAndShiftLooksItUp)
{
    OpenedWindows windows;
    journal::setServices(&windows);
    placePicture(PicW, 600, 600, 6000, 2000);
    QString text = QStringLiteral("<a1 Jorn>Журнал</a> класса");
    SetCaption(text, 1, 0, -1, -1);
    plat::FxLabel &p = *Podpis[1];
    EXPECT_EQ(text, QStringLiteral("Журнал класса"));
    EXPECT_EQ(p.Tag(), QStringLiteral(" Jorn"));
    EXPECT_TRUE(p.flag(static_cast<int>(plat::FxProp::LinkLook)));
    EXPECT_EQ(p.propInt(plat::FxProp::MousePointer), plat::kFxLinkPointer);
    p.setVisible(true);

    // The lecture runs: the click is a click on the lecture, not the link (a right click,
    // which only takes a shown panel away; a left one would pause the lecture here).
    script::writableEngine().LectureOnHold = 0;
    QTest::mouseClick(&p, Qt::RightButton, Qt::NoModifier, QPoint(10, 5));
    EXPECT_TRUE(windows.opened.isEmpty());
    // Shift: the dictionary (none is set up here), never the link.
    script::writableEngine().LectureOnHold = -1;
    QTest::mouseClick(&p, Qt::LeftButton, Qt::ShiftModifier, QPoint(10, 5));
    EXPECT_TRUE(windows.opened.isEmpty());
    EXPECT_EQ(env.answers.texts(),
              QStringList{QStringLiteral("Сначала надо запустить программу Lingvo 7.0 (www.lingvo.ru)")});
    // The lecture waits: the link runs.
    QTest::mouseClick(&p, Qt::LeftButton, Qt::NoModifier, QPoint(10, 5));
    EXPECT_EQ(windows.opened, QStringList{QStringLiteral("Jorn")});
    journal::setServices(nullptr);

    // Markup that does not begin the caption is shown as written, with no link.
    QString plain = QStringLiteral("См. <a1 Jorn>журнал</a>");
    SetCaption(plain, 2, 0, -1, -1);
    EXPECT_EQ(Podpis[2]->Caption(), QStringLiteral("См. <a1 Jorn>журнал</a>"));
    EXPECT_TRUE(Podpis[2]->Tag().isEmpty());
    EXPECT_EQ(Podpis[2]->propInt(plat::FxProp::MousePointer), plat::vbDefault);
}

// A caption with a link shown as the next pause shows it: its second line's letters are on
// the screen whole, in the caption's colour over the frame's ground.
TEST_F(Captions, ACaptionShowsWholeOnTheScreenUnderItsPicture)
{
    const QColor ground(0x30, 0x70, 0xA0);
    QImage pic(320, 200, QImage::Format_RGB32);
    pic.fill(ground);
    frame->setProp(plat::FxProp::Picture, pic.scaled(640, 480));
    placePicture(PicW, 2400, 900, 4800, 3000);
    QString text = QStringLiteral("<a1 Jorn>Москва</a>. Кремль//в XVII веке");
    SetCaption(text, 1, 0, -1, -1);
    Podpis[1]->setProp(plat::FxProp::DrawSwitch, true);
    Podpis[1]->setVisible(true);
    const QImage shot = screenshot(QStringLiteral("stage_caption"));
    const plat::FxLabel &caption = *Podpis[1];
    const QRect place(caption.mapTo(&plat::host(), QPoint(0, 0)), caption.size());
    ASSERT_TRUE(shot.rect().contains(place)) << "the caption lies off the screen";
    // The lower half of the caption holds its second line.
    const QRect second = place.adjusted(0, place.height() / 2, 0, 0);
    const QColor ink = plat::vbColor(caption.propInt(plat::FxProp::TextColor));
    const int shown = testink::inkPixels(shot.copy(second), ink, ground);
    const int whole = testink::wholeCaptionInk(QStringLiteral("в XVII веке"), caption.font(), ink, ground);
    EXPECT_GT(shown, whole * 7 / 10) << "the caption's second line is not on the screen whole";
    EXPECT_LT(shown, whole * 2) << "more ink than the line holds: something else shows there";
}

} // namespace
