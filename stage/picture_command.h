#pragma once
// The picture command: Pic and Pic1..Pic9 put a framed picture into slot 1..9 of the
// lecture screen, Phon and Pic0 a background into slot 0. The picture is loaded and
// measured, placed, given its transition, and revealed once the narration has reached the
// time it is due (or the script's Time mark); then its caption follows. A user pause
// during the command stops it at its next check point.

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

void ShowPicture(int16_t slot, const QString &file, const QString &caption, const QString &x, const QString &y,
                 int16_t effect, int16_t speed, const QString &captionX, const QString &captionY);

// The final wait of a picture: for the script's Time mark when one is set (then cleared),
// else for the due time plus the margin. False when the user paused meanwhile.
bool WaitForPictureTime(float margin);

} // namespace stage
