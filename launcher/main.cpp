// Kronav20, the launcher: puts the start program into the system folder when it is missing
// there or smaller than the copy in "lib" beside the launcher, starts it with the
// launcher's folder and edition 20 ("*<folder>/#20") and ends without waiting. No window,
// no settings; its own command line is ignored; it ends with 0 on every path.
#include "platform/files/paths.h"
#include "platform/runtime/messages.h"
#include "platform/runtime/translations.h"
#include "setup/copying.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cstdint>

namespace {

// Which start program is newer goes by size alone (the low 32 bits); 0 for a missing file.
uint32_t fileSize(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() ? static_cast<uint32_t>(info.size()) : 0;
}

int runLauncher()
{
    const QString own = QCoreApplication::applicationDirPath() + u'/';
    QDir::setCurrent(own);
    const QString source = plat::resolvePath(own + QStringLiteral("lib/Kronavru"));
    const QString target = plat::systemFolder() + QStringLiteral("/Kronavru");
    if (QFileInfo::exists(target)) {
        if (fileSize(target) < fileSize(source)) {
            QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::WriteOwner);
            QFile::remove(target);
            CopyFileKeepingTime(source, target);
        }
    } else {
        CopyFileKeepingTime(source, target);
    }
    if (!QFileInfo::exists(target)) {
        plat::messageSink().message(
            {QStringLiteral("Первый раз программу надо запустить от имени администратора!"), plat::vbOKOnly, QString()});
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
