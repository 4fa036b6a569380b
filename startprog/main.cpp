// Kronavru, the start program: asks whether to start the course, offers the about box and
// the settings dialog, and (with "Да") prepares the computer and starts the main program.
// Its command line is its arguments joined by blanks (the launcher gives one argument,
// "*<folder>/#20").
#include "platform/runtime/messages.h"
#include "platform/runtime/translations.h"
#include "platform/runtime/trace.h"
#include "platform/runtime/usage.h"
#include "startprog/fr_start.h"
#include "startprog/start_program.h"

#include <QApplication>

namespace {

const char kUsage[] = "Использование: Kronavru [$][РЕЖИМ][#ИЗДАНИЕ]\n"
                      "Программа запуска курса: спрашивает, начать ли работу (\"Да\", \"Нет\", \"О программе\",\n"
                      "\"Настройка программы\"), готовит компьютер и запускает kronav32.\n"
                      "\n"
                      "  Kronavru '*КАТАЛОГ#20'  курс в КАТАЛОГЕ, издание 20 (так её запускает Kronav20)\n"
                      "  Kronavru 'КАТАЛОГ#20'   то же: любой другой текст - каталог курса\n"
                      "  Kronavru W#20           курс в текущем каталоге; kronav32 получит \"W#20\"\n"
                      "  Kronavru UW#20          установка курса из текущего каталога, без вопроса\n"
                      "  Kronavru U#20           обновление курса из текущего каталога, без вопроса\n"
                      "  Kronavru                курс в текущем каталоге, издание 20\n"
                      "  Kronavru --help, -h     эта справка\n"
                      "\n"
                      "\"#\" и номер издания (18, 19 или 20) можно опустить: тогда издание 20. \"$\" в начале\n"
                      "строки - запуск, которым программа обновляет свою копию в системном каталоге.\n";

} // namespace

int main(int argc, char **argv)
{
    if (plat::printUsageWhenAsked(argc, argv, kUsage))
        return 0;
    plat::routeQtNoticesToTrace();
    QApplication app(argc, argv);
    plat::installMessageSinkFromEnvironment();
    plat::loadQtTranslations();
    startprog::FR_Start().Form_Load(startprog::JoinedCommandLine(app.arguments().mid(1)));
    return app.exec();
}
