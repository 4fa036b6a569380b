// Transitions of the effect label on the virtual clock: every effect ends on its target,
// Notify comes once through the event loop, the timing model, the update area, the draw
// switch and the capture of the old image.

#include "platform/forms/controls.h"
#include "platform/fx/fxeffects.h"
#include "platform/runtime/runtime.h"
#include "tests/platform/fx/fx_helpers.h"

#include <QPainter>

#include <array>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using fxtest::FxTest;
using plat::FxProp;

constexpr QRgb kBlack = 0xFF000000, kWhite = 0xFFFFFFFF;

class Transition : public FxTest {
protected:
    // An opaque black label of w x h pixels, drawing, with the given transition pending
    // towards white.
    plat::FxLabel *blackToWhite(int w, int h, int effect, double speed, int step, bool notify)
    {
        auto *l = label(0, 0, w * 15, h * 15);
        l->setProp(FxProp::BackStyle, 1);
        l->setProp(FxProp::BackColor, 0);
        l->onNotify = [this, l] {
            ++notified;
            l->setProp(FxProp::Notify, false); // as the stage's handlers do
        };
        l->setProp(FxProp::DrawSwitch, false);
        l->setProp(FxProp::BackColor, 0xFFFFFF);
        l->setProp(FxProp::Effect, effect);
        l->setProp(FxProp::Speed, speed);
        l->setProp(FxProp::Step, step);
        l->setProp(FxProp::Notify, notify);
        l->setProp(FxProp::DrawSwitch, true);
        return l;
    }
    static int count(const QImage &img, QRgb colour, const QRect &r)
    {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                n += img.pixel(x, y) == colour;
        return n;
    }
    // Runs the clock in small sleeps until the label's transition is over (at most 20 s).
    void runOut(plat::FxLabel *l)
    {
        for (int t = 0; t < 20000 && l->transitionRunning(); t += 10)
            plat::Sleep(10);
        plat::DoEvents();
    }
    int notified = 0;
};

TEST_F(Transition, EveryEffectEndsExactlyOnTheTargetAndNotifiesOnceWhenAsked)
{
    const QRect all(0, 0, 200, 100);
    for (int id = 0; id <= plat::kFxLastEffect; ++id) {
        for (bool notify : {true, false}) {
            SCOPED_TRACE(QStringLiteral("effect %1 notify %2").arg(id).arg(notify).toStdString());
            notified = 0;
            auto *l = blackToWhite(200, 100, id, 2, 1, notify);
            EXPECT_EQ(notified, 0); // never inside the property write
            if (id != 0) {
                // Half way the label shows some of both images.
                plat::FxTiming timing{2, 1, plat::fxEffectExtent(plat::fxEffect(id), {200, 100})};
                plat::Sleep(static_cast<int>(timing.durationMs() / 2));
                const QImage half = grab(l);
                EXPECT_GT(count(half, kWhite, all), 0);
                EXPECT_GT(count(half, kBlack, all), 0);
            }
            runOut(l);
            EXPECT_EQ(count(grab(l), kWhite, all), 200 * 100);
            EXPECT_EQ(l->shownImage().convertToFormat(QImage::Format_RGB32), grab(l));
            EXPECT_EQ(notified, notify ? 1 : 0);
            plat::Sleep(500);
            EXPECT_EQ(notified, notify ? 1 : 0);
            delete l;
        }
    }
}

TEST_F(Transition, NumbersOutsideTheListAreInstant)
{
    for (int id : {-1, 114, 1000}) {
        notified = 0;
        auto *l = blackToWhite(200, 100, id, 10, 10, true);
        EXPECT_FALSE(l->transitionRunning());
        EXPECT_EQ(count(grab(l), kWhite, QRect(0, 0, 200, 100)), 200 * 100) << id;
        EXPECT_EQ(notified, 0);
        plat::DoEvents();
        EXPECT_EQ(notified, 1) << id;
        EXPECT_EQ(l->propInt(FxProp::Effect), id); // kept as written
        delete l;
    }
}

TEST_F(Transition, WipeAdvancesStepPixelsEverySpeedMilliseconds)
{
    form->Move(0, 0, 12000, 4500);
    auto *l = blackToWhite(600, 100, 1, 40, 10, true);
    const int64_t start = plat::runtime().elapsedMs();
    plat::Sleep(1200);
    const QImage half = grab(l);
    EXPECT_EQ(count(half, kWhite, QRect(0, 0, 300, 100)), 300 * 100);   // the left half new
    EXPECT_EQ(count(half, kBlack, QRect(300, 0, 300, 100)), 300 * 100); // the right half old
    while (notified == 0 && plat::runtime().elapsedMs() - start < 5000)
        plat::Sleep(1);
    // 600 pixels at 10 every 40 ms: 2.4 s, ended within one frame.
    EXPECT_GE(plat::runtime().elapsedMs() - start, 2400);
    EXPECT_LE(plat::runtime().elapsedMs() - start, 2400 + 16);

    // A fractional speed: 60 steps of 2.5 ms.
    notified = 0;
    auto *fast = blackToWhite(600, 100, 2, 2.5, 10, true);
    plat::Sleep(149);
    EXPECT_EQ(notified, 0);
    EXPECT_TRUE(fast->transitionRunning());
    plat::Sleep(1);
    EXPECT_EQ(notified, 1);
}

