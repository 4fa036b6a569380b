// kronav32: the course-book's main program.
#include "shell/fr_r1.h"
#include "kronav32/first_frame.h"
#include "kronav32/startup.h"

#include "platform/forms/form.h"
#include "platform/runtime/messages.h"
#include "platform/runtime/translations.h"
#include "platform/runtime/trace.h"
#include "platform/runtime/usage.h"

#include <QApplication>
#include <QStringList>
#include <csignal>

namespace {

const char kUsage[] = "Использование: kronav32 [*]КАТАЛОГ[#ИЗДАНИЕ]\n"
                      "Главная программа учебника \"Кронавия\": уроки, справочники, тесты, журнал класса.\n"
                      "\n"
                      "  kronav32 '*КАТАЛОГ#20'  курс в КАТАЛОГЕ, издание 20 (так её запускает Kronavru)\n"
                      "  kronav32 'КАТАЛОГ#20'   то же: любой другой текст - каталог курса (пробелы в нём\n"
                      "                          допустимы, кавычки не нужны)\n"
                      "  kronav32 W#20           курс в текущем каталоге\n"
                      "  kronav32                курс в текущем каталоге, издание 20\n"
                      "  kronav32 --help, -h     эта справка\n"
                      "\n"
                      "\"#\" и номер издания (18, 19 или 20) можно опустить: тогда издание 20. Если в\n"
                      "каталоге нет main.scr, берётся каталог прошлого запуска (ключ Currdir файла настроек\n"
                      "KRONAV<издание>.INI). Первый запуск открывает окно установки.\n";

} // namespace

int main(int argc, char **argv)
{
    if (plat::printUsageWhenAsked(argc, argv, kUsage))
        return 0;
    StartupClock().start();
    // A write over a file-size limit fails like one on a full disk and is reported (the
    // old file kept), instead of the signal ending the program in the middle of a save.
    std::signal(SIGXFSZ, SIG_IGN);
    plat::routeQtNoticesToTrace(); // expected notices (no sound server) go to the trace
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsSet("KRONAV_TRACE_STARTUP"))
        FirstFrameReport::install();
    plat::installMessageSinkFromEnvironment();
    plat::loadQtTranslations();
    QApplication::setApplicationName(QStringLiteral("kronav32"));
    // The folder on the command line may hold blanks and is not quoted: take the rest of
    // the line as one text, as the program was started with it.
    QStringList args = QApplication::arguments();
    args.removeFirst();
    SetMainCommandLine(args.join(u' '));
    // The black screen first: the start-up form's design font loads the font database.
    plat::host().showFirstFrame();
    shell::FR_R1().Load();
    RunStartup();
}
