/*
 * Both functions have empty bodies, so calling them changes nothing.
 */
#include "script/video.h"

void PlayVideo(const QString &, const QString &, const QString &, int16_t, int16_t, int16_t, float) {}
void UnloadVideoWindow() {}