TEST_F(Transition, CheckersAndBlindsSweepTheWholeFrameAsLongAsAWipe)
{
    // At speed 40 and step 5 over the 640 x 480 frame a top-down wipe takes 3.84 s and a
    // left-to-right one 5.12 s; checkers and blinds travel the whole frame as well, so none
    // of them is a flash. Mid-way the side they start from is new, the far side still old.
    form->Move(0, 0, 9600, 7200);
    const QRect all(0, 0, 640, 480);
    struct Case {
        int id;
        QRect startSide, farSide;
    };
    const Case cases[] = {
        {112, QRect(0, 0, 160, 480), QRect(480, 0, 160, 480)}, // 4-pixel checkers across
        {113, QRect(0, 0, 640, 120), QRect(0, 360, 640, 120)}, // 4-pixel checkers down
        {67, QRect(0, 0, 160, 480), QRect(480, 0, 160, 480)},  // 96-pixel checkers across
        {34, QRect(0, 0, 640, 120), QRect(0, 360, 640, 120)},  // horizontal blinds downwards
        {35, QRect(0, 0, 160, 480), QRect(480, 0, 160, 480)},  // vertical blinds to the right
        {37, QRect(480, 0, 160, 480), QRect(0, 0, 160, 480)},  // vertical blinds to the left
        {60, QRect(0, 360, 640, 120), QRect(0, 0, 640, 120)},  // 24 fine bands upwards
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        notified = 0;
        auto *l = blackToWhite(640, 480, c.id, 40, 5, true);
        const int64_t start = plat::runtime().elapsedMs();
        plat::Sleep(1900);
        const QImage mid = grab(l);
        if (c.id == 112 || c.id == 34) {
            ASSERT_TRUE(fxtest::saveScreenshot(mid, c.id == 34 ? "fx_blinds_mid_way.png" : "fx_checkers_mid_way.png"));
        }
        EXPECT_GT(count(mid, kWhite, c.startSide), c.startSide.width() * c.startSide.height() * 3 / 4);
        EXPECT_EQ(count(mid, kBlack, c.farSide), c.farSide.width() * c.farSide.height());
        while (notified == 0 && plat::runtime().elapsedMs() - start < 20000)
            plat::Sleep(10);
        EXPECT_GE(plat::runtime().elapsedMs() - start, 3840);
        EXPECT_LE(plat::runtime().elapsedMs() - start, 7000);
        EXPECT_EQ(count(grab(l), kWhite, all), 640 * 480);
        delete l;
    }
}

TEST_F(Transition, UpdateAreaConfinesTheTransition)
{
    auto *l = label(0, 0, 3000, 1500);
    l->setProp(FxProp::BackStyle, 1);
    l->setProp(FxProp::BackColor, 0);
    l->setProp(FxProp::DrawSwitch, false);
    l->setProp(FxProp::BackColor, 0xFFFFFF);
    const QRect area(10, 10, 50, 50);
    l->setProp(FxProp::UpdateArea, 1);
    l->setProp(FxProp::UpdateX, area.x());
    l->setProp(FxProp::UpdateY, area.y());
    l->setProp(FxProp::UpdateWidth, area.width());
    l->setProp(FxProp::UpdateHeight, area.height());
    l->setProp(FxProp::Effect, 35);
    l->setProp(FxProp::Speed, 10);
    l->setProp(FxProp::Step, 1);
    l->setProp(FxProp::DrawSwitch, true);
    const int outside = 200 * 100 - 50 * 50;
    bool sawBoth = false;
    while (l->transitionRunning()) {
        const QImage frame = grab(l);
        EXPECT_EQ(count(frame, kBlack, frame.rect()) - count(frame, kBlack, area), outside);
        sawBoth = sawBoth || (count(frame, kWhite, area) > 0 && count(frame, kBlack, area) > 0);
        plat::Sleep(7);
    }
    EXPECT_TRUE(sawBoth);
    const QImage end = grab(l);
    EXPECT_EQ(count(end, kWhite, area), 50 * 50);
    EXPECT_EQ(count(end, kBlack, end.rect()), outside);
}

// A picture placed off the middle of a label the size of the frame (a slot), revealed in
// the picture command's order (the transition starts, then the screen is taken as its old
// image): the effect plays over the picture's own place. An iris and a box open from the
// picture's middle, a wipe starts at its left edge; outside the picture the screen beneath
// shows throughout.
TEST_F(Transition, APlacedPicturesEffectPlaysOverThePicturesOwnPlace)
{
    const QRect place(20, 20, 80, 60); // in a label of 400 x 300, its middle far from the label's
    const QRgb green = qRgb(0, 160, 0);
    QImage picture(place.size(), QImage::Format_RGB32);
    picture.fill(green);
    const struct {
        int effect;
        QPoint lit, dark; // after 10 pixels of the way
    } cases[] = {
        {22, place.center(), place.topLeft()},                    // iris out
        {21, place.center(), place.topLeft()},                    // box out
        {1, place.topLeft() + QPoint(2, 30), place.center()},     // wipe left to right
        {4, place.bottomLeft() + QPoint(40, -2), place.center()}, // wipe bottom up
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.effect);
        auto *l = label(0, 0, 6000, 4500);
        l->setVisible(false);
        l->setProp(FxProp::DrawSwitch, false);
        l->setProp(FxProp::Picture, picture);
        l->setProp(FxProp::PictureX, place.x());
        l->setProp(FxProp::PictureY, place.y());
        l->setProp(FxProp::Effect, c.effect);
        l->setProp(FxProp::Speed, 10);
        l->setProp(FxProp::Step, 1);
        l->setProp(FxProp::DrawSwitch, true);
        l->setProp(FxProp::CaptureState, 2);
        l->setProp(FxProp::CaptureState, 1);
        l->setVisible(true);
        plat::Sleep(100);
        ASSERT_TRUE(l->transitionRunning());
        const QImage early = grab(form);
        EXPECT_EQ(early.pixel(c.lit), green);
        EXPECT_EQ(early.pixel(c.dark), kWhite);
        EXPECT_EQ(count(early, kWhite, QRect(0, 0, 400, 300)) + count(early, green, place), 400 * 300);
        if (c.effect == 22) {
            ASSERT_TRUE(fxtest::saveScreenshot(early, "fx_iris_placed_picture.png"));
        }
        runOut(l);
        const QImage end = grab(form);
        EXPECT_EQ(count(end, green, place), 80 * 60);
        EXPECT_EQ(count(end, kWhite, QRect(0, 0, 400, 300)), 400 * 300 - 80 * 60);
        delete l;
    }
}

