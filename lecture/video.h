#pragma once
// The Video command and the video window.

#include <QString>
#include <cstdint>

namespace plat {
class FxSnd;
class FxVid;
} // namespace plat

namespace lecture {

// The Video command as the interpreter calls it (services/lecture_services.h).
void PlayVideo(const QString &file, const QString &x, const QString &y, int16_t effect, int16_t speed, int16_t mode,
               float start);
// The Video command (services/lecture_services.h has the form the interpreter calls). This one
// hands back x and y as the stretch over the whole picture frame leaves them (emptied).
void PlayVideo(const QString &file, QString &x, QString &y, int16_t effect, int16_t speed, int16_t mode, float start);

} // namespace lecture
