// A new background, framed pictures and clearing on the real lecture screen, the virtual
// clock and no narration (so a picture is due at 0 s and every wait shows its margin):
// the frozen old screen, the page emptied, the same-place test, border room and shadow,
// the confined clearing transition and freezing the labels.
#include "script/writable_state.h"
#include "shell/writable_state.h"
#include "stage/writable_state.h"
#include "tests/stage/stage_helpers.h"

#include "platform/forms/screen.h"
#include "stage/captions.h"
#include "stage/clearing.h"
#include "stage/picture_command.h"
#include "stage/running_text.h"
#include "stage/stage_state.h"
#include "services/stage_services.h"

#include <QDir>

using namespace stage;

// The page is 640 by 480 design pixels, so this screen just holds it at scale 2, which several
// tests lay out.
KRON_FIXED_TEST_SCREEN(1280, 960);

namespace {

using plat::FxProp;
using stagetest::StageTest;

// Any two of these differ by far more than the tolerance of near() in at least one channel, so a
// match names one colour.
const QColor kBlue(30, 60, 200), kGreen(40, 180, 60), kRed(210, 40, 40), kYellow(230, 210, 40);

// A channel may be off by up to 23, so small differences from drawing do not fail a test.
bool near(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) < 24 && std::abs(a.green() - b.green()) < 24
           && std::abs(a.blue() - b.blue()) < 24;
}

class Stage : public StageTest {
protected:
    // Slot 0 holds the background and slot 9 the frozen old screen; the tests put their framed
    // pictures into slots from 1 up.
    static plat::FxLabel &slot(int i) { return lecture::FR_Photo().PicE(i); }
    static double p(int i, FxProp id) { return slot(i).prop(id).toDouble(); }
    // What the screen shows, at design pixels of the frame's corner.
    static QImage screen() { return plat::host().grab().toImage(); }
    static QColor at(const QImage &shot, int x, int y) { return shot.pixelColor(x, y); }

    // A course picture of one colour (".pic" files hold PNG or JPEG data).
    void writeFilled(const QString &relative, int w, int h, QColor colour)
    {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(colour);
        // The name may contain a subfolder, such as "X4/a.pic", which is why the path is created
        // before saving.
        const QString path = env.folder(QStringLiteral("course")) + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(path).path());
        // The format has to be named, because Qt would otherwise choose it by the suffix and knows
        // none called "pic".
        ASSERT_TRUE(image.save(path, "PNG"));
    }
    // Calls ShowPicture with the last two texts empty. Number 0 is the background, which takes no
    // place; the others get x and y in design pixels as text, the way a script gives them.
    static void show(int16_t n, const char *file, const char *x = "", const char *y = "", int16_t effect = 0,
                     int16_t speed = 0, const char *caption = "")
    {
        ShowPicture(n, QString::fromUtf8(file), QString::fromUtf8(caption), QString::fromLatin1(x),
                    QString::fromLatin1(y), effect, speed, QString(), QString());
    }
};

TEST_F(Stage, ANegativeSpeedFreezesTheOldScreenUntilTheNextRevealedPicture)
{
    writeFilled(QStringLiteral("back1.pic"), 640, 480, kBlue);
    writeFilled(QStringLiteral("back2.pic"), 640, 480, kGreen);
    writeFilled(QStringLiteral("a.pic"), 100, 80, kRed);
    show(0, "\\back1.pic");
    show(1, "\\a.pic", "20", "20");
    const QImage before = screen();
    ASSERT_TRUE(near(at(before, 60, 60), kRed));

    // The minus sign asks for the change to be prepared and held back, not for a direction.
    show(0, "\\back2.pic", "", "", 5, -10);
    EXPECT_EQ(screen(), before); // the old page stays on top while the new one is laid
    EXPECT_TRUE(slot(9).isVisible());
    EXPECT_FALSE(slot(1).isVisible()); // removed underneath
    // An empty file name in the zone means that the picture no longer opens enlarged, so a removed
    // picture cannot be clicked while its image is still on the frozen screen.
    EXPECT_EQ(pictureZone(1).File, QString());

    // This picture has no negative speed, so it ends the freeze: slot 9 goes away and the new page
    // appears together with it. The points tested lie inside the pictures: 60, 60 is within the
    // old one, which spans 20 to 120 across and 20 to 100 down.
    show(2, "\\a.pic", "300", "200");
    const QImage after = screen();
    EXPECT_FALSE(slot(9).isVisible());
    EXPECT_TRUE(slot(0).isVisible());
    EXPECT_TRUE(near(at(after, 60, 60), kGreen)); // the new background, without the old picture
    EXPECT_TRUE(near(at(after, 350, 240), kRed));

    // The next picture neither takes the background over again nor covers the one before.
    show(3, "\\a.pic", "20", "300");
    // All three regions are checked, since a second takeover of the background could wipe the
    // picture from the step before.
    const QImage third = screen();
    EXPECT_TRUE(near(at(third, 350, 240), kRed));
    EXPECT_TRUE(near(at(third, 60, 340), kRed));
    EXPECT_TRUE(near(at(third, 200, 100), kGreen));
}