TEST_F(Transition, FreezingHaltsTheFrameAndResumingWithoutEffectDrawsAtOnce)
{
    auto *l = blackToWhite(200, 100, 1, 10, 10, true);
    plat::Sleep(100);
    l->setProp(FxProp::DrawSwitch, false);
    const QImage frozen = grab(l);
    EXPECT_EQ(count(frozen, kWhite, frozen.rect()), 100 * 100);
    plat::Sleep(1000);
    EXPECT_EQ(grab(l), frozen);
    EXPECT_EQ(notified, 0);
    l->setProp(FxProp::Effect, 0);
    l->setProp(FxProp::Speed, 0);
    l->setProp(FxProp::DrawSwitch, true);
    EXPECT_EQ(count(grab(l), kWhite, frozen.rect()), 200 * 100);
    plat::DoEvents();
    EXPECT_EQ(notified, 1);
}

TEST_F(Transition, ResizingEndsTheTransitionAndNotifiesThroughTheEventLoop)
{
    auto *l = blackToWhite(200, 100, 1, 10, 10, true);
    plat::Sleep(50);
    l->Move(0, 0, 150 * 15, 100 * 15);
    EXPECT_FALSE(l->transitionRunning());
    EXPECT_EQ(notified, 0); // not inside the resize
    EXPECT_EQ(count(grab(l), kWhite, QRect(0, 0, 150, 100)), 150 * 100);
    plat::DoEvents();
    EXPECT_EQ(notified, 1);
}

TEST_F(Transition, CaptureOneGivesTheOldImageEvenAfterTheStart)
{
    plat::Label under(form);
    under.Move(0, 0, 3000, 1500);
    under.setBackColor(255); // red
    under.setVisible(true);
    auto *l = label(0, 0, 3000, 1500);
    l->setVisible(false);
    l->setProp(FxProp::BackStyle, 1);
    l->setProp(FxProp::BackColor, 0xFF0000); // blue, drawn at once while hidden
    // The picture command's order: the transition starts, then the old image is taken.
    l->setProp(FxProp::Effect, 2);
    l->setProp(FxProp::Speed, 10);
    l->setProp(FxProp::Step, 10);
    l->setProp(FxProp::DrawSwitch, true);
    l->setProp(FxProp::CaptureState, 2);
    l->setProp(FxProp::CaptureState, 1);
    l->setVisible(true);
    plat::Sleep(100);
    const QImage half = grab(l);
    EXPECT_EQ(count(half, qRgb(255, 0, 0), QRect(0, 0, 100, 100)), 100 * 100);   // old: the red beneath
    EXPECT_EQ(count(half, qRgb(0, 0, 255), QRect(100, 0, 100, 100)), 100 * 100); // new from the right
    ASSERT_TRUE(fxtest::saveScreenshot(grab(form), "fx_transition_half.png"));
}

TEST_F(Transition, AWindowsBackgroundComesInOverTheBareGroundItsCaptureFound)
{
    // A window's background label takes the old image before the window shows, where
    // nothing but the form's own ground lies: the transition's old side shows that ground.
    form->setVisible(false);
    form->setBackColor(255); // red
    auto *l = label(0, 0, 3000, 1500);
    l->setProp(FxProp::Effect, 2); // the new image comes in from the right
    l->setProp(FxProp::Speed, 10);
    l->setProp(FxProp::Step, 10);
    l->setProp(FxProp::CaptureState, 1);
    QImage blue(200, 100, QImage::Format_RGB32);
    blue.fill(qRgb(0, 0, 255));
    l->setProp(FxProp::Picture, blue);
    form->setVisible(true);
    plat::Sleep(100);
    ASSERT_TRUE(l->transitionRunning());
    const QImage half = grab(form);
    EXPECT_EQ(count(half, qRgb(255, 0, 0), QRect(0, 0, 100, 100)), 100 * 100);
    EXPECT_EQ(count(half, qRgb(0, 0, 255), QRect(100, 0, 100, 100)), 100 * 100);
}

TEST_F(Transition, EachSlotsTransitionStartsFromTheScreenItsOwnCaptureTook)
{
    // Grabs and frames go into buffers handed on from earlier ones: a later grab must not
    // land in a buffer that a running transition still shows, nor show an earlier grab.
    plat::Label under(form);
    under.Move(0, 0, 1500, 3000); // red under the left halves of both slots
    under.setBackColor(255);
    under.setVisible(true);
    const auto prepare = [&](double top) {
        auto *l = label(0, top, 3000, 1500);
        l->setVisible(false);
        l->setProp(FxProp::BackStyle, 1);
        l->setProp(FxProp::BackColor, 0);
        l->setProp(FxProp::DrawSwitch, false);
        return l;
    };
    const auto take = [](plat::FxLabel *l) {
        l->setProp(FxProp::CaptureState, 2);
        l->setProp(FxProp::CaptureState, 1);
    };
    const auto play = [](plat::FxLabel *l, int colour) {
        l->setProp(FxProp::BackColor, colour);
        l->setProp(FxProp::Effect, 2); // right to left
        l->setProp(FxProp::Speed, 10);
        l->setProp(FxProp::Step, 10);
        l->setVisible(true);
        l->setProp(FxProp::DrawSwitch, true);
    };
    plat::FxLabel *first = prepare(0);
    take(first);           // the red on the left
    play(first, 0xFF0000); // to blue
    plat::Sleep(20);
    plat::FxLabel *second = prepare(1500);
    take(second);
    under.setVisible(false);
    take(second);           // again, into the buffer the last grab handed back: no red there now
    play(second, 0x00FF00); // to green
    plat::Sleep(20);
    const QImage a = grab(first), b = grab(second);
    EXPECT_EQ(count(a, qRgb(255, 0, 0), QRect(0, 0, 100, 100)), 100 * 100);
    EXPECT_EQ(count(a, kWhite, QRect(100, 0, 50, 100)), 50 * 100);
    EXPECT_EQ(count(a, qRgb(0, 0, 255), QRect(160, 0, 40, 100)), 40 * 100);
    EXPECT_EQ(count(b, kWhite, QRect(0, 0, 170, 100)), 170 * 100);
    EXPECT_EQ(count(b, qRgb(0, 255, 0), QRect(180, 0, 20, 100)), 20 * 100);
    runOut(first);
    runOut(second);
    EXPECT_EQ(count(grab(first), qRgb(0, 0, 255), QRect(0, 0, 200, 100)), 200 * 100);
    EXPECT_EQ(count(grab(second), qRgb(0, 255, 0), QRect(0, 0, 200, 100)), 200 * 100);
}

