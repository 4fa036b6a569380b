/*
 * Maps property numbers onto the media core and a few stored settings. The file name and start
 * position are only stored when written; the Command write hands them to the core, so they must be
 * set first. Numbers without a meaning here are kept and read back as written.
 */
#include "platform/media/fxsnd.h"

#include <algorithm>

namespace plat {

FxSnd::FxSnd(QObject *parent) : QObject(parent), m_core(false)
{
    connect(&m_core, &MediaCore::playingEnded, this, [this](bool) {
        // Checked now and again at delivery: a notification switched off in between is dropped,
        // and one switched on after the end is not raised.
        if (!m_notify)
            return;
        // Delivered through the event pump, as the player's notifications always were:
        // the handler never runs inside the command that stopped the sound.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_notify && onStatusChange)
                    onStatusChange();
            },
            Qt::QueuedConnection);
    });
}

QVariant FxSnd::prop(int number) const
{
    switch (static_cast<SndProp>(number)) {
    case SndProp::FileName:
        return m_file;
    case SndProp::Command:
        return m_core.lastCommand();
    case SndProp::Position:
        return static_cast<int>(m_core.position());
    case SndProp::Mode:
        return m_core.mode();
    case SndProp::Length:
        return static_cast<int>(m_core.length());
    case SndProp::Volume:
        return m_volume;
    case SndProp::VolumeAvailable:
        return true;
    case SndProp::StartPosition:
        return static_cast<int>(m_start);
    case SndProp::StatusNotify:
        return m_notify;
    case SndProp::Loop:
        return m_loop;
    }
    // An invalid QVariant for a number never written.
    return m_other.value(number);
}

bool FxSnd::setProp(int number, const QVariant &value)
{
    switch (static_cast<SndProp>(number)) {
    case SndProp::FileName:
        m_file = value.toString();
        return true;
    case SndProp::Command:
        // One start position serves both PlayFrom and SeekTo here, hence it is passed twice.
        return m_core.run(value.toInt(), m_file, m_start, m_start);
    case SndProp::Volume:
        // Values out of range are clamped, and the core gets a fraction: 13107 becomes 0.2.
        m_volume = std::clamp(value.toDouble(), 0.0, 65535.0);
        m_core.setVolume(m_volume / 65535.0);
        return true;
    case SndProp::StartPosition:
        m_start = std::max<qint64>(0, value.toLongLong());
        return true;
    case SndProp::StatusNotify:
        m_notify = value.toBool();
        return true;
    case SndProp::Loop:
        m_loop = value.toInt();
        m_core.setLoop(m_loop != 0);
        return true;
    case SndProp::Position:
    case SndProp::Mode:
    case SndProp::Length:
    case SndProp::VolumeAvailable:
        return false; // read-only
    }
    m_other.insert(number, value);
    return true;
}

} // namespace plat
