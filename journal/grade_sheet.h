#pragma once
// The grade sheet of the teacher panel: for each chosen pupil the name with the level,
// the date of the last session and every paragraph mark the pupil has.

#include <QString>
#include <QStringList>

namespace journal {

// The sheet of the pupils `ids` (in the panel list's order): per pupil the heading
// "<name and level>. Последний сеанс: <LW>", the marks line ("§<n>  <grade>" and seven
// blanks per marked paragraph) and an empty line, every line ended by CR.
QString GradeSheetText(const QStringList &ids);

// Shows the sheet in a box (view) or prints it under the header "Табель"; with no pupil
// chosen it says so. The program folder is the current folder afterwards.
void ShowGradeSheet(bool view, const QStringList &ids);

} // namespace journal