TEST_F(Transition, AChangeWhileDrawingPlaysThePendingTransition)
{
    auto *l = label(0, 0, 3000, 1500);
    l->setProp(FxProp::BackStyle, 1);
    l->setProp(FxProp::BackColor, 0);
    l->setProp(FxProp::Effect, 1);
    l->setProp(FxProp::Speed, 10);
    l->setProp(FxProp::Step, 10);
    l->setProp(FxProp::Notify, true);
    l->onNotify = [&] { ++notified; };
    l->setProp(FxProp::BackColor, 0xFFFFFF); // the background label's way: no draw switch
    EXPECT_TRUE(l->transitionRunning());
    plat::Sleep(100);
    const QImage half = grab(l);
    EXPECT_EQ(count(half, kWhite, QRect(0, 0, 100, 100)), 100 * 100);
    EXPECT_EQ(count(half, kBlack, QRect(100, 0, 100, 100)), 100 * 100);
    runOut(l);
    EXPECT_EQ(notified, 1);
    // Effect 0: the change shows at once and announces nothing.
    l->setProp(FxProp::Effect, 0);
    l->setProp(FxProp::BackColor, 0);
    EXPECT_FALSE(l->transitionRunning());
    EXPECT_EQ(count(grab(l), kBlack, QRect(0, 0, 200, 100)), 200 * 100);
    plat::DoEvents();
    EXPECT_EQ(notified, 1);
}

TEST_F(Transition, WandRunsAlongTheEdgeOfAWipe)
{
    auto *l = blackToWhite(200, 100, 1, 10, 10, false);
    l->setProp(FxProp::WandSwitch, true);
    l->setProp(FxProp::WandColor, 255);
    l->setProp(FxProp::WandWidth, 2);
    plat::Sleep(100); // 100 pixels
    const QImage half = grab(l);
    EXPECT_EQ(count(half, qRgb(255, 0, 0), QRect(99, 0, 2, 100)), 2 * 100);
    runOut(l);
    EXPECT_EQ(count(grab(l), kWhite, QRect(0, 0, 200, 100)), 200 * 100);
}

TEST_F(Transition, ScreenshotOfBlindsOverAPicture)
{
    form->Move(0, 0, 9600, 7200);
    const QImage sky = fxtest::skyPicture(320, 240);
    auto *l = label(0, 0, 320 * 15, 240 * 15);
    l->setProp(FxProp::BackStyle, 1);
    l->setProp(FxProp::BackColor, 0x303030);
    l->setProp(FxProp::DrawSwitch, false);
    l->setProp(FxProp::Picture, sky);
    l->setProp(FxProp::Effect, 95);
    l->setProp(FxProp::Speed, 10);
    l->setProp(FxProp::Step, 3);
    l->setProp(FxProp::DrawSwitch, true);
    plat::Sleep(130); // 39 pixels: the lowest band open, the next ones opening
    const QImage shot = grab(l);
    ASSERT_TRUE(fxtest::saveScreenshot(shot, "fx_growing_blind.png"));
    // Growing blinds from the bottom: the bottom row is new, the top row still old.
    EXPECT_EQ(shot.pixel(5, 239), sky.pixel(5, 239));
    EXPECT_EQ(shot.pixel(5, 0), qRgb(0x30, 0x30, 0x30));
}

// A dissolve played in many small frames turns exactly the pixels that the same point of
// the way turns in one go (no block lost or turned twice at a frame's edges), and each
// frame only adds new pixels. Odd sizes leave part blocks at the right and bottom.
TEST(DissolveFrames, SmallStepsTurnTheSamePixelsAsOneJump)
{
    QImage from(203, 101, QImage::Format_ARGB32_Premultiplied), to(from.size(), from.format());
    from.fill(kBlack);
    to.fill(kWhite);
    for (int id : {33, 42, 69, 72, 93}) {
        SCOPED_TRACE(id);
        const plat::FxTransitionFrames stepped(plat::fxEffect(id), from, to, from.rect());
        int last = 0;
        for (int p = 1; p < stepped.extent(); p += 7) {
            const QImage frame = stepped.frame(p);
            const plat::FxTransitionFrames jump(plat::fxEffect(id), from, to, from.rect());
            ASSERT_EQ(frame, jump.frame(p)) << "at " << p;
            int fresh = 0;
            for (int y = 0; y < frame.height(); ++y)
                for (int x = 0; x < frame.width(); ++x)
                    fresh += frame.pixel(x, y) == kWhite;
            EXPECT_GE(fresh, last);
            last = fresh;
        }
        EXPECT_GT(last, 0);
        EXPECT_EQ(stepped.frame(stepped.extent()), to);
    }
}

// Two images of the size that differ at every pixel, so a pixel turned at the wrong place,
// too early, too late or from the wrong image changes a frame's fingerprint.
std::pair<QImage, QImage> gradientPair(QSize size)
{
    QImage from(size, QImage::Format_ARGB32_Premultiplied), to(size, from.format());
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            from.setPixel(x, y, qRgb(x, y, 0));
            to.setPixel(x, y, qRgb(255 - y, 255 - x, 255));
        }
    return {from, to};
}

