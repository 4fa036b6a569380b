#include "platform/files/profile.h"

#include "platform/files/handles.h"
#include "platform/files/paths.h"
#include "platform/files/regular_files.h"
#include "platform/text/text.h"
#include "platform/state/program_state.h"

#include <QFile>
#include <QHash>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <time.h>
#include <unistd.h>

namespace plat {

namespace {

// What tells one version of a file from another without reading it. A rewrite renames a
// new file over the old one, so it changes the inode even within one clock tick.
struct Stamp {
    bool exists = false;
    qint64 size = 0;
    qint64 mtimeNs = 0;
    quint64 inode = 0;
    quint64 device = 0;
    bool operator==(const Stamp &o) const
    {
        return exists == o.exists && size == o.size && mtimeNs == o.mtimeNs && inode == o.inode && device == o.device;
    }
};

Stamp stampOf(const struct stat &info)
{
    Stamp st;
    st.exists = true;
    st.size = info.st_size;
    st.mtimeNs = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    st.inode = info.st_ino;
    st.device = info.st_dev;
    return st;
}

Stamp stampOf(const QString &resolved)
{
    struct stat info;
    if (::lstat(QFile::encodeName(resolved).constData(), &info) != 0)
        return Stamp();
    return stampOf(info);
}

// The stamp of an open file: the one its name has once it is renamed there.
Stamp stampOf(int fd)
{
    struct stat info;
    return ::fstat(fd, &info) == 0 ? stampOf(info) : Stamp();
}

// A settings file is parsed once and kept while its stamp is unchanged: the start-up reads
// dozens of keys, and each read used to read and split the whole file. Writes of our own
// keep the lines they wrote. While a batch is open, changed files are kept here (pending)
// and written once when it closes.
// A file's lines as its bytes (Windows-1251, without line ends): only the names a call
// compares and the value it asks for are converted, so a key with megabytes of value costs
// a read, not a conversion at every call.
using Lines = QList<QByteArray>;

// One change of a file's lines (a key set or deleted); false when it changed nothing.
using Edit = std::function<bool(Lines &)>;

struct CachedFile {
    Stamp stamp;
    TextFileForm form = TextFileForm::Cp1251; // how the file stores its text (a rewrite keeps it)
    QByteArray bytes;                         // what the lines read from the file refer into (Windows-1251)
    Lines lines;
    bool pending = false;
    QList<Edit> edits; // what an open batch changed, applied again to the file at its end
    bool racy = false; // the file changed within a clock tick of its stamp: look again
};

// A settings file is small; anything beyond this is no settings file and is not read
// (a pupil's file replaced by a huge one must not take the memory).
constexpr qint64 kMaxProfileBytes = 64 * 1024 * 1024;

bool readProfileBytes(const QString &path, QByteArray &bytes, bool &absent)
{
    return readRegularFile(path, bytes, kMaxProfileBytes, &absent);
}

// Reads an open file whole, up to the cap.
bool readOpenFile(int fd, QByteArray &bytes)
{
    struct stat info;
    return ::fstat(fd, &info) == 0 && info.st_size <= kMaxProfileBytes && readAt(fd, 0, info.st_size, bytes);
}

bool changedJustNow(const Stamp &st) { return st.exists && plat::changedJustNow(st.mtimeNs); }

struct ProfileCache {
    QHash<QString, CachedFile> files; // by resolved path
    int batchDepth = 0;
    int snapshotDepth = 0;
    QHash<QString, QString> looked; // name asked -> resolved path, looked at in the open snapshot
};

ProfileCache &profileCache() { return program().part<ProfileCache>(); }

// Lines end at CR LF, CR or LF. The lines refer into `bytes` (kept with them) rather than
// copy it: a value of megabytes is read once and never moved.
Lines splitLines(const QByteArray &bytes)
{
    Lines lines;
    const char *data = bytes.constData();
    const char *end = data + bytes.size();
    const char *start = data;
    while (start < end) {
        const char *cr = static_cast<const char *>(std::memchr(start, '\r', end - start));
        const char *lf = static_cast<const char *>(std::memchr(start, '\n', (cr ? cr : end) - start));
        const char *stop = lf ? lf : cr ? cr : end;
        lines << QByteArray::fromRawData(start, stop - start);
        if (stop < end && *stop == '\r' && stop + 1 < end && stop[1] == '\n')
            ++stop;
        start = stop + 1;
    }
    return lines;
}

// The file's lines; none for a missing file. Null when the file exists but cannot be
// read: a rewrite from nothing would then lose every other key.
const Lines *lookAt(const QString &file, QString &path);

const Lines *cachedLines(const QString &file)
{
    ProfileCache &c = profileCache();
    if (c.snapshotDepth == 0) {
        QString path;
        return lookAt(file, path);
    }
    if (const auto looked = c.looked.constFind(file); looked != c.looked.constEnd())
        if (const auto it = c.files.constFind(*looked); it != c.files.constEnd())
            return &it->lines;
    QString path;
    const Lines *lines = lookAt(file, path);
    if (lines)
        c.looked.insert(file, path);
    return lines;
}

// The lines of the file as the disk has them now; path: its resolved name.
const Lines *lookAt(const QString &file, QString &path)
{
    ProfileCache &c = profileCache();
    // A file there as written (an absolute name, no link) is its own resolved name: one
    // look at the disk gives both the name and the stamp (pupils' files are read key by key).
    struct stat info;
    const bool asWritten = file.startsWith(u'/') && !file.contains(u'\\') && !file.contains(QLatin1String("//"))
                           && ::lstat(QFile::encodeName(file).constData(), &info) == 0 && !S_ISLNK(info.st_mode);
    path = asWritten ? file : resolvePath(file);
    auto it = c.files.find(path);
    if (it != c.files.end() && it->pending)
        return &it->lines;
    // The stamp is taken before the read: a change in between makes the next look read
    // again, never keeps old lines under a new stamp.
    const Stamp now = asWritten ? stampOf(info) : stampOf(path);
    if (it != c.files.end() && !it->racy && it->stamp == now)
        return &it->lines;
    QByteArray bytes;
    bool absent = false;
    if (!readProfileBytes(path, bytes, absent) && !absent) {
        const int error = errno;
        c.files.remove(path);
        errno = error;
        return nullptr;
    }
    CachedFile &entry = c.files[path];
    entry.stamp = now;
    entry.racy = changedJustNow(now);
    entry.lines.clear(); // before the bytes they refer into go
    // A file a teacher opened and saved as "Unicode" in a text editor is read as it was.
    entry.form = storedTextForm(bytes);
    entry.bytes = cp1251FromStored(bytes, entry.form);
    entry.lines = splitLines(entry.bytes);
    return &entry.lines;
}

Lines readLines(const QString &file)
{
    const Lines *cached = cachedLines(file);
    return cached ? *cached : Lines();
}

QByteArray joinLines(const Lines &lines)
{
    qsizetype total = 0;
    for (const QByteArray &line : lines)
        total += line.size() + 2;
    QByteArray bytes;
    bytes.reserve(total);
    for (const QByteArray &line : lines)
        bytes += line + "\r\n";
    return bytes;
}

// How long a write waits for another program's lock on a settings file. Writes of other
// programs of the course hold it for milliseconds; a lock held longer is someone else's
// (any account that can read the file can lock it, "flock All.txt sleep 900"), and the
// write is given up rather than freeze the window for as long as that lasts.
constexpr auto kLockWait = std::chrono::seconds(3);
// After a wait ran out, further writes of that file try once without waiting for this
// long: a click that writes several keys gives up in one wait, not one per key.
constexpr auto kLockGivenUpFor = std::chrono::seconds(30);

struct LockWaitsGivenUp {
    QHash<QString, std::chrono::steady_clock::time_point> until;
};

QHash<QString, std::chrono::steady_clock::time_point> &lockGivenUp()
{
    return program().part<LockWaitsGivenUp>().until;
}

// Takes the exclusive lock on `fd` (the file at `path`), waiting a bounded time; false
// with errno EWOULDBLOCK when another holder kept it all that time.
bool lockWithinLimit(int fd, const QString &path)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    const auto given = lockGivenUp().constFind(path);
    const bool wait = given == lockGivenUp().constEnd() || start >= *given;
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            lockGivenUp().remove(path);
            return true;
        }
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK)
            return false;
        if (!wait || Clock::now() - start >= kLockWait) {
            lockGivenUp().insert(path, Clock::now() + kLockGivenUpFor);
            errno = EWOULDBLOCK;
            return false;
        }
        std::this_thread::sleep_for(pause);
        pause = std::min<std::chrono::milliseconds>(pause * 2, std::chrono::milliseconds(50));
    }
}

