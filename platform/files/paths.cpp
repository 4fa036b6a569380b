#include "platform/files/paths.h"

#include "platform/state/program_state.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QSysInfo>
#include <QStandardPaths>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <csignal>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

namespace {

// Lower-cased name -> name on disk, per folder. A miss re-reads the folder, so files
// created after a lookup are found; a stale hit is checked against the disk.
struct DirListing {
    QHash<QString, QString> names;
};

struct DirListings {
    QHash<QString, DirListing> byFolder;
};

QHash<QString, DirListing> &cache() { return program().part<DirListings>().byFolder; }

const DirListing &listDir(const QString &dir, bool reload)
{
    auto it = cache().find(dir);
    if (it != cache().end() && !reload)
        return *it;
    DirListing listing;
    const QStringList entries =
        QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : entries)
        listing.names.insert(name.toLower(), name);
    return *cache().insert(dir, listing);
}

// The name of `component` inside `dir` as it is on disk, or empty.
QString findComponent(const QString &dir, const QString &component)
{
    const QString base = dir.endsWith(u'/') ? dir : dir + u'/';
    if (QFileInfo::exists(base + component))
        return component;
    const QString key = component.toLower();
    for (bool reload : {false, true}) {
        const DirListing &listing = listDir(dir, reload);
        auto hit = listing.names.constFind(key);
        if (hit != listing.names.constEnd() && QFileInfo::exists(base + *hit))
            return *hit;
    }
    return {};
}

QString envFolder(const char *variable, const QString &fallback)
{
    QString dir = qEnvironmentVariable(variable);
    if (dir.isEmpty())
        dir = fallback;
    QDir().mkpath(dir);
    return QDir::cleanPath(dir);
}

// The resolutions kept while holdResolvedPaths holds them.
struct ResolvedPaths {
    int holds = 0;
    QHash<QString, QString> kept;
};

ResolvedPaths &resolvedPaths() { return program().part<ResolvedPaths>(); }

QString resolveNow(const QString &path);

} // namespace

void holdResolvedPaths(bool hold)
{
    ResolvedPaths &r = resolvedPaths();
    r.holds += hold ? 1 : -1;
    if (r.holds <= 0) {
        r.holds = 0;
        r.kept.clear();
    }
}

QString resolvePath(const QString &path)
{
    ResolvedPaths &r = resolvedPaths();
    if (r.holds == 0)
        return resolveNow(path);
    if (const auto kept = r.kept.constFind(path); kept != r.kept.constEnd())
        return *kept;
    return *r.kept.insert(path, resolveNow(path));
}

namespace {

QString resolveNow(const QString &path)
{
    QString p = path;
    p.replace(u'\\', u'/');
    if (p.isEmpty())
        return p;
    const bool absolute = p.startsWith(u'/');
    // A path that is there as written has every component as written: one look at the
    // disk, not one a component (the pupils' files are read key by key). An absolute one
    // without empty components is then what the walk below would give.
    const bool asWritten = QFileInfo::exists(p);
    if (asWritten && absolute && !p.contains(QLatin1String("//")))
        return p;
    QString current = absolute ? QStringLiteral("/") : QStringLiteral(".");
    const QStringList parts = p.split(u'/', Qt::SkipEmptyParts);
    bool found = true;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString &part = parts[i];
        QString real;
        if (found && part != u"." && part != u"..")
            real = asWritten ? part : findComponent(current, part);
        else if (found)
            real = part;
        if (real.isEmpty()) {
            found = false;
            real = part;
        }
        current = (current == u"/") ? u'/' + real : (current == u".") ? real : current + u'/' + real;
    }
    if (!absolute && current == u".")
        return p;
    if (p.endsWith(u'/') && current != u"/")
        current += u'/';
    return current;
}

} // namespace

bool pathExists(const QString &path) { return QFileInfo::exists(resolvePath(path)); }

bool isExistingFile(const QString &path) { return QFileInfo(resolvePath(path)).isFile(); }

QString shownPath(const QString &path)
{
    QString shown = path;
    shown.replace(u'\\', u'/');
    return shown;
}

QString joinPath(const QString &folder, const QString &relative)
{
    QString f = folder, r = relative;
    f.replace(u'\\', u'/');
    r.replace(u'\\', u'/');
    while (f.endsWith(u'/') && f.size() > 1)
        f.chop(1);
    while (r.startsWith(u'/'))
        r.remove(0, 1);
    if (f.isEmpty())
        return r;
    if (r.isEmpty())
        return f;
    return f == u"/" ? f + r : f + u'/' + r;
}

