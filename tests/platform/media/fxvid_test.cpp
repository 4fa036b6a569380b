// The video player as a widget: placed in twips, sized by its clip, framed with bevels,
// and reporting mouse presses, driven with real clicks on the offscreen platform.
#include "platform/media/fakemedia.h"
#include "platform/media/fxvid.h"
#include "tests/tools/testenv.h"

#include <QDir>
#include <QTest>

namespace {

using plat::MediaCmd;
using plat::VidProp;

// A player needs both a registered clip and a visible parent before its pixels can be read, so the
// constructor prepares these in that order. Members are destroyed in reverse: host deletes its
// child vid while the fake registry still exists.
class FxVidTest : public testenv::Test {
protected:
    FxVidTest()
    {
        media.add(clip, {3000, 320, 240});
        host.resize(800, 600);
        vid = new plat::FxVid(&host);
        // Showing the host last shows the player too; a child made after its parent is shown stays
        // hidden until shown itself.
        host.show();
    }

    // Four different colours let one pixel tell which bevel and which side painted it. Colours
    // carry red in the low byte. Both bevels get the same width, so a side takes twice halfWidth
    // when both styles are on.
    void frame(int style1, int style2, double halfWidth)
    {
        vid->setProp(VidProp::FrameLight, 0x0000FF);   // red
        vid->setProp(VidProp::FrameShadow, 0xFF0000);  // blue
        vid->setProp(VidProp::FrameLight2, 0x00FF00);  // green
        vid->setProp(VidProp::FrameShadow2, 0xFFFFFF); // white
        vid->setProp(VidProp::FrameWidth, halfWidth);
        vid->setProp(VidProp::FrameWidth2, halfWidth);
        vid->setProp(VidProp::FrameStyle, style1);
        vid->setProp(VidProp::FrameStyle2, style2);
    }

    // Renders the widget itself, not the screen, and keeps a picture for a human to look at. The
    // file is named after the running test, so a second call in one test overwrites the first
    // picture.
    QImage shot()
    {
        const QImage img = vid->grab().toImage();
        const QString dir = QStringLiteral(KRONAV_BINARY_DIR "/screenshots");
        QDir().mkpath(dir);
        img.save(dir + QStringLiteral("/fxvid_")
                 + QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name())
                 + QStringLiteral(".png"));
        return img;
    }

    plat::FakeMedia media;
    const QString clip = QStringLiteral("/course/Avi/P2.avi");
    QWidget host;
    plat::FxVid *vid = nullptr;
};

TEST_F(FxVidTest, TwipsAreKeptAsWrittenAndAppliedAsPixels)
{
    vid->Move(300, 300, 4725, 3195);
    EXPECT_EQ(vid->Left(), 300.0);
    EXPECT_EQ(vid->Height(), 3195.0);
    // One pixel is 15 twips: 300 / 15 = 20, 4725 / 15 = 315 and 3195 / 15 = 213.
    EXPECT_EQ(vid->geometry(), QRect(20, 20, 315, 213));
    vid->setWidth(7212.4);
    EXPECT_EQ(vid->Width(), 7212.4);
    // 7212.4 / 15 is 480.83, rounded to 481, while the twips above keep their fraction.
    EXPECT_EQ(vid->width(), 481);
}

