#include "script/engine_state.h"

#include "script/line_source.h"

#include "platform/state/program_state.h"

namespace script {

EngineState &engine() { return plat::program().part<EngineState>(); }

void resetEngineState() { engine() = EngineState(); }

void ResetLevels()
{
    EngineState &e = engine();
    e.CallLevelState[0].LevelClipIndex = 0;
    e.LectureTimeOffset = 0;
    e.CallLevel = -1;
    e.ScriptJump = false;
}

void HoldLecture() { engine().LectureOnHold = -1; }

void ReleaseLecture() { engine().LectureOnHold = 0; }

void SetSuppressInteractive(bool suppressed) { engine().SuppressInteractive = suppressed ? -1 : 0; }

void SetClickMode(int16_t mode) { engine().ClickMode = mode; }

void SetLinkPlaybackSave(int16_t value) { engine().LinkPlaybackSave = value; }

void CancelScriptJump() { engine().ScriptJump = false; }

void SetTextRunning(bool running) { engine().TextRunning = running ? -1 : 0; }

void SetIdleDemo(int16_t state) { engine().IdleDemo = state; }

void InterruptIdleDemo()
{
    EngineState &e = engine();
    if (e.IdleDemo > 0)
        e.IdleDemo = static_cast<int16_t>(-e.IdleDemo);
}

void ClearTimeMark() { engine().TimeMark = 0; }

void SetClipMode(int16_t mode) { engine().ClipMode = mode; }

void SetSeekTarget(float seconds) { engine().SeekTarget = seconds; }

void SetPanelStartTime(double seconds) { engine().PanelStartTime = seconds; }

void SetSliderTime(double seconds) { engine().SliderTime = seconds; }

void SetMenuButtonTag(int n, const QString &tag) { engine().MenuButtonTag.at(size_t(n)) = tag; }

void SetLevelResult(int16_t result) { engine().level().LevelResult = result; }

void SetLevelResultAbove(int16_t result)
{
    EngineState &e = engine();
    const int above = e.CallLevel + 1;
    if (above >= 0 && above < EngineState::kLevels)
        e.CallLevelState[static_cast<size_t>(above)].LevelResult = result;
}

void ChooseItem(int16_t item) { engine().level().ChosenItem = item; }

void EndLevelWait() { engine().level().LevelContinue = true; }

void ResetLevelWait() { engine().level().LevelContinue = false; }

void SetLevelSoundFile(const QString &file) { engine().level().LevelSoundFile = file; }

void SetLevelSoundPos(int32_t ms) { engine().level().LevelSoundPos = ms; }

void RaiseLevelSoundPos(int32_t ms)
{
    CallLevelEntry &level = engine().level();
    if (ms > level.LevelSoundPos)
        level.LevelSoundPos = ms;
}

void SetLectureLength(int32_t ms) { engine().level().LectureLength = ms; }

void SetLectureClipStart(int index, int32_t ms)
{
    engine().level().VideoTimeline[static_cast<size_t>(index)].start = ms;
}

void SetLectureClipLength(int index, float ms)
{
    engine().level().VideoTimeline[static_cast<size_t>(index)].length = ms;
}

void ClearLectureClips() { engine().level().VideoTimeline.fill(VideoClipRecord{}); }

void SetLevelClipIndex(int16_t index) { engine().level().LevelClipIndex = index; }

void CountLectureClip() { ++engine().level().LevelClipIndex; }

void SetLectureTimeOffset(float ms) { engine().LectureTimeOffset = ms; }

void AddLectureTime(float ms) { engine().LectureTimeOffset += ms; }

void SetLevelReadPlace(int32_t offset, int32_t linesRead)
{
    CallLevelEntry &level = engine().level();
    RewindReader(level.ScriptHandle, offset);
    level.LinesRead = linesRead;
}

void StepBackOneLine() { --engine().level().LinesRead; }

} // namespace script
