#pragma once
// What the interpreter asks of the lecture's screens and players. The interpreter decides
// and keeps its state; lecture/ carries the decisions out on the widgets and defines these
// functions (lecture/lecture_side.cpp, lecture/seek.cpp). Declared here, so that the
// interpreter includes nothing of forms, widgets or players.

#include "script/engine_state.h"

#include <QString>
#include <cstdint>

// The hourglass pointer while a level's screen is rebuilt (true), the arrow after (false).
void ShowBusyPointer(bool busy);

// A level calls another: the narration player closes and the caller keeps the narration's
// position and the clip's file and position (lecture time is the interpreter's).
void SaveLevelMedia(CallLevelEntry &caller);

// What the level that is current again gets back when a called level has ended.
struct LevelReturn {
    bool calledLevel = false;      // a called level hides its text lines; level 0 clears them
    QString narrationFile;         // reopened when not empty
    int32_t narrationStart = 0;    // ms
    bool narrationNotHeard = false; // silent mode: a level left with narration is not heard out
    QString clipFile;              // set back into the video window (loaded when not empty)
    int32_t clipStart = 0;         // ms
};

// Decides the return from the engine's state alone.
LevelReturn PlanLevelReturn(const EngineState &e, int16_t soundVolume);

// Carries a return out up to the lecture time: narration reopened, clip set back, text
// lines hidden or cleared, the lecture screen closed to input. Returns the clip's start
// as the player reads it (0 without a clip).
double RestoreLevelMedia(const LevelReturn &r);

// The lecture screen is ready again: the panel state reads "shown" (menu bar's Tag "-1").
void MarkPanelShown();
// The lecture screen takes clicks and keys again.
void EnableLectureScreen();

// Seeking (lecture/seek.cpp). Maps the lecture clips of the current level onto the lecture
// clock and measures the level's LectureLength; leaves the script reader where it found it.
void MeasureLectureVideos();
// Moves the current level to SeekTarget (seconds).
void SeekLecture();
