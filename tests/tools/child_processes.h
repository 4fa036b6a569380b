#pragma once
// Runs a step in several child processes at once, as programs on several computers
// sharing one folder would: every child starts its step at the same moment (they wait on
// one pipe that the parent closes) and ends with the step's result.
#include "platform/files/paths.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <csignal>
#include <cstdio>
#include <dirent.h>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace testenv {

// True when every child's step returned true.
inline bool inChildProcesses(int count, const std::function<bool(int)> &step)
{
    int start[2];
    if (::pipe(start) != 0)
        return false;
    std::vector<pid_t> children;
    for (int i = 0; i < count; ++i) {
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(start[1]);
            char c;
            while (::read(start[0], &c, 1) > 0) {
            }
            ::_exit(step(i) ? 0 : 1);
        }
        if (child > 0)
            children.push_back(child);
    }
    ::close(start[0]);
    ::close(start[1]); // go
    bool ok = static_cast<int>(children.size()) == count;
    for (std::size_t i = 0; i < children.size(); ++i) {
        int status = 0;
        ::waitpid(children[i], &status, 0);
        const bool done = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        // Which child failed and how, for a failure seen once on a busy machine.
        if (!done)
            std::fprintf(stderr, "child %zu of %d %s %d\n", i, count,
                         WIFSIGNALED(status) ? "ended by signal" : "returned false, exit code",
                         WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status));
        ok = ok && done;
    }
    return ok;
}

// What a writer killed halfway leaves beside `target`: a child process starts the
// temporary file a rewrite of `target` begins with, writes part of it and dies by SIGKILL
// before the rename. Returns the leftover's path ("" when it could not be made).
inline QString leftoverOfAKilledWriter(const QString &target)
{
    const QByteArray prefix = plat::temporaryPrefixFor(QFile::encodeName(target)); // of this process
    const pid_t child = ::fork();
    if (child == 0) {
        QByteArray name = plat::temporaryPrefixFor(QFile::encodeName(target)) + "XXXXXX";
        const int fd = ::mkstemp(name.data());
        if (fd >= 0 && ::write(fd, "half", 4) == 4)
            ::raise(SIGKILL);
        ::_exit(1);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFSIGNALED(status))
        return QString();
    // The child's file is the one whose name carries the child's process number.
    const QByteArray own = '-' + QByteArray::number(qint64(::getpid())) + '-';
    const QByteArray childPrefix =
        prefix.left(prefix.size() - own.size()) + '-' + QByteArray::number(qint64(child)) + '-';
    const qsizetype slash = childPrefix.lastIndexOf('/');
    const QByteArray folder = childPrefix.left(slash), start = childPrefix.mid(slash + 1);
    const QByteArrayList names = [&] {
        QByteArrayList found;
        if (DIR *d = ::opendir(folder.constData())) {
            while (const dirent *e = ::readdir(d))
                if (QByteArray(e->d_name).startsWith(start))
                    found << QByteArray(e->d_name);
            ::closedir(d);
        }
        return found;
    }();
    return names.size() == 1 ? QFile::decodeName(folder + '/' + names.front()) : QString();
}

} // namespace testenv
