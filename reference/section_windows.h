#pragma once
// The stacks of reference windows: documents, persons and glossary terms can be opened
// over the lecture screen and from inside one another (a link of an open window opens the
// next on top; closing it returns to the one below, unchanged). Each kind keeps its own
// stack of at most five windows, entries 1 to 5 by depth; every stacked window is its own
// instance with its own text, links and page. The openers share the steps of
// OpenSectionWindow; only the glossary keeps its depth-1 window, hidden, for reuse.

#include "platform/forms/form.h"
#include "services/reference_services.h"
#include "script/engine_state.h"
#include "stage/modal_step.h"

#include "platform/forms/screen.h"
#include "platform/forms/vb.h"

#include <QPointer>
#include <array>
#include <functional>

namespace reference {

constexpr int kMaxSectionDepth = 5;

using SectionStack = std::array<QPointer<plat::Form>, kMaxSectionDepth + 1>; // index 0 unused

// The window stacks, a part of the program state.
struct SectionWindows {
    SectionStack Doc;
    SectionStack Pers;
    SectionStack Therm;
};

// A window comes over the lecture screen: the frame memory kept for the stage's next
// transitions goes back to the system, so that it never stands beside the window's
// background, grabs and panes (at scale 3 it held some 30 MB at such a window's opening);
// what the window hands back when it goes serves the stage again.
void ComingOverTheStage();

// The window of a stack at `depth` (1 to 5), nullptr when none.
template <class F> F *SectionWindowAt(const SectionStack &stack, int depth)
{
    return depth >= 1 && depth <= kMaxSectionDepth ? static_cast<F *>(stack[static_cast<size_t>(depth)].data())
                                                   : nullptr;
}

// The common steps of the openers: nothing while the engine replays or skips lines
// (SuppressInteractive) or when five windows of the kind are open; else the depth rises,
// the hourglass shows, the entry at the new depth gets a window (`create` makes and loads
// one when it is empty), `show` fills and shows it, and the window runs as a modal step:
// unloaded when it closes, or, with keepAtDepthOne at depth 1, only hidden and kept.
// Returns when the window has closed.
template <class F>
void OpenSectionWindow(int16_t &depth, SectionStack &stack, bool keepAtDepthOne, const std::function<F *()> &create,
                       const std::function<void(F &)> &show)
{
    if (script::engine().SuppressInteractive != 0 || depth >= kMaxSectionDepth)
        return;
    ++depth;
    plat::Screen::setMousePointer(plat::vbHourglass);
    ComingOverTheStage();
    QPointer<plat::Form> &entry = stack[static_cast<size_t>(depth)];
    if (!entry)
        entry = create();
    F *window = static_cast<F *>(entry.data());
    show(*window);
    // Windows opened from this one meanwhile have come and gone: the depth is ours again.
    if (keepAtDepthOne && depth == 1)
        stage::WaitFormExit(*window);
    else
        stage::RunFormModal(window);
    stack[static_cast<size_t>(depth)] = window;
    --depth;
}

} // namespace reference
