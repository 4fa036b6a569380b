#pragma once
// Runs a step on a full file system. In a child process with a mount namespace of its own a
// small tmpfs is mounted over `folder`, `prepare` puts the files the step must keep there,
// the rest of the file system is filled, and `step` runs. The mount belongs to the child's
// namespace only and goes with the child, however it ends. Where nothing can be mounted
// (not root, no namespaces) the child runs on the folder itself under a file-size limit of
// 0 bytes with SIGXFSZ ignored: every write of a byte fails (EFBIG), as on a full disk.
//
// With a `sizeLimit` (bytes) the child never mounts: it runs under that file-size limit, so
// that small files are written and larger ones are not.
//
// The step returns "" when all went as it should, else what went wrong; the parent gets
// that text ("child ended without an answer" when the child crashed or hung for three
// minutes).
#include <QByteArray>
#include <QFile>
#include <QString>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/files/paths.h"

namespace testenv {

struct FullDiskResult {
    QString failure;      // "" when the step went as it should
    bool mounted = false; // a real full file system (else a size limit)
};

// Fills the file system of `folder` until a write fails.
inline void fillFileSystem(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder + QStringLiteral("/.filler")).constData(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    const QByteArray block(4096, 'f');
    while (::write(fd, block.constData(), size_t(block.size())) > 0) {
    }
    while (::write(fd, "f", 1) > 0) {
    }
    ::close(fd);
}

// Mounts a tmpfs over `folder` (in a namespace of its own, as onFullDisk's step has) whose
// inodes are all used: nothing can be made in it, not even an empty folder or file, which a
// tmpfs full of data still takes. False when it cannot be mounted.
inline bool mountFullTmpfs(const QString &folder)
{
    const QByteArray where = QFile::encodeName(folder);
    if (::mount("tmpfs", where.constData(), "tmpfs", 0, "size=64k,nr_inodes=8,mode=0700") != 0)
        return false;
    for (int n = 0;; ++n) {
        const int fd =
            ::open((where + "/filler" + QByteArray::number(n)).constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
        if (fd < 0)
            return errno == ENOSPC;
        ::close(fd);
    }
}

// Mounts an empty read-only tmpfs over `folder`.
inline bool mountReadOnlyTmpfs(const QString &folder)
{
    return ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", MS_RDONLY, "size=64k") == 0;
}

// Points this process's lock places (and the programs it starts) at the given folders: the
// runtime folder when `runtime` is not empty (else none), the temporary folder `tmp`, and
// no test-only temporary folder before them.
inline void useLockPlaces(const QString &runtime, const QString &tmp)
{
    qunsetenv("KRONAV_TEMP_DIR");
    if (!runtime.isEmpty())
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    else
        qunsetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", QFile::encodeName(tmp));
}

inline FullDiskResult onFullDisk(const QString &folder, const std::function<void()> &prepare,
                                 const std::function<QString()> &step, long sizeLimit = -1)
{
    int answer[2];
    if (::pipe(answer) != 0)
        return {QStringLiteral("no pipe"), false};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(answer[0]);
        const QByteArray where = QFile::encodeName(folder);
        const bool mounted = sizeLimit < 0 && ::unshare(CLONE_NEWNS) == 0
                             && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
                             && ::mount("tmpfs", where.constData(), "tmpfs", 0, "size=256k") == 0;
        plat::clearPathCache(); // the folder's listing is the new file system's now
        prepare();
        if (mounted) {
            fillFileSystem(folder);
        } else {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlim_t bytes = sizeLimit < 0 ? 0 : rlim_t(sizeLimit);
            const rlimit limit{bytes, bytes};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        const QByteArray text = (mounted ? "M" : "L") + step().toUtf8();
        (void)!::write(answer[1], text.constData(), size_t(text.size()));
        ::_exit(0);
    }
    ::close(answer[1]);
    QByteArray text;
    char buffer[4096];
    pollfd wait{answer[0], POLLIN, 0};
    while (::poll(&wait, 1, 180000) > 0) {
        const ssize_t n = ::read(answer[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        text.append(buffer, n);
    }
    ::close(answer[0]);
    ::kill(child, SIGKILL); // a child that hangs in the step is ended (no-op when it is gone)
    ::waitpid(child, nullptr, 0);
    if (text.isEmpty())
        return {QStringLiteral("child ended without an answer"), false};
    return {QString::fromUtf8(text.mid(1)), text.startsWith('M')};
}

} // namespace testenv