// FNV-1a over the pixels, going on from `h` (the fingerprint of the frames before).
constexpr uint64_t kFingerprintStart = 14695981039346656037ull;
uint64_t fingerprint(const QImage &img, uint64_t h = kFingerprintStart)
{
    for (int y = 0; y < img.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            h ^= line[x];
            h *= 1099511628211ull;
        }
    }
    return h;
}

} // namespace

// Which pixels a dissolve turns at each point of the way is part of what a course shows
// (the same dissolve every time): the frames of every block size, played in order inside
// an update area off the image's corner, are pinned by a fingerprint of their pixels.
// Outside the area the old image stays.
TEST(DissolveFrames, EveryBlockSizeTurnsThePixelsItAlwaysTurned)
{
    const QSize size(230, 120);
    const QRect area(7, 5, 203, 101);
    const auto [from, to] = gradientPair(size);
    // The effect and the fingerprints of its frames at 1/5 .. 4/5 of the way.
    const std::vector<std::pair<int, std::array<uint64_t, 4>>> pinned = {
        {33, {0x716de5052a8b0b8ull, 0x469046a728585f6bull, 0xa31959358a3f3faaull, 0x986cb87a0d27c4daull}},
        {42, {0x929325e4a8cdd587ull, 0x79c01158c21c0668ull, 0x909d3c1819f64e7cull, 0x4068c28a2d08e864ull}},
        {69, {0x214e14b047c8be0aull, 0x397986af35a75554ull, 0x9a94bb0b66a160d0ull, 0x94b5672720e8ead6ull}},
        {70, {0xc773321cd949f99ull, 0xd3f63e4d0e2e52c1ull, 0x51bd0b42fc828952ull, 0x671804fd136fbe92ull}},
        {71, {0x49eb9e4d9b6ce585ull, 0x5c6ee00c808c1fbull, 0x45329a47c1517399ull, 0x20d5148ab777560bull}},
        {72, {0x9e5d6b8f093b6deeull, 0xab813a0796c760a6ull, 0xcc0768b29b1cac46ull, 0x49395ec2784ed45eull}},
        {93, {0xd8dab814890ac90eull, 0x5b6b17188fd8d7feull, 0x915388a3f41cfbaeull, 0x3ca09f53e4af18aeull}},
    };
    for (const auto &[id, prints] : pinned) {
        SCOPED_TRACE(id);
        const plat::FxTransitionFrames frames(plat::fxEffect(id), from, to, area);
        for (int k = 0; k < 4; ++k) {
            const QImage frame = frames.frame(frames.extent() * (k + 1) / 5);
            EXPECT_EQ(fingerprint(frame), prints[size_t(k)]) << "frame " << k + 1;
            EXPECT_EQ(frame.copy(0, 0, size.width(), area.top()), from.copy(0, 0, size.width(), area.top()));
            EXPECT_EQ(frame.copy(0, 0, area.left(), size.height()), from.copy(0, 0, area.left(), size.height()));
            EXPECT_EQ(frame.copy(area.right() + 1, 0, 20, size.height()),
                      from.copy(area.right() + 1, 0, 20, size.height()));
            EXPECT_EQ(frame.copy(0, area.bottom() + 1, size.width(), 14),
                      from.copy(0, area.bottom() + 1, size.width(), 14));
        }
    }
}

