#include "shell/folders.h"
#include "shell/relative_path.h"

#include "platform/files/handles.h"
#include "platform/files/paths.h"
#include "platform/runtime/messages.h"
#include "platform/runtime/program_state.h"
#include "shell/state.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace {

QString withSeparator(const QString &folder)
{
    if (folder.endsWith(u'/') || folder.endsWith(u'\\'))
        return folder;
    return folder + u'/';
}

} // namespace

QString LocalPath(const QString &path)
{
    if (path.size() >= 2 && path[1] == u':' && path[0].isLetter() && path[0].unicode() < 128) {
        const QByteArray variable = "KRONAV_DRIVE_" + QByteArray(1, path[0].toUpper().toLatin1());
        QString root = qEnvironmentVariable(variable.constData());
        if (root.isEmpty())
            root = QStringLiteral("/");
        return plat::resolvePath(plat::joinPath(root, path.mid(2)));
    }
    return plat::resolvePath(path);
}

bool FileListed(const QString &path)
{
    const QFileInfo info(LocalPath(path));
    return info.isFile() && !info.isHidden();
}

bool LeavesItsFolder(const QString &relativePath)
{
    int depth = 0;
    QString path = relativePath;
    path.replace(u'/', u'\\');
    for (const QString &part : path.split(u'\\', Qt::SkipEmptyParts)) {
        if (part.contains(u':'))
            return true; // a drive names another place altogether
        if (part == u"..") {
            if (--depth < 0)
                return true;
        } else if (part != u".") {
            ++depth;
        }
    }
    return false;
}

QString FindFile(const QString &relativePath)
{
    // Content names files inside the course; a path climbing out of the folder it is
    // looked up in could run or show anything on the machine, so it is nowhere.
    if (LeavesItsFolder(relativePath))
        return QString();
    const ShellState &s = shell();
    for (const QString &place : {s.WorkFolder, s.ProgramFolder}) {
        if (FileListed(place + relativePath))
            return LocalPath(place + relativePath);
    }
    // Only entries ended by ";" are searched; text after the last ";" is not.
    qsizetype start = 0;
    for (qsizetype end = s.ExtraFolders.indexOf(u';'); end >= 0; end = s.ExtraFolders.indexOf(u';', start)) {
        const QString candidate = s.ExtraFolders.mid(start, end - start) + relativePath;
        if (FileListed(candidate))
            return LocalPath(candidate);
        start = end + 1;
    }
    return QString();
}

QString FindImage(const QString &relativePath)
{
    const QString found = FindFile(relativePath);
    if (found.isEmpty())
        ReportMissingImage(relativePath);
    return found;
}

namespace {
// The pictures already reported missing in this run, upper-cased: a page that names a
// missing file again and again tells the pupil once.
struct ReportedImages {
    QSet<QString> paths;
};
} // namespace

void ReportMissingImage(const QString &path)
{
    QSet<QString> &reported = plat::program().part<ReportedImages>().paths;
    const QString key = path.toUpper();
    if (reported.contains(key))
        return;
    reported.insert(key);
    plat::MsgBox(QStringLiteral("Не найдено изображение ") + plat::shownPath(path), plat::vbOKOnly);
}

bool FileExists(const QString &path)
{
    if (path.isEmpty())
        return false;
    const int32_t handle = plat::openFile(LocalPath(path), plat::OpenRead);
    if (handle < 0)
        return false;
    plat::closeFile(handle);
    return true;
}

QString MakeTempFileName()
{
    const ShellState &s = shell();
    return plat::makeTempFile(LocalPath(s.WorkFolder), QStringLiteral("K") + QString::number(s.EditionNumber));
}

QString GetSystemDir() { return withSeparator(plat::systemFolder()); }

QString GetTempDir() { return withSeparator(plat::tempFolder()); }

bool ChangeToFolder(const QString &path) { return QDir::setCurrent(LocalPath(path)); }

void MakeWorkFolder(const QString &path)
{
    if (path.isEmpty())
        return;
    const QDir dir(path);
    const bool fresh = !dir.exists() || dir.isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    if (!QDir().mkpath(path) || !fresh)
        return;
    QFile marker(path + u'/' + QLatin1String(kWorkFolderMarker));
    if (marker.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        marker.write("Kronavia work folder\n");
}

QString UndecodableFolderMessage(const QString &path)
{
    if (!path.contains(QChar::ReplacementCharacter))
        return {};
    return QStringLiteral("Имя каталога ") + plat::shownPath(path) +
           QStringLiteral(" записано не в кодировке UTF-8, и программа не может с ним работать. Переименуйте "
                          "каталог или скопируйте курс в каталог с именем в кодировке UTF-8.");
}

QString WorkFolderProblem(const QString &stored)
{
    if (stored.size() > 199)
        return QStringLiteral("путь длиннее 199 символов");
    if (stored.contains(QChar::ReplacementCharacter))
        return QStringLiteral("имя записано не в кодировке UTF-8");
    const QString local = LocalPath(stored);
    if (!local.startsWith(u'/'))
        return QStringLiteral("это не полный путь к каталогу");
    if (QFileInfo::exists(local) && !QFileInfo(local).isDir())
        return QStringLiteral("на этом месте находится файл, а не каталог");
    return {};
}