// Takes the exclusive lock of the file at `path` and returns its descriptor, or -1 when
// it is missing (errno ENOENT), cannot be opened, is no regular file or stays locked by
// another program longer than kLockWait. Each rewrite renames a new file over the old
// one, so a lock taken on a file that was replaced meanwhile is let go and taken again on
// the file that stands there now.
int lockCurrentFile(const QString &path)
{
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const int fd = openRegularFile(path);
        if (fd < 0)
            return -1;
        const bool taken = lockWithinLimit(fd, path);
        if (taken && stillNamed(fd, QFile::encodeName(path)))
            return fd;
        const int error = errno;
        ::close(fd);
        if (!taken) {
            errno = error;
            return -1;
        }
    }
    return -1;
}

// Writes `bytes` as the new file at `path` through the one whole-file rewrite (synced, the
// old file's rights, renamed over it, the folder synced). `stamp` is the new file's.
bool replaceFile(const QString &path, const QByteArray &bytes, Stamp &stamp)
{
    struct stat written;
    if (!writeWholeFile(path, bytes, &written))
        return false;
    stamp = stampOf(written); // a rename changes neither inode nor modification time
    return true;
}

// The one place where a settings file changes. Under the file's lock it is read as it is
// now, the edit is applied and the result renamed over it; the lock goes when the old
// file is closed. Another program writing other keys of the same file meanwhile waits
// for the lock and then starts from this write, so writes of different keys never undo
// each other, also between computers sharing one folder. A missing file is made with
// the edit at once, never first made empty to be locked: a program killed or stopped by
// a full disk in between left an empty pupil file for good. When another program made
// the file meanwhile, its file is locked and changed as any other.
bool updateLocked(const QString &path, const Edit &edit)
{
    ProfileCache &c = profileCache();
    Stamp stamp;
    TextFileForm form = TextFileForm::Cp1251;
    QByteArray bytes;
    Lines lines;
    bool ok = false;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int fd = lockCurrentFile(path);
        if (fd >= 0) {
            // Stamped while locked: a later change by anyone is a new file with another stamp.
            stamp = stampOf(fd);
            ok = readOpenFile(fd, bytes);
            form = storedTextForm(bytes);
            bytes = cp1251FromStored(bytes, form);
            lines = splitLines(bytes);
            if (ok && edit(lines))
                ok = replaceFile(path, storedFromCp1251(joinLines(lines), form), stamp);
            ::close(fd);
            break;
        }
        if (errno != ENOENT)
            break;
        lines.clear();
        bytes.clear();
        form = TextFileForm::Cp1251;
        stamp = Stamp();
        if (!edit(lines)) { // nothing to write: the file stays missing
            ok = true;
            break;
        }
        struct stat written;
        const int made = writeWholeNewFile(path, joinLines(lines), &written);
        if (made != 0) {
            ok = made > 0;
            if (ok)
                stamp = stampOf(written);
            break;
        }
    }
    if (!ok) {
        c.files.remove(path);
        return false;
    }
    CachedFile &entry = c.files[path];
    entry.stamp = stamp;
    entry.racy = changedJustNow(entry.stamp);
    entry.form = form;
    entry.lines.clear(); // before the bytes they refer into go
    entry.bytes = bytes;
    entry.lines = lines;
    entry.pending = false;
    entry.edits.clear();
    return true;
}

