#pragma once
// The outside lecture editor: a separate program the user installs as an addition to the
// course. RunEditor starts it for one file and waits until the editing has ended; then
// the running script is reopened (the editor may have rewritten it) and the reference
// indexes the editor removed are rebuilt.
//
// The program comes from the settings key OPUS: a program with fixed arguments, split as
// a shell would but never run through one ("/opt/opus/opus --ru"). Without the key it is
// the executable "Opus" in the work folder. It gets "#<edition>", "*<program folder>", the
// file (a local path) and, when given, the position. The key Editing is "1" while it
// runs; the editor writes another value when the user has finished.

#include <QString>

namespace works {

extern const QString kEditorKey;     // "OPUS"
extern const QString kEditorSiteKey; // "OPUSSITE": where the "not installed" message sends the user
extern const QString kEditingKey;    // "Editing"

void RunEditor(const QString &file, const QString &position);

} // namespace works
