#pragma once
// Where the keyboard goes when the window holding it goes away.

namespace plat {

// The keyboard goes to the host's active form (the topmost visible, enabled one), to the
// control inside it that last had it. A hosted form that is hidden or unloaded while it
// holds the keyboard calls this, so the window under it in any stack gets it back (Qt
// would pass it along its focus chain, to the lecture screen under a stack of windows).
void giveKeyboardToActiveForm();

} // namespace plat
