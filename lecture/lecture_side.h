#pragma once
// The lecture's side of the interpreter (services/lecture_services.h, which says what each
// does): the players and screens driven as the interpreter decided. Defined in
// lecture_side.cpp, narration.cpp, video.cpp, pause.cpp, choice.cpp and seek.cpp; the
// interpreter reaches them through lecture::services(), the lecture's own files and the stage call
// them directly.

#include "script/arguments.h"
#include "script/engine_state.h"
#include "services/lecture_services.h"

#include <QString>
#include <cstdint>

namespace lecture {

void ShowBusyPointer(bool busy);
void SaveLevelMedia(int32_t &soundPos, QString &videoFile, int32_t &videoPosition);
double RestoreLevelMedia(const LevelReturn &r);
void MarkPanelShown();
void EnableLectureScreen();

void PlayVideo(const QString &file, const QString &x, const QString &y, int16_t effect, int16_t speed, int16_t mode,
               float start);
void PlayWav(const QString &path, float start, int16_t flags);
void FlushNarrationResume();
void WaitSoundTime(float seconds);
void PauseLecture(float seconds);
void AddSelectItem(const script::CommandArgs &args);
void RunTest(const script::CommandArgs &args);
void RunQuestion(const script::CommandArgs &args);
void ViewParagraph(const script::CommandArgs &args);
void RunTraining();
void ShowAlbum(const script::CommandArgs &args);
void LectureBeep();
void RestoreSoundVolume(int32_t volume);
void UnloadVideoWindow();

// lecture/seek.cpp
void MeasureLectureVideos();
void SeekLecture();

} // namespace lecture