// Applies one edit: to the file at once, or to the kept lines (and remembered for the
// file) while a batch is open.
bool applyEdit(const QString &file, const Edit &edit)
{
    const QString path = resolvePath(file);
    ProfileCache &c = profileCache();
    if (c.batchDepth == 0)
        return updateLocked(path, edit);
    if (!cachedLines(file))
        return false;
    CachedFile &entry = c.files[path];
    if (edit(entry.lines)) {
        entry.edits << edit;
        entry.pending = true;
    }
    return true;
}

// What QString::trimmed() drops, in Windows-1251 bytes: ASCII white space and the
// no-break space (0xA0).
bool isBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r') || static_cast<unsigned char>(c) == 0xA0; }

QByteArrayView trimmedBytes(QByteArrayView v)
{
    qsizetype b = 0, e = v.size();
    while (b < e && isBlank(v[b]))
        ++b;
    while (e > b && isBlank(v[e - 1]))
        --e;
    return v.sliced(b, e - b);
}

QString text(QByteArrayView v) { return fromCp1251(v.data(), v.size()); }

// The section name of a "[name]" line, or a null string for other lines.
QString sectionOf(const QByteArray &line)
{
    const QByteArrayView t = trimmedBytes(line);
    if (!t.startsWith('['))
        return {};
    const qsizetype close = t.indexOf(']');
    const QString name = text(close < 0 ? t.sliced(1) : t.sliced(1, close - 1)).trimmed();
    return name.isNull() ? QStringLiteral("") : name; // "[]" is a section too
}

