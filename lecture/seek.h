#pragma once
// Seeking inside a lecture: measuring the lecture clips of a level on the lecture clock
// and moving the level to another lecture time. The call levels run both when control
// returns to a level and when a seek was asked for; the interpreter declares them
// (MeasureLectureVideos, SeekLecture) with the rest of what it asks of the lecture.

namespace lecture {

void MeasureLectureVideos();
void SeekLecture();

} // namespace lecture
