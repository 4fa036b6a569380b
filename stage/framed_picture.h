#pragma once
// A framed picture (slots 1..9): composed off screen in the frame label PicW with a
// two-band border (or, with a drop shadow or a shape, in the shape control FXShape1),
// then put into its slot label at the frame's place, where the slot's transition
// reveals it. The frame's rectangle and the file become the slot's click zone.

namespace stage {

struct PictureCommand;

// Size and place of the frame PicW, and its border bands.
void PlaceFrame(const PictureCommand &c);

// Hands pictures of hidden lower slots over, composes the picture, records the click
// zone and waits for the picture's time. False when the user paused meanwhile.
bool ShowFramedPicture(const PictureCommand &c);

} // namespace stage
