#pragma once
// Running text (the MText command): a text that enters at the right edge of the picture
// frame and moves left on the running-text lines F(1..8) of the lecture screen, one line
// after the other, while the command waits. x = 0: one line as wide as the frame that runs
// out at the left edge and is hidden; x > 0: the text word-wrapped into lines from x to the
// frame's right edge that stop at x and stay; x < 0: one unwrapped line that stays.
//
// The line's place is a pure function of the time since it started (TickerMotion), read
// from the runtime's monotonic clock at every tick of a 1 ms timer: a slow tick only makes
// the movement coarser, never slower.

#include <QString>
#include <array>
#include <cstdint>

namespace plat {
class Form;
class FxLabel;
class Timer;
} // namespace plat

namespace stage {

// Pixels per second of a running line: ScaleFactor x 1000 x Grain / speed, three times as
// fast in silent mode. `speed` is clamped in place to 1..255 (0 and less count as 1).
// Values beyond 16 bits are held at 32767.
int32_t TickerPixelsPerSecond(int scaleFactor, int grain, int16_t &speed, bool silent);

// The movement of one line: its text offset (property 41, pixels) starts at startPos and
// falls by speed pixels a second; a staying line stops at endPos (0), another runs on
// until its offset reaches endPos (minus its text width).
struct TickerMotion {
    int32_t startPos = 0;
    int32_t endPos = 0;
    int32_t speed = 0; // pixels per second; 0 or less: the line is at its end at once
    bool stays = false;

    int32_t offsetAt(double elapsedMs) const;
    // The line has stopped (staying) or run out (else) by then.
    bool finishedAt(double elapsedMs) const;
};

// The running-text lines F(0..8) and the picture frame PicE(0) of the lecture screen.
struct TickerLines {
    plat::Form *screen = nullptr;
    plat::FxLabel *frame = nullptr;
    std::array<plat::FxLabel *, 9> F{};
};
// The lecture screen installs its lines; until it does, running text only sets the
// tooltip. Tests install lines of their own.
void setTickerLines(const TickerLines &lines);

struct TickerState {
    int16_t TickerLineCount = 0;          // last line in use (8: no room)
    std::array<int16_t, 9> TickerStays{}; // -1: the line starts right of the frame's left edge
    int16_t TickerLine = 0;
    TickerMotion motion;
    int64_t startMs = 0; // monotonic clock at the start of the running line
};

// The MText command (the engine has already attached the text to the reference button's
// tooltip). "" clears the lines. Waits while each line moves; a lecture put on hold stops
// the running line and the rest of the command.
void ShowMovingText(const QString &text, int16_t x, int16_t y, int16_t speed);
// Hides and empties F(0..8) and frees them for the next running text.
void ClearTickerLines();
// The player reset's share: no lines in use (they stay as they are on screen).
void ResetTickerLineCount();

// The running-text clock: TimerMtxt of the lecture screen (1 ms, off until a line runs).
plat::Timer &TickerTimer();

} // namespace stage