TEST_F(Stage, APictureDeferredInALowerSlotComesUpWithTheNextOne)
{
    writeFilled(QStringLiteral("back.pic"), 640, 480, kBlue);
    writeFilled(QStringLiteral("a.pic"), 100, 80, kRed);
    writeFilled(QStringLiteral("b.pic"), 100, 80, kYellow);
    show(0, "\\back.pic");
    show(1, "\\a.pic", "20", "20", 5, -10);
    EXPECT_TRUE(near(at(screen(), 60, 60), kBlue)); // prepared, not shown
    // One call without the minus sign must bring up both pictures: the new one and the one waiting
    // in slot 1.
    show(2, "\\b.pic", "300", "200");
    const QImage shot = screen();
    EXPECT_TRUE(near(at(shot, 60, 60), kRed));
    EXPECT_TRUE(near(at(shot, 350, 240), kYellow));
    EXPECT_TRUE(slot(1).Picture().isNull()); // handed over, not kept twice
}

TEST_F(Stage, ANewBackgroundEmptiesThePageAndWaitsLongerForEachPictureRemoved)
{
    writeFilled(QStringLiteral("back.pic"), 640, 480, kBlue);
    writeFilled(QStringLiteral("a.pic"), 60, 40, kRed);
    lecture::FR_PhotoForm &photo = lecture::FR_Photo();
    QList<float> finalWaits;
    // The first pass has no framed pictures and gives the base wait; the second has two, and the
    // difference is tested after the loop.
    for (int framed : {0, 2}) {
        SCOPED_TRACE(framed);
        // The two pictures are 60 by 40 and stand at heights 20 and 200, so they do not overlap.
        for (int n = 1; n <= framed; ++n)
            show(static_cast<int16_t>(n), "\\a.pic", "20", n == 1 ? "20" : "200", 0, 0, "Подпись");
        // Text lines and the running line are put on the page by hand, so that there is something
        // to remove besides the pictures.
        setTextLabelCount(2);
        for (int i : {1, 2}) {
            photo.TLine(i).setCaption(QStringLiteral("строка"));
            photo.TLine(i).setVisible(true);
        }
        photo.F(0).setCaption(QStringLiteral("бегущая строка"));
        photo.F(0).setVisible(true);
        // Drops the waits of the preparation, so that the last entry belongs to the background
        // alone.
        waits.waits.clear();

        show(0, "\\back.pic");

        ASSERT_FALSE(waits.waits.isEmpty());
        finalWaits << waits.waits.last();
        // The margin after the due time is 0.6 s in both passes, so the extra time for removed
        // pictures has to be in PictureDueTime itself.
        EXPECT_NEAR(waits.waits.last(), stageState().PictureDueTime + 0.6, 1e-4);
        // Runs up to 9 so that the slot for the frozen screen is covered too.
        for (int i = 1; i <= 9; ++i) {
            EXPECT_FALSE(slot(i).isVisible()) << i;
            EXPECT_FALSE(photo.Podpis(i).isVisible()) << i;
            EXPECT_EQ(photo.Podpis(i).Caption(), QString()) << i;
            EXPECT_EQ(pictureZone(i).File, QString()) << i;
        }
        EXPECT_FALSE(photo.TLine(1).isVisible());
        EXPECT_FALSE(photo.TLine(2).isVisible());
        EXPECT_EQ(textLabelCount(), 0);
        EXPECT_FALSE(photo.F(0).isVisible());
        EXPECT_TRUE(slot(0).isVisible());
    }
    ASSERT_EQ(finalWaits.size(), 2);
    // Each removed picture adds 0.07 s, which makes 0.14 s for the two.
    EXPECT_NEAR(finalWaits[1] - finalWaits[0], 2 * 0.07, 1e-4); // the same picture, two removed
}

