#pragma once
// "Да" of the start form: the main program and our libraries into the system folder, the
// course installation of "U" and "UW", the display mode chosen in the settings, the main
// program's start and the wait for its end (to set the display mode back).

#include <QString>

namespace startprog {

class FR_StartForm;

// The whole answer "Да". Ends the program on every path.
void PrepareAndStartCourse(FR_StartForm &start);
// Enters a font file of the folder into WIN.INI (section "fonts", "<family> (TrueType)" =
// its path) with the family the file names (its base name when it cannot be read); the
// family.
QString InstallTrueTypeFont(const QString &fileName, const QString &folder);

} // namespace startprog
