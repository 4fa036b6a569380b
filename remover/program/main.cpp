// remover: removes an installed course edition. Its arguments: "#<edition>" from the
// program-group item, nothing from the start program's item, "Exit" for the silent
// removal of the system-folder copies.
#include "platform/runtime/instance.h"
#include "platform/runtime/messages.h"
#include "platform/runtime/translations.h"
#include "remover/fr_removerall.h"

#include <QApplication>
#include <QStringList>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    plat::installMessageSinkFromEnvironment();
    plat::loadQtTranslations();
    const QString commandLine = QCoreApplication::arguments().mid(1).join(u' ');
    auto *form = new FR_RemoverallForm(commandLine);
    form->Load();
    int code = 0;
    if (!form->Ended()) {
        form->Show();
        code = app.exec();
    }
    delete form;
    plat::releaseAllWindows();
    return code;
}
