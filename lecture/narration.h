#pragma once
// Narration and background sound: the one sound player FR_R1.FXSnd1 plays the narration
// of each call level; the level keeps the file and the furthest position reached, so a
// pause, a seek or a called script can resume it. FR_R1.Timer1 is the one-shot timer of
// a timed pause; its tick resumes the narration.

#include <QString>
#include <cstdint>

namespace plat {
class FxSnd;
class Timer;
} // namespace plat

namespace lecture {

// The narration player and the resume timer (those of FR_R1; the first use wires their
// handlers, see InstallNarrationHandlers).
plat::FxSnd &NarrationPlayer();
plat::Timer &ResumeTimer();

// The narration commands as the interpreter asks for them (services/lecture_services.h
// says what each does; PlayWav is in narration_start.h).
void FlushNarrationResume();
void WaitSoundTime(float seconds);
void RestoreSoundVolume(int32_t volume);

// Wires the narration's handlers (the resume timer's tick, the player's end of playing) to
// FR_R1 (start-up; idempotent).
void InstallNarrationHandlers();

// The player volume for a script volume (percent) and the user's volume (0..100):
// 100 and 100 give 65535, the player's full volume.
double NarrationVolume(float scriptVolume, int16_t soundVolume);
// True while the narration plays (mode text "playing" or "воспроизводит").
bool NarrationPlaying();
// The lecture clock (lecture_clock.h) in ms for the current level: offset + narration
// position (the saved one while the narration is closed), plus the clip's position while a
// lecture clip is loaded.
double LectureClockMs();
// Raises the level's saved narration position to the player's position (never lowers it).
void RaiseLevelSoundPos();

} // namespace lecture
