/*
 * Shows a clip's current picture inside up to two bevels and reports its progress to the owner.
 * File name, start and seek position are only stored when written; the Command write passes them
 * to the media core, so they must be set before it. The core answers through signals, which set
 * the notify value, resize the control or repaint it. Notify reaches the handler in two ways, from
 * the interval timer and from a queued call after a clip ended by itself, both through
 * raiseNotify.
 */
#include "platform/media/fxvid.h"

#include "platform/forms/vb.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace plat {

namespace {

QColor rgbColor(const QVariant &v)
{
    // Red is the lowest byte: 255 is red, 65280 green, 16711680 blue. A colour never set converts
    // to 0, which is black.
    const qint64 c = v.toLongLong();
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

// A bevel of `width` pixels just inside r: light top-left and dark bottom-right when
// raised, the other way round when sunken.
void drawBevel(QPainter &p, QRect r, int width, bool raised, QColor light, QColor dark)
{
    const QColor tl = raised ? light : dark;
    const QColor br = raised ? dark : light;
    // Each turn draws one ring of one-pixel lines and moves inward, stopping early when the
    // rectangle is used up. The second colour is drawn last, so it owns the top-right and
    // bottom-left corners.
    for (int i = 0; i < width && r.width() > 0 && r.height() > 0; ++i) {
        p.setPen(tl);
        p.drawLine(r.left(), r.top(), r.right(), r.top());
        p.drawLine(r.left(), r.top(), r.left(), r.bottom());
        p.setPen(br);
        p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
        p.drawLine(r.right(), r.top(), r.right(), r.bottom());
        r.adjust(1, 1, -1, -1);
    }
}

} // namespace

FxVid::FxVid(QWidget *parent) : QWidget(parent), ControlBase(this), m_core(true)
{
    // Qt then does not clear the background, so paintEvent must fill the whole widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::ClickFocus);
    m_tick.onTick = [this] { raiseNotify(); };
    connect(&m_core, &MediaCore::playingEnded, this, [this](bool byItself) {
        // Set before the notification is queued, so that the handler can read it. A stop by
        // command records 4 and queues nothing.
        m_notifyValue = byItself ? 1 : 4;
        if (byItself)
            queueNotify();
        update();
    });
    connect(&m_core, &MediaCore::pictureChanged, this, qOverload<>(&QWidget::update));
    connect(&m_core, &MediaCore::opened, this, [this] {
        // The sizes read here already include the frames, so frame styles and widths must be set
        // before opening for the control to fit.
        if (m_sizeMode == 1) {
            setWidth(prop(VidProp::ClipWidth).toInt() * kTwipsPerPixel);
            setHeight(prop(VidProp::ClipHeight).toInt() * kTwipsPerPixel);
        }
        update();
    });
}

void FxVid::queueNotify()
{
    // Through the event pump: the handler closes the clip, which must not happen inside
    // the media framework's own signal.
    QMetaObject::invokeMethod(
        this, [this] { raiseNotify(); }, Qt::QueuedConnection);
}

void FxVid::raiseNotify()
{
    if (onNotify)
        onNotify();
}

int FxVid::intProp(VidProp p, int dflt) const { return m_other.value(static_cast<int>(p), dflt).toInt(); }

// A width counts only while its style is not 0: widths 4 and 2 with the inner style 0 give 4, not
// 6.
double FxVid::frameWidth() const
{
    double w = 0;
    if (intProp(VidProp::FrameStyle) != 0)
        w += m_other.value(static_cast<int>(VidProp::FrameWidth)).toDouble();
    if (intProp(VidProp::FrameStyle2) != 0)
        w += m_other.value(static_cast<int>(VidProp::FrameWidth2)).toDouble();
    return w;
}

QVariant FxVid::prop(int number) const
{
    switch (static_cast<VidProp>(number)) {
    case VidProp::SizeMode:
        return m_sizeMode;
    case VidProp::Position:
        return static_cast<int>(m_core.position());
    case VidProp::Length:
        return static_cast<int>(m_core.length());
    case VidProp::NotifyValue:
        return m_notifyValue;
    case VidProp::NotifyInterval:
        return m_interval;
    case VidProp::StartPosition:
        return static_cast<int>(m_start);
    case VidProp::SeekPosition:
        return m_seek;
    case VidProp::Mute:
        return m_mute;
    case VidProp::FileName:
        return m_file;
    case VidProp::Command:
        return m_core.lastCommand();
    case VidProp::ClipWidth:
    case VidProp::ClipHeight: {
        const QSize s = m_core.pictureSize();
        if (s.isEmpty())
            return 0;
        const int side = number == static_cast<int>(VidProp::ClipWidth) ? s.width() : s.height();
        // The frames count on both sides: a clip 320 pixels wide with frame widths 3 and 2 gives
        // 330.
        return static_cast<int>(std::lround(side + 2 * frameWidth()));
    }
    case VidProp::Volume:
        return m_volume;
    case VidProp::NotifySwitch:
        return m_switch;
    case VidProp::FrameStyle:
    case VidProp::FrameStyle2:
        return intProp(static_cast<VidProp>(number));
    default:
        break;
    }
    return m_other.value(number);
}

bool FxVid::setProp(int number, const QVariant &value)
{
    switch (static_cast<VidProp>(number)) {
    case VidProp::SizeMode:
        m_sizeMode = value.toInt();
        update();
        return true;
    case VidProp::NotifyInterval:
        m_interval = value.toInt();
        updateTicks();
        return true;
    case VidProp::StartPosition:
        m_start = std::max<qint64>(0, value.toLongLong());
        return true;
    case VidProp::SeekPosition:
        m_seek = value.toDouble();
        return true;
    case VidProp::Mute:
        m_mute = value.toBool();
        m_core.setMuted(m_mute);
        return true;
    case VidProp::FileName:
        m_file = value.toString();
        return true;
    case VidProp::Command: {
        const int cmd = value.toInt();
        const bool isPlayCommand = cmd == int(MediaCmd::Play) || cmd == int(MediaCmd::PlayFrom)
                                   || cmd == int(MediaCmd::PlayFromStart) || cmd == int(MediaCmd::Resume)
                                   || cmd == int(MediaCmd::OpenAndPlay);
        // Cleared before the command runs, so that a value set by playingEnded during it survives.
        // Commands outside this list leave the value alone.
        if (isPlayCommand || cmd == int(MediaCmd::Open) || cmd == int(MediaCmd::Close))
            m_notifyValue = 0;
        const bool ok = m_core.run(cmd, m_file, m_start, static_cast<qint64>(std::llround(m_seek)));
        update();
        return ok;
    }
    case VidProp::Volume:
        m_volume = std::clamp(value.toDouble(), 0.0, 65535.0);
        m_core.setVolume(m_volume / 65535.0);
        return true;
    case VidProp::NotifySwitch:
        m_switch = value.toBool();
        updateTicks();
        return true;
    case VidProp::Position:
    case VidProp::Length:
    case VidProp::NotifyValue:
    case VidProp::ClipWidth:
    case VidProp::ClipHeight:
        return false; // read-only
    default:
        break;
    }
    // Frame styles, widths and colours are kept here as well, hence the repaint.
    m_other.insert(number, value);
    update();
    return true;
}

void FxVid::updateTicks()
{
    // A negative interval becomes 0. A new interval does not start the ticks; the switch alone
    // decides that.
    m_tick.setInterval(std::max(0, m_interval));
    m_tick.setEnabled(m_switch);
}

void FxVid::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    const int outer = intProp(VidProp::FrameStyle)
                          ? static_cast<int>(std::lround(m_other.value(int(VidProp::FrameWidth)).toDouble()))
                          : 0;
    const int inner = intProp(VidProp::FrameStyle2)
                          ? static_cast<int>(std::lround(m_other.value(int(VidProp::FrameWidth2)).toDouble()))
                          : 0;
    // Outer 3 and inner 2 on a 100 x 80 control leave 90 x 70 at (5, 5).
    const QRect area = rect().adjusted(outer + inner, outer + inner, -(outer + inner), -(outer + inner));

