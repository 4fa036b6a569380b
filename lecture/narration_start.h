#pragma once
// The Wav command: the level's narration starts (services/lecture_services.h says what it
// does). A narration from its beginning measures the level's clips afresh (seek.h), which
// read the narration's length from its player (narration.h): so the start stands above both.

#include <QString>
#include <cstdint>

namespace lecture {

void PlayWav(const QString &path, float start, int16_t flags);

} // namespace lecture
