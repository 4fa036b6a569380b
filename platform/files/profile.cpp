#include "platform/files/profile.h"

#include "platform/files/paths.h"
#include "platform/text/text.h"

#include <QFile>
#include <QHash>
#include <cstring>
#include <sys/stat.h>
#include <time.h>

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
        return exists == o.exists && size == o.size && mtimeNs == o.mtimeNs && inode == o.inode &&
               device == o.device;
    }
};

Stamp stampOf(const QString &resolved)
{
    Stamp st;
    struct stat info;
    if (::stat(QFile::encodeName(resolved).constData(), &info) != 0)
        return st;
    st.exists = true;
    st.size = info.st_size;
    st.mtimeNs = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    st.inode = info.st_ino;
    st.device = info.st_dev;
    return st;
}

// A settings file is parsed once and kept while its stamp is unchanged: the start-up reads
// dozens of keys, and each read used to read and split the whole file. Writes of our own
// keep the lines they wrote. While a batch is open, changed files are kept here (pending)
// and written once when it closes.
// A file's lines as its bytes (Windows-1251, without line ends): only the names a call
// compares and the value it asks for are converted, so a key with megabytes of value costs
// a read, not a conversion at every call.
using Lines = QList<QByteArray>;

struct CachedFile {
    Stamp stamp;
    QByteArray bytes; // what the lines read from the file refer into
    Lines lines;
    bool pending = false;
    bool racy = false; // the file changed within a clock tick of its stamp: look again
};

// File times move in ticks of the kernel's coarse clock (a few milliseconds): a file
// changed in place twice within one tick, to the same size, keeps its stamp. One that
// changed that recently is therefore read again, as git treats its "racy" entries.
bool changedJustNow(const Stamp &st)
{
    struct timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    const qint64 nowNs = qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
    constexpr qint64 kTickMarginNs = 50 * 1000000;
    return st.exists && nowNs - st.mtimeNs < kTickMarginNs;
}

struct ProfileCache {
    QHash<QString, CachedFile> files; // by resolved path
    int batchDepth = 0;
};

ProfileCache &profileCache()
{
    static ProfileCache c;
    return c;
}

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
const Lines *cachedLines(const QString &file)
{
    const QString path = resolvePath(file);
    ProfileCache &c = profileCache();
    auto it = c.files.find(path);
    if (it != c.files.end() && it->pending)
        return &it->lines;
    // The stamp is taken before the read: a change in between makes the next look read
    // again, never keeps old lines under a new stamp.
    const Stamp now = stampOf(path);
    if (it != c.files.end() && !it->racy && it->stamp == now)
        return &it->lines;
    QByteArray bytes;
    bool absent = false;
    if (!readWholeFile(path, bytes, &absent) && !absent) {
        c.files.remove(path);
        return nullptr;
    }
    CachedFile &entry = c.files[path];
    entry.stamp = now;
    entry.racy = changedJustNow(now);
    entry.lines.clear(); // before the bytes they refer into go
    entry.bytes = bytes;
    entry.lines = splitLines(entry.bytes);
    return &entry.lines;
}

bool readLines(const QString &file, Lines &lines)
{
    const Lines *cached = cachedLines(file);
    lines = cached ? *cached : Lines();
    return cached != nullptr;
}

Lines readLines(const QString &file)
{
    const Lines *cached = cachedLines(file);
    return cached ? *cached : Lines();
}

bool writeNow(const QString &path, const Lines &lines)
{
    qsizetype total = 0;
    for (const QByteArray &line : lines)
        total += line.size() + 2;
    QByteArray bytes;
    bytes.reserve(total);
    for (const QByteArray &line : lines)
        bytes += line + "\r\n";
    ProfileCache &c = profileCache();
    if (!writeWholeFile(path, bytes)) {
        c.files.remove(path);
        return false;
    }
    // Our own lines stay; a file of another size is someone else's write, read anew.
    const Stamp st = stampOf(path);
    if (st.size != bytes.size()) {
        c.files.remove(path);
        return true;
    }
    CachedFile &entry = c.files[path];
    entry.stamp = st;
    entry.racy = changedJustNow(st);
    entry.lines = lines;
    entry.pending = false;
    return true;
}

// Replaces the file's lines: written at once (atomically), or kept pending while a batch
// is open.
bool writeLines(const QString &file, const Lines &lines)
{
    const QString path = resolvePath(file);
    ProfileCache &c = profileCache();
    if (c.batchDepth > 0) {
        CachedFile &entry = c.files[path];
        entry.lines = lines;
        entry.pending = true;
        return true;
    }
    return writeNow(path, lines);
}

// What QString::trimmed() drops, in Windows-1251 bytes: ASCII white space and the
// no-break space (0xA0).
bool isBlank(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r') || static_cast<unsigned char>(c) == 0xA0;
}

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

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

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

QString entryValue(const QByteArray &line, qsizetype eq) { return text(trimmedBytes(QByteArrayView(line).sliced(eq + 1))); }

// Index range [begin, end) of the section's body lines; begin = -1 when it is missing.
void findSection(const Lines &lines, const QString &section, qsizetype &header,
                 qsizetype &end)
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
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
        value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

} // namespace

QString readProfileString(const QString &file, const QString &section, const QString &key,
                          const QString &fallback, int bufferSize)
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

bool writeProfileString(const QString &file, const QString &section, const QString &key,
                        const QString &value)
{
    Lines lines;
    if (!readLines(file, lines))
        return false;
    const QByteArray entry = toCp1251(key + u'=' + value);
    qsizetype header, end;
    findSection(lines, section, header, end);
    if (header < 0) {
        lines << toCp1251(u'[' + section + u']') << entry;
        return writeLines(file, lines);
    }
    qsizetype lastEntry = header;
    for (qsizetype i = header + 1; i < end; ++i) {
        QString k;
        qsizetype eq;
        if (!entryKey(lines[i], k, eq))
            continue;
        if (sameName(k, key)) {
            if (lines[i] == entry)
                return true; // the file would be the same: no rewrite (the start-up writes back what it read)
            lines[i] = entry;
            return writeLines(file, lines);
        }
        lastEntry = i;
    }
    lines.insert(lastEntry + 1, entry);
    return writeLines(file, lines);
}

bool deleteProfileKey(const QString &file, const QString &section, const QString &key)
{
    Lines lines;
    if (!readLines(file, lines))
        return false;
    qsizetype header, end;
    findSection(lines, section, header, end);
    if (header < 0)
        return true;
    if (key.isEmpty()) {
        lines.erase(lines.begin() + header, lines.begin() + end);
        return writeLines(file, lines);
    }
    for (qsizetype i = header + 1; i < end; ++i) {
        QString k;
        qsizetype eq;
        if (entryKey(lines[i], k, eq) && sameName(k, key)) {
            lines.removeAt(i);
            return writeLines(file, lines);
        }
    }
    return true;
}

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

ProfileWriteBatch::ProfileWriteBatch() { ++profileCache().batchDepth; }

ProfileWriteBatch::~ProfileWriteBatch()
{
    if (open_)
        commit();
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
        const Lines lines = c.files.value(path).lines;
        ok = writeNow(path, lines) && ok;
    }
    return ok;
}

void forgetProfileFiles() { profileCache().files.clear(); }

} // namespace plat
