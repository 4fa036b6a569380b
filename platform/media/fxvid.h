#pragma once
// The video player: a widget placed in twips that shows one clip inside an optional
// bevel frame, driven through numbered properties and the media commands (property 34).
// Its Notify event comes every notification interval while the notification switch is
// on, and once more whenever a clip ends by itself (also when it ended early, could not
// be opened or never started), so no wait for the end of a clip can hang.

#include "platform/forms/control.h"
#include "platform/media/mediacore.h"
#include "platform/runtime/runtime.h"

#include <QHash>
#include <QVariant>
#include <QWidget>
#include <functional>

namespace plat {

enum class VidProp : int {
    SizeMode = 2,     // 0 clip at its own size, 1 control takes the clip's size at Open,
                      // 2 clip scaled to the control
    Prepare = 3,      // kept as written
    Position = 8,     // ms, read
    Length = 11,      // ms, read; 0 when nothing is open
    NotifyValue = 12, // read: 1 after the clip ended by itself, 4 after a command
                      // stopped it, 0 before either
    FrameStyle = 13,  // outer bevel: 0 none, 1 raised, 2 sunken
    EffectSpeed = 14, // kept as written
    EffectGrain = 15, // kept as written
    FrameLight = 18,  // outer bevel colours (red + 256 green + 65536 blue)
    FrameWidth = 19,  // outer bevel width, pixels
    FrameShadow = 21,
    FrameStyle2 = 24, // inner bevel: 0 none, 1 raised, 2 sunken
    FrameWidth2 = 25,
    FrameLight2 = 26,
    FrameShadow2 = 27,
    WandWidth = 28,      // kept as written
    NotifyInterval = 29, // ms, default 1000
    StartPosition = 30,  // ms, for PlayFrom
    SeekPosition = 31,   // ms, for SeekTo
    Mute = 32,           // Boolean
    FileName = 33,       // String; empty = no clip
    Command = 34,        // write: run a MediaCmd; read: the last command
    ClipWidth = 35,      // read: clip width in pixels plus both frames, 0 when none
    ClipHeight = 36,     // read: likewise the height
    Volume = 38,         // 0..65535
    Wand = 56,           // kept as written
    Effect = 57,         // kept as written
    SideClip = 67,       // kept as written
    WandColor = 69,      // kept as written
    NotifySwitch = 72,   // Boolean: Notify every interval while on
};

class FxVid : public QWidget, public ControlBase {
    Q_OBJECT
public:
    explicit FxVid(QWidget *parent = nullptr);

    QVariant prop(int number) const;
    QVariant prop(VidProp p) const { return prop(static_cast<int>(p)); }
    bool setProp(int number, const QVariant &value);
    bool setProp(VidProp p, const QVariant &value) { return setProp(static_cast<int>(p), value); }
    bool command(int cmd) { return setProp(VidProp::Command, cmd); }
    bool command(MediaCmd cmd) { return command(static_cast<int>(cmd)); }

    QString mode() const { return m_core.mode(); } // the named property Mode
    QString lastError() const { return m_core.lastError(); }
    // Place and size in twips, ZOrder, Refresh and the mouse events (onMouseDown: button
    // 1 left, 2 right, 4 middle; shift 1 Shift, 2 Ctrl, 4 Alt; x and y in twips) are those
    // of every control (ControlBase).

    // Total frame width on each side, in pixels.
    double frameWidth() const;

    // Events (empty = no handler). Notify: see above.
    std::function<void()> onNotify;
    // The sixth event: the player was clicked or took the focus.
    std::function<void()> onActivated;

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;

private:
    void updateTicks();
    void queueNotify();
    void raiseNotify();
    int intProp(VidProp p, int dflt = 0) const;

    MediaCore m_core;
    Timer m_tick;
    QString m_file;
    int m_sizeMode = 0;
    int m_notifyValue = 0;
    int m_interval = 1000;
    qint64 m_start = 0;
    double m_seek = 0;
    bool m_mute = false;
    double m_volume = 65535;
    bool m_switch = false;
    QHash<int, QVariant> m_other;
};

} // namespace plat
