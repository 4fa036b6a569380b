#pragma once
// A picture of what the lecture screen shows: the printing of works and their exports
// replay a row's link on the stage and take the picture frame as one image.

#include <QImage>

namespace stage {

// Brings the lecture screen to the front, lets pending events run so that it shows what
// the commands have built, and returns the picture frame PicE(0) (the 640 x 480 design
// frame at the screen's scale) as drawn, everything above it included. The whole screen
// when the frame has no size yet.
QImage CaptureStagePicture();

} // namespace stage
