// Kronav20, the launcher: puts the start program into the system folder when it is missing
// there, cannot run, or is older than the copy in "lib" beside the launcher, and our
// libraries of "lib" beside it, starts it with the launcher's folder and edition 20
// ("*<folder>/#20") and ends without waiting. No window, no settings; its own command line
// is ignored (but for "--help" and "-h"); it ends with 0 on every path.
#include "platform/files/paths.h"
#include "platform/runtime/messages.h"
#include "platform/runtime/translations.h"
#include "platform/runtime/usage.h"
#include "setup/copying.h"
#include "shell/folders.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <climits>
#include <unistd.h>

namespace {

const char kUsage[] = "Использование: Kronav20\n"
                      "Программа запуска курса с диска (или из каталога установленного курса): кладёт\n"
                      "программу запуска Kronavru из каталога lib рядом с собой в системный каталог, если её\n"
                      "там нет или она старее, и запускает её как: Kronavru '*<свой каталог>/#20'.\n"
                      "Других аргументов нет: командная строка не читается.\n"
                      "\n"
                      "  Kronav20             запустить курс\n"
                      "  Kronav20 --help, -h  эта справка\n";

// Whether the system folder's start program is to be replaced by the one in "lib": when it
// is missing or cannot run (no run bit: a broken copy would otherwise stay for ever), when
// the one in "lib" is larger (newer by the old rule: a larger copy from another course
// stays), or when it is of the same size but differs and the one in "lib" is newer.
bool needsCopy(const QString &source, const QString &target)
{
    const QFileInfo from(source), to(target);
    if (!to.isFile() || !to.isExecutable())
        return from.isFile();
    if (!from.isFile() || from.size() < to.size())
        return false;
    if (from.size() > to.size())
        return true;
    if (from.lastModified().toSecsSinceEpoch() <= to.lastModified().toSecsSinceEpoch())
        return false;
    QFile a(source), b(target);
    return !a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly) || a.readAll() != b.readAll();
}

// Our libraries of "lib" go beside the start program in the system folder, where it looks for
// them first: a computer that never had the build has them nowhere else. Each goes when it
// is missing there, and all go with a start program copied now, so that the start program
// never runs on the libraries of an older one.
void copyLibraries(const QString &lib, bool withNewStartProgram)
{
    for (const QString &name : setup::FolderEntries(lib, false)) {
        if (!name.endsWith(QStringLiteral(".so"), Qt::CaseInsensitive))
            continue;
        const QString target = plat::systemFolder() + u'/' + name;
        setup::RemoveKilledCopies(target);
        // A library that cannot be copied leaves the one there (or none): the start program
        // then says what is missing when it cannot start.
        if (withNewStartProgram || !QFileInfo(target).isFile())
            (void)setup::CopyFileKeepingTime(lib + u'/' + name, target);
    }
}

// The launcher's folder from the file system's own bytes, decoded as every path is.
QString ownFolderAsText()
{
    char path[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path);
    if (n <= 0)
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QFile::decodeName(QByteArray(path, int(n)))).path();
}

int runLauncher()
{
    const QString own = QCoreApplication::applicationDirPath() + u'/';
    // A disc folder whose name is not UTF-8 cannot be named to the start program (Qt gives
    // no folder at all for it): say so, not that an administrator is needed.
    if (const QString undecodable = shell::UndecodableFolderMessage(ownFolderAsText()); !undecodable.isEmpty()) {
        plat::messageSink().message({undecodable, plat::vbCritical, QString()});
        return 0;
    }
    QDir::setCurrent(own);
    const QString source = plat::resolvePath(own + QStringLiteral("lib/Kronavru"));
    const QString target = plat::systemFolder() + QStringLiteral("/Kronavru");
    // The new copy takes the old one's name in one step: a launcher killed halfway leaves
    // the old start program, never none, and a temporary file that this or any later run
    // removes, whether it copies again or not.
    setup::RemoveKilledCopies(target);
    const bool copied = needsCopy(source, target) && setup::CopyFileKeepingTime(source, target);
    copyLibraries(QFileInfo(source).path(), copied);
    if (!QFileInfo::exists(target)) {
        plat::messageSink().message({QStringLiteral("Первый раз программу надо запустить от имени администратора!"),
                                     plat::vbOKOnly, QString()});
        return 0;
    }
    // One argument, no shell: a folder with blanks or quotes stays one folder.
    QProcess::startDetached(target, {QStringLiteral("*") + own + QStringLiteral("#20")}, own);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Before the display is opened: the rest of the command line is ignored.
    if (plat::printUsageWhenAsked(argc, argv, kUsage))
        return 0;
    QApplication app(argc, argv);
    plat::installMessageSinkFromEnvironment();
    plat::loadQtTranslations();
    return runLauncher();
}
