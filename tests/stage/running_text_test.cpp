// Running text on the virtual clock: its speed in pixels per virtual second, lines that
// run out or stay, the lines freed by clearing, wrapping past eight lines, the tooltip.
#include "script/writable_state.h"
#include "shell/writable_state.h"
#include "stage/writable_state.h"
#include "tests/stage/screen_helpers.h"

#include "platform/runtime/runtime.h"
#include "script/dispatcher.h"

#include <cmath>

using namespace stage;

KRON_FIXED_TEST_SCREEN(1024, 768);

namespace {

using stagetest::ScreenTest;

class RunningText : public ScreenTest {
protected:
    // ms counts from tickerState().startMs, when the current line began, and offset is the label's
    // text offset in pixels, so each pair can be checked against one straight line through time.
    struct Sample {
        double ms;
        int offset;
    };
    // Samples line `j`'s offset at every event pump while it is shown.
    void sample(int j)
    {
        // The hook runs while ShowMovingText is still moving the line. It records only when line
        // `j` is itself the running one, because otherwise startMs would not belong to the offset
        // read.
        env.clock.onDoEvents = [this, j] {
            plat::FxLabel &f = *F[static_cast<size_t>(j)];
            if (script::engine().TextRunning != 0 && f.Visible() && tickerState().TickerLine == j)
                samples.push_back({double(plat::runtime().elapsedMs() - tickerState().startMs),
                                   f.propInt(plat::FxProp::TextOffsetX)});
        };
    }
    std::vector<Sample> samples;
};

// Each sampled offset must lie on 640 - ms * speed / 1000: after 2000 ms that is 440 at volume 100
// and 40 at volume 0. The position thus follows elapsed time, not the number of ticks.
TEST_F(RunningText, MovesAHundredPixelsAVirtualSecondAndThreeHundredWhenSilent)
{
    for (int volume : {100, 0}) {
        SCOPED_TRACE(volume);
        shell::writableState().SoundVolume = static_cast<int16_t>(volume);
        const double perSecond = volume == 0 ? 300 : 100;
        samples.clear();
        sample(1);
        bool stalled = false;
        auto pump = env.clock.onDoEvents;
        env.clock.onDoEvents = [&] {
            pump();
            // One slow frame of 700 ms without a tick does not slow the line down.
            if (!stalled && !samples.empty() && samples.back().ms > 1000) {
                // The flag is set before the clock advances, so the stall happens once per volume.
                // The next tick must then make up 70 pixels at 100 a second, or 210 at 300, to
                // stay within the tolerance of 1.
                stalled = true;
                TickerTimer().setEnabled(false);
                env.clock.advance(700);
                TickerTimer().setEnabled(true);
            }
        };
        const int64_t start = plat::runtime().elapsedMs();
        ShowMovingText(QStringLiteral("Бегущая строка"), 0, 40, 50);
        const double took = double(plat::runtime().elapsedMs() - start);
        // Without this the loop below would pass on an empty list.
        ASSERT_GT(samples.size(), 20u);
        for (const Sample &s : samples)
            ASSERT_NEAR(s.offset, 640 - s.ms * perSecond / 1000, 1.0) << s.ms;
        // Over the whole way from the frame's right edge to past its left edge.
        const double width = -tickerState().motion.endPos;
        // endPos is the negative offset at which the text has left the frame, so its size is the
        // text's width. With a width of 110 the way is 750 pixels: 7500 ms at 100 a second, 2500
        // ms at 300.
        EXPECT_GT(width, 50);
        EXPECT_NEAR(took, (640 + width) / perSecond * 1000, 20);
        // x = 0: the line ran out and is hidden.
        EXPECT_FALSE(F[1]->Visible());
        EXPECT_EQ(script::engine().TextRunning, 0);
        // Frees the line so that the second volume runs on F[1] again, the one sample(1) watches.
        ClearTickerLines();
    }
}

TEST_F(RunningText, ALineRightOfTheFrameEdgeStopsThereAndStays)
{
    ShowMovingText(QStringLiteral("Стоит"), 100, 40, 1);
    EXPECT_TRUE(F[1]->Visible());
    EXPECT_EQ(F[1]->propInt(plat::FxProp::TextOffsetX), 0);
    // Label positions count 15 units to the pixel. The label starts at 1500 and is 8100 wide, so
    // it ends at the frame's right edge, 9600.
    EXPECT_DOUBLE_EQ(F[1]->Left(), 100 * 15);
    EXPECT_DOUBLE_EQ(F[1]->Width(), 9600 - 1500);
    EXPECT_DOUBLE_EQ(F[1]->Top(), 40 * 15);
    EXPECT_EQ(tickerState().TickerLineCount, 1);
    // An empty text clears every line and frees them.
    ShowMovingText(QString(), 0, 0, 0);
    // The loop takes in F[0] too, although the lines handed out start at F[1].
    for (plat::FxLabel *f : F) {
        EXPECT_FALSE(f->Visible());
        EXPECT_TRUE(f->Caption().isEmpty());
    }
    EXPECT_EQ(tickerState().TickerLineCount, 0);
}

TEST_F(RunningText, NineCommandsAcrossThreePicturesAllShow)
{
    int shown = 0;
    for (int picture = 0; picture < 3; ++picture) {
        ClearTickerLines(); // what every picture command does
        for (int k = 0; k < 3; ++k) {
            const QString text = QStringLiteral("Строка %1").arg(picture * 3 + k + 1);
            ShowMovingText(text, 100, static_cast<int16_t>(40 + 30 * k), 1);
            plat::FxLabel &f = *F[static_cast<size_t>(k + 1)];
            // Checked straight after each command, since the clearing for the next picture takes
            // the line away again.
            if (f.Visible() && f.Caption() == text && f.propInt(plat::FxProp::TextOffsetX) == 0)
                ++shown;
        }
    }
    EXPECT_EQ(shown, 9);
}

TEST_F(RunningText, ATextOfMoreThanEightLinesShowsTheFirstEight)
{
    QString text;
    for (int i = 1; i <= 80; ++i)
        text += QStringLiteral("слово%1 ").arg(i);
    ShowMovingText(text.trimmed(), 100, 10, 1);
    EXPECT_EQ(tickerState().TickerLineCount, 8);
    for (int j = 1; j <= 8; ++j) {
        EXPECT_TRUE(F[static_cast<size_t>(j)]->Visible()) << j;
        EXPECT_FALSE(F[static_cast<size_t>(j)]->Caption().isEmpty()) << j;
        // Wrapped lines stack without a gap: each top is the previous top plus the previous
        // height. F[1] has no line above it to compare with.
        if (j > 1) {
            EXPECT_DOUBLE_EQ(F[size_t(j)]->Top(), F[size_t(j - 1)]->Top() + F[size_t(j - 1)]->Height());
        }
    }
    // The space after the 1 matters: without it "слово10" would match as well.
    EXPECT_TRUE(F[1]->Caption().startsWith(QStringLiteral("слово1 ")));
    EXPECT_FALSE(F[8]->Caption().contains(QStringLiteral("слово80")));
    // No room is left: the next command only sets the tooltip.
    ShowMovingText(QStringLiteral("ещё"), 100, 300, 1);
    // The count must not pass 8, the last index of F.
    EXPECT_EQ(tickerState().TickerLineCount, 8);
}

TEST_F(RunningText, AfterAGlossaryTargetTheTextBecomesItsTooltipOnce)
{
    EXPECT_FALSE(script::ExecCommand(QStringLiteral("Therm Петр I")));
    EXPECT_FALSE(script::ExecCommand(QStringLiteral("MText Реформы Петра,100,40,0,1")));
    // The target's name and the text are joined by "~~" in one tag. The first MText after Therm
    // fills it, and the second one below must leave it unchanged.
    EXPECT_EQ(script::engine().MenuButtonTag[3], QStringLiteral("Петр I~~Реформы Петра"));
    EXPECT_TRUE(F[1]->Visible());
    EXPECT_FALSE(script::ExecCommand(QStringLiteral("MText Другой,100,80,0,1")));
    EXPECT_EQ(script::engine().MenuButtonTag[3], QStringLiteral("Петр I~~Реформы Петра"));
    // While the engine skips lines the tooltip is still set, but nothing runs.
    ClearTickerLines();
    EXPECT_FALSE(script::ExecCommand(QStringLiteral("Pers Ломоносов")));
    // -1 is the true value of this flag. The lines were cleared beforehand, so a visible F[1] at
    // the end could only come from this MText.
    script::writableEngine().SuppressInteractive = -1;
    EXPECT_FALSE(script::ExecCommand(QStringLiteral("MText Учёный,100,40,0,1")));
    EXPECT_EQ(script::engine().MenuButtonTag[4], QStringLiteral("Ломоносов~~Учёный"));
    EXPECT_FALSE(F[1]->Visible());
}

TEST_F(RunningText, APauseStopsTheRunningLine)
{
    env.clock.onDoEvents = [] {
        // TextRunning is checked too, because before the line starts startMs does not yet describe
        // it and the hold could be set too early.
        if (plat::runtime().elapsedMs() - tickerState().startMs > 500 && script::engine().TextRunning != 0)
            script::writableEngine().LectureOnHold = -1;
    };
    // The text has to wrap, otherwise a hidden F[2] would say nothing about the pause.
    ShowMovingText(QStringLiteral("Первая строка и вторая строка, которая длиннее рамки по ширине, "
                                  "чтобы перенестись"),
                   100, 40, 50);
    EXPECT_EQ(script::engine().TextRunning, 0);
    EXPECT_GT(F[1]->propInt(plat::FxProp::TextOffsetX), 0); // stopped where it was
    EXPECT_FALSE(F[2]->Visible());                          // the next line never started
}

TEST_F(RunningText, Screenshot)
{
    QImage pic(640, 480, QImage::Format_RGB32);
    pic.fill(QColor(0x20, 0x50, 0x30));
    frame->setProp(plat::FxProp::Picture, pic);
    script::writablePlayerStyle().TextFontSize = 16;
    // This standing line takes F[1], so the running line below is F[2].
    ShowMovingText(QStringLiteral("Стоящая строка справа от края"), 120, 60, 1);
    bool taken = false;
    env.clock.onDoEvents = [&] {
        // With x = 0 the offset starts at 640, so below 300 the text is well inside the frame. The
        // flag keeps the first such moment only.
        if (!taken && script::engine().TextRunning != 0 && F[2]->propInt(plat::FxProp::TextOffsetX) < 300) {
            taken = true;
            screenshot(QStringLiteral("stage_running_text"));
        }
    };
    ShowMovingText(QStringLiteral("Бегущая строка бежит справа налево через всю рамку"), 0, 200, 20);
    // Fails if the line never came below 300 while running, in which case no screenshot was saved.
    EXPECT_TRUE(taken);
}

} // namespace
