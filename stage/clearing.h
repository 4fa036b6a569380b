#pragma once
// Operations on the whole lecture screen around other work: freezing and resuming its
// labels, taking pictures away with a transition or ending the page at once, emptying the
// actions of the text lines, and showing the minimise label.

#include <cstdint>

namespace stage {

// True lets every visible picture, caption and text line draw again, False freezes them;
// the pending transition of pictures and text lines is dropped either way.
void SetLabelsRunState(bool flag);

// Takes the pictures of the other visible slots through a transition over the rectangle
// of `slot` (with its caption); slot 1..9 is then emptied itself. Waits for a Time mark
// first; a user pause during that wait leaves everything as it is.
void ClearPicturesWithEffect(int16_t slot, int16_t effect, int16_t speed);

// Ends the page over the background, which stays as it is: every framed picture with its
// caption (no longer a click zone either), every prepared text line and the running text
// go at once. `keepFrozenScreen` spares PicE(9), where a deferred background froze the old
// screen. Gives how many pictures were taken away.
int ClearPage(bool keepFrozenScreen = false);

// Empties the Tags (actions) of the text lines and the level's result.
void ClearTextLines();

// The minimise label at the top right corner, in the text colours of the player style.
void ShowMinimizeLabel();

} // namespace stage
