#include "platform/runtime/instance.h"

#include "platform/files/paths.h"
#include "platform/files/regular_files.h"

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
// when it is missing, cannot be made or is not the account's own.
QByteArray privateFolderIn(const QString &base, bool create)
{
    const QByteArray folder = QFile::encodeName(base + QStringLiteral("/kronav-") + QString::number(::geteuid()));
    if (create && ::mkdir(folder.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    return ownPrivateFolder(folder) ? folder : QByteArray();
}

// The places of the account's lock folder, in the order a lock tries them. The test
// tree's KRONAV_TEMP_DIR wins over XDG_RUNTIME_DIR, which wins over the temporary folder;
// where the folder cannot be made in one (a full file system, a folder the account may
// not write, another account's folder at the name) the next one serves, and the account's
// own settings folder comes last.
QStringList lockBases()
{
    QStringList bases;
    const QString runtimeDir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!qEnvironmentVariableIsSet("KRONAV_TEMP_DIR") && !runtimeDir.isEmpty()
        && ownPrivateFolder(QFile::encodeName(runtimeDir)))
        bases << runtimeDir;
    bases << tempFolder() << windowsFolder();
    return bases;
}

// Every place where the account's lock folder stands; a look searches them all, and
// makes nothing. A look that stopped at the first place while the lock had gone on to the
// next one never found a running course.
QList<QByteArray> standingLockFolders()
{
    QList<QByteArray> folders;
    for (const QString &base : lockBases())
        if (const QByteArray folder = privateFolderIn(base, false); !folder.isEmpty())
            folders << folder;
    return folders;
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
int openOwnLockFile(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// True when a live process holds the pair's lock in `folder`. Asking takes no lock, so it
// never disturbs a program that claims the pair at the same moment.
bool heldIn(const QByteArray &folder, const QString &key)
{
    const int fd = openOwnLockFile(lockPath(folder, key));
    if (fd < 0)
        return false;
    struct flock lock = wholeFile(F_WRLCK);
    const bool held = ::fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

// True when a live process holds the pair's lock in any place but `except`.
bool heldElsewhere(const QString &key, const QByteArray &except = {})
{
    for (const QByteArray &folder : standingLockFolders())
        if (folder != except && heldIn(folder, key))
            return true;
    return false;
}

enum class Lock { Taken, HeldElsewhere, Unavailable };

// Takes the pair's lock once, in the first place of lockBases() where the account's
// folder and a lock file in it can be had: Taken with `fd` the open descriptor that holds
// it, HeldElsewhere when another live process of this account holds it, Unavailable when
// no lock file can be made in any place.
Lock tryLock(const QString &key, int &fd, QByteArray &path)
{
    fd = -1;
    for (int attempt = 0; attempt < 5; ++attempt) {
        bool again = false;
        for (const QString &base : lockBases()) {
            const QByteArray folder = privateFolderIn(base, true);
            if (folder.isEmpty())
                continue;
            path = lockPath(folder, key);
            // Read and write, as a write lock needs; close-on-exec, so that a program this
            // one starts does not keep the pair alive after it. Anything at the name that is
            // no lock file of this account is replaced.
            const int opened =
                openLockFile(path, O_RDWR, 0600, [](const struct stat &info) { return info.st_uid == ::geteuid(); });
            if (opened < 0) {
                // The folder went with another process's last lock: it is made again. Any
                // other failure leaves this place to the next one.
                again = errno == ENOENT;
                if (again)
                    break;
                continue;
            }
            struct flock lock = wholeFile(F_WRLCK);
            if (::fcntl(opened, F_OFD_SETLK, &lock) != 0) {
                ::close(opened);
                return Lock::HeldElsewhere;
            }
            // A holder that ended between our open and our lock took the name away: the
            // lock is on a file nobody else finds, so it is taken again on the file the name
            // has now.
            if (!stillNamed(opened, path)) {
                ::close(opened);
                again = true;
                break;
            }
            // A course that locked in a later place (this one could not be made when it
            // started) still runs.
            if (heldElsewhere(key, folder)) {
                ::unlink(path.constData());
                ::close(opened);
                return Lock::HeldElsewhere;
            }
            fd = opened;
            return Lock::Taken;
        }
        if (!again)
            return Lock::Unavailable;
    }
    return Lock::Unavailable;
}

// Adds one registration of the pair. The first one takes the lock: `exclusive` then
// refuses (nothing registered) when another live process holds it or no lock file can be
// made anywhere; otherwise the registration waits a moment for the other holder and
// counts without the lock after that.
WindowClaim addRegistration(const QString &windowClass, const QString &title, bool exclusive)
{
    const QString key = keyOf(windowClass, title);
    if (auto it = registry().find(key); it != registry().end()) {
        ++it->second.count;
        return WindowClaim::Claimed;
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
    if (lock == Lock::HeldElsewhere && exclusive)
        return WindowClaim::HeldElsewhere;
    // Unguarded, a second start would go unnoticed: the claimant says so instead.
    if (lock == Lock::Unavailable && exclusive)
        return WindowClaim::NoLockPlace;
    Registered &r = registry()[key];
    r.count = 1;
    r.lockFd = fd;
    r.lockName = path;
    return WindowClaim::Claimed;
}

} // namespace

void registerWindow(const QString &windowClass, const QString &title)
{
    if (!title.isEmpty())
        addRegistration(windowClass, title, false);
}

WindowClaim claimWindow(const QString &windowClass, const QString &title)
{
    return title.isEmpty() ? WindowClaim::Claimed : addRegistration(windowClass, title, true);
}

QStringList lockPlaces()
{
    QStringList places;
    for (const QString &base : lockBases())
        places << base + QStringLiteral("/kronav-") + QString::number(::geteuid());
    return places;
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
