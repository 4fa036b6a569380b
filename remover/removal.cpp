#include "remover/removal.h"

#include "platform/files/paths.h"
#include "platform/files/regular_files.h"
#include "platform/runtime/runtime.h"
#include "setup/program_group.h"
#include "shell/folders.h"
#include "shell/settings.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStorageInfo>

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The refusal of a folder that is, or lies above, one whose loss would harm the user.
const QString kProtectedRefusal = QStringLiteral("home, user, system or program folder or above one: ");

// File systems whose files live on another computer: their folders are never removed whole,
// as a share may be another computer's own folder.
bool isNetworkFileSystem(const QByteArray &type)
{
    static const char *const kTypes[] = {"nfs",
                                         "nfs4",
                                         "cifs",
                                         "smb3",
                                         "smbfs",
                                         "ncpfs",
                                         "afs",
                                         "coda",
                                         "9p",
                                         "ceph",
                                         "glusterfs",
                                         "lustre",
                                         "gfs2",
                                         "ocfs2",
                                         "davfs",
                                         "sshfs",
                                         "fuse.sshfs",
                                         "fuse.davfs2",
                                         "fuse.glusterfs",
                                         "fuse.rclone",
                                         "fuse.s3fs",
                                         "fuse.cephfs",
                                         "fuse.smbnetfs",
                                         "fuse.curlftpfs",
                                         "fuse.gvfsd-fuse"};
    for (const char *t : kTypes)
        if (type == t)
            return true;
    return false;
}

QString canonicalOrClean(const QString &path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QDir(path).absolutePath()) : canonical;
}

// Folders whose loss would harm the user or the system: the home folder, the user's
// standard folders, the program's own folders and the system's top folders.
QStringList protectedFolders()
{
    QStringList folders = {QDir::homePath(),     QDir::tempPath(),  plat::tempFolder(),  plat::windowsFolder(),
                           plat::systemFolder(), setup::DataHome(), setup::ConfigHome(), setup::DesktopFolder()};
    for (const auto location :
         {QStandardPaths::DesktopLocation, QStandardPaths::DocumentsLocation, QStandardPaths::MusicLocation,
          QStandardPaths::MoviesLocation, QStandardPaths::PicturesLocation, QStandardPaths::DownloadLocation,
          QStandardPaths::GenericDataLocation, QStandardPaths::GenericConfigLocation,
          QStandardPaths::GenericCacheLocation})
        folders << QStandardPaths::writableLocation(location);
    for (const char *name : {"XDG_STATE_HOME", "XDG_RUNTIME_DIR", "XDG_CACHE_HOME"})
        folders << qEnvironmentVariable(name);
    folders << QDir::homePath() + QStringLiteral("/.local/state");
    for (const char *name : {"/bin", "/boot", "/dev", "/etc", "/home", "/media", "/mnt", "/opt", "/proc", "/root",
                             "/run", "/sbin", "/srv", "/sys", "/tmp", "/usr", "/var"})
        folders << QString::fromLatin1(name);
    const QStringList libs = QDir(QStringLiteral("/")).entryList({QStringLiteral("lib*")}, QDir::AllEntries);
    for (const QString &lib : libs)
        folders << u'/' + lib;
    folders.removeAll(QString());
    return folders;
}

QString joined(const QString &folder, const std::string &name)
{
    return folder + u'/' + QFile::decodeName(name.c_str());
}

