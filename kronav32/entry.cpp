#include "kronav32/entry.h"

#include "kronav32/startup.h"
#include "shell/fr_r1.h"

#include "platform/forms/form.h"
#include "platform/runtime/messages.h"
#include "platform/runtime/translations.h"
#include "platform/runtime/trace.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QStringList>

void kronav32Main(QWidget *firstWindow, const QElapsedTimer &started, void (*passHeldNotices)())
{
    StartupClock() = started;
    plat::routeQtNoticesToTrace(); // expected notices (no sound server) go to the trace
    passHeldNotices();
    plat::installMessageSinkFromEnvironment();
    plat::loadQtTranslations();
    // The folder on the command line may hold blanks and is not quoted: take the rest of
    // the line as one text, as the program was started with it.
    QStringList args = QApplication::arguments();
    args.removeFirst();
    SetMainCommandLine(args.join(u' '));
    // The host comes over the program's black window, black as well; the start-up form's
    // design font then loads the font database.
    plat::host().showFirstFrame();
    delete firstWindow;
    shell::FR_R1().Load();
    RunStartup();
}
