// Kronavru, the start program: asks whether to start the course, offers the about box and
// the settings dialog, and (with "Да") prepares the computer and starts the main program.
// Its command line is its arguments joined by blanks (the launcher gives one argument,
// "*<folder>/#20").
#include "platform/runtime/messages.h"
#include "platform/runtime/translations.h"
#include "platform/runtime/trace.h"
#include "startprog/fr_start.h"
#include "startprog/start_program.h"

#include <QApplication>

int main(int argc, char **argv)
{
    plat::routeQtNoticesToTrace();
    QApplication app(argc, argv);
    plat::installMessageSinkFromEnvironment();
    plat::loadQtTranslations();
    startprog::FR_Start().Form_Load(startprog::JoinedCommandLine(app.arguments().mid(1)));
    return app.exec();
}
