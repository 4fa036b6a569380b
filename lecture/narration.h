#pragma once
// Narration and background sound: the one sound player FR_R1.FXSnd1 plays the narration
// of each call level; the level keeps the file and the furthest position reached, so a
// pause, a seek or a called script can resume it. FR_R1.Timer1 is the one-shot timer of
// a timed pause; its tick resumes the narration.

#include "lecture/pause.h"

#include <QString>
#include <cstdint>

namespace plat {
class FxSnd;
class Timer;
} // namespace plat

// The narration player and the resume timer (those of FR_R1; the first use wires their
// handlers, see InstallNarrationHandlers).
plat::FxSnd &NarrationPlayer();
plat::Timer &ResumeTimer();

// Starts or repositions the narration: path already looked up ("" keeps the player's
// file), start in seconds of lecture time, loop flag (-1 loops without end notification).
void PlayWav(const QString &path, float start, int16_t flags);
// Lets a pending resume of the narration happen before time is measured (Wait, Time).
void FlushNarrationResume();
// Waits until the lecture clock reaches `seconds`; in silent mode only moves the start
// position there.
void WaitSoundTime(float seconds);
// Quitting: the sound player gets back the volume it had at start.
void RestoreSoundVolume(int32_t volume);

// Handler of FR_R1.Timer1: the timed pause has run out, the narration goes on.
void ResumeTimerTick();
// Handler of the status event of FR_R1.FXSnd1: playing has stopped.
void FXSnd1_StatusChange();
// Wires the two handlers above to FR_R1 (start-up; idempotent).
void InstallNarrationHandlers();

// The player volume for a script volume (percent) and the user's volume (0..100):
// 100 and 100 give 65535, the player's full volume.
double NarrationVolume(float scriptVolume, int16_t soundVolume);
// True while the narration plays (mode text "playing" or "воспроизводит").
bool NarrationPlaying();
// Raises the level's saved narration position to the player's position (never lowers it).
void RaiseLevelSoundPos();
