#include "script/seek.h"

// Not built yet: a lecture is not measured and a seek does not move it.
void MeasureLectureVideos() {}
void SeekLecture() {}