bool sameName(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// The key of a "key = value" line, split at its first '='; false for lines without one.
// The value is taken apart only for the key asked for: a line may hold megabytes.
bool entryKey(const QByteArray &line, QString &key, qsizetype &eq)
{
    eq = line.indexOf('=');
    if (eq < 0)
        return false;
    key = text(trimmedBytes(QByteArrayView(line).first(eq)));
    return true;
}

QString entryValue(const QByteArray &line, qsizetype eq)
{
    return text(trimmedBytes(QByteArrayView(line).sliced(eq + 1)));
}

// Index range [begin, end) of the section's body lines; begin = -1 when it is missing.
void findSection(const Lines &lines, const QString &section, qsizetype &header, qsizetype &end)
{
    header = -1;
    end = lines.size();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString name = sectionOf(lines[i]);
        if (name.isNull())
            continue;
        if (header >= 0) {
            end = i;
            return;
        }
        if (sameName(name, section))
            header = i;
    }
}

QString unquote(const QString &value)
{
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

} // namespace

QString readProfileString(const QString &file, const QString &section, const QString &key, const QString &fallback,
                          int bufferSize)
{
    QString result = fallback.trimmed();
    const Lines lines = readLines(file);
    qsizetype header, end;
    findSection(lines, section, header, end);
    if (header >= 0) {
        for (qsizetype i = header + 1; i < end; ++i) {
            QString k;
            qsizetype eq;
            if (entryKey(lines[i], k, eq) && sameName(k, key)) {
                result = unquote(entryValue(lines[i], eq));
                break;
            }
        }
    }
    if (bufferSize > 0 && result.size() > bufferSize - 1)
        result.truncate(bufferSize - 1);
    return result;
}

namespace {

bool setKey(Lines &lines, const QString &section, const QString &key, const QString &value)
{
    const QByteArray entry = toCp1251(key + u'=' + value);
    qsizetype header, end;
    findSection(lines, section, header, end);
    if (header < 0) {
        lines << toCp1251(u'[' + section + u']') << entry;
        return true;
    }
    qsizetype lastEntry = header;
    for (qsizetype i = header + 1; i < end; ++i) {
        QString k;
        qsizetype eq;
        if (!entryKey(lines[i], k, eq))
            continue;
        if (sameName(k, key)) {
            if (lines[i] == entry)
                return false; // the file would be the same: no rewrite (the start-up writes back what it read)
            lines[i] = entry;
            return true;
        }
        lastEntry = i;
    }
    lines.insert(lastEntry + 1, entry);
    return true;
}

bool deleteKey(Lines &lines, const QString &section, const QString &key)
{
    qsizetype header, end;
    findSection(lines, section, header, end);
    if (header < 0)
        return false;
    if (key.isEmpty()) {
        lines.erase(lines.begin() + header, lines.begin() + end);
        return true;
    }
    for (qsizetype i = header + 1; i < end; ++i) {
        QString k;
        qsizetype eq;
        if (entryKey(lines[i], k, eq) && sameName(k, key)) {
            lines.removeAt(i);
            return true;
        }
    }
    return false;
}

} // namespace

