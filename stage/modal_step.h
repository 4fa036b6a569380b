#pragma once
// A full-screen window run as one step of the script. The reference windows (documents,
// persons, glossary, chronology, literature, additional texts, search) are shown without
// modality over the lecture screen, yet the command that opened them returns only when the
// user has left the window: the opener waits here.
//
// The exit-label contract every such window follows: it owns a control LExit whose Tag is
// the exit channel (empty while the window is in use; any text ends the step: "1" closed,
// "0" the search window, or a command line the opener runs next) and a full-screen
// background label FXPhon. Calling order in an opener: load and lay out the window, give
// FXPhon its picture, show the window, then RunFormModal (or WaitFormExit where the opener
// keeps the window for reuse).

#include "platform/forms/form.h"
#include "platform/runtime/runtime.h"

#include <QPointer>

namespace plat {
class ControlBase;
} // namespace plat

namespace stage {

// How long an unattended run (NonStop 1) leaves a visible window open.
constexpr int kUnattendedWindowMs = 600 * 1000;

// Clears exitLabel's Tag (a value left from before the wait never counts), sets the default
// pointer and polls every 10 ms until the Tag is not empty. With NonStop 1 a window that is
// visible when more than 600 s have passed ends the wait with the Tag still empty. Then the
// lecture screen's labels run again, FR_Photo comes to the top as it was before the window
// (its own background and pictures), and only then is the window hidden (it stays loaded).
// A window deleted during the wait ends it.
void WaitFormExit(plat::Form &window, plat::ControlBase &exitLabel);

// The same for a window class with the member LExit.
template <class F> void WaitFormExit(F &window) { WaitFormExit(window, *window.LExit); }

// WaitFormExit, then the window is unloaded and the caller's reference emptied (the next
// opening creates a fresh instance), and pending events run once.
template <class F> void RunFormModal(F *&window)
{
    if (!window)
        return;
    const QPointer<F> alive(window);
    WaitFormExit(*window);
    if (alive)
        plat::Form::Unload(alive.data());
    window = nullptr;
    plat::DoEvents();
}

} // namespace stage
