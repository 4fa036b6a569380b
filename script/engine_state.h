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
};

// The engine's part of the program state (platform/runtime/program_state.h).
EngineState &engine();
// Back to the start values (start-up, tests).
void resetEngineState();

// Reads the next line of the current level's script through the condition lines and
// counts it in LinesRead. At the end of the file: an empty line and the end flag set.
void ReadScriptLine(QString &line);

} // namespace script
