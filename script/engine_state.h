#pragma once
// The interpreter's state: the call levels 0 to 10 with their per-level tables, and the
// engine globals that the commands, the waits and the lecture screens share.

#include <QString>
#include <array>
#include <cstdint>

namespace script {

// One lecture clip of a level on the lecture clock.
struct VideoClipRecord {
    int32_t start = 0; // ms of lecture time
    float length = 0;  // playing length in ms
};

// The state of one call level.
struct CallLevelEntry {
    int16_t ScriptHandle = 0;   // open script file; 99 for a single-command level; -1 none
    QString ScriptName;         // name as called, without ".SCR"; "" for a single command
    int32_t LinesRead = 0;      // lines read since the level's start or last rewind; 32 bits:
                                // a long script's return point must not wrap
    bool LevelContinue = false; // the user's continue action (or the level's end)
    int16_t LevelResult = 0;    // 1 heard to the end, 0 interrupted, 2..5 a test mark
    int16_t ChosenItem = -1;    // choice item picked on this level
    int32_t LectureLength = 0;  // ms, 0 = not yet measured
    QString LevelSoundFile;     // narration of the level
    int32_t LevelSoundPos = 0;  // furthest narration position, ms
    QString VideoFile;          // clip saved when the level calls another
    int32_t VideoPosition = 0;
    int32_t SavedTimeOffset = 0;
    // The level's lecture clips on the lecture clock and how many of them were passed.
    static constexpr int kMaxClips = 61;
    std::array<VideoClipRecord, kMaxClips> VideoTimeline{};
    int16_t LevelClipIndex = 0;
};

struct EngineState {
    static constexpr int kLevels = 11;
    int16_t CallLevel = -1; // -1 before the first script
    std::array<CallLevelEntry, kLevels> CallLevelState{};

    bool ScriptJump = false; // end the current level after this command
    QString LastCallLabel;   // label of the last Call
    int16_t ClickMode = 0;   // 0 "True", 1 "False", 2 "Abort"
    // The window flag kept around a link command run from a window (1 while such a link
    // plays); the printing and the exports of works set it for each row and restore it.
    int16_t LinkPlaybackSave = 0;
    int16_t SuppressInteractive = 0;
    int16_t LectureOnHold = 0;
    float LectureTimeOffset = 0;  // ms of lecture clips already passed on this level
    float SeekTarget = 0;         // seconds; a seek asked for by a command
    int16_t TextRunning = 0;      // -1 while running text scrolls
    int16_t IdleDemo = 0;         // >0 the idle demo runs, <0 it was interrupted
    float TimeMark = 0;           // seconds: lecture time of the last Time command
    int16_t ClipMode = 0;         // mode of the last Video: 0 lecture clip, else a side clip
    bool ZeroPauseActive = false; // while a Pause 0 runs
    double PanelStartTime = 0;    // seconds: lecture time when the panel was shown
    double SliderTime = 0;

    // The Tags of the menu buttons Comm(0..11): the reference targets of the paragraph.
    std::array<QString, 12> MenuButtonTag{};
    int16_t LastTaggedButton = 0; // button (3..6) the last reference command filled

    // The level now running; level 0 while no script runs.
    CallLevelEntry &level() { return CallLevelState[CallLevel < 0 ? 0 : CallLevel]; }
    const CallLevelEntry &level() const { return CallLevelState[CallLevel < 0 ? 0 : CallLevel]; }
};

// The engine's part of the program state (platform/state/program_state.h), to read.
// Other folders change it only through the functions below; script/writable_state.h,
// which compiles in script/ only, has the writable accessor.
const EngineState &engine();
// Back to the start values (start-up, tests).
void resetEngineState();

// Before the first script: no level, no clip passed on level 0, no jump pending.
void ResetLevels();

// The lecture's narration waits (a legend, a pause, a choice list stands) or goes on.
void HoldLecture();
void ReleaseLecture();
// Interactive pauses and the panel's controls are suppressed (a seek, a replay) or not.
void SetSuppressInteractive(bool suppressed);
// How the waits of the running level end: 0 on a click, 1 not at all, 2 aborted.
void SetClickMode(int16_t mode);
// The window flag kept around a link command run from a window (1 while such a link plays).
void SetLinkPlaybackSave(int16_t value);
// The current level goes on after the command that asked to end it.
void CancelScriptJump();
// Running text scrolls (the waits of the stage hold till it stops) or has stopped.
void SetTextRunning(bool running);
// The idle demonstration: >0 it runs, <0 it was interrupted, 0 none.
void SetIdleDemo(int16_t state);
// A running idle demonstration counts as interrupted.
void InterruptIdleDemo();
// The Time mark has been waited for, or is dropped.
void ClearTimeMark();
// The mode of the last Video: 0 a lecture clip, else a side clip.
void SetClipMode(int16_t mode);
// A seek to this lecture time (seconds) is asked for; 0 none.
void SetSeekTarget(float seconds);
// The control panel: the lecture time when it was shown, and its time slider (seconds).
void SetPanelStartTime(double seconds);
void SetSliderTime(double seconds);
// The Tag of menu button Comm(n): a reference target of the paragraph.
void SetMenuButtonTag(int n, const QString &tag);

// The running level's result (1 heard to the end, 0 interrupted, 2..5 a test mark).
void SetLevelResult(int16_t result);
// The result slot of the level a Call from the running level opens, where it exists: a
// test's mark goes there for the contents list that called it.
void SetLevelResultAbove(int16_t result);
// The choice item picked on the running level (-1 none).
void ChooseItem(int16_t item);
// The running level's wait ends (the user's continue action, a choice, the exit), or the
// level waits again.
void EndLevelWait();
void ResetLevelWait();

// The running level's narration: its file and its furthest position (ms); Raise moves the
// position only forwards.
void SetLevelSoundFile(const QString &file);
void SetLevelSoundPos(int32_t ms);
void RaiseLevelSoundPos(int32_t ms);

// The running level's lecture clock: its length (ms, 0 = not measured), its clips on the
// clock, how many of them were passed and the lecture time they took.
void SetLectureLength(int32_t ms);
void SetLectureClipStart(int index, int32_t ms);
void SetLectureClipLength(int index, float ms);
void ClearLectureClips();
void SetLevelClipIndex(int16_t index);
void CountLectureClip();
void SetLectureTimeOffset(float ms);
void AddLectureTime(float ms);

// Where the running level's script reads on: the file offset and the lines counted to it
// (a scan of the script puts its reader back).
void SetLevelReadPlace(int32_t offset, int32_t linesRead);
// The last line read is no longer counted: the screen rebuilt up to the level's place
// stops before it, and it runs again (a scan that stops at a line).
void StepBackOneLine();

} // namespace script
