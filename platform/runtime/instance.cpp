#include "platform/runtime/instance.h"

#include "platform/files/paths.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

const QString kFormWindowClass = QStringLiteral("KronaviaForm");

namespace {

// A pair is held by a write lock on its lock file. The lock is an open-file-description
// lock: the kernel drops it the moment its holder ends, however it ends, so a lock left
// by a dead process never counts; and another process can ask whether it is held without
// taking anything, as often as it likes (a listening socket that nobody accepted on
// refused every look after its backlog filled).
struct Registered {
    int count = 0;
    int lockFd = -1; // -1: another live process held the pair when this one registered
    QByteArray lockName;

    Registered() = default;
    Registered(const Registered &) = delete;
    Registered &operator=(const Registered &) = delete;
    ~Registered()
    {
        if (lockFd < 0)
            return;
        // The name goes first, while the lock is still held, so no claimant ever takes a
        // lock on a file that is about to lose its name.
        ::unlink(lockName.constData());
        ::close(lockFd);
    }
};

std::map<QString, Registered> &registry()
{
    static std::map<QString, Registered> r;
    return r;
}

// One name per pair, safe as a file name whatever the title holds.
QString keyOf(const QString &windowClass, const QString &title)
{
    const QByteArray digest = QCryptographicHash::hash((windowClass + u'\n' + title).toUtf8(),
                                                       QCryptographicHash::Sha1);
    return QStringLiteral("kronav-") + QString::fromLatin1(digest.toHex().left(20));
}

QByteArray lockPath(const QString &key) { return QFile::encodeName(tempFolder() + u'/' + key + QStringLiteral(".lock")); }

struct flock wholeFile(short type)
{
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    return lock; // start 0, length 0: the whole file
}

// Takes the pair's lock once: the open descriptor that holds it, or -1 when another live
// process holds it (or the temporary folder takes no file).
int tryLock(const QByteArray &path)
{
    for (int attempt = 0; attempt < 5; ++attempt) {
        // Close-on-exec: a program this one starts must not keep the pair alive after it.
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0)
            return -1;
        struct flock lock = wholeFile(F_WRLCK);
        if (::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
            ::close(fd);
            return -1;
        }
        // A holder that ended between our open and our lock took the name away: the lock
        // is on a file nobody else finds, so it is taken again on the file the name has now.
        struct stat held {}, named {};
        if (::fstat(fd, &held) == 0 && ::stat(path.constData(), &named) == 0 && held.st_dev == named.st_dev
            && held.st_ino == named.st_ino)
            return fd;
        ::close(fd);
    }
    return -1;
}

// True when a live process holds the pair's lock. Asking takes no lock, so it never
// disturbs a program that claims the pair at the same moment.
bool heldElsewhere(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct flock lock = wholeFile(F_WRLCK);
    const bool held = ::fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

// Adds one registration of the pair. The first one takes the lock: `exclusive` then
// refuses (false, nothing registered) when another live process holds it; otherwise the
// registration waits a moment for the other holder and counts without the lock after that.
bool addRegistration(const QString &windowClass, const QString &title, bool exclusive)
{
    const QString key = keyOf(windowClass, title);
    if (auto it = registry().find(key); it != registry().end()) {
        ++it->second.count;
        return true;
    }
    const QByteArray path = lockPath(key);
    int fd = tryLock(path);
    if (fd < 0 && !exclusive) {
        QElapsedTimer waited;
        waited.start();
        while (fd < 0 && waited.elapsed() < 1000) {
            QThread::msleep(20);
            fd = tryLock(path);
        }
    }
    if (fd < 0 && exclusive)
        return false;
    Registered &r = registry()[key];
    r.count = 1;
    r.lockFd = fd;
    r.lockName = path;
    return true;
}

} // namespace

void registerWindow(const QString &windowClass, const QString &title)
{
    if (!title.isEmpty())
        addRegistration(windowClass, title, false);
}

bool claimWindow(const QString &windowClass, const QString &title)
{
    return title.isEmpty() || addRegistration(windowClass, title, true);
}

void unregisterWindow(const QString &windowClass, const QString &title)
{
    const QString key = keyOf(windowClass, title);
    auto it = registry().find(key);
    if (it == registry().end() || --it->second.count > 0)
        return;
    registry().erase(it);
}

void releaseAllWindows() { registry().clear(); }

bool findWindow(const QString &windowClass, const QString &title)
{
    if (title.isEmpty())
        return false;
    const QString key = keyOf(windowClass, title);
    return registry().count(key) > 0 || heldElsewhere(lockPath(key));
}

} // namespace plat
