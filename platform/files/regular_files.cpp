#include "platform/files/regular_files.h"

#include "platform/files/paths.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

int openRegularFile(const QString &path, int flags)
{
    const int fd = ::open(QFile::encodeName(resolvePath(path)).constData(),
                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | flags, 0666);
    if (fd < 0)
        return -1;
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

namespace {

// `name` ends with `suffix`, Latin letters of either case alike (whatever the locale).
bool endsWithAnyCase(const char *name, size_t length, const char *suffix, size_t suffixLength)
{
    if (length < suffixLength)
        return false;
    const char *end = name + length - suffixLength;
    for (size_t i = 0; i < suffixLength; ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(end[i]) != lower(suffix[i]))
            return false;
    }
    return true;
}

} // namespace

QStringList regularFilesEndingWith(const QString &folder, const char *suffix)
{
    QStringList names;
    DIR *d = ::opendir(QFile::encodeName(folder.isEmpty() ? QStringLiteral(".") : folder).constData());
    if (!d)
        return names;
    const size_t suffixLength = std::strlen(suffix);
    while (const dirent *e = ::readdir(d)) {
        const size_t length = std::strlen(e->d_name);
        if (e->d_name[0] == '.' || !endsWithAnyCase(e->d_name, length, suffix, suffixLength))
            continue;
        // The folder's own word on the kind, where it gives one; else the name's status.
        bool regular = e->d_type == DT_REG;
        if (e->d_type == DT_UNKNOWN) {
            struct stat info;
            regular = ::fstatat(::dirfd(d), e->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode);
        }
        if (regular)
            names << QFile::decodeName(e->d_name);
    }
    ::closedir(d);
    return names;
}

bool readAt(int fd, qint64 offset, qint64 length, QByteArray &content)
{
    content.resize(length);
    qint64 done = 0;
    while (done < length) {
        const ssize_t n = ::pread(fd, content.data() + done, length - done, offset + done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        done += n;
    }
    content.truncate(done);
    return true;
}

bool readRegularFile(const QString &path, QByteArray &content, qint64 maxBytes, bool *absent)
{
    content.resize(0); // a buffer kept by the caller keeps its room
    const int fd = openRegularFile(path);
    if (absent)
        *absent = fd < 0 && errno == ENOENT;
    if (fd < 0)
        return false;
    struct stat info;
    bool ok = ::fstat(fd, &info) == 0;
    if (ok && info.st_size > maxBytes) {
        ok = false;
        errno = EFBIG;
    }
    ok = ok && readAt(fd, 0, info.st_size, content);
    const int error = errno;
    ::close(fd);
    errno = error;
    return ok;
}

bool readRegularFileTail(const QString &path, qint64 maxBytes, QByteArray &content, qint64 *size)
{
    content.clear();
    const int fd = openRegularFile(path);
    if (fd < 0)
        return false;
    struct stat info;
    bool ok = ::fstat(fd, &info) == 0;
    if (ok) {
        const qint64 from = std::max<qint64>(0, info.st_size - maxBytes);
        ok = readAt(fd, from, info.st_size - from, content);
        if (size)
            *size = info.st_size;
    }
    ::close(fd);
    return ok;
}

bool appendToRegularFile(const QString &path, const QByteArray &bytes)
{
    const int fd = ::open(QFile::encodeName(resolvePath(path)).constData(),
                          O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    struct stat info;
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    bool ok = regular;
    for (qsizetype done = 0; ok && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        done += std::max<ssize_t>(n, 0);
    }
    // Bytes written only in part (a full disk, a size limit) are taken back: the file ends
    // where it ended, never with half a line.
    const int error = errno;
    if (!ok && regular)
        (void)!::ftruncate(fd, info.st_size);
    ::close(fd);
    errno = error;
    return ok;
}

namespace {

bool sameFile(const struct stat &a, const struct stat &b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Clears the name of what `seen` described, only while the name still holds it (another
// program may have put a good lock file there since): removed, or put aside when it is a
// folder with content. False, with errno, when the name cannot be cleared.
bool clearLockName(const QByteArray &path, const struct stat &seen)
{
    struct stat now {};
    if (::lstat(path.constData(), &now) != 0)
        return errno == ENOENT;
    if (!sameFile(now, seen))
        return true; // someone else cleared it; the caller looks again
    if (!S_ISDIR(now.st_mode))
        return ::unlink(path.constData()) == 0 || errno == ENOENT;
    if (::rmdir(path.constData()) == 0 || errno == ENOENT)
        return true;
    const QByteArray aside = path + ".old-" + QByteArray::number(::getpid()) + '-' + QByteArray::number(now.st_ino);
    return ::rename(path.constData(), aside.constData()) == 0;
}

} // namespace

int openLockFile(const QByteArray &path, int flags, mode_t mode,
                 const std::function<bool(const struct stat &)> &trusted)
{
    const int how = flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    for (int attempt = 0; attempt < 8; ++attempt) {
        struct stat seen {};
        if (::lstat(path.constData(), &seen) != 0) {
            if (errno != ENOENT)
                return -1;
            // Made anew, never opened through whatever appeared at the name meanwhile.
            const int fd = ::open(path.constData(), how | O_CREAT | O_EXCL, mode);
            if (fd >= 0) {
                (void)!::fchmod(fd, mode); // the umask must not keep other accounts out
                return fd;
            }
            if (errno != EEXIST)
                return -1;
            continue;
        }
        // Only a plain file is opened: opening a pipe or a device could wait or act.
        if (S_ISREG(seen.st_mode)) {
            const int fd = ::open(path.constData(), how);
            struct stat info {};
            if (fd >= 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && (!trusted || trusted(info)))
                return fd;
            if (fd >= 0)
                ::close(fd);
            else if (errno == ENOENT || errno == ELOOP)
                continue; // the name changed under us: look again
        }
        if (!clearLockName(path, seen))
            return -1;
    }
    errno = EAGAIN; // the name kept changing
    return -1;
}

bool stillNamed(int fd, const QByteArray &path)
{
    struct stat opened {
    }, named{};
    return ::fstat(fd, &opened) == 0 && ::lstat(path.constData(), &named) == 0 && sameFile(opened, named);
}

} // namespace plat