TEST_F(Stage, AnEmptyBackgroundKeepsThePictureAndWaitsForTheMarkOrSixTenths)
{
    writeFilled(QStringLiteral("back.pic"), 640, 480, kBlue);
    struct Case {
        float mark, wait;
    };
    // Without a mark the wait is 0.6 s. With a mark at 3.5 s it is just that, not 3.5 and 0.6
    // together.
    for (const Case c : {Case{0, 0.6f}, Case{3.5f, 3.5f}}) {
        show(0, "\\back.pic");
        playNarration(60000, 2000); // a due time of its own would be 2 s
        script::writableEngine().TimeMark = c.mark;
        waits.waits.clear();
        show(0, "");
        ASSERT_FALSE(waits.waits.isEmpty());
        EXPECT_FLOAT_EQ(waits.waits.last(), c.wait);
        // The mark serves one wait and is then cleared, or the next command would wait for it
        // again.
        EXPECT_EQ(script::engine().TimeMark, 0);
        // The empty name must not empty the slot: the old picture is still in it.
        EXPECT_TRUE(near(slot(0).Picture().pixelColor(10, 10), kBlue));
        EXPECT_TRUE(slot(0).isVisible());
    }
}

TEST_F(Stage, AFramedPictureAtItsOldPlaceIsNotClearedAndAtANewPlaceItIs)
{
    writeFilled(QStringLiteral("a.pic"), 60, 40, kRed);
    // The picture in slot 1 is a witness. It stands well away from slot 2, and clearing slot 2
    // shows in its zone.
    show(1, "\\a.pic", "400", "300");
    struct Case {
        const char *x;
        float later; // than the first wait
        bool otherStillOpens;
    };
    // The first showing finds slot 2 empty and sets the time the others are compared with. The
    // second has the same place and costs nothing more. The third moves from 20 to 40, so the old
    // picture is cleared first, which takes 0.2 s and empties the zone of slot 1.
    const Case cases[] = {{"20", 0, true}, {"20", 0, true}, {"40", 0.2f, false}};
    float first = -1;
    for (const Case &c : cases) {
        waits.waits.clear();
        show(2, "\\a.pic", c.x, "20");
        ASSERT_FALSE(waits.waits.isEmpty());
        // A negative value means that no wait has been noted yet; real waits are not below zero.
        if (first < 0)
            first = waits.waits.last();
        EXPECT_NEAR(waits.waits.last() - first, c.later, 1e-4) << c.x;
        // Clearing first confines a transition of the other slots and ends their zoom.
        EXPECT_EQ(!pictureZone(1).File.isEmpty(), c.otherStillOpens) << c.x;
        EXPECT_TRUE(slot(2).isVisible());
        EXPECT_EQ(p(2, FxProp::PictureX), QString::fromLatin1(c.x).toInt());
    }
}

TEST_F(Stage, BorderRoomBandsAndShadowAtScaleTwo)
{
    layOut(2);
    writeFilled(QStringLiteral("back.pic"), 1280, 960, kBlue);
    // This file has twice the width and height of "a.pic". The sizes expected below start from 120
    // by 80 screen pixels, which is 60 by 40 at scale 2.
    writeFilled(QStringLiteral("X4/a.pic"), 120, 80, kYellow);
    writeFilled(QStringLiteral("a.pic"), 60, 40, kYellow);
    script::PlayerStyle &st = script::writablePlayerStyle();
    st.BorderColor1 = 0x0000FF; // red
    st.BorderColor2 = 0x00FF00; // green
    struct Case {
        int16_t border, shadowX, shape;
        // The room is counted for one side, so a border of 4 widens the label by 8.
        int roomPixels;
        bool bands;
        float wait;
    };
    // The script's "BorderWidth 1" is stored as 1 x the scale factor: room, but no bands.
    const Case cases[] = {
        {2, 0, 0, 2, false, 0.2f}, {4, 0, 0, 4, true, 0.2f}, {4, 3, 0, 4, true, 1.5f}, {4, 0, 1, 4, true, 1.5f}};
    // With border 4 and a shadow of 3 the label is 120 + 8 + 3 = 131 pixels wide, but still 88
    // high, because only the horizontal drop is set. A shadow or a shape other than 0 also raises
    // the margin from 0.2 to 1.5 s.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.border * 100 + c.shadowX * 10 + c.shape);
        // A new background empties slot 1, so no case has to clear the picture of the one before,
        // which would lengthen its wait.
        show(0, "\\back.pic");
        st.BorderWidth = c.border;
        st.ShadowDropX = c.shadowX;
        st.Shape = c.shape;
        waits.waits.clear();
        show(1, "\\a.pic", "100", "100");
        const plat::FxLabel &w = *lecture::FR_Photo().PicW;
        // Label sizes are in twips, so they are divided by this to compare them with pixels.
        const double tpp = plat::Screen::TwipsPerPixelX();
        EXPECT_NEAR(w.Width() / tpp, 120 + 2 * c.roomPixels + c.shadowX, 0.01);
        EXPECT_NEAR(w.Height() / tpp, 80 + 2 * c.roomPixels, 0.01);
        ASSERT_FALSE(waits.waits.isEmpty());
        EXPECT_NEAR(waits.waits.last() - stageState().PictureDueTime, c.wait, 1e-4);
        if (c.shape == 0) {
            // The frame's corner: a band colour, or the background through the empty room.
            const QColor corner = at(screen(), 200 + 1, 200 + 1);
            EXPECT_EQ(near(corner, Qt::red) || near(corner, Qt::green), c.bands) << corner.name().toStdString();
            EXPECT_TRUE(near(at(screen(), 200 + c.roomPixels + 5, 200 + c.roomPixels + 5), kYellow));
        }
    }
}

