#pragma once
// What the interpreter asks of the lecture's screens and players. The interpreter decides
// and keeps its state; lecture/ carries the decisions out on the widgets and defines these
// functions (lecture/lecture_side.cpp, narration.cpp, video.cpp, pause.cpp, choice.cpp,
// seek.cpp). Declared here, so that the interpreter includes nothing of forms, widgets or
// players; the interpreter calls them directly.

#include "script/arguments.h"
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

// The lecture's commands (the command table hands them their converted arguments).
// Video: a lecture clip (mode 0) stops the narration, waits for the clip's end and resumes
// the narration where it stopped; a side clip (any other mode) plays beside the narration
// and returns at once. An empty file closes the window. x and y: design pixels (both
// empty = centred); start > 0 starts the clip that many seconds in.
void PlayVideo(const QString &file, const QString &x, const QString &y, int16_t effect,
               int16_t speed, int16_t mode, float start);
// Starts or repositions the narration: path already looked up ("" keeps the player's
// file), start in seconds of lecture time, loop flag (-1 loops without end notification).
void PlayWav(const QString &path, float start, int16_t flags);
// Lets a pending resume of the narration happen before time is measured (Wait, Time).
void FlushNarrationResume();
// Waits until the lecture clock reaches `seconds`; in silent mode only moves the start
// position there.
void WaitSoundTime(float seconds);
// seconds > 0: timed pause (at most 65 s); 0: the pause for the user.
void PauseLecture(float seconds);
// One choice item, or with an empty first argument the end of the list and the wait.
void AddSelectItem(const CommandArgs &args);
void RunTest(const CommandArgs &args);       // Test
void RunQuestion(const CommandArgs &args);   // Q
void ViewParagraph(const CommandArgs &args); // ViewPar
void RunTraining();                          // Training
void ShowAlbum(const CommandArgs &args);     // Album
// A Click word the lecture does not know.
void LectureBeep();
// Quitting: the sound player gets back the volume it had at start; the video window goes.
void RestoreSoundVolume(int32_t volume);
void UnloadVideoWindow();

// Seeking (lecture/seek.cpp). Maps the lecture clips of the current level onto the lecture
// clock and measures the level's LectureLength; leaves the script reader where it found it.
void MeasureLectureVideos();
// Moves the current level to SeekTarget (seconds).
void SeekLecture();