// Every transition shows the same frames every time: each effect played in steps of 7
// pixels, every frame drawn on the one before, inside an update area off the image's
// corner, is pinned by one fingerprint of all its frames.
TEST(TransitionFrames, EveryEffectDrawsTheFramesItAlwaysDrew)
{
    const QSize size(230, 120);
    const QRect area(7, 5, 203, 101);
    const auto [from, to] = gradientPair(size);
    const std::map<int, uint64_t> pinned = {
        {1, 0x6a2706d6c553c05cull},   {2, 0x97ad055836f9b8b8ull},   {3, 0xa34cb4e7b12f47adull},
        {4, 0xa719bc7493f2d2dull},    {5, 0xac5d5455b00d3bf5ull},   {6, 0xb798c9daa448aedull},
        {7, 0xbdb350e8452087c5ull},   {8, 0x3af914a806dc521dull},   {9, 0xac1f9fda77c6c4f9ull},
        {10, 0xc9a74cb64e1238edull},  {11, 0x557a55115d46a145ull},  {12, 0xe3628b4189f837a5ull},
        {13, 0xb7224462a00aac5cull},  {14, 0x7a4e88a8e6ebecb8ull},  {15, 0x442b7ea4963547adull},
        {16, 0xdc85fbe825532d2dull},  {17, 0xf96419dcd7dcac5cull},  {18, 0xf1b9edcdf26becb8ull},
        {19, 0x83b48ecb8c5701adull},  {20, 0xa1aba00fa965192dull},  {21, 0xdb4f8a809ab943b6ull},
        {22, 0x4c0fdf7fe0666cc5ull},  {23, 0xe4520fccc0a79a46ull},  {24, 0x5b5d22651282e03eull},
        {25, 0x2a4442a0612e3d9bull},  {26, 0x280c71459ab4e78dull},  {27, 0x15d1a8293b0bd3f8ull},
        {28, 0xed413daad75fdeb5ull},  {29, 0xb52a6671947358fbull},  {30, 0xee0944862af718ceull},
        {31, 0x6f12c84dbe870676ull},  {32, 0x80f890c0743a360eull},  {33, 0x4c40f3cfc464e15full},
        {34, 0x5861221811b66aa5ull},  {35, 0xf38ffa2cafd281e3ull},  {36, 0xda4e9759840ce2beull},
        {37, 0x14a968310464e6cdull},  {38, 0xc3addee408279931ull},  {39, 0x41b7817f8a442c6full},
        {40, 0x340269a4d3df3a86ull},  {41, 0xebe82ae5c8ba1f66ull},  {42, 0x795a998af76b60f9ull},
        {43, 0x2d025f80c65cc435ull},  {44, 0xd868261d7a5c130eull},  {45, 0xd5f43e52b2a017cdull},
        {46, 0x6432cf144effa296ull},  {47, 0x792211f0abd78c36ull},  {48, 0xdec8ff82f2d10075ull},
        {49, 0x15d4d93795a4f5dfull},  {50, 0xf8a8ef90d1f01c10ull},  {51, 0x80417093e88fa695ull},
        {52, 0x73af9636bb003256ull},  {53, 0x7d0b233522603660ull},  {54, 0xfabc3007d4991651ull},
        {55, 0x8664659b5189688eull},  {56, 0x8831b3683b779fb5ull},  {57, 0xa33c7fd479967644ull},
        {58, 0xd0c31a2c241e3a5eull},  {59, 0xefde70b6467ce4c6ull},  {60, 0x3ad1c106cedd0006ull},
        {61, 0x642f9d290f0c22c0ull},  {62, 0xdbb5e8fc24eae296ull},  {63, 0xf91a478c13805dfeull},
        {64, 0xa96bb48d962e7a86ull},  {65, 0x342fc4a7d9d81964ull},  {66, 0x4884bb401c3a2f45ull},
        {67, 0x4d1c841a2eceeb7aull},  {68, 0x2c38341ba9939085ull},  {69, 0x9d3c37fb0625f4f0ull},
        {70, 0xf6920805d5843e42ull},  {71, 0x1064cf024cc368f3ull},  {72, 0xeb853d1e7510d74eull},
        {73, 0xc72961ad985c8e28ull},  {74, 0x926491e9345218e0ull},  {75, 0x999b66fd1efc79dull},
        {76, 0x9895d4d38e3c552dull},  {77, 0x7eb5049b6a87a79full},  {78, 0x76964d86af075d7ull},
        {79, 0xacab52d8bd47a58dull},  {80, 0x50938a3ba1826d3dull},  {81, 0xac1f9fda77c6c4f9ull},
        {82, 0xc9a74cb64e1238edull},  {83, 0x557a55115d46a145ull},  {84, 0xe3628b4189f837a5ull},
        {85, 0xb7224462a00aac5cull},  {86, 0x7a4e88a8e6ebecb8ull},  {87, 0x442b7ea4963547adull},
        {88, 0xdc85fbe825532d2dull},  {89, 0xf96419dcd7dcac5cull},  {90, 0xf1b9edcdf26becb8ull},
        {91, 0x83b48ecb8c5701adull},  {92, 0xa1aba00fa965192dull},  {93, 0x2f532694cb59dfe5ull},
        {94, 0xe7028ed562b4184dull},  {95, 0xbb61ca92ae060dcdull},  {96, 0x9bbb0525fe5ce6e7ull},
        {97, 0xbfc30e6ab38e832full},  {98, 0x71bd29ffa5065722ull},  {99, 0xd12c7698bc9a16e6ull},
        {100, 0x6f97c859a12253f5ull}, {101, 0x1cdf3c22021cd275ull}, {102, 0x6a64d27cebf2b1afull},
        {103, 0x34a1c24f4ad8d633ull}, {104, 0x8c32f1c9db7d2355ull}, {105, 0x88120af239224655ull},
        {106, 0xe4520fccc0a79a46ull}, {107, 0xdb4f8a809ab943b6ull}, {108, 0x5b5d22651282e03eull},
        {109, 0x4c0fdf7fe0666cc5ull}, {110, 0x2d025f80c65cc435ull}, {111, 0xd868261d7a5c130eull},
        {112, 0xfdaa2e9fde14a23dull}, {113, 0x17f48c741924a211ull},
    };
    ASSERT_EQ(pinned.size(), size_t(plat::kFxLastEffect));
    for (const auto &[id, print] : pinned) {
        const plat::FxTransitionFrames frames(plat::fxEffect(id), from, to, area);
        uint64_t h = kFingerprintStart;
        for (int p = 1; p < frames.extent(); p += 7)
            h = fingerprint(frames.frame(p), h);
        EXPECT_EQ(h, print) << "effect " << id;
    }
}

namespace {

// Two images that differ at every pixel and from place to place, so a stretch taken from
// the wrong image or at the wrong shift shows.
std::pair<QImage, QImage> patternedPair(QSize size)
{
    QImage from(size, QImage::Format_ARGB32_Premultiplied), to(size, from.format());
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            from.setPixel(x, y, qRgb(x % 256, y % 256, 0));
            to.setPixel(x, y, qRgb(0, (x * 7) % 256, 128 + (y % 128)));
        }
    return {from, to};
}

TEST(PushFrames, ASidewaysPushOverTheWholeImageShowsWhatItShowsInsideAnArea)
{
    // Over the whole image a sideways push is drawn as a view into the two images side
    // by side; inside an update area it is copied row by row. Both show the same frames.
    const auto [bigFrom, bigTo] = patternedPair(QSize(211, 67));
    const QRect inner(3, 2, 201, 61);
    const QImage from = bigFrom.copy(inner), to = bigTo.copy(inner);
    int pushes = 0;
    for (int id = 1; id <= plat::kFxLastEffect; ++id) {
        const plat::FxEffect e = plat::fxEffect(id);
        if (e.family != plat::FxFamily::Push || (e.dir != 0 && e.dir != 1))
            continue;
        SCOPED_TRACE(id);
        ++pushes;
        const plat::FxTransitionFrames whole(e, from, to, from.rect()), area(e, bigFrom, bigTo, inner);
        ASSERT_EQ(whole.extent(), area.extent());
        for (int p : {0, 1, 2, 50, whole.extent() / 2, whole.extent() - 1}) {
            SCOPED_TRACE(p);
            QImage frame = whole.frame(p);
            ASSERT_EQ(frame, area.frame(p).copy(inner));
            // The new image enters at the side the effect names, the old one moves on.
            const int w = from.width();
            const QRgb expected = e.dir == 0 ? (p > 0 ? to.pixel(w - p, 0) : from.pixel(0, 0))
                                             : (p < w ? from.pixel(p, 0) : to.pixel(0, 0));
            EXPECT_EQ(frame.pixel(0, 0), expected);
            // A frame written into is the caller's own: the next frames do not change.
            frame.fill(Qt::red);
            EXPECT_EQ(whole.frame(p), area.frame(p).copy(inner));
        }
        EXPECT_EQ(whole.frame(whole.extent()), to);
    }
    EXPECT_GE(pushes, 2);
}

