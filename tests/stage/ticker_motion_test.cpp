// The running line's place as a pure function of the time since it started.
#include "stage/running_text.h"

#include <gtest/gtest.h>

using namespace stage;

namespace {

TEST(TickerMotion, SpeedFromScaleGrainAndTheCommandsSpeed)
{
    struct Case {
        int scale, grain, speed;
        bool silent;
        int pixels, clampedSpeed;
    };
    const Case cases[] = {
        {1, 5, 50, false, 100, 50},  {1, 5, 50, true, 300, 50}, // silent mode: three times as fast
        {2, 5, 50, false, 200, 50},  {1, 5, 0, false, 5000, 1}, // 0 counts as 1
        {1, 5, -7, false, 5000, 1},                             // so does a negative speed
        {1, 5, 300, false, 20, 255},                            // above 255 counts as 255 (19.6 rounds to 20)
        {3, 20, 1, false, 32767, 1},                            // beyond 16 bits: held at the top
        {1, 0, 50, false, 0, 50},                               // no grain: no movement
    };
    for (const Case &c : cases) {
        int16_t speed = static_cast<int16_t>(c.speed);
        EXPECT_EQ(TickerPixelsPerSecond(c.scale, c.grain, speed, c.silent), c.pixels)
            << c.scale << " " << c.grain << " " << c.speed << " " << c.silent;
        EXPECT_EQ(speed, c.clampedSpeed);
    }
}

TEST(TickerMotion, OffsetFallsWithElapsedTimeAndStopsOrRunsOut)
{
    const TickerMotion running{640, -300, 100, false};
    EXPECT_EQ(running.offsetAt(0), 640);
    EXPECT_EQ(running.offsetAt(1000), 540);
    EXPECT_EQ(running.offsetAt(2500), 390);
    // No matter how the ticks fall, the place at a time is the same.
    EXPECT_EQ(running.offsetAt(9400), -300);
    EXPECT_FALSE(running.finishedAt(9390));
    EXPECT_TRUE(running.finishedAt(9400));
    EXPECT_EQ(running.offsetAt(20000), -1360); // runs on beyond the frame's left edge

    const TickerMotion staying{640, 0, 300, true};
    EXPECT_EQ(staying.offsetAt(1000), 340);
    EXPECT_EQ(staying.offsetAt(5000), 0); // stops at its left edge
    EXPECT_TRUE(staying.finishedAt(2134));

    // A line that would never move is at its end at once instead of waiting for ever.
    const TickerMotion still{640, -200, 0, false};
    EXPECT_EQ(still.offsetAt(0), -200);
    EXPECT_TRUE(still.finishedAt(0));
}

} // namespace