void clearPathCache() { cache().clear(); }

QString windowsFolder()
{
    return envFolder("KRONAV_WINDOWS_DIR", QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                                               + QStringLiteral("/kronavia"));
}

QString systemFolder()
{
    return envFolder("KRONAV_SYSTEM_DIR", QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                                              + QStringLiteral("/kronavia/system"));
}

QString tempFolder() { return envFolder("KRONAV_TEMP_DIR", QDir::tempPath()); }

QString makeTempFile(const QString &folder, const QString &prefix)
{
    const QString dir = resolvePath(folder);
    if (!QFileInfo(dir).isDir())
        return {};
    static quint32 counter = static_cast<quint32>(QDateTime::currentMSecsSinceEpoch());
    for (int attempt = 0; attempt < 65535; ++attempt) {
        counter = (counter + 1) & 0xFFFF;
        if (counter == 0)
            counter = 1;
        const QString name =
            joinPath(dir, prefix.left(3) + QString::number(counter, 16).toUpper() + QStringLiteral(".tmp"));
        QFile f(name);
        if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            f.close();
            return name;
        }
    }
    return {};
}

namespace {

// Writes all of `content` to `fd`; false on the first failure (a full disk, a size limit).
bool writeAll(int fd, const QByteArray &content)
{
    qsizetype done = 0;
    while (done < content.size()) {
        const ssize_t n = ::write(fd, content.constData() + done, size_t(content.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// A new file beside `path`, named by temporaryPrefixFor with six random letters, opened
// for writing, or -1.
int createRewrite(const QByteArray &path, QByteArray &name)
{
    const QByteArray prefix = temporaryPrefixFor(path);
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = prefix;
        for (int i = 0; i < 6; ++i) {
            const quint32 r = QRandomGenerator::global()->bounded(52);
            name += char(r < 26 ? 'A' + r : 'a' + r - 26);
        }
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// Makes a rename in `folder` survive a power cut.
void syncFolder(const QByteArray &folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

int moveOntoFreeName(const QByteArray &from, const QByteArray &to);

// The new content goes to a file beside the old one and is moved onto the name only when
// every byte is written and on the disk: a full disk, a size limit or an I/O error keeps
// the old file whole (or no file at all). A link at the name is replaced, never written
// through. `replace` renames over a file at the name; without it a taken name is left as
// it stands. 1 written, 0 the name was taken, -1 failure (errno).
int placeWholeFile(const QString &path, const QByteArray &content, struct stat *written, bool replace)
{
    const QByteArray target = QFile::encodeName(resolvePath(path));
    QByteArray temp;
    const int fd = createRewrite(target, temp);
    if (fd < 0)
        return -1;
    struct stat old;
    if (::lstat(target.constData(), &old) == 0 && S_ISREG(old.st_mode))
        ::fchmod(fd, old.st_mode & 07777);
    bool ok = writeAll(fd, content) && ::fsync(fd) == 0 && (!written || ::fstat(fd, written) == 0);
    ok = ::close(fd) == 0 && ok;
    int placed = -1;
    if (ok)
        placed =
            replace ? (::rename(temp.constData(), target.constData()) == 0 ? 1 : -1) : moveOntoFreeName(temp, target);
    if (placed <= 0) {
        // Left after a failure or on a taken name. Once moved, the name is free again and
        // may already be another program's new file: it is never removed then.
        const int saved = errno;
        ::unlink(temp.constData());
        errno = saved;
    }
    if (placed <= 0)
        return placed;
    const qsizetype slash = target.lastIndexOf('/');
    syncFolder(slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : target.left(slash));
    return 1;
}

} // namespace

bool writeWholeFile(const QString &path, const QByteArray &content, struct stat *written)
{
    return placeWholeFile(path, content, written, true) > 0;
}

int writeWholeNewFile(const QString &path, const QByteArray &content, struct stat *written)
{
    return placeWholeFile(path, content, written, false);
}

QString writeFailureText(const QString &path)
{
    const int error = errno;
    QString reason;
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        reason = QStringLiteral("на диске нет места");
        break;
    case EFBIG:
        reason = QStringLiteral("файл больше, чем разрешено записывать");
        break;
    case EACCES:
    case EPERM:
    case EROFS:
        reason = QStringLiteral("запись запрещена");
        break;
    case ENOENT:
    case ENOTDIR:
        reason = QStringLiteral("нет такой папки");
        break;
    default:
        reason = QStringLiteral("ошибка записи (%1)").arg(error);
        break;
    }
    return QStringLiteral("Не удалось записать файл %1: %2.").arg(shownPath(path), reason);
}

QString readFailureText(const QString &path)
{
    const int error = errno;
    QString reason;
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        reason = QStringLiteral("нет такого файла");
        break;
    case EACCES:
    case EPERM:
        reason = QStringLiteral("чтение запрещено");
        break;
    case ELOOP:
    case EINVAL:
        reason = QStringLiteral("это не обычный файл");
        break;
    case EFBIG:
        reason = QStringLiteral("файл слишком велик");
        break;
    default:
        reason = QStringLiteral("ошибка чтения (%1)").arg(error);
        break;
    }
    return QStringLiteral("Не удалось прочитать файл %1: %2.").arg(shownPath(path), reason);
}

namespace {

// Moves `from` onto `to` unless `to` exists (atomically: no other program's file is ever
// replaced). 1 moved (`from` is gone), 0 the name is taken, -1 another failure; after
// these two `from` is still the caller's to remove.
int moveOntoFreeName(const QByteArray &from, const QByteArray &to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 1;
    if (errno == EEXIST)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return -1;
    // A file system without the no-replace rename: a hard link fails on a taken name too.
    if (::link(from.constData(), to.constData()) == 0) {
        ::unlink(from.constData());
        return 1;
    }
    return errno == EEXIST ? 0 : -1;
}

} // namespace

QString writeNewFile(const QString &folder, const QString &base, const QString &extension, const QByteArray &content)
{
    const QString dir = resolvePath(folder);
    const auto nameFor = [&](int n) {
        return dir + QLatin1Char('/') + base + (n == 1 ? QString() : QStringLiteral(" (%1)").arg(n)) + extension;
    };
    // Made as the works are (0666 less the umask): another account that reads the works,
    // the teacher's, reads their documents too.
    QByteArray temp;
    const int fd = createRewrite(QFile::encodeName(nameFor(1)), temp);
    if (fd < 0)
        return QString();
    bool ok = writeAll(fd, content) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    QString written;
    for (int n = 1; ok && written.isEmpty() && n < 10000; ++n) {
        const int moved = moveOntoFreeName(temp, QFile::encodeName(nameFor(n)));
        if (moved < 0)
            break;
        if (moved > 0)
            written = nameFor(n);
    }
    if (written.isEmpty())
        ::unlink(temp.constData()); // after a failure; once moved the name may be another's
    else
        syncFolder(QFile::encodeName(dir));
    return written;
}

bool readWholeFile(const QString &path, QByteArray &content, bool *absent)
{
    QFile file(resolvePath(path));
    if (absent)
        *absent = !file.exists();
    if (!file.open(QIODevice::ReadOnly))
        return false;
    content = file.readAll();
    // A read that broke off part-way is no read: half a file must never pass for all of it.
    return file.error() == QFileDevice::NoError;
}

namespace {

constexpr char kTemporaryMark[] = ".kronav-";
constexpr qsizetype kComputerLength = 12;
constexpr qsizetype kRandomLength = 6;

// This computer in a temporary file's name: a process number tells a live writer only on
// the computer that runs it, and a folder may be shared with other computers.
const QByteArray &thisComputer()
{
    static const QByteArray id = [] {
        QByteArray raw = QSysInfo::machineUniqueId();
        if (raw.isEmpty())
            raw = QSysInfo::bootUniqueId();
        raw.removeIf([](char c) { return !std::isalnum(static_cast<unsigned char>(c)); });
        return raw.isEmpty() ? QByteArray("unknown") : raw.left(kComputerLength);
    }();
    return id;
}

// The writer's process number when `name` is a temporary file's name of this computer,
// else 0.
long writerOf(const char *name)
{
    const std::string_view n(name);
    const size_t mark = n.rfind(kTemporaryMark);
    if (n.empty() || n.front() != '.' || mark == std::string_view::npos || mark == 0)
        return 0;
    const std::string_view rest = n.substr(mark + std::strlen(kTemporaryMark));
    const QByteArray &computer = thisComputer();
    if (rest.size() <= size_t(computer.size()) + 2 + kRandomLength
        || rest.substr(0, size_t(computer.size())) != std::string_view(computer.constData(), size_t(computer.size()))
        || rest[size_t(computer.size())] != '-')
        return 0;
    const std::string_view number = rest.substr(size_t(computer.size()) + 1);
    const std::string_view random = number.substr(number.size() - kRandomLength);
    const std::string_view digits = number.substr(0, number.size() - kRandomLength - 1);
    if (number[number.size() - kRandomLength - 1] != '-' || digits.empty() || digits.size() > 9
        || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })
        || !std::all_of(random.begin(), random.end(),
                        [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }))
        return 0;
    return std::strtol(std::string(digits).c_str(), nullptr, 10);
}

} // namespace

QByteArray temporaryPrefixFor(const QByteArray &target)
{
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray() : target.left(slash + 1);
    QByteArray name = target.mid(slash + 1);
    // A name near the file system's limit still leaves room for the mark; the leftover is
    // found by its mark, not by the name it was for. Cut between characters, not inside one.
    constexpr qsizetype kRoom = 255 - 1 - 8 - kComputerLength - 1 - 10 - 1 - kRandomLength;
    if (name.size() > kRoom) {
        qsizetype cut = kRoom;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
            --cut;
        name.truncate(cut);
    }
    return folder + '.' + name + kTemporaryMark + thisComputer() + '-' + QByteArray::number(qint64(::getpid())) + '-';
}

int removeDeadWritersFiles(const QString &folder)
{
    DIR *d = ::opendir(QFile::encodeName(folder).constData());
    if (!d)
        return 0;
    int removed = 0;
    while (const dirent *e = ::readdir(d)) {
        const long pid = writerOf(e->d_name);
        if (pid <= 0 || pid > INT_MAX)
            continue;
        // A process that runs (another account's too: EPERM) may still be writing it.
        if (::kill(pid_t(pid), 0) == 0 || errno != ESRCH)
            continue;
        struct stat info;
        if (::fstatat(::dirfd(d), e->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        // A run's private folder goes with what it holds; a link inside is removed, never followed.
        if (S_ISDIR(info.st_mode) ? QDir(folder + u'/' + QFile::decodeName(e->d_name)).removeRecursively()
                                  : S_ISREG(info.st_mode) && ::unlinkat(::dirfd(d), e->d_name, 0) == 0)
            ++removed;
    }
    ::closedir(d);
    return removed;
}

QString makeRunFolder(const QString &folder, const QString &name)
{
    removeDeadWritersFiles(folder);
    QByteArray made = temporaryPrefixFor(QFile::encodeName(folder + u'/' + name)) + "XXXXXX";
    return ::mkdtemp(made.data()) ? QFile::decodeName(made) : QString();
}

QString fileFailureCause(int error, const QString &where, bool atSource)
{
    const QString shown = shownPath(where);
    switch (error) {
    case ENOSPC:
        return QStringLiteral("Вероятно, переполнен диск.");
    case EDQUOT:
        return QStringLiteral("Превышена дисковая квота.");
    case ENOENT:
        return atSource ? QStringLiteral("Файл не найден.") : QStringLiteral("Нет каталога ") + shown + u'.';
    case ENOTDIR:
        return QStringLiteral("Путь ") + shown + QStringLiteral(" не является каталогом.");
    case EACCES:
    case EPERM:
        return atSource ? QStringLiteral("Нет прав на чтение файла.")
                        : QStringLiteral("Нет прав на запись в каталог ") + shown + u'.';
    case EROFS:
        return QStringLiteral("Каталог ") + shown + QStringLiteral(" находится на диске только для чтения.");
    case EISDIR:
        return QStringLiteral("Это каталог, а не файл.");
    case EIO:
        return atSource ? QStringLiteral("Ошибка чтения (диск повреждён или извлечён).")
                        : QStringLiteral("Ошибка записи на диск.");
    case ENAMETOOLONG:
        return QStringLiteral("Слишком длинное имя файла.");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("Открыто слишком много файлов.");
    case EFBIG:
        return QStringLiteral("Файл слишком велик для этого диска.");
    default:
        return QStringLiteral("Ошибка ") + QString::number(error) + QStringLiteral(" (")
               + QString::fromLocal8Bit(std::strerror(error)) + QStringLiteral(").");
    }
}

} // namespace plat
