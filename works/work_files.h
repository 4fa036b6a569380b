#pragma once
// Where the pupil's works lie, and the copy of a changed work that the end of the program
// keeps: "<base name>.unsaved.rft" beside its file, else (and for a new work) in the work
// folder.

#include "works/work_grid.h"

#include <QString>

namespace works {

// The editor's caption for a work never saved.
inline const QString kNewWork = QStringLiteral("Новая работа");

// Keeps the work in its recovery file and tells the pupil where (the program ends next).
void KeepInRecoveryFile(const QString &caption, const WorkGrid &grid);
// The copy of the work at `caption` that an earlier end of the program kept, or "".
QString KeptCopyOf(const QString &caption);
// Where the open and save dialogs start: the pupil's own folder, where the pupil's works
// lie (the notes button's work among them); the work folder for nobody logged in.
QString WorksFolder();

} // namespace works
