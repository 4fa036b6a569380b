#include "platform/runtime/endprogram.h"

#include "platform/files/handles.h"
#include "platform/files/profile.h"
#include "platform/runtime/instance.h"
#include "platform/state/program_state.h"

#include <cstdio>
#include <unistd.h>
#include <vector>

namespace plat {

namespace {
struct ClosingSteps {
    std::vector<std::function<void()>> steps;
};

std::vector<std::function<void()>> &steps() { return program().part<ClosingSteps>().steps; }
} // namespace

void addClosingStep(std::function<void()> step) { steps().push_back(std::move(step)); }

void clearClosingSteps() { steps().clear(); }

void EndProgram(int exitCode)
{
    // Take the list first: a step that ends the program again must not loop.
    std::vector<std::function<void()>> pending;
    pending.swap(steps());
    // The single-instance sockets and locks leave the temporary folder first: a closing
    // step may take that folder away.
    releaseAllWindows();
    for (auto it = pending.rbegin(); it != pending.rend(); ++it)
        (*it)();
    // Settings a batch still held. The windows are gone, so a failure cannot be said; a file
    // that could not be written keeps its old keys whole.
    (void)flushProfileWrites();
    closeAllFiles();
    std::fflush(nullptr);
    // Qt's objects are not torn down: the process ends here, as the original's End did.
    ::_exit(exitCode);
}

} // namespace plat