TEST_F(Stage, ClearingAPictureConfinesTheOthersTransitionAndEmptiesTheSlot)
{
    writeFilled(QStringLiteral("back.pic"), 640, 480, kBlue);
    writeFilled(QStringLiteral("a.pic"), 100, 80, kRed);
    struct Case {
        int volume, scale, speed;
        double expectSpeed;
        int stepFactor;
    };
    // With the volume at 0 the speed is halved and the step doubled, and scale 2 does the same
    // once more. The speed does not fall below 1: 1 halved stays 1, and -5 becomes 1. With both in
    // force the step is four times the grain.
    const Case cases[] = {
        {100, 1, 10, 10, 1}, {0, 1, 10, 5, 2}, {0, 1, 1, 1, 2}, {100, 2, 5, 2.5, 2}, {0, 2, -5, 1, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.volume * 1000 + c.scale * 100 + c.speed);
        layOut(c.scale);
        shell::writableState().SoundVolume = static_cast<int16_t>(c.volume);
        show(0, "\\back.pic");
        show(1, "\\a.pic", "20", "20", 0, 0, "Подпись");
        show(2, "\\a.pic", "300", "200");
        lecture::FR_Photo().Podpis(1).setVisible(true); // as the next pause shows it
        const double tpp = plat::Screen::TwipsPerPixelX();
        const plat::FxLabel &cap = lecture::FR_Photo().Podpis(1);
        // Taken before the clearing, like the width below, because afterwards the slot and its
        // caption are empty.
        const double capBottom = (cap.Top() + cap.Height()) / tpp;
        const double picWidth = p(1, FxProp::PictureWidth) / tpp;

        ClearPicturesWithEffect(1, 5, static_cast<int16_t>(c.speed));

        // The background and the other picture both get the transition, limited to the rectangle
        // of the cleared picture, so the rest of the page is not drawn over again.
        for (int other : {0, 2}) {
            EXPECT_EQ(p(other, FxProp::Effect), 5);
            EXPECT_DOUBLE_EQ(p(other, FxProp::Speed), c.expectSpeed);
            EXPECT_EQ(p(other, FxProp::Step), script::playerStyle().Grain * c.stepFactor);
            EXPECT_EQ(p(other, FxProp::UpdateArea), 1);
            EXPECT_EQ(p(other, FxProp::UpdateX), 20 * c.scale);
            EXPECT_EQ(p(other, FxProp::UpdateY), 20 * c.scale);
            // Taken in: the caption under the picture.
            EXPECT_NEAR(p(other, FxProp::UpdateY) + p(other, FxProp::UpdateHeight), capBottom, 1);
        }
        EXPECT_EQ(pictureZone(2).File, QString()); // no longer opens enlarged
        EXPECT_FALSE(slot(1).isVisible());
        EXPECT_TRUE(slot(1).Picture().isNull());
        EXPECT_FALSE(cap.isVisible());
        EXPECT_EQ(cap.Caption(), QString());
        // The cleared slot itself gets its rectangle but no confinement, since nothing in it is
        // left to change.
        EXPECT_EQ(p(1, FxProp::UpdateArea), 0);
        // Its own rectangle in the same unit as the others': the picture's pixels.
        EXPECT_NEAR(p(1, FxProp::UpdateWidth), picWidth, 0.01);
        EXPECT_TRUE(slot(2).isVisible());
        // While a transition runs the screen is a mixture, so the colours are read only after it
        // has had time to finish.
        plat::Sleep(3000); // the transitions end
        EXPECT_TRUE(near(at(screen(), 350 * c.scale, 240 * c.scale), kRed));
        EXPECT_TRUE(near(at(screen(), 60 * c.scale, 60 * c.scale), kBlue));
    }
}

