#pragma once
// "Да" of the start form: the main program and our libraries into the system folder, the
// course installation of "U" and "UW", the display mode chosen in the settings, the main
// program's start and the wait for its end (to set the display mode back).

#include <QString>

namespace startprog {

class FR_StartForm;

// The whole answer "Да". Ends the program on every path.
void PrepareAndStartCourse(FR_StartForm &start);

} // namespace startprog
