#include "platform/files/paths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

namespace {

// Lower-cased name -> name on disk, per folder. A miss re-reads the folder, so files
// created after a lookup are found; a stale hit is checked against the disk.
struct DirListing {
    QHash<QString, QString> names;
};

QHash<QString, DirListing> &cache()
{
    static QHash<QString, DirListing> c;
    return c;
}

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

} // namespace

QString resolvePath(const QString &path)
{
    QString p = path;
    p.replace(u'\\', u'/');
    if (p.isEmpty())
        return p;
    const bool absolute = p.startsWith(u'/');
    QString current = absolute ? QStringLiteral("/") : QStringLiteral(".");
    const QStringList parts = p.split(u'/', Qt::SkipEmptyParts);
    bool found = true;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString &part = parts[i];
        QString real;
        if (found && part != u"." && part != u"..")
            real = findComponent(current, part);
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

// A new file "<path>.XXXXXX" (six random letters, the form removeStaleRewrites knows)
// opened for writing, or -1.
int createRewrite(const QByteArray &path, QByteArray &name)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = path + '.';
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

int removeStaleRewrites(const QString &folder, const QStringList &names)
{
    // writeWholeFile (the settings files' rewrite too) writes the new content under the
    // file's name plus "." and six random letters, then renames it over the file.
    static const QRegularExpression unfinished(QStringLiteral("^(.+)\\.[A-Za-z]{6}$"));
    QList<QRegularExpression> ours;
    for (const QString &name : names)
        ours << QRegularExpression(QRegularExpression::wildcardToRegularExpression(name),
                                   QRegularExpression::CaseInsensitiveOption);
    const QDateTime stale = QDateTime::currentDateTimeUtc().addSecs(-60);
    int removed = 0;
    const QFileInfoList entries = QDir(resolvePath(folder)).entryInfoList(QDir::Files | QDir::Hidden);
    for (const QFileInfo &entry : entries) {
        const QRegularExpressionMatch m = unfinished.match(entry.fileName());
        if (!m.hasMatch() || entry.lastModified().toUTC() >= stale)
            continue;
        const bool isOurs = std::any_of(
            ours.begin(), ours.end(), [&](const QRegularExpression &re) { return re.match(m.captured(1)).hasMatch(); });
        if (isOurs && QFile::remove(entry.filePath()))
            ++removed;
    }
    return removed;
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
