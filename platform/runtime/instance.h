#pragma once
// Finding a program's window by class and title across processes. A window that carries
// a title registers (class, title) here; another process asks whether such a window
// exists (a second start of the main program, the start program waiting for it to end,
// the removal program). Each pair is a lock file, named after it, in a folder of the
// user's own ("kronav-<uid>" in XDG_RUNTIME_DIR, else the temporary folder, else the
// settings folder: the first where it can be made): the process that holds its lock owns
// the pair, and the lock ends with that process. A look searches every one of these places. Each account
// sees only its own programs, as each Windows session has its own windows.

#include <QString>
#include <QStringList>

namespace plat {

// The window class shared by the main program's forms.
extern const QString kFormWindowClass; // "KronaviaForm"

// Registers a window of this process (counted: several forms may share one title).
void registerWindow(const QString &windowClass, const QString &title);
void unregisterWindow(const QString &windowClass, const QString &title);
enum class WindowClaim {
    Claimed,
    HeldElsewhere, // another live process holds a window of that class and title
    NoLockPlace,   // no lock file can be made in any of lockPlaces(): a second start could not be told
};
// Registers a window only when no other live process holds one of that class and title
// and its lock can be had: nothing is registered otherwise. Of two processes that claim at
// the same moment exactly one succeeds (the lock file decides, not a look beforehand). A
// claim is never given back; it ends with the process.
WindowClaim claimWindow(const QString &windowClass, const QString &title);
// The account's lock folders in the order they are tried (for a message when none serves).
QStringList lockPlaces();
// True when a live process (this one included) holds a window of that class and title.
bool findWindow(const QString &windowClass, const QString &title);
// Gives back every window of this process: its lock files leave the
// temporary folder. The program's end runs it.
void releaseAllWindows();

} // namespace plat