// The frame a push (of any direction) or a left-to-right wipe shows after p pixels, from
// what the effect means rather than from the code that draws it.
QImage expectedFrame(const plat::FxEffect &e, const QImage &from, const QImage &to, int p)
{
    const int w = from.width(), h = from.height();
    QImage out(from.size(), from.format());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            QRgb c = 0;
            if (e.family == plat::FxFamily::Wipe)
                c = x < p ? to.pixel(x, y) : from.pixel(x, y);
            else if (e.dir == 0)
                c = x < p ? to.pixel(w - p + x, y) : from.pixel(x - p, y);
            else if (e.dir == 1)
                c = x < w - p ? from.pixel(x + p, y) : to.pixel(x - (w - p), y);
            else if (e.dir == 2)
                c = y < p ? to.pixel(x, h - p + y) : from.pixel(x, y - p);
            else
                c = y < h - p ? from.pixel(x, y + p) : to.pixel(x, y - (h - p));
            out.setPixel(x, y, c);
        }
    return out;
}

TEST(ReusedFrameBuffers, EachTransitionInARowShowsOnlyItsOwnImages)
{
    // The frame buffers of one transition serve the next: a buffer that still held the last
    // one's pixels where the new one has not drawn yet would show them. Each pair runs the
    // first transition to its end, then the second one, from other images, from its start.
    const QSize size(97, 61);
    const auto [a, b] = patternedPair(size);
    QImage c(size, a.format()), d(size, a.format());
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            c.setPixel(x, y, qRgb(200, x % 200, 50 + y));
            d.setPixel(x, y, qRgb((x * 3) % 256, 255, 255 - y));
        }
    const std::vector<std::pair<int, int>> pairs = {{17, 17}, {17, 18}, {18, 17}, {19, 20}, {20, 19},
                                                    {17, 19}, {19, 18}, {1, 1},   {1, 17},  {17, 1}};
    for (const auto &[firstId, secondId] : pairs) {
        SCOPED_TRACE(std::to_string(firstId) + " then " + std::to_string(secondId));
        QImage kept; // a frame of the first transition that the caller still shows
        {
            const plat::FxTransitionFrames first(plat::fxEffect(firstId), a, b, a.rect());
            for (int p = 1; p < first.extent(); p += 5)
                first.frame(p);
            kept = first.frame(first.extent() - 1);
        }
        const QImage keptBefore = kept.copy();
        const plat::FxEffect e = plat::fxEffect(secondId);
        const plat::FxTransitionFrames second(e, c, d, c.rect());
        for (int p : {0, 1, 2, 7, second.extent() / 3, second.extent() / 2, second.extent() - 1}) {
            SCOPED_TRACE(p);
            ASSERT_EQ(second.frame(p), expectedFrame(e, c, d, p));
        }
        EXPECT_EQ(kept, keptBefore);
        EXPECT_EQ(second.frame(second.extent()), d);
    }
}

// Effect `id`'s frames from `from` to `to` at its first, second, middle and last steps
// are the ones computed for it, and its end is `to`.
void expectFramesAsComputed(int id, const QImage &from, const QImage &to)
{
    const plat::FxEffect e = plat::fxEffect(id);
    const plat::FxTransitionFrames frames(e, from, to, from.rect());
    for (int p : {0, 1, frames.extent() / 2, frames.extent() - 1})
        ASSERT_EQ(frames.frame(p), expectedFrame(e, from, to, p)) << "at " << p;
    EXPECT_EQ(frames.frame(frames.extent()), to);
}

TEST(PreparedFrameBuffers, ATransitionMadeOnBuffersPreparedAheadShowsOnlyItsOwnImages)
{
    // The buffers a transition takes may be made and written on a helper thread while its
    // picture loads; they come from the same store. A small image, and one whose buffers
    // ask for large pages.
    // The memory of a frame size's buffers may also be filling since start-up.
    for (const QSize size : {QSize(97, 61), QSize(1100, 960), QSize(1300, 700)}) {
        const auto [from, to] = patternedPair(size);
        if (size.width() == 1300)
            plat::fxPrepareFrameMemory(size);
        for (int id : {1, 17, 18, 19}) {
            SCOPED_TRACE(std::to_string(size.width()) + " effect " + std::to_string(id));
            plat::fxPrepareTransition(id, size);
            expectFramesAsComputed(id, from, to);
        }
    }
}

TEST(PreparedFrameBuffers, AFrameGivenUpOrTakenWhileItIsFilledLeavesTransitionsShowingTheirOwnImages)
{
    // A window coming over the stage gives up the memory of a frame still being filled for
    // the stage's next transition; a transition that comes before the fill is done takes
    // the block and writes into it while the helper still pays for its pages.
    for (const QSize size : {QSize(1100, 960), QSize(1300, 700)}) {
        const auto [from, to] = patternedPair(size);
        for (int id : {1, 18, 19}) {
            SCOPED_TRACE(std::to_string(size.width()) + " effect " + std::to_string(id));
            plat::fxPrepareTransition(id, size);
            plat::fxReleaseKeptBuffers();
            plat::fxPrepareTransition(id, size);
            expectFramesAsComputed(id, from, to);
        }
    }
}

