#pragma once
// The hand-over from the program kronav32 to libkronavia.so. The program links Qt alone:
// it makes the application and shows its first frame (a black full-screen window) before
// the loader relocates and binds the library and runs its static initializers, then loads
// the library and calls this one function, found by name, which runs the start-up.

class QElapsedTimer;
class QWidget;

// The library the program loads, found along the program's RUNPATH as its linked
// libraries are, and the function it calls there.
inline constexpr char kProgramLibrary[] = "libkronavia.so";
inline constexpr char kProgramEntry[] = "kronav32Main";

// The start-up over the program's first frame: `firstWindow` is the black window on the
// screen, which the host takes the place of (it is deleted then), `started` the clock
// started when the process started; `passHeldNotices` hands what Qt said before the
// library was loaded to Qt's message handler, once the library's routing of Qt's notices
// is installed (expected ones go to the trace). Ends the process; never returns.
extern "C" [[noreturn]] void kronav32Main(QWidget *firstWindow, const QElapsedTimer &started,
                                          void (*passHeldNotices)());
