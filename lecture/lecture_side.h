#pragma once
// The lecture's side of the interpreter (services/lecture_services.h, which says what each
// does): the players and screens driven as the interpreter decided. The calls below are
// this file's own; the others are declared by the files that carry them out (narration.h,
// video.h, pause.h, choice.h, seek.h). lecture_side.cpp hands every call of
// lecture::services() to them, so it stands above the rest of the lecture and no lecture
// file includes this one.

#include "services/lecture_services.h"

#include <QString>
#include <cstdint>

namespace lecture {

void ShowBusyPointer(bool busy);
void SaveLevelMedia(int32_t &soundPos, QString &videoFile, int32_t &videoPosition);
double RestoreLevelMedia(const LevelReturn &r);
void MarkPanelShown();
void EnableLectureScreen();

void LectureBeep();

} // namespace lecture