TEST(ClearFrameBuffers, ATransitionFromNothingShowsNoPixelOfWhatItsBufferHeldBefore)
{
    // A transition from nothing takes memory nobody wrote since the system gave it as it is
    // (transparent), and clears any other: a spare written by an earlier transition, a block
    // written and handed back to the store, a fresh block, one a helper fills in place. Its
    // frames are those of the same transition from a transparent image.
    const QSize size(1100, 960);
    const QImage nothing = plat::fxTransparentImage(size);
    const QImage to = patternedPair(size).second;
    const std::array<int, 3> effects = {44, 1, 17};
    std::map<int, std::vector<QImage>> expected;
    const auto points = [](const plat::FxTransitionFrames &f) {
        return std::array<int, 5>{0, 1, f.extent() / 2, f.extent() - 1, f.extent()};
    };
    for (int id : effects) {
        const plat::FxTransitionFrames frames(plat::fxEffect(id), nothing, to, to.rect());
        for (int p : points(frames))
            expected[id].push_back(frames.frame(p).copy());
    }
    const auto writtenSpare = [size] {
        QImage used = plat::fxTakeBuffer(size);
        used.fill(qRgb(255, 0, 255));
        plat::fxGiveBackBuffer(used);
    };
    const auto writtenInTheStore = [size] {
        plat::fxReleaseKeptBuffers();
        QImage used = plat::fxTakeBuffer(size);
        used.fill(qRgb(0, 255, 255)); // its memory goes back to the store as it goes
    };
    const auto fresh = [] { plat::fxReleaseKeptBuffers(); };
    const auto prepared = [size] {
        plat::fxReleaseKeptBuffers();
        plat::fxPrepareTransition(44, size);
    };
    const std::vector<std::pair<const char *, std::function<void()>>> before = {
        {"a written spare", writtenSpare},
        {"a written block in the store", writtenInTheStore},
        {"a fresh block", fresh},
        {"a block being filled", prepared}};
    for (const auto &[what, arrange] : before) {
        SCOPED_TRACE(what);
        arrange();
        EXPECT_EQ(plat::fxTakeClearBuffer(size), nothing);
        for (int id : effects) {
            SCOPED_TRACE("effect " + std::to_string(id));
            arrange();
            const plat::FxTransitionFrames frames(plat::fxEffect(id), QImage(), to, to.rect());
            const auto at = points(frames);
            for (size_t i = 0; i < at.size(); ++i)
                ASSERT_EQ(frames.frame(at[i]), expected[id][i]) << "at " << at[i];
        }
    }
}

TEST(PushFrames, APushUpOrDownOverTheWholeImageShowsWhatItShowsInsideAnArea)
{
    // Over the whole image a push up or down is a view into the two images one above the
    // other; inside an update area it is copied row by row. Both show the same frames, and
    // a frame written into is the caller's own.
    const auto [bigFrom, bigTo] = patternedPair(QSize(83, 131));
    const QRect inner(4, 3, 71, 121);
    const QImage from = bigFrom.copy(inner), to = bigTo.copy(inner);
    for (int id : {19, 20, 91, 92}) {
        const plat::FxEffect e = plat::fxEffect(id);
        ASSERT_EQ(e.family, plat::FxFamily::Push);
        SCOPED_TRACE(id);
        const plat::FxTransitionFrames whole(e, from, to, from.rect()), area(e, bigFrom, bigTo, inner);
        ASSERT_EQ(whole.extent(), area.extent());
        for (int p : {0, 1, 3, 40, whole.extent() / 2, whole.extent() - 1}) {
            SCOPED_TRACE(p);
            QImage frame = whole.frame(p);
            ASSERT_EQ(frame, area.frame(p).copy(inner));
            ASSERT_EQ(frame, expectedFrame(e, from, to, p));
            frame.fill(Qt::red);
            EXPECT_EQ(whole.frame(p), area.frame(p).copy(inner));
        }
        EXPECT_EQ(whole.frame(whole.extent()), to);
    }
}

} // namespace

TEST(TransitionFrames, TheLastFrameIsDrawnInTheFrameBufferAndEndsOnTheTargetFromOpaquePictures)
{
    // Opaque pictures (RGB32, as pictures load) are read where they lie, and the last frame
    // is drawn in the buffer the frames were drawn in, not in a copy of the old image: at
    // scale 3 each copy was 11 MB. Outside the area the old image stays. Every effect but
    // the pushes (each of their frames is a view or drawn anew).
    const QSize size(230, 120);
    const QRect area(7, 5, 203, 101);
    const auto [fromArgb, toArgb] = patternedPair(size);
    const QImage from = fromArgb.convertToFormat(QImage::Format_RGB32),
                 to = toArgb.convertToFormat(QImage::Format_RGB32);
    QImage expected = fromArgb.copy();
    QPainter(&expected).drawImage(area.topLeft(), toArgb, area);
    for (int id = 1; id <= plat::kFxLastEffect; ++id) {
        SCOPED_TRACE("effect " + std::to_string(id));
        const plat::FxEffect e = plat::fxEffect(id);
        const plat::FxTransitionFrames frames(e, from, to, area);
        const plat::FxTransitionFrames premultiplied(e, fromArgb, toArgb, area);
        const int middle = frames.extent() / 2;
        ASSERT_EQ(frames.frame(middle), premultiplied.frame(middle));
        const uchar *buffer = frames.frame(frames.extent() - 1).constBits();
        const QImage last = frames.frame(frames.extent());
        ASSERT_EQ(last, expected);
        if (e.family != plat::FxFamily::Push) {
            EXPECT_EQ(last.constBits(), buffer);
        }
    }
}

TEST(TransitionFrames, ALargeEmptyOldImageIsTransparentAndTakesDrawing)
{
    // A label that showed nothing starts its transition from a transparent image of its
    // size; a large one is memory the system hands out as zeros.
    QImage blank = plat::fxTransparentImage(QSize(1920, 1440));
    ASSERT_EQ(blank.format(), QImage::Format_ARGB32_Premultiplied);
    for (const QPoint at : {QPoint(0, 0), QPoint(1919, 1439), QPoint(960, 700)})
        EXPECT_EQ(blank.pixel(at), 0u);
    QPainter(&blank).fillRect(QRect(10, 10, 5, 5), Qt::red);
    EXPECT_EQ(blank.pixel(12, 12), qRgb(255, 0, 0));
    EXPECT_EQ(blank.pixel(9, 9), 0u);
}