bool writeProfileString(const QString &file, const QString &section, const QString &key, const QString &value)
{
    // A line break would end the key's line there, and what follows it would be read as
    // keys of its own: a caller that may hold one encodes it first.
    const auto breaks = [](const QString &text) { return text.contains(u'\r') || text.contains(u'\n'); };
    if (breaks(section) || breaks(key) || breaks(value))
        return false;
    // A value the file already holds writes nothing (the start-up writes back what it read).
    const Lines *now = cachedLines(file);
    if (!now)
        return false;
    Lines probe = *now;
    if (!setKey(probe, section, key, value))
        return true;
    return applyEdit(file, [=](Lines &lines) { return setKey(lines, section, key, value); });
}

bool deleteProfileKey(const QString &file, const QString &section, const QString &key)
{
    const Lines *now = cachedLines(file);
    if (!now)
        return false;
    Lines probe = *now;
    if (!deleteKey(probe, section, key))
        return true;
    return applyEdit(file, [=](Lines &lines) { return deleteKey(lines, section, key); });
}

bool profileReadable(const QString &file) { return cachedLines(file) != nullptr; }

QStringList profileKeys(const QString &file, const QString &section)
{
    QStringList keys;
    const Lines lines = readLines(file);
    qsizetype header, end;
    findSection(lines, section, header, end);
    for (qsizetype i = header + 1; header >= 0 && i < end; ++i) {
        QString k;
        qsizetype eq;
        if (entryKey(lines[i], k, eq))
            keys << k;
    }
    return keys;
}

ProfileReadSnapshot::ProfileReadSnapshot()
{
    ++profileCache().snapshotDepth;
    holdResolvedPaths(true);
}

ProfileReadSnapshot::~ProfileReadSnapshot()
{
    holdResolvedPaths(false);
    ProfileCache &c = profileCache();
    if (--c.snapshotDepth == 0)
        c.looked.clear();
}

ProfileWriteBatch::ProfileWriteBatch() { ++profileCache().batchDepth; }

ProfileWriteBatch::~ProfileWriteBatch()
{
    // Nobody is left to tell: a file that could not be written keeps its old keys whole,
    // and the kept contents are dropped so the next read sees it as it is.
    if (open_)
        (void)commit();
}

bool ProfileWriteBatch::commit()
{
    if (!open_)
        return true;
    open_ = false;
    ProfileCache &c = profileCache();
    if (--c.batchDepth > 0)
        return true; // the outermost batch writes
    return flushProfileWrites();
}

bool flushProfileWrites()
{
    ProfileCache &c = profileCache();
    QStringList paths;
    for (auto it = c.files.cbegin(); it != c.files.cend(); ++it)
        if (it->pending)
            paths << it.key();
    bool ok = true;
    for (const QString &path : paths) {
        const QList<Edit> edits = c.files.value(path).edits;
        ok = updateLocked(path,
                          [&](Lines &lines) {
                              bool changed = false;
                              for (const Edit &edit : edits)
                                  changed = edit(lines) || changed;
                              return changed;
                          })
             && ok;
    }
    return ok;
}

ExclusiveFileLock::ExclusiveFileLock(const QString &path) : path_(resolvePath(path))
{
    const QByteArray name = QFile::encodeName(path_);
    // Any account sharing the folder must be able to open the lock, and whatever another
    // one put at its name in its place is replaced. A lock file replaced after we opened it
    // is locked again on the file that has the name now.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int fd = openLockFile(name, O_RDONLY, 0666);
        if (fd < 0) {
            error_ = errno;
            return;
        }
        if (!lockWithinLimit(fd, path_)) {
            error_ = errno;
            ::close(fd);
            return;
        }
        if (stillNamed(fd, name)) {
            fd_ = fd;
            error_ = 0;
            return;
        }
        ::close(fd);
    }
}

ExclusiveFileLock::~ExclusiveFileLock()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void forgetProfileFiles() { profileCache().files.clear(); }

} // namespace plat
