#pragma once
// A new background (slot 0) ends the page: every framed picture, caption, prepared text
// line and running-text line goes, and the picture fills PicE(0), fitted to the whole
// frame when its size is a whole multiple of the 640 x 480 design. A negative speed first
// freezes the current screen in PicE(9), which stays on top until the next revealed
// picture.

namespace stage {

struct PictureCommand;

// False when the user paused meanwhile.
bool ShowBackground(const PictureCommand &c);

} // namespace stage
