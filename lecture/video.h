#pragma once
// The Video command and the video window.

#include "lecture/lecture_side.h"

#include <QString>
#include <cstdint>

namespace plat {
class FxSnd;
class FxVid;
} // namespace plat

namespace lecture {

// The Video command (services/lecture_services.h has the form the interpreter calls). This one
// hands back x and y as the stretch over the whole picture frame leaves them (emptied).
void PlayVideo(const QString &file, QString &x, QString &y, int16_t effect, int16_t speed, int16_t mode, float start);

// Whether a media player plays (its mode text "playing" or "воспроизводит"); false for
// no player.
bool IsPlaying(const plat::FxVid *player);
bool IsPlaying(const plat::FxSnd *player);

// The notification interval of the video player: 1000 ms, 3000 ms in silent mode.
void SetVideoInterval();

} // namespace lecture
