#pragma once
// Narration and background sound, the timed waits on the narration, pauses and the
// lecture clock.

#include <QString>
#include <cstdint>

// Plays the narration file (already looked up; "" when it is nowhere) from start seconds.
void PlayWav(const QString &path, float start, int16_t flags);
// Lets a pending resume of the narration happen before time is measured.
void FlushNarrationResume();
// Waits until the narration reaches `seconds`.
void WaitSoundTime(float seconds);
// A timed pause (seconds > 0) or a pause for the user.
void PauseLecture(float seconds);
// Quitting: the sound player gets back the volume it had at start.
void RestoreSoundVolume(int32_t volume);
