#include "shell/folders.h"
#include "shell/relative_path.h"

#include "platform/files/handles.h"
#include "platform/files/paths.h"
#include "platform/runtime/messages.h"
#include "platform/state/program_state.h"
#include "shell/settings.h"
#include "shell/state.h"
#include "shell/writable_state.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace shell {

namespace {
QByteArray NewWorkFolderMarkerText(const QString &folder);

QString withSeparator(const QString &folder)
{
    if (folder.endsWith(u'/') || folder.endsWith(u'\\'))
        return folder;
    return folder + u'/';
}

// The marker's first line and the settings key of a marker's token.
constexpr char kMarkerHead[] = "Kronavia work folder\n";
constexpr char kMarkerTokenKey[] = "VDIRMark";

// What tells a folder from any other: its device and inode ("device <n>\ninode <n>\n"),
// which a folder made later in its place may get again, and its birth time ("<s>.<ns>"),
// which it cannot; empty where the file system keeps none (or gives 0).
struct FolderIdentity {
    bool known = false;
    QByteArray lines;
    QByteArray born;
};

FolderIdentity folderIdentity(const QString &folder)
{
    struct statx info {};
    FolderIdentity id;
    if (::statx(AT_FDCWD, QFile::encodeName(folder).constData(), 0, STATX_TYPE | STATX_INO | STATX_BTIME, &info) != 0
        || !S_ISDIR(info.stx_mode))
        return id;
    id.known = true;
    id.lines = "device " + QByteArray::number(quint64(makedev(info.stx_dev_major, info.stx_dev_minor))) + "\ninode "
               + QByteArray::number(quint64(info.stx_ino)) + '\n';
    if ((info.stx_mask & STATX_BTIME) && (info.stx_btime.tv_sec != 0 || info.stx_btime.tv_nsec != 0))
        id.born = QByteArray::number(qint64(info.stx_btime.tv_sec)) + '.'
                  + QByteArray::number(info.stx_btime.tv_nsec).rightJustified(9, '0');
    return id;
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

namespace {

// The places FindFile looks in, in its order: WorkFolder, ProgramFolder, then each
// ExtraFolders entry ended by ";" (text after the last ";" is not one).
QStringList searchPlaces()
{
    const ShellState &s = shell::state();
    QStringList places{s.WorkFolder, s.ProgramFolder};
    qsizetype start = 0;
    for (qsizetype end = s.ExtraFolders.indexOf(u';'); end >= 0; end = s.ExtraFolders.indexOf(u';', start)) {
        places << s.ExtraFolders.mid(start, end - start);
        start = end + 1;
    }
    return places;
}

} // namespace

QString FindFile(const QString &relativePath)
{
    // Content names files inside the course; a path climbing out of the folder it is
    // looked up in could run or show anything on the machine, so it is nowhere.
    if (LeavesItsFolder(relativePath))
        return QString();
    for (const QString &place : searchPlaces()) {
        if (FileListed(place + relativePath))
            return LocalPath(place + relativePath);
    }
    return QString();
}

FileFinder::FileFinder()
{
    for (const QString &place : searchPlaces())
        m_places.push_back({place, place.isEmpty() ? QString() : LocalPath(place)});
}

const FileFinder::Listing &FileFinder::listing(const QString &folder)
{
    auto it = m_listings.find(folder);
    if (it != m_listings.end())
        return *it;
    Listing l;
    for (const QString &name :
         QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        l.exact.insert(name);
        l.folded.insert(name.toLower(), name);
    }
    return *m_listings.insert(folder, l);
}

QString FileFinder::find(const QString &relativePath)
{
    if (LeavesItsFolder(relativePath))
        return QString();
    QString path = relativePath;
    path.replace(u'\\', u'/');
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    // What the listings cannot answer as FindFile would (a name glued to the place's own,
    // steps through "." or ".."), FindFile answers.
    if (!path.startsWith(u'/') || parts.isEmpty() || parts.contains(QStringLiteral("."))
        || parts.contains(QStringLiteral("..")))
        return FindFile(relativePath);
    for (const Place &place : m_places) {
        if (place.local.isEmpty()) {
            if (FileListed(place.given + relativePath))
                return LocalPath(place.given + relativePath);
            continue;
        }
        QString at = place.local;
        for (const QString &part : parts) {
            const Listing &l = listing(at);
            QString name = l.exact.contains(part) ? part : l.folded.value(part.toLower());
            if (name.isEmpty()) {
                at.clear();
                break;
            }
            at = plat::joinPath(at, name);
        }
        if (at.isEmpty() || parts.last().startsWith(u'.'))
            continue;
        if (QFileInfo(at).isFile())
            return at;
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
    const ShellState &s = shell::state();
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
    const bool fresh =
        !dir.exists() || dir.isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    if (!QDir().mkpath(path) || !fresh)
        return;
    QFile marker(path + u'/' + QLatin1String(kWorkFolderMarker));
    if (marker.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        marker.write(NewWorkFolderMarkerText(path));
}

namespace {
// What a new marker of the folder holds: a first line, the folder's own device and inode
// numbers, and what binds it to this folder and no later one in its place: the folder's
// birth time where the file system keeps one ("born <s>.<ns>"), else a random token
// ("token <hex>") that is also stored in the settings file (key `VDIRMark`). A marker that
// "cp -r" or a restored backup carried into another folder, or into a folder made anew
// where the old one was (a reused inode), does not name that folder. Empty when the folder
// cannot be looked at.
QByteArray NewWorkFolderMarkerText(const QString &folder)
{
    const FolderIdentity id = folderIdentity(folder);
    if (!id.known)
        return {};
    QByteArray text = kMarkerHead + id.lines;
    if (!id.born.isEmpty())
        return text + "born " + id.born + '\n';
    // No birth time to tell a folder made anew in the old one's place: a token that only
    // this folder's marker and the settings file share. A new folder gets a new one.
    const QByteArray token = QByteArray::number(QRandomGenerator::system()->generate64(), 16)
                             + QByteArray::number(QRandomGenerator::system()->generate64(), 16);
    // A token the settings file did not take loses nothing: the marker then names no folder,
    // and the remover keeps the work folder in place and says why.
    (void)WriteIni(QString::fromLatin1(kMarkerTokenKey), QString::fromLatin1(token));
    return text + "token " + token + '\n';
}
} // namespace

bool WorkFolderMarkerNamesFolder(const QString &folder, const QByteArray &text)
{
    const FolderIdentity id = folderIdentity(folder);
    if (!id.known || !text.startsWith(kMarkerHead + id.lines))
        return false;
    const QByteArray binding = text.mid(qsizetype(std::strlen(kMarkerHead)) + id.lines.size());
    if (!id.born.isEmpty())
        return binding == "born " + id.born + '\n';
    QString stored;
    ReadIni(QString::fromLatin1(kMarkerTokenKey), stored, QString());
    return !stored.isEmpty() && binding == "token " + stored.toLatin1() + '\n';
}

QString UndecodableFolderMessage(const QString &path)
{
    if (!path.contains(QChar::ReplacementCharacter))
        return {};
    return QStringLiteral("Имя каталога ") + plat::shownPath(path)
           + QStringLiteral(" записано не в кодировке UTF-8, и программа не может с ним работать. Переименуйте "
                            "каталог или скопируйте курс в каталог с именем в кодировке UTF-8.");
}

namespace {

// Why this account cannot make the folder or use it, found by looking along the path from
// the root (nothing is made): a name longer than a file system takes, a file or a closed
// folder on the way, no right to write where the folder is to be made, or a folder there
// that is closed to this account or can get no USERS. Empty when nothing stands in the
// way.
QString cannotBeMadeHere(const QString &local)
{
    QByteArray reached = "/"; // the deepest folder of the path that is there
    bool there = true;
    for (const QByteArray &name : QFile::encodeName(local).split('/')) {
        if (name.isEmpty() || name == ".")
            continue;
        if (name.size() > NAME_MAX)
            return QStringLiteral("имя каталога в пути длиннее %1 байт").arg(NAME_MAX);
        if (!there)
            continue; // the names further on are only measured
        const QByteArray next = reached.endsWith('/') ? reached + name : reached + '/' + name;
        struct stat info {};
        if (::stat(next.constData(), &info) == 0) {
            if (!S_ISDIR(info.st_mode))
                return QStringLiteral("на пути к нему находится файл ") + plat::shownPath(QFile::decodeName(next))
                       + QStringLiteral(", а не каталог");
            reached = next;
        } else if (errno == EACCES) {
            return QStringLiteral("нет доступа к каталогу ") + plat::shownPath(QFile::decodeName(reached));
        } else {
            there = false;
        }
    }
    if (!there)
        return ::access(reached.constData(), W_OK | X_OK) == 0
                   ? QString()
                   : QStringLiteral("нет прав на создание каталога в ") + plat::shownPath(QFile::decodeName(reached));
    if (::access(reached.constData(), R_OK | X_OK) != 0)
        return QStringLiteral("нет доступа к нему");
    // A classroom's shared folder may be closed to the pupils' accounts but for its USERS,
    // which is all they write.
    if (!QFileInfo(plat::resolvePath(QFile::decodeName(reached) + QStringLiteral("/USERS"))).isDir()
        && ::access(reached.constData(), W_OK) != 0)
        return QStringLiteral("нет прав на создание в нём каталога USERS");
    return {};
}

} // namespace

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
    return cannotBeMadeHere(local);
}

QString UnusableWorkFolderMessage(const QString &stored, const QString &problem)
{
    return QStringLiteral("Рабочий каталог ") + plat::shownPath(stored.left(199))
           + (stored.size() > 199 ? QStringLiteral("...") : QString()) + QStringLiteral(" нельзя использовать: ")
           + problem + u'.';
}

void SetProgramFolder(const QString &folder) { writableState().ProgramFolder = folder; }

void SetWorkFolder(const QString &folder) { writableState().WorkFolder = folder; }

void ChooseProgramFolder(const QString &folder)
{
    SetProgramFolder(folder);
    // Unwritten, the next start would not find the course.
    if (!WriteIni(QStringLiteral("Currdir"), folder))
        plat::MsgBox(plat::writeFailureText(SettingsFilePath()), plat::vbExclamation);
}

void ChooseWorkFolder(const QString &folder)
{
    SetWorkFolder(folder);
    // Unwritten, the next start would not find the pupils' files.
    if (!WriteIni(QStringLiteral("VDIR"), folder))
        plat::MsgBox(plat::writeFailureText(SettingsFilePath()), plat::vbExclamation);
}

void WorkInProgramFolder() { SetWorkFolder(shell::state().ProgramFolder); }

void UseSystemTempFolder() { writableState().TempFolder = GetTempDir(); }

void ReadExtraFolders() { ReadIni(QStringLiteral("VDIR1"), writableState().ExtraFolders, QString()); }

} // namespace shell
