#pragma once
// Pauses of a running lecture: a timed pause (a silent gap in the narration while the
// script runs on), a pause for the user at the control panel, and the end of a lecture
// instead of a pause when clicks abort or the idle demo runs.

namespace lecture {

// The Pause command (services/lecture_services.h says what it does).
void PauseLecture(float seconds);

} // namespace lecture
