#pragma once
// Keys and clicks of the lecture screens: the lecture screen, the control panel, the video
// window, the exit label window, the legend and the banner window hand every key press to
// LectureKeyDown and every mouse press to LectureClick, so one policy holds on all of them:
// a left click or a plain key pauses the lecture at the panel, a right click leaves the
// panel, Esc stops, F4 quits, F3 opens the script in the outside editor, Backspace / Page
// Up / Page Down step the panel's slider.

#include <cstdint>

namespace lecture {

// Run-time key codes handled here.
inline constexpr int16_t kKeyBackspace = 8;
inline constexpr int16_t kKeyEscape = 27;
inline constexpr int16_t kKeyPageUp = 33;
inline constexpr int16_t kKeyPageDown = 34;
inline constexpr int16_t kKeyF3 = 114;
inline constexpr int16_t kKeyF4 = 115;

void LectureKeyDown(int16_t keyCode);
// F4 ends the program (script::QuitProgram) from every window that takes keys; any other
// key returns.
void QuitOnF4(int keyCode);
// button: 1 left, 2 right, 4 middle.
void LectureClick(int16_t button);

// Whole seconds (halves to even) of the monotonic clock at the last click that acted: a
// double click or a held key acts at most once per whole second. The classroom screen
// takes its choice as such a click (NoteClickActed).
int32_t LastClickTime();
int32_t ClickSecond();
// A click acted in this second: a lecture click in the same second is not taken again.
void NoteClickActed();

} // namespace lecture
