// remover: removes an installed course edition. Its arguments: "#<edition>" from the
// program-group item, nothing from the start program's item, "Exit" for the silent
// removal of the system-folder copies; "--help" or "-h" its usage.
#include "platform/runtime/instance.h"
#include "platform/runtime/messages.h"
#include "platform/runtime/translations.h"
#include "platform/runtime/usage.h"
#include "remover/fr_removerall.h"

#include <QApplication>
#include <QStringList>

namespace {

const char kUsage[] = "Использование: remover [РЕЖИМ][#ИЗДАНИЕ]\n"
                      "Удаляет установленное издание курса: пункты меню \"Кронавия\" и ярлык на рабочем столе,\n"
                      "копии программ в системном каталоге, файл настроек KRONAV<издание>.INI и рабочий\n"
                      "каталог (ключ VDIR) с файлами учеников. Что удалить, выбирается в окне.\n"
                      "\n"
                      "  remover #20          окно удаления издания 20 (пункт меню \"Удаление программы\");\n"
                      "                       пока курс запущен, не удаляет ничего\n"
                      "  remover              то же для издания 20\n"
                      "  remover Exit#20      без окна: удалить только копии программ в системном каталоге\n"
                      "  remover СЛОВО#20     окно удаления без проверки, запущен ли курс\n"
                      "  remover --help, -h   эта справка\n";

} // namespace

int main(int argc, char **argv)
{
    // Answered before QApplication is constructed, so the usage text needs no display.
    if (plat::printUsageWhenAsked(argc, argv, kUsage))
        return 0;
    QApplication app(argc, argv);
    plat::installMessageSinkFromEnvironment();
    plat::loadQtTranslations();
    // The program's own path is dropped and the rest joined, so "Exit" and "#20" given as two
    // arguments parse like "Exit#20": the parser trims the blank left before "#".
    const QString commandLine = QCoreApplication::arguments().mid(1).join(u' ');
    auto *form = new FR_RemoverallForm(commandLine);
    // Load runs Form_Load, which may already finish the run through End(). The exit(0) called
    // there has no effect because no event loop is running yet, so Ended() has to be tested:
    // entering exec() after such an end would wait with no window to close.
    form->Load();
    int code = 0;
    if (!form->Ended()) {
        form->Show();
        code = app.exec();
    }
    // The form is a widget, so it must be gone before `app` is destroyed on return.
    delete form;
    plat::releaseAllWindows();
    return code;
}