// The entry names of an open folder ("." and ".." left out), in name order.
std::vector<std::string> entryNames(int folder)
{
    std::vector<std::string> names;
    const int copy = dup(folder);
    if (copy < 0)
        return names;
    DIR *d = fdopendir(copy);
    if (!d) {
        close(copy);
        return names;
    }
    rewinddir(d); // the copy shares the folder's read position with the caller's handle
    while (const dirent *e = readdir(d)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

// The folders the mount table lists as mount points.
QStringList mountPoints()
{
    QStringList points;
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    if (!table.open(QIODevice::ReadOnly))
        return points;
    for (const QByteArray &line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() < 5)
            continue;
        // Blanks and other odd characters of the path are written as "\ooo" octal escapes.
        const QByteArray &raw = fields[4];
        QByteArray point;
        for (qsizetype i = 0; i < raw.size(); ++i) {
            if (raw[i] == '\\' && i + 3 < raw.size()) {
                point += char(raw.mid(i + 1, 3).toInt(nullptr, 8));
                i += 3;
            } else {
                point += raw[i];
            }
        }
        points << QFile::decodeName(point);
    }
    return points;
}

// True when the open folder at `path` is the root of a mount. A bind mount of a folder
// of the same file system has the device of its neighbours, so the device alone never
// tells it: the kernel's mount-root mark does, or, where the kernel has none, the mount table.
bool isMountRoot(int folder, const QString &path)
{
    struct statx sx {};
    if (statx(folder, "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW, 0, &sx) == 0
        && (sx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT))
        return (sx.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
    return mountPoints().contains(path);
}

// True when a folder reached from a folder of `device` belongs to another mount.
bool isOtherMount(int folder, const QString &path, dev_t device)
{
    struct stat st {};
    return fstat(folder, &st) != 0 || st.st_dev != device || isMountRoot(folder, path);
}

// A read-only folder is made writable for its owner, so that its entries can go.
void makeWritable(int folder)
{
    struct stat st {};
    if (fstat(folder, &st) == 0 && (st.st_mode & S_IWUSR) == 0)
        fchmod(folder, (st.st_mode & 07777) | S_IRWXU);
}

// Removes what the open folder holds: its files (links and other non-folders included),
// then each sub-folder with its tree. Everything goes relative to an open folder, so a
// folder swapped for a link during the walk is never followed.
void removeContents(int folder, const QString &path, dev_t device, RemovalLog &log, bool keepMarker)
{
    makeWritable(folder);
    const std::vector<std::string> names = entryNames(folder);
    std::vector<std::string> folders;
    for (const std::string &name : names) {
        struct stat st {};
        if (fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            folders.push_back(name);
            continue;
        }
        if (keepMarker && name == shell::kWorkFolderMarker)
            continue;
        if (unlinkat(folder, name.c_str(), 0) != 0)
            log.failed(joined(path, name));
    }
    for (const std::string &name : folders) {
        const int sub = openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sub < 0) {
            log.failed(joined(path, name));
            continue;
        }
        // A mount inside the tree (a share, a bind mount of an outside folder) is never
        // entered: its files are not the course's.
        const bool mounted = isOtherMount(sub, joined(path, name), device);
        if (!mounted)
            removeContents(sub, joined(path, name), device, log, false);
        close(sub);
        if (mounted || unlinkat(folder, name.c_str(), AT_REMOVEDIR) != 0)
            log.failed(joined(path, name));
    }
}

} // namespace

QString ReadWorkFolder()
{
    QString stored;
    shell::ReadIni(QStringLiteral("VDIR"), stored, QString());
    if (stored.isEmpty())
        return QString();
    QString folder = shell::LocalPath(stored);
    while (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    return folder;
}

QString WorkFolderRefusal(const QString &stored, const QString &folder)
{
    if (folder.isEmpty())
        return QStringLiteral("no folder");
    if (stored.startsWith(QStringLiteral("\\\\")) || stored.startsWith(QStringLiteral("//")))
        return QStringLiteral("network");
    if (!folder.startsWith(u'/'))
        return QStringLiteral("not absolute");
    const QFileInfo info(folder);
    if (info.isSymLink())
        return QStringLiteral("link");
    if (!info.isDir())
        return QStringLiteral("no folder");
    const QString canonical = info.canonicalFilePath();
    if (canonical.isEmpty() || canonical == u"/")
        return QStringLiteral("root");
    const QStorageInfo storage(canonical);
    if (!storage.isValid() || isNetworkFileSystem(storage.fileSystemType()))
        return QStringLiteral("network");
    if (storage.rootPath() == canonical)
        return QStringLiteral("mount point");
    const int opened = open(QFile::encodeName(canonical).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const bool mountRoot = opened >= 0 && isMountRoot(opened, canonical);
    if (opened >= 0)
        close(opened);
    if (mountRoot)
        return QStringLiteral("mount point");
    for (const QString &p : protectedFolders()) {
        const QString kept = canonicalOrClean(p);
        if (kept == canonical || kept.startsWith(canonical + u'/'))
            return kProtectedRefusal + kept;
    }
    struct stat st {};
    const QString marker = canonical + u'/' + QLatin1String(shell::kWorkFolderMarker);
    if (lstat(QFile::encodeName(marker).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return QStringLiteral("no marker");
    // The marker must name this very folder. One copied here from another work folder
    // names that one, one restored into a folder made anew in the old one's place has the
    // old birth time; one of older versions cannot tell such a folder from its own, so
    // such a folder is kept too (and said why).
    QByteArray text;
    if (!plat::readRegularFile(marker, text, 4096) || !shell::WorkFolderMarkerNamesFolder(canonical, text))
        return QStringLiteral("foreign marker");
    return QString();
}

QString WorkFolderKeptText(const QString &refusal)
{
    if (refusal.isEmpty())
        return QString();
    struct Words {
        const char *refusal;
        const char *words;
    };
    static const Words kWords[] = {
        {"network", "он сетевой"},
        {"mount point", "это точка подключения другого диска или каталога"},
        {"link", "это ссылка"},
        {"root", "это корневой каталог"},
        {"not absolute", "путь к нему неполный"},
        {"no folder", "такого каталога нет"},
        {"no marker", "его создала не программа (в нём нет метки %1)"},
        {"foreign marker", "его метка %1 сделана не для этого каталога (скопирована из другого или записана "
                           "прежней версией программы)"},
    };
    QString why = refusal;
    if (refusal.startsWith(kProtectedRefusal))
        why = QStringLiteral("это важный каталог или каталог над ним (") + refusal.mid(kProtectedRefusal.size()) + u')';
    for (const Words &w : kWords)
        if (refusal == QLatin1String(w.refusal))
            why = QString::fromUtf8(w.words).replace(QStringLiteral("%1"), QLatin1String(shell::kWorkFolderMarker));
    return QStringLiteral("Каталог не будет удалён: ") + why + u'.';
}

namespace {

// Removes one file (a link as the link); a missing file is no failure.
void RemoveFileLogged(const QString &path, RemovalLog &log)
{
    struct stat st {};
    const QByteArray name = QFile::encodeName(path);
    if (lstat(name.constData(), &st) != 0)
        return;
    if (unlink(name.constData()) != 0)
        log.failed(path);
}

} // namespace

void DeleteProgramItems(RemovalLog &log)
{
    for (const char *id : {"course", "readme", "remover", "metod"})
        RemoveFileLogged(setup::ProgramItemPath(QString::fromLatin1(id)), log);
    RemoveFileLogged(setup::CourseIconPath(), log); // the items' icon goes with them
}

void DeleteDesktopShortcut(RemovalLog &log) { RemoveFileLogged(setup::DesktopShortcutPath(), log); }

void DeleteProgramGroup(RemovalLog &log)
{
    for (const QString &file : setup::CourseGroupFiles())
        RemoveFileLogged(file, log);
}

void RemoveSystemPrograms(RemovalLog &log)
{
    for (const char *name : {"Kronavru", "kronav32"})
        RemoveFileLogged(plat::resolvePath(plat::systemFolder() + u'/' + QLatin1String(name)), log);
}

void RemoveSystemLibs(const QString &startFolder)
{
    const QString lib = plat::resolvePath(startFolder + QStringLiteral("/Lib"));
    const QFileInfoList entries = QDir(lib).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
    RemovalLog ignored;
    for (const QFileInfo &entry : entries) {
        if (!entry.fileName().endsWith(QStringLiteral(".so"), Qt::CaseInsensitive)) // the listing of "*.so", any case
            continue;
        const QString target = plat::resolvePath(plat::systemFolder() + u'/' + entry.fileName());
        const QFileInfo system(target);
        if (!system.exists())
            continue;
        // A newer copy in the system folder came from another course or program: it stays.
        if (system.lastModified().toSecsSinceEpoch() > entry.lastModified().toSecsSinceEpoch())
            continue;
        plat::DoEvents();
        RemoveFileLogged(target, ignored);
    }
    plat::DoEvents();
}

void DeleteSettingsFile(RemovalLog &log) { RemoveFileLogged(plat::resolvePath(shell::SettingsFilePath()), log); }

void RemoveWorkTree(const QString &folder, const QString &leaveTo, RemovalLog &log)
{
    const QByteArray name = QFile::encodeName(folder);
    const int top = open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (top < 0) {
        log.failed(folder);
        return;
    }
    struct stat st {};
    if (fstat(top, &st) == 0)
        removeContents(top, folder, st.st_dev, log, true);
    // The marker goes only when nothing else stayed.
    if (entryNames(top) == std::vector<std::string>{shell::kWorkFolderMarker})
        unlinkat(top, shell::kWorkFolderMarker, 0);
    close(top);
    QDir::setCurrent(leaveTo);
    if (rmdir(name.constData()) != 0)
        log.failed(folder);
}
