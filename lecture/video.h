#pragma once
// The Video command and the video window.

#include <QString>
#include <cstdint>

namespace plat {
class FxSnd;
class FxVid;
} // namespace plat

// The Video command. A lecture clip (mode 0) stops the narration, waits for the clip's
// end and resumes the narration where it stopped; a side clip (any other mode) plays
// beside the narration and returns at once. An empty file closes the window. x and y
// (design pixels; both empty = centred) are emptied when the clip is stretched over the
// whole picture frame. start > 0 starts the clip that many seconds in.
void PlayVideo(const QString &file, QString &x, QString &y, int16_t effect, int16_t speed,
               int16_t mode, float start);
// The same for callers whose x and y need not come back.
void PlayVideo(const QString &file, const QString &x, const QString &y, int16_t effect,
               int16_t speed, int16_t mode, float start);
// Quitting: the video window goes.
void UnloadVideoWindow();

// Whether a media player plays (its mode text "playing" or "воспроизводит"); false for
// no player.
bool IsPlaying(const plat::FxVid *player);
bool IsPlaying(const plat::FxSnd *player);

// The notification interval of the video player: 1000 ms, 3000 ms in silent mode.
void SetVideoInterval();
