// Kronav20, the launcher: puts the start program into the system folder when it is missing
// there, cannot run, or is older than the copy in "lib" beside the launcher, starts it with the
// launcher's folder and edition 20 ("*<folder>/#20") and ends without waiting. No window,
// no settings; its own command line is ignored; it ends with 0 on every path.
#include "platform/files/paths.h"
#include "platform/runtime/messages.h"
#include "platform/runtime/translations.h"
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
    if (needsCopy(source, target))
        // A copy that fails leaves the old start program whole, which then runs; without one
        // the lines below say what to do.
        (void)setup::CopyFileKeepingTime(source, target);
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
    QApplication app(argc, argv);
    plat::installMessageSinkFromEnvironment();
    plat::loadQtTranslations();
    return runLauncher();
}
