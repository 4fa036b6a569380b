#pragma once
// The sound player: one file at a time, driven through numbered properties and the
// media commands (property 3), raising its status event when playing stops while the
// status notification (property 21) is on.

#include "platform/media/mediacore.h"

#include <QHash>
#include <QObject>
#include <QVariant>
#include <functional>

namespace plat {

enum class SndProp : int {
    FileName = 2,         // String; empty = none
    Command = 3,          // write: run a MediaCmd; read: the last command
    Position = 8,         // ms, read
    Mode = 10,            // String, read: "playing" while it plays
    Length = 11,          // ms, read; 0 when nothing is open
    Volume = 13,          // 0..65535
    VolumeAvailable = 15, // Boolean, read: volume can be set
    StartPosition = 17,   // ms: where PlayFrom starts and SeekTo goes
    StatusNotify = 21,    // Boolean: raise statusChange when playing stops
    Loop = 22,            // Integer: not 0 = start again at the end
};

class FxSnd : public QObject {
    Q_OBJECT
public:
    explicit FxSnd(QObject *parent = nullptr);

    QVariant prop(int number) const;
    QVariant prop(SndProp p) const { return prop(static_cast<int>(p)); }
    // False when the write failed (a media command that failed; see lastError()).
    bool setProp(int number, const QVariant &value);
    bool setProp(SndProp p, const QVariant &value) { return setProp(static_cast<int>(p), value); }
    bool command(int cmd) { return setProp(SndProp::Command, cmd); }
    bool command(MediaCmd cmd) { return command(static_cast<int>(cmd)); }

    QString mode() const { return m_core.mode(); }
    QString lastError() const { return m_core.lastError(); }

    // The first event: playing has stopped while the status notification was on.
    std::function<void()> onStatusChange;

private:
    MediaCore m_core;
    QString m_file;
    double m_volume = 65535;
    qint64 m_start = 0;
    bool m_notify = false;
    int m_loop = 0;
    QHash<int, QVariant> m_other;
};

} // namespace plat
