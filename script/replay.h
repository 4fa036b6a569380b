#pragma once
// Rebuilding a level's screen from its script: no copy of a screen is kept, so after a
// called script returns (or after a seek) the lines read so far that set state or draw
// the stage are run again.

#include <QString>

namespace script {

// Runs again the first LinesRead lines of the current level: state lines first, then,
// when a background picture was drawn, the background and what lies on it. Leaves the
// reader after those lines and LinesRead as it was.
void ReplayScreenState();

// The word of a trimmed script line: the text before its first blank, or the whole line.
QString ScriptLineWord(const QString &line);

} // namespace script
