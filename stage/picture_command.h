#pragma once
// The picture command: Pic and Pic1..Pic9 put a framed picture into slot 1..9 of the
// lecture screen, Phon and Pic0 a background into slot 0. The picture is loaded and
// measured, placed, given its transition, and revealed once the narration has reached the
// time it is due (or the script's Time mark); then its caption follows. A user pause
// during the command stops it at its next check point.

#include <QString>
#include <cstdint>

namespace stage {

void ShowPicture(int16_t slot, const QString &file, const QString &caption, const QString &x, const QString &y,
                 int16_t effect, int16_t speed, const QString &captionX, const QString &captionY);

} // namespace stage