TEST_F(Stage, FrozenLabelsKeepTheirImageAndResumeWithoutTheTransition)
{
    writeFilled(QStringLiteral("back.pic"), 640, 480, kBlue);
    writeFilled(QStringLiteral("a.pic"), 100, 80, kRed);
    show(0, "\\back.pic");
    show(1, "\\a.pic", "20", "20", 0, 0, "Подпись");
    plat::FxLabel &label = slot(1);
    plat::FxLabel &cap = lecture::FR_Photo().Podpis(1);
    cap.setVisible(true); // as the next pause shows it
    // Gives the caption an effect of its own, to show below that freezing stops its drawing but
    // keeps its effect, unlike the picture, whose effect and speed are set to 0.
    cap.setProp(FxProp::Effect, 4);
    slot(3).setProp(FxProp::Effect, 7); // hidden: not touched
    label.setProp(FxProp::Effect, 5);
    label.setProp(FxProp::Speed, 200);
    QImage yellow(100, 80, QImage::Format_RGB32);
    yellow.fill(kYellow);
    label.setProp(FxProp::Picture, yellow); // a slow transition starts
    plat::Sleep(100);
    // Taken in the middle of the transition; this is the image that has to stay while the label is
    // frozen.
    const QImage halfWay = label.grab().toImage();

    SetLabelsRunState(false);
    EXPECT_EQ(p(1, FxProp::Effect), 0);
    EXPECT_EQ(p(1, FxProp::Speed), 0);
    EXPECT_FALSE(label.prop(FxProp::DrawSwitch).toBool());
    EXPECT_FALSE(cap.prop(FxProp::DrawSwitch).toBool());
    EXPECT_EQ(cap.prop(FxProp::Effect).toInt(), 4);
    EXPECT_EQ(p(3, FxProp::Effect), 7);
    // A picture set during the freeze is accepted but must not appear. The pause after it gives a
    // transition that was still running the time to show itself.
    QImage green(100, 80, QImage::Format_RGB32);
    green.fill(kGreen);
    label.setProp(FxProp::Picture, green);
    plat::Sleep(100);
    EXPECT_EQ(label.grab().toImage(), halfWay);

    // The effect was set to 0 by the freeze, so the green picture appears complete and the yellow
    // one's transition is not taken up again.
    SetLabelsRunState(true);
    EXPECT_TRUE(near(label.grab().toImage().pixelColor(60, 60), kGreen)); // at once
    EXPECT_TRUE(cap.prop(FxProp::DrawSwitch).toBool());
}

TEST_F(Stage, ScreenshotsOfAFramedPictureWithShadow)
{
    for (int scale : {1, 2}) {
        layOut(scale);
        writeFilled(QStringLiteral("back.pic"), 640, 480, kBlue);
        writeFilled(QStringLiteral("a.pic"), 200, 150, kYellow);
        show(0, "\\back.pic");
        // The drop is given in screen pixels, so it grows with the scale to keep the same look.
        script::writablePlayerStyle().ShadowDropX = static_cast<int16_t>(6 * scale);
        script::writablePlayerStyle().ShadowDropY = static_cast<int16_t>(6 * scale);
        show(1, "\\a.pic", "200", "120", 0, 0, "Картина с тенью");
        lecture::FR_Photo().Podpis(1).setProp(FxProp::DrawSwitch, true); // as the next pause shows it
        lecture::FR_Photo().Podpis(1).setVisible(true);
        const QImage shot = screen();
        const QString dir = QStringLiteral(KRONAV_BINARY_DIR "/screenshots");
        QDir().mkpath(dir);
        // The image is saved for people to look at; the checks below work on the copy in memory.
        shot.save(dir + QStringLiteral("/stage_shadow_scale%1.png").arg(scale));
        // Right of the picture and its border, within the drop: the shadow.
        const QColor shadow = at(shot, (200 + 200 + 4) * scale + 3 * scale, (120 + 75) * scale);
        EXPECT_LT(shadow.lightness(), 40) << scale;
        EXPECT_TRUE(near(at(shot, 300 * scale, 195 * scale), kYellow)) << scale;
    }
}

} // namespace
