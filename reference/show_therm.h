#pragma once
// The glossary's opener: the glossary window over the lecture screen as one modal step,
// on the terms named by the glossary button's target (FR_Menu.Comm(3)). Glossary windows
// stack up to five deep (a link in a window may open the next); the window at depth 1 is
// only hidden when it closes and comes back, with its layout, background and back stack,
// at the next opening, while deeper ones are unloaded.

namespace reference {

class FR_ThermForm;

// Returns when the window has closed; at once while the engine replays or skips lines,
// or when five glossary windows are open.
void ShowTherm();

// ThermWindows(depth), 1 to 5: the window held at that depth, nullptr when none.
FR_ThermForm *ThermWindow(int depth);

} // namespace reference