TEST_F(FxVidTest, FramedClipReportsItsSizeWithTheFrameAndIsDrawnInside)
{
    // The frame as a lecture sets it at scale 1 with a border of 4 pixels: 2 + 2.
    frame(2, 1, 2.0);
    vid->setProp(VidProp::SizeMode, 1);
    vid->setProp(VidProp::FileName, clip);
    ASSERT_TRUE(vid->command(MediaCmd::Open));
    // Each side adds 2 + 2 pixels, so 320 + 8 = 328 and 240 + 8 = 248.
    EXPECT_EQ(vid->prop(VidProp::ClipWidth).toInt(), 328);
    EXPECT_EQ(vid->prop(VidProp::ClipHeight).toInt(), 248);
    EXPECT_EQ(vid->size(), QSize(328, 248));
    EXPECT_EQ(vid->Height(), 248 * 15.0);

    const QImage img = shot();
    // Outer bevel sunken (style 2): shadow colour top-left, light bottom-right.
    EXPECT_EQ(img.pixelColor(0, 100), QColor(Qt::blue));
    EXPECT_EQ(img.pixelColor(327, 100), QColor(Qt::red));
    // Inner bevel raised (style 1).
    EXPECT_EQ(img.pixelColor(2, 100), QColor(Qt::green));
    // The right side mirrors the left: the outer bevel has columns 326 and 327, the inner one 324
    // and 325.
    EXPECT_EQ(img.pixelColor(325, 100), QColor(Qt::white));
    // The clip inside.
    EXPECT_EQ(img.pixelColor(4, 4), QColor(Qt::darkGray));
    // The last clip pixel is 4 + 320 - 1 = 323 across and 4 + 240 - 1 = 243 down.
    EXPECT_EQ(img.pixelColor(323, 243), QColor(Qt::darkGray));
}

TEST_F(FxVidTest, SizeModeTwoScalesTheClipToTheControlWithoutFrame)
{
    // Style 0 draws no bevel and adds nothing to the reported size, even with a width set.
    frame(0, 0, 2.0);
    vid->setProp(VidProp::FileName, clip);
    ASSERT_TRUE(vid->command(MediaCmd::Open));
    EXPECT_EQ(vid->prop(VidProp::ClipWidth).toInt(), 320);
    vid->Move(0, 0, 640 * 15, 480 * 15);
    vid->setProp(VidProp::SizeMode, 0);
    QImage img = shot();
    // The clip sits at the top left; centred in 640 x 480 it would start at (160, 120) and leave
    // this pixel black.
    EXPECT_EQ(img.pixelColor(100, 100), QColor(Qt::darkGray));
    EXPECT_EQ(img.pixelColor(600, 400), QColor(Qt::black)); // own size: the rest is black
    vid->setProp(VidProp::SizeMode, 2);
    img = shot();
    EXPECT_EQ(img.pixelColor(0, 0), QColor(Qt::darkGray));
    EXPECT_EQ(img.pixelColor(639, 479), QColor(Qt::darkGray));
    // Closed: nothing but black.
    ASSERT_TRUE(vid->command(MediaCmd::Close));
    EXPECT_EQ(vid->prop(VidProp::ClipWidth).toInt(), 0);
    EXPECT_EQ(shot().pixelColor(320, 240), QColor(Qt::black));
}

TEST_F(FxVidTest, MousePressReportsButtonShiftAndTwips)
{
    vid->Move(0, 0, 4800, 3600);
    struct Press {
        int button, shift;
        double x, y;
    };
    std::vector<Press> presses;
    int activations = 0;
    vid->onMouseDown = [&](int b, int s, double x, double y) { presses.push_back({b, s, x, y}); };
    vid->onActivated = [&] { ++activations; };
    QTest::mouseClick(vid, Qt::LeftButton, Qt::NoModifier, QPoint(30, 40));
    QTest::mouseClick(vid, Qt::RightButton, Qt::ShiftModifier | Qt::ControlModifier, QPoint(2, 3));
    ASSERT_EQ(presses.size(), 2u);
    EXPECT_EQ(presses[0].button, 1);
    EXPECT_EQ(presses[0].shift, 0);
    // Positions arrive in twips as well: 30 * 15 = 450 and 40 * 15 = 600.
    EXPECT_EQ(presses[0].x, 450.0);
    EXPECT_EQ(presses[0].y, 600.0);
    EXPECT_EQ(presses[1].button, 2);
    // Shift counts 1 and Control 2, so both together give 3.
    EXPECT_EQ(presses[1].shift, 3);
    EXPECT_GE(activations, 2);
}

} // namespace
