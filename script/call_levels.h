#pragma once
// Call levels: running a script (or a single command line) on the next level, and giving
// control back to the calling level with its narration, clip, lecture time and screen.

#include "services/lecture_services.h"

#include <QString>
#include <cstdint>

namespace script {

// Runs the script or single command (":...") `name` on level CallLevel + 1 and returns when
// that level has ended and the calling level has been restored.
void CallScript(const QString &name);

// The pseudo handle of a single-command level.
inline constexpr int16_t kSingleCommandHandle = 99;

// The Goto command: the current level reads on after the line holding label + ":" ("" =
// the label of the last Call). A label it cannot find is reported and ends the level.
void GotoLabel(const QString &label);

struct CallLevelEntry;
struct EngineState;

// What the level that is current again gets back when a called level has ended, decided
// from the engine's state alone (the lecture carries it out).
lecture::LevelReturn PlanLevelReturn(const EngineState &e, int16_t soundVolume);

// Lets another program rewrite the running level's script: closes it, and reopens it
// (work folder first, then program folder) at the line it had reached. A level with no
// script of its own (a single command), or no level while no script runs, is left as it is.
void CloseLevelScript();
void ReopenLevelScript();

} // namespace script
