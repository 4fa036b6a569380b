#pragma once
// Finding a program's window by class and title across processes. A window that carries
// a title registers (class, title) here; another process asks whether such a window
// exists (a second start of the main program, the start program waiting for it to end,
// the removal program). Each pair is a lock file, named after it, in a folder of the
// user's own ("kronav-<uid>" in XDG_RUNTIME_DIR or the temporary folder): the process
// that holds its lock owns the pair, and the lock ends with that process. Each account
// sees only its own programs, as each Windows session has its own windows.

#include <QString>

namespace plat {

// The window class shared by the main program's forms.
extern const QString kFormWindowClass; // "KronaviaForm"

// Registers a window of this process (counted: several forms may share one title).
void registerWindow(const QString &windowClass, const QString &title);
void unregisterWindow(const QString &windowClass, const QString &title);
// Registers a window only when no other live process holds one of that class and title:
// false, and nothing registered, when another does. Of two processes that claim at the
// same moment exactly one succeeds (the lock file decides, not a look beforehand). A
// claim is never given back; it ends with the process.
bool claimWindow(const QString &windowClass, const QString &title);
// True when a live process (this one included) holds a window of that class and title.
bool findWindow(const QString &windowClass, const QString &title);
// Gives back every window of this process: its lock files leave the
// temporary folder. The program's end runs it.
void releaseAllWindows();

} // namespace plat
