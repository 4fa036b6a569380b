#pragma once
// What the picture command's two ways (a background, a framed picture) share with the
// command itself: the command as the script wrote it with what was loaded for it, and the
// wait for the picture's time that ends each way.

#include "stage/picture_loading.h"

#include <QString>
#include <cstdint>

namespace stage {

// One picture command as the script wrote it, with what was loaded for it.
struct PictureCommand {
    int16_t slot = 1;
    QString file; // "" removes (framed) or keeps (background) the picture; "*" an empty one
    QString caption;
    QString xText, yText; // design pixels; both "" centre a framed picture
    int16_t x = 0, y = 0;
    int16_t effect = 0;
    int16_t speed = 0; // negative: prepared but not revealed
    int16_t captionX = -1, captionY = -1;
    LoadedPicture picture;
    bool centred() const { return xText.isEmpty() && yText.isEmpty(); }
};

// The final wait of a picture: for the script's Time mark when one is set (then cleared),
// else for the due time plus the margin. False when the user paused meanwhile.
bool WaitForPictureTime(float margin);

} // namespace stage
