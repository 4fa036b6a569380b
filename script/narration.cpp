/*
 * Every function here has an empty body and returns at once.
 */
#include "script/narration.h"

void PlayWav(const QString &, float, int16_t) {}
void FlushNarrationResume() {}
void WaitSoundTime(float) {}
void PauseLecture(float) {}
void RestoreSoundVolume(int32_t) {}
