/*
 * Keeps the interpreter's one EngineState inside the program state and changes it through small
 * setters, while readers get it const from engine(). The setters of the running level go through
 * level(), which follows CallLevel and falls back to level 0 while that is -1, so CallLevel must
 * already name the intended level when they are called. Several flags are integers with -1 for on
 * and 0 for off.
 */
#include "script/engine_state.h"

#include "script/line_source.h"

#include "platform/state/program_state.h"

namespace script {

EngineState &writableEngine() { return plat::program().part<EngineState>(); }

const EngineState &engine() { return writableEngine(); }

// Replaces the whole state, open script handles included, without closing their files.
void resetEngineState() { writableEngine() = EngineState(); }

// Level 0 is addressed directly because CallLevel may still name a deeper level here. Its other
// fields and the higher levels keep their values.
void ResetLevels()
{
    EngineState &e = writableEngine();
    e.CallLevelState[0].LevelClipIndex = 0;
    e.LectureTimeOffset = 0;
    e.CallLevel = -1;
    e.ScriptJump = false;
}

// A flag, not a count: one ReleaseLecture ends any number of holds.
void HoldLecture() { writableEngine().LectureOnHold = -1; }

void ReleaseLecture() { writableEngine().LectureOnHold = 0; }

void SetSuppressInteractive(bool suppressed) { writableEngine().SuppressInteractive = suppressed ? -1 : 0; }

void SetClickMode(int16_t mode) { writableEngine().ClickMode = mode; }

void SetLinkPlaybackSave(int16_t value) { writableEngine().LinkPlaybackSave = value; }

void CancelScriptJump() { writableEngine().ScriptJump = false; }

void SetTextRunning(bool running) { writableEngine().TextRunning = running ? -1 : 0; }

void SetIdleDemo(int16_t state) { writableEngine().IdleDemo = state; }

// Flips the sign and keeps the size, so 2 becomes -2. A second call, or one with no demo running,
// changes nothing.
void InterruptIdleDemo()
{
    EngineState &e = writableEngine();
    if (e.IdleDemo > 0)
        e.IdleDemo = static_cast<int16_t>(-e.IdleDemo);
}

void ClearTimeMark() { writableEngine().TimeMark = 0; }

void SetClipMode(int16_t mode) { writableEngine().ClipMode = mode; }

void SetSeekTarget(float seconds) { writableEngine().SeekTarget = seconds; }

void SetPanelStartTime(double seconds) { writableEngine().PanelStartTime = seconds; }

void SetSliderTime(double seconds) { writableEngine().SliderTime = seconds; }

// n must be 0 to 11; at() throws for anything else, a negative n included.
void SetMenuButtonTag(int n, const QString &tag) { writableEngine().MenuButtonTag.at(size_t(n)) = tag; }

void SetLevelResult(int16_t result) { writableEngine().level().LevelResult = result; }

void SetLevelResultAbove(int16_t result)
{
    EngineState &e = writableEngine();
    // From level 10 the slot would be 11, past the last one, and the result is dropped; with no
    // level running it is level 0.
    const int above = e.CallLevel + 1;
    if (above >= 0 && above < EngineState::kLevels)
        e.CallLevelState[static_cast<size_t>(above)].LevelResult = result;
}

void ChooseItem(int16_t item) { writableEngine().level().ChosenItem = item; }

void EndLevelWait() { writableEngine().level().LevelContinue = true; }

void ResetLevelWait() { writableEngine().level().LevelContinue = false; }

void SetLevelSoundFile(const QString &file) { writableEngine().level().LevelSoundFile = file; }

void SetLevelSoundPos(int32_t ms) { writableEngine().level().LevelSoundPos = ms; }

// After 5000, a call with 3000 leaves 5000, so replaying an earlier part does not lower the
// furthest position.
void RaiseLevelSoundPos(int32_t ms)
{
    CallLevelEntry &level = writableEngine().level();
    if (ms > level.LevelSoundPos)
        level.LevelSoundPos = ms;
}

void SetLectureLength(int32_t ms) { writableEngine().level().LectureLength = ms; }

// The index is not checked here: it must lie within 0 to kMaxClips - 1.
void SetLectureClipStart(int index, int32_t ms)
{
    writableEngine().level().VideoTimeline[static_cast<size_t>(index)].start = ms;
}

void SetLectureClipLength(int index, float ms)
{
    writableEngine().level().VideoTimeline[static_cast<size_t>(index)].length = ms;
}

// Empties the clip table only; LevelClipIndex and LectureTimeOffset have setters of their own.
void ClearLectureClips() { writableEngine().level().VideoTimeline.fill(VideoClipRecord{}); }

void SetLevelClipIndex(int16_t index) { writableEngine().level().LevelClipIndex = index; }

void CountLectureClip() { ++writableEngine().level().LevelClipIndex; }

void SetLectureTimeOffset(float ms) { writableEngine().LectureTimeOffset = ms; }

void AddLectureTime(float ms) { writableEngine().LectureTimeOffset += ms; }

// Reader and line count move together, so linesRead must be the number of lines that lead up to
// offset.
void SetLevelReadPlace(int32_t offset, int32_t linesRead)
{
    CallLevelEntry &level = writableEngine().level();
    RewindReader(level.ScriptHandle, offset);
    level.LinesRead = linesRead;
}

// Changes the count alone; the script's reader stays where it is.
void StepBackOneLine() { --writableEngine().level().LinesRead; }

} // namespace script
