#pragma once
// Runs a step in several child processes at once, as programs on several computers
// sharing one folder would: every child starts its step at the same moment (they wait on
// one pipe that the parent closes) and ends with the step's result.
#include <cstdio>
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

} // namespace testenv