    const QImage picture = m_core.picture();
    if (!picture.isNull() && !area.isEmpty()) {
        p.save();
        p.setClipRect(area);
        if (m_sizeMode == 2)
            p.drawImage(area, picture);
        else
            p.drawImage(area.topLeft(), picture);
        // Lifts the clipping, which would otherwise cut away the bevels drawn next.
        p.restore();
    }
    // Style 1 is drawn raised, any other value but 0 sunken.
    if (outer > 0)
        drawBevel(p, rect(), outer, intProp(VidProp::FrameStyle) == 1,
                  rgbColor(m_other.value(int(VidProp::FrameLight))),
                  rgbColor(m_other.value(int(VidProp::FrameShadow))));
    if (inner > 0)
        drawBevel(p, rect().adjusted(outer, outer, -outer, -outer), inner, intProp(VidProp::FrameStyle2) == 1,
                  rgbColor(m_other.value(int(VidProp::FrameLight2))),
                  rgbColor(m_other.value(int(VidProp::FrameShadow2))));
}

void FxVid::mousePressEvent(QMouseEvent *e)
{
    // MouseDown itself comes through the control's event relay.
    QWidget::mousePressEvent(e);
    // With the click focus policy, a click that also brings the focus passes through focusInEvent
    // too, so the handler can run twice for it.
    if (onActivated)
        onActivated();
}

void FxVid::focusInEvent(QFocusEvent *e)
{
    QWidget::focusInEvent(e);
    if (onActivated)
        onActivated();
}

} // namespace plat
