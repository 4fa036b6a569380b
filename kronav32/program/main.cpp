// kronav32: the course-book's main program. It links Qt alone: its first frame, a black
// full-screen window, is on the screen before the dynamic loader relocates and binds
// libkronavia.so and runs its static initializers; then it loads the library and hands
// over to its entry (kronav32/entry.h), whose host window takes that window's place.
#include "kronav32/entry.h"
#include "kronav32/first_frame.h"
#include "platform/forms/black_window.h"
#include "platform/runtime/usage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <csignal>
#include <cstdio>
#include <dlfcn.h>
#include <utility>
#include <vector>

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

using Entry = decltype(&kronav32Main);

// What Qt says before the library is loaded (making the application, the first window:
// "XDG_RUNTIME_DIR not set" where no session made one), held until the library's routing of
// Qt's notices takes it. A fatal message ends the process at once and is written now.
struct HeldNotice {
    QtMsgType type;
    QByteArray category;
    QString text;
};
std::vector<HeldNotice> &heldNotices()
{
    static std::vector<HeldNotice> held;
    return held;
}

void holdNotice(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    heldNotices().push_back({type, context.category, text});
}

// Hands the held notices to the message handler in force now (the hold has ended).
void passHeldNotices()
{
    for (const HeldNotice &notice : std::exchange(heldNotices(), {}))
        qt_message_output(notice.type, QMessageLogContext(nullptr, 0, nullptr, notice.category.constData()),
                          notice.text);
}

// The library's entry, or nullptr and why not (a file missing from the copy, a library of
// the system it needs).
Entry loadProgramLibrary(QString &why)
{
    // Global and bound lazily, as a library the program linked: the modules loaded later
    // and Qt's plug-ins see its symbols as they did then.
    void *library = dlopen(kProgramLibrary, RTLD_LAZY | RTLD_GLOBAL);
    if (void *entry = library ? dlsym(library, kProgramEntry) : nullptr)
        return reinterpret_cast<Entry>(entry);
    const char *error = dlerror();
    why = error ? QString::fromLocal8Bit(error) : QStringLiteral("no function %1").arg(QLatin1String(kProgramEntry));
    return nullptr;
}

// Tells the user, on standard error and in a box over the black window, that the library
// did not load.
void tellLibraryDidNotLoad(QWidget &over, const QString &why)
{
    const QString text =
        QStringLiteral("Не удалось загрузить библиотеку программы %1:\n%2").arg(QLatin1String(kProgramLibrary), why);
    std::fprintf(stderr, "kronav32: %s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
    QMessageBox::critical(&over, QStringLiteral("Кронавия"), text);
}

} // namespace

int main(int argc, char **argv)
{
    if (plat::printUsageWhenAsked(argc, argv, kUsage))
        return 0;
    QElapsedTimer started;
    started.start();
    // A write over a file-size limit fails like one on a full disk and is reported (the
    // old file kept), instead of the signal ending the program in the middle of a save.
    std::signal(SIGXFSZ, SIG_IGN);
    qInstallMessageHandler(holdNotice);
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsSet("KRONAV_TRACE_STARTUP"))
        FirstFrameReport::install();
    QApplication::setApplicationName(QStringLiteral("kronav32"));
    // The black screen first, so that a start is seen at once; the entry deletes it.
    auto *first = new plat::BlackWindow;
    first->showFullScreen();
    first->activateWindow();
    first->waitUntilDrawn(200);
    QString why;
    const Entry entry = loadProgramLibrary(why);
    // The held notices go on through the library's routing, or else Qt's own handler.
    qInstallMessageHandler(nullptr);
    if (!entry) {
        passHeldNotices();
        tellLibraryDidNotLoad(*first, why);
        return 1;
    }
    entry(first, started, passHeldNotices);
}
