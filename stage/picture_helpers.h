#pragma once
// Small procedures around the pictures of a lecture: finding a media file with its large
// "\X4\" variant, taking the video window away before a picture, hiding the captions
// before a clip.

#include <QString>

namespace stage {

// The full path of a picture or clip of the course, "" when it is nowhere. A path with an
// "\X4\" part names the large variant, the same path without "\X4" the plain one: at
// scale 1 the plain one is taken (unless keepLarge), at larger scales the large one when
// it exists. Sets pictureVariant(): 1 the path was used as written, 2 its
// "\X4" part was dropped (picture sizes then count double).
QString ResolveMediaPath(const QString &path, bool keepLarge);

// Hides a visible video window before a picture is shown (not while an update area keeps
// the picture to a part of the frame); the picture is then due 0.1 s later.
void HideVideo();

// Hides every visible picture caption and empties it.
void HideCaptions();

} // namespace stage
