#pragma once
// Seeking inside a lecture: measuring the lecture clips of a level on the lecture clock
// and moving the level to another lecture time. The call levels run both when control
// returns to a level and when a seek was asked for.

// Maps the lecture clips of the current level onto the lecture clock and measures the
// level's LectureLength. Leaves the script reader where it found it.
void MeasureLectureVideos();
// Moves the current level to SeekTarget (seconds).
void SeekLecture();
