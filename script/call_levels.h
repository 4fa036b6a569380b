#pragma once
// Call levels: running a script (or a single command line) on the next level, and giving
// control back to the calling level with its narration, clip, lecture time and screen.

#include <QString>

namespace plat {
class FxVid;
}

// Runs the script or single command (":...") `name` on level CallLevel + 1 and returns when
// that level has ended and the calling level has been restored.
void CallScript(const QString &name);

// The clip player of the video window, whose clip and position a calling level keeps over
// a call. The video window installs its accessor; without one no clip is kept.
using ClipPlayerAccess = plat::FxVid *(*)();
void setLevelClipPlayer(ClipPlayerAccess access);

// The pseudo handle of a single-command level.
inline constexpr int16_t kSingleCommandHandle = 99;
