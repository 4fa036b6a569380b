#pragma once
// The display modes of the screen, behind one interface: on X11 with RandR the modes of
// the primary output (a switch sets the output's mode and the X screen's size for the
// session); elsewhere (Wayland, no RandR, a headless platform) the current mode alone,
// which cannot be switched. Tests install their own list.

#include <QByteArray>
#include <QString>
#include <memory>

namespace startprog {

struct DisplayMode {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    int frequency = 0;
};

// "1024 x 768 (32 бит) , частота: 60"
QString DescribeMode(const DisplayMode &mode);

// Results of a switch, as the display settings give them.
enum ChangeResult : int { ChangeSuccessful = 0, ChangeRestart = 1, ChangeFailed = -1 };
// How a switch is asked for: tried for the session, then made the stored one.
enum ChangeKind : int { ChangeFullScreen = 4, ChangeUpdateStore = 1 };

class DisplayModes {
public:
    virtual ~DisplayModes() = default;
    // The mode in force; false when it cannot be read.
    virtual bool current(DisplayMode &mode) = 0;
    // Mode number n (0, 1, ...); false past the last one.
    virtual bool mode(int n, DisplayMode &mode) = 0;
    // Switches to mode number n (its size and depth are what is asked for).
    virtual int change(int n, ChangeKind kind) = 0;
};

// The modes in force: the test's while one is installed, else the platform's (made once).
DisplayModes &displayModes();
// Installs the modes tests see (not owned); nullptr gives the platform's back.
void setDisplayModes(DisplayModes *modes);

// The RandR modes of an X display (":1"; empty: $DISPLAY); nullptr when it cannot be opened
// or has no RandR 1.3.
std::unique_ptr<DisplayModes> makeRandrDisplayModes(const QByteArray &display = QByteArray());

} // namespace startprog
