#pragma once
// Call levels: running a script (or a single command line) on the next level.

#include <QString>

// Runs the script or single command (":...") `name` on level CallLevel + 1 and returns when
// that level has ended and the calling level has been restored.
void CallScript(const QString &name);
