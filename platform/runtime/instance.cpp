#include "platform/runtime/instance.h"

#include "platform/files/paths.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace plat {

const QString kFormWindowClass = QStringLiteral("KronaviaForm");

namespace {

// A pair is held by a write lock on its lock file. The lock is an open-file-description
// lock: the kernel drops it the moment its holder ends, however it ends, so a lock left
// by a dead process never counts; and another process can ask whether it is held without
// taking anything, as often as it likes (a listening socket that nobody accepted on
// refused every look after its backlog filled).
//
// The lock files lie in a folder of this account alone ("kronav-<uid>", mode 0700), in
// XDG_RUNTIME_DIR or the temporary folder, never loose in a folder all accounts share:
// there another account's lock (or anything it put at the name: a pipe, a link, a
// folder) could not be opened, and one crashed or hostile account locked every other one
// out of the course. A folder or file at those names that this account does not own, or
// anything but a plain file at a lock's name, is never trusted.
struct Registered {
    int count = 0;
    int lockFd = -1; // -1: another live process held the pair when this one registered, or no
                     // lock file could be made
    QByteArray lockName;

    Registered() = default;
    Registered(const Registered &) = delete;
    Registered &operator=(const Registered &) = delete;
    ~Registered();
};

std::map<QString, Registered> &registry()
{
    static std::map<QString, Registered> r;
    return r;
}

// One name per pair, safe as a file name whatever the title holds.
QString keyOf(const QString &windowClass, const QString &title)
{
    const QByteArray digest =
        QCryptographicHash::hash((windowClass + u'\n' + title).toUtf8(), QCryptographicHash::Sha1);
    return QStringLiteral("kronav-") + QString::fromLatin1(digest.toHex().left(20));
}

// True for a folder that only this account can change.
bool ownPrivateFolder(const QByteArray &folder)
{
    struct stat info {};
    return ::lstat(folder.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid()
           && (info.st_mode & 022) == 0;
}

// The account's lock folder below `base`, made when missing and `create` is set: empty
// when it is missing, cannot be made or is not the account's own (`untrusted` then).
QByteArray privateFolderIn(const QString &base, bool create, bool &untrusted)
{
    untrusted = false;
    const QByteArray folder = QFile::encodeName(base + QStringLiteral("/kronav-") + QString::number(::geteuid()));
    if (create && ::mkdir(folder.constData(), 0700) != 0 && errno != EEXIST) {
        untrusted = true;
        return {};
    }
    struct stat info {};
    if (::lstat(folder.constData(), &info) != 0)
        return {};
    if (!ownPrivateFolder(folder)) {
        untrusted = true;
        return {};
    }
    return folder;
}

// The folder of this account's lock files. The test tree's KRONAV_TEMP_DIR wins over
// XDG_RUNTIME_DIR, which wins over the temporary folder; when another account took the
// name there first, the account's own settings folder stands in. A look (`create` false)
// makes nothing: where the folder is missing no lock is held.
QByteArray lockFolder(bool create)
{
    QStringList bases;
    const QString runtimeDir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!qEnvironmentVariableIsSet("KRONAV_TEMP_DIR") && !runtimeDir.isEmpty()
        && ownPrivateFolder(QFile::encodeName(runtimeDir)))
        bases << runtimeDir;
    bases << tempFolder() << windowsFolder();
    for (const QString &base : std::as_const(bases)) {
        bool untrusted = false;
        const QByteArray folder = privateFolderIn(base, create, untrusted);
        if (!untrusted)
            return folder;
    }
    return {};
}

QByteArray lockPath(const QByteArray &folder, const QString &key)
{
    return folder + '/' + QFile::encodeName(key) + ".lock";
}

Registered::~Registered()
{
    if (lockFd < 0)
        return;
    // The name goes first, while the lock is still held, so no claimant ever takes a
    // lock on a file that is about to lose its name. The folder goes with its last lock.
    ::unlink(lockName.constData());
    ::close(lockFd);
    const qsizetype slash = lockName.lastIndexOf('/');
    if (slash > 0)
        ::rmdir(lockName.left(slash).constData());
}

struct flock wholeFile(short type)
{
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    return lock; // start 0, length 0: the whole file
}

// Opens the lock file at `path` without ever waiting (a pipe planted there would block an
// open) or following a link: the descriptor only when it is a plain file of this account.
int openOwnLockFile(const QByteArray &path, int flags)
{
    const int fd = ::open(path.constData(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
        ::close(fd);
        errno = EPERM;
        return -1;
    }
    return fd;
}

// Clears the name of something that is no lock file (a pipe, a link, a folder): removed,
// or put aside when it is a folder with content.
void clearName(const QByteArray &path)
{
    if (::unlink(path.constData()) == 0 || errno == ENOENT || ::rmdir(path.constData()) == 0)
        return;
    const QByteArray aside = path + ".old-" + QByteArray::number(::getpid());
    ::rename(path.constData(), aside.constData());
}

enum class Lock { Taken, HeldElsewhere, Unavailable };

// Takes the pair's lock once: Taken with `fd` the open descriptor that holds it,
// HeldElsewhere when another live process of this account holds it, Unavailable when no
// lock file can be made at all.
Lock tryLock(const QString &key, int &fd, QByteArray &path)
{
    fd = -1;
    for (int attempt = 0; attempt < 5; ++attempt) {
        const QByteArray folder = lockFolder(true);
        if (folder.isEmpty())
            return Lock::Unavailable;
        path = lockPath(folder, key);
        // Close-on-exec: a program this one starts must not keep the pair alive after it.
        const int opened = openOwnLockFile(path, O_RDWR | O_CREAT);
        if (opened < 0) {
            // The folder went with another process's last lock, or something that is no
            // lock file of ours stands at the name.
            if (errno != ENOENT)
                clearName(path);
            continue;
        }
        struct flock lock = wholeFile(F_WRLCK);
        if (::fcntl(opened, F_OFD_SETLK, &lock) != 0) {
            ::close(opened);
            return Lock::HeldElsewhere;
        }
        // A holder that ended between our open and our lock took the name away: the lock
        // is on a file nobody else finds, so it is taken again on the file the name has now.
        struct stat held {
        }, named{};
        if (::fstat(opened, &held) == 0 && ::lstat(path.constData(), &named) == 0 && held.st_dev == named.st_dev
            && held.st_ino == named.st_ino) {
            fd = opened;
            return Lock::Taken;
        }
        ::close(opened);
    }
    return Lock::Unavailable;
}

// True when a live process holds the pair's lock. Asking takes no lock, so it never
// disturbs a program that claims the pair at the same moment.
bool heldElsewhere(const QString &key)
{
    const QByteArray folder = lockFolder(false);
    if (folder.isEmpty())
        return false;
    const int fd = openOwnLockFile(lockPath(folder, key), O_RDONLY);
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
    int fd = -1;
    QByteArray path;
    Lock lock = tryLock(key, fd, path);
    if (lock == Lock::HeldElsewhere && !exclusive) {
        QElapsedTimer waited;
        waited.start();
        while (lock == Lock::HeldElsewhere && waited.elapsed() < 1000) {
            QThread::msleep(20);
            lock = tryLock(key, fd, path);
        }
    }
    // Where no lock file can be made at all the course still runs, only unguarded.
    if (lock == Lock::HeldElsewhere && exclusive)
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
    return registry().count(key) > 0 || heldElsewhere(key);
}

} // namespace plat
