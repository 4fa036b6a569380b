#include "platform/fx/fxlabel.h"

#include "platform/forms/controls.h"
#include "platform/forms/vb.h"
#include "platform/runtime/runtime.h"
#include "platform/text/text.h"

#include <QFontMetricsF>
#include <QBackingStore>
#include <QPaintEngine>
#include <QPainter>
#include <QPaintEvent>
#include <QPointer>
#include <algorithm>
#include <cmath>
#include <vector>

namespace plat {

namespace {
constexpr int P(FxProp id) { return static_cast<int>(id); }

// Cuts a long text down to the lines that fall inside a label `height` pixels high,
// moving `place` to where the first of them stands in the whole text.
void visibleLines(int height, const QFont &font, int flags, QString &text, QRectF &place)
{
    // A text of its own lines, top-left, that is long: only the lines that can show are
    // handed to the painter, at the place the whole text would put them (every line one
    // line spacing below the one before), so a long biography scrolls at the cost of one
    // screenful. Short texts are drawn whole, as they always were.
    constexpr qsizetype kLongText = 20000;
    if (text.size() < kLongText || (flags & (Qt::TextWordWrap | Qt::AlignHCenter | Qt::AlignRight | Qt::AlignVCenter)))
        return;
    const qreal pitch = QFontMetricsF(font).lineSpacing();
    if (pitch <= 0)
        return;
    const qsizetype first = std::max<qsizetype>(0, static_cast<qsizetype>(std::floor(-place.top() / pitch)) - 1);
    const qsizetype last = static_cast<qsizetype>(std::ceil((height - place.top()) / pitch)) + 1;
    if (last < 0)
        return;
    // The start of the line after the one that begins at `at`; -1 past the last line.
    const auto nextLine = [&text](qsizetype at) {
        const qsizetype end = text.indexOf(u'\n', at);
        return end < 0 ? qsizetype(-1) : end + 1;
    };
    qsizetype from = 0;
    for (qsizetype line = 0; line < first && from >= 0; ++line)
        from = nextLine(from);
    if (from < 0) {
        text.clear();
        return;
    }
    qsizetype to = from;
    for (qsizetype line = first; line <= last && to >= 0; ++line)
        to = nextLine(to);
    text = to < 0 ? text.mid(from) : text.mid(from, to - from);
    place.translate(0, static_cast<qreal>(first) * pitch);
}

// Where a label draws its picture: at its place, or a mark picture at the left of a text
// line, centred in the label's height.
QRectF picturePlace(const QImage &pic, double x, double y, int placement, int labelHeight)
{
    if (placement >= 10)
        return QRectF(0, (labelHeight - pic.height()) / 2, pic.width(), pic.height());
    return QRectF(QPointF(x, y), pic.size());
}

// Frames of a running transition are drawn at most this often (about 60 a second).
constexpr int kFrameMs = 16;
} // namespace

FxLabel::FxLabel(QWidget *parent) : FxControl(parent)
{
    store(P(FxProp::DrawSwitch), true);
    store(P(FxProp::BackStyle), 0);
    store(P(FxProp::BackColor), 0xFFFFFF);
    store(P(FxProp::TextColor), 0);
    store(P(FxProp::ShadowColor), 0x808080);
    store(P(FxProp::Picture), pictureValue(QImage()));
    m_frameTimer = new Timer(this);
    m_frameTimer->onTick = [this] { frameTick(); };
    redraw();
}

FxLabel::~FxLabel() = default;

QVariant FxLabel::prop(FxProp id) const
{
    const QImage pic = Picture();
    switch (id) {
    case FxProp::PictureWidth:
        return pixelsToTwips(pic.width());
    case FxProp::PictureHeight:
        return pixelsToTwips(pic.height());
    default:
        return propValue(P(id));
    }
}

void FxLabel::Command(int id)
{
    if (id != P(FxProp::BackgroundCommand))
        return;
    // A background label takes its ground afresh from what lies beneath it now.
    m_beneath = grabScreen(false, false);
    redraw();
}

void FxLabel::setCaption(const QString &caption)
{
    m_caption = caption;
    changed();
    if (onCaptionChanged)
        onCaptionChanged();
}

void FxLabel::setWordWrap(bool on)
{
    m_wordWrap = on;
    redraw();
}

void FxLabel::propChanged(int id)
{
    switch (static_cast<FxProp>(id)) {
    case FxProp::Border1Width:
    case FxProp::Border2Width:
        // The label keeps whole pixels (halves to even).
        store(id, static_cast<int>(roundHalfEven(number(id))));
        break;
    case FxProp::MousePointer:
        applyFxPointer(static_cast<int>(number(id)));
        return;
    case FxProp::CaptureState:
        capture(static_cast<int>(number(id)));
        return;
    case FxProp::DrawSwitch:
        if (drawing()) {
            play(true);
            return;
        }
        // What the label would show now, had it been painted, is what it keeps.
        settle();
        // Frozen: the frame reached stays, the rest of the way is dropped, and so is an old
        // image taken after the last change had already drawn (a reveal takes one after
        // its instant draw); the next transition starts from what the label shows.
        m_fromCapture = QImage();
        if (m_frames)
            finish(kStop);
        return;
    case FxProp::Effect:
    case FxProp::Speed:
    case FxProp::Step:
        // From now on a change may play a transition, which starts from what the label
        // shows: changes left for later are drawn now, before the next one comes.
        settle();
        return;
    case FxProp::Notify:
    case FxProp::PrintHeight:
    case FxProp::PrintTop:
    case FxProp::PrintWidth:
    case FxProp::CaptureMode:
    case FxProp::WandSwitch:
    case FxProp::WandColor:
    case FxProp::WandWidth:
    case FxProp::UpdateArea:
    case FxProp::UpdateX:
    case FxProp::UpdateY:
    case FxProp::UpdateWidth:
    case FxProp::UpdateHeight:
        return; // stored for the next draw
    default:
        break;
    }
    changed();
}

void FxLabel::changed()
{
    if (!drawing())
        return;
    // While the label draws, a change plays the pending transition (callers that want a
    // plain change set the effect or the speed to 0 first).
    if (changesPlayTransitions())
        play(false);
    else
        redraw();
}

bool FxLabel::changesPlayTransitions() const
{
    const FxEffect effect = fxEffect(static_cast<int>(std::lround(number(P(FxProp::Effect)))));
    const FxTiming timing{number(P(FxProp::Speed)), static_cast<int>(std::lround(number(P(FxProp::Step)))), 1};
    return effect.family != FxFamily::None && !timing.instant();
}

void FxLabel::forgetShownImage()
{
    // Drawn anew from the same properties it is the same image: a label without an update
    // area shows its content as it stands once drawn at once. A running transition's frames,
    // an image drawn while the switch is off and one a transition would start from stay.
    if (isVisible() || !drawing() || m_frames || flag(P(FxProp::UpdateArea)) || changesPlayTransitions())
        return;
    m_shown = Shown();
    m_dirty = true;
    noteOpaque();
}

void FxLabel::geometryApplied() { redraw(); }

QRegion FxLabel::refreshRegion() const
{
    // Outside the image it shows the label is transparent: shown or painted again, it
    // changes nothing there (a slot is the size of the frame, its picture often a tenth).
    // A hidden label paints nothing: it is not drawn for the asking.
    if (!isVisible() || m_frames)
        return rect();
    const Shown shown = shownNow();
    if (shown.image.isNull())
        return rect();
    return QRegion(QRect(shown.at, shown.image.size()) & rect());
}

void FxLabel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The frames were made for the old size; a resize is no place for Notify. A label
    // resized while hidden gets its resize event only when it is shown, which is when a
    // transition starts: one of the size the frames have leaves the transition playing.
    if (m_frames && event->size() != m_frames->from().size())
        finish(kEndLater);
    if (drawing())
        redraw();
    noteOpaque();
}

QRect FxLabel::updateArea() const
{
    if (!flag(P(FxProp::UpdateArea)))
        return rect();
    const QRect area(static_cast<int>(number(P(FxProp::UpdateX))), static_cast<int>(number(P(FxProp::UpdateY))),
                     static_cast<int>(number(P(FxProp::UpdateWidth))),
                     static_cast<int>(number(P(FxProp::UpdateHeight))));
    return area & QRect(0, 0, std::max(1, width()), std::max(1, height()));
}

FxWand FxLabel::wand() const
{
    FxWand w;
    w.on = flag(P(FxProp::WandSwitch));
    w.width = static_cast<int>(number(P(FxProp::WandWidth)));
    w.color = vbColor(static_cast<int32_t>(number(P(FxProp::WandColor))));
    return w;
}

QImage FxLabel::shownImage() const { return wholeImage(shownNow()); }

FxLabel::Shown FxLabel::shownNow() const
{
    const_cast<FxLabel *>(this)->settle();
    if (!m_frames)
        return m_shown;
    return {m_frames->frame(m_timing.progressAt(runtime().elapsedMs() - m_startMs), wand()), QPoint(), false,
            QRegion()};
}

QImage FxLabel::wholeImage(const Shown &shown) const
{
    if (!shown.part || shown.image.isNull())
        return shown.image;
    QImage img = fxTransparentImage(QSize(std::max(1, width()), std::max(1, height())));
    QPainter p(&img);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(shown.at, shown.image);
    p.end();
    return img;
}

bool FxLabel::showsNothing() const
{
    const int backStyle = static_cast<int>(number(P(FxProp::BackStyle)));
    const bool picture = !Picture().isNull() && number(P(FxProp::PicturePlacement)) != 9;
    return backStyle != 1 && !(backStyle == 5 && !m_beneath.isNull()) && keptNothing() && !picture
           && m_caption.isEmpty() && number(P(FxProp::Border1Width)) <= 0 && number(P(FxProp::Border2Width)) <= 0;
}

FxLabel::Shown FxLabel::endImage(const FxTransitionFrames &frames)
{
    // The ground under a label of another back style, or under a picture that covers it
    // all, is not drawn again: 11 MB a slot at scale 3 are not kept for nothing.
    if (number(P(FxProp::BackStyle)) != 5 || pictureIsAll())
        m_beneath = QImage();
    // Without an update area the transition ends on the label's own image, which shares
    // a covering picture instead of holding a converted copy of it.
    if (!flag(P(FxProp::UpdateArea)))
        return showsNothing() ? Shown() : renderShown();
    return {frames.frame(frames.extent()), QPoint(), false, QRegion()}; // the last frame itself, not a copy
}

QImage FxLabel::blankIfNull(const QImage &image) const
{
    if (!image.isNull())
        return image;
    return fxTransparentImage(size());
}

void FxLabel::redraw()
{
    if (!drawing())
        return; // the shown image stays
    // Drawn once, when the label is next painted, grabbed or changes its drawing: a
    // picture command writes a few dozen properties in a row, and each render is an
    // image the size of the label.
    m_dirty = true;
    if (changesPlayTransitions())
        settle(); // the next change plays a transition from what shows now
    noteOpaque();
    update();
}

void FxLabel::settle()
{
    if (!m_dirty)
        return;
    m_dirty = false;
    if (m_frames) {
        m_frames->setTo(render());
    } else if (flag(P(FxProp::UpdateArea))) {
        // An immediate change keeps to the update area too.
        m_shown = {
            FxTransitionFrames(FxEffect(), blankIfNull(wholeImage(m_shown)), render(), updateArea()).finalImage(),
            QPoint(), false, m_shown.opaque - updateArea()};
    } else {
        m_shown = showsNothing() ? Shown() : renderShown();
    }
    noteOpaque();
}

void FxLabel::noteOpaque()
{
    // A label that paints every pixel of its rectangle (the background slot, the size of
    // the frame) tells the window so: the window's ground and the labels beneath are then
    // not painted under it, which cost a picture command more than the picture itself.
    // Content not yet drawn and a transition's frames count as not opaque.
    const bool all = !m_dirty && !m_frames && !m_shown.image.isNull() && (QRegion(rect()) - m_shown.opaque).isEmpty();
    if (testAttribute(Qt::WA_OpaquePaintEvent) != all)
        setAttribute(Qt::WA_OpaquePaintEvent, all);
}

void FxLabel::play(bool switchedOn)
{
    const int effectId = static_cast<int>(std::lround(number(P(FxProp::Effect))));
    const QRect area = updateArea();
    FxTiming timing;
    timing.speedMs = number(P(FxProp::Speed));
    timing.step = static_cast<int>(std::lround(number(P(FxProp::Step))));
    timing.extent = fxEffectExtent(fxEffect(effectId), area.size());
    const bool instant = fxEffect(effectId).family == FxFamily::None || timing.instant();
    // The old image of a transition: what capture state 1 took, else what the label shows
    // now. A capture serves one draw: an instant draw starts from the label's own image,
    // never from a grab, which is the whole screen of one moment and, shown outside an
    // update area, would hide every change made since in the layers below.
    const bool captured = !instant && !m_fromCapture.isNull();
    const bool drawnAsShown = !captured && !m_dirty && !m_frames;
    // An instant draw without an update area replaces the whole image: no old one needed.
    Shown from;
    if (!instant || flag(P(FxProp::UpdateArea)))
        from = captured ? Shown{m_fromCapture, QPoint(), false, QRegion()} : shownNow();
    QRect frameArea = area;
    // Where the frames may show anything: what the label showed, what it comes to show,
    // and the place of a grab taken as the old image.
    QRect framesBounds = rect();
    if (!instant && !flag(P(FxProp::UpdateArea))) {
        // A picture placed in a label the size of the frame (a slot) comes in over its own
        // place: an iris opens from the picture's middle, a wipe crosses the picture, not
        // the whole screen. Outside that place the label's own image does not change.
        const Shown own = captured ? shownNow() : from;
        const QRect before = ownBounds();
        frameArea = transitionArea(before);
        framesBounds = before | contentBounds() | (captured ? frameArea : QRect());
        if (captured && frameArea != rect())
            from =
                Shown{screenWithin(m_fromCapture, frameArea, blankIfNull(wholeImage(own))), QPoint(), false, QRegion()};
    }
    fxGiveBackBuffer(m_fromCapture); // kept for the next grab unless the old image is it
    if (instant) {
        // Effect 0, speed 0 and numbers outside the list (the callers report those) draw
        // at once; the end is still announced through the event loop.
        m_frames.reset();
        m_frameTimer->setEnabled(false);
        m_dirty = false;
        const bool same = drawnAsShown && flag(P(FxProp::UpdateArea)) && from.drawnFrom.picture != 0
                          && from.drawnFrom == pictureKey();
        m_shown = Shown(); // the old image is changed in place where nothing else holds it
        m_shown = instantImage(std::move(from), area);
        // Only the update area changed on screen when the old image was what it showed,
        // and nothing did when the same picture was drawn over itself.
        if (!same) {
            if (drawnAsShown && flag(P(FxProp::UpdateArea)))
                update(area);
            else
                update();
        }
        noteOpaque();
        if (switchedOn && flag(P(FxProp::Notify)))
            announceLater();
        return;
    }
    auto frames = std::make_unique<FxTransitionFrames>(fxEffect(effectId), wholeImage(from), render(),
                                                       frameArea); // none: transparent
    m_dirty = false;                                               // the frames head for the latest content
    timing.extent = frames->extent();
    m_frames = std::move(frames);
    m_framesBounds = framesBounds;
    m_timing = timing;
    m_startMs = runtime().elapsedMs();
    m_frameTimer->setEnabled(false);
    m_frameTimer->setInterval(static_cast<int>(std::clamp<int64_t>(m_timing.durationMs(), 1, kFrameMs)));
    m_frameTimer->setEnabled(true);
    noteOpaque();
    update();
}

FxLabel::Shown FxLabel::instantImage(Shown shown, const QRect &area)
{
    // The ground under a label of another back style, or under a picture that covers it
    // all, is not drawn again (as at the end of a transition).
    if (number(P(FxProp::BackStyle)) != 5 || pictureIsAll())
        m_beneath = QImage();
    if (!flag(P(FxProp::UpdateArea)))
        return showsNothing() ? Shown() : renderShown();
    // A picture drawn again over itself changes nothing (a clearing draws every other
    // slot in the cleared rectangle).
    if (shown.drawnFrom.picture != 0 && shown.drawnFrom == pictureKey())
        return shown;
    // Outside the area the old image stays: only the area is drawn, not the whole label
    // (a slot at scale 3 is 11 MB, and a picture command redraws every slot on screen).
    const QSize whole(std::max(1, width()), std::max(1, height()));
    if (shown.part) {
        // A part stays a part: the rest of the label stays transparent, so it holds only what is kept outside the area
        // and what the content draws inside it (the area is another slot's picture).
        const QRect all(QPoint(), whole);
        const QRect was = shown.image.isNull() ? QRect() : QRect(shown.at, shown.image.size());
        QRect drawn = area;
        if (onlyPicture() && !pictureIsAll()) {
            const QRectF place = picturePlace(Picture(), number(P(FxProp::PictureX)), number(P(FxProp::PictureY)),
                                              static_cast<int>(number(P(FxProp::PicturePlacement))), whole.height());
            drawn &= place.toAlignedRect().adjusted(-1, -1, 1, 1);
        } else if (showsNothing()) {
            drawn = QRect();
        }
        QRect bounds = ((QRegion(was) - area).boundingRect() | drawn) & all;
        if (bounds.isEmpty())
            bounds = QRect(0, 0, 1, 1);
        QImage img;
        if (bounds == was && shown.image.format() == QImage::Format_ARGB32_Premultiplied) {
            img = std::move(shown.image);
        } else {
            img = fxTransparentImage(bounds.size());
            if (!shown.image.isNull()) {
                QPainter p(&img);
                p.setCompositionMode(QPainter::CompositionMode_Source);
                p.drawImage(shown.at - bounds.topLeft(), shown.image);
            }
        }
        QPainter p(&img);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.translate(-bounds.topLeft());
        p.fillRect(area & bounds, Qt::transparent);
        if (!drawn.isEmpty())
            p.drawImage(drawn.topLeft(), renderPart(drawn));
        p.end();
        return {std::move(img), bounds.topLeft(), true, shown.opaque - area};
    }
    QImage from = std::move(shown.image);
    if (from.size() != whole) {
        QImage blank = fxTransparentImage(whole);
        if (!from.isNull())
            QPainter(&blank).drawImage(0, 0, from);
        from = blank;
    } else if (from.format() != QImage::Format_ARGB32_Premultiplied) {
        from = from.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    if (area.isEmpty())
        return {from, QPoint(), false, shown.opaque};
    const QImage part = renderPart(area);
    QPainter p(&from);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(area.topLeft(), part);
    p.end();
    return {from, QPoint(), false, shown.opaque - area};
}

void FxLabel::frameTick()
{
    if (!m_frames)
        return;
    const int64_t left = m_timing.durationMs() - (runtime().elapsedMs() - m_startMs);
    if (left <= 0) {
        finish(kEndNow);
        return;
    }
    // The last tick lands on the end itself, so Notify comes within a frame of it.
    m_frameTimer->setInterval(static_cast<int>(std::clamp<int64_t>(left, 1, kFrameMs)));
    update();
}

void FxLabel::finish(Ending how)
{
    settle(); // the target the frames head for is the label's latest content
    m_shown = how == kStop ? Shown{shownImage(), QPoint(), false, QRegion()} : endImage(*m_frames);
    m_frames.reset();
    m_frameTimer->setEnabled(false);
    noteOpaque();
    update();
    if (how == kEndLater && flag(P(FxProp::Notify)))
        announceLater();
    else if (how == kEndNow && flag(P(FxProp::Notify)) && onNotify)
        onNotify();
}

void FxLabel::announceLater()
{
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (flag(P(FxProp::Notify)) && onNotify)
                onNotify();
        },
        Qt::QueuedConnection);
}

QImage FxLabel::screenWithin(const QImage &screen, const QRect &area, const QImage &own) const
{
    QImage from = own.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter p(&from);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(area.topLeft(), screen, area);
    p.end();
    return from;
}

QRect FxLabel::ownBounds() const
{
    if (m_frames)
        return m_framesBounds;
    if (m_shown.image.isNull())
        return QRect();
    return m_shown.part ? QRect(m_shown.at, m_shown.image.size()) : rect();
}

QRect FxLabel::contentBounds() const
{
    if (showsNothing())
        return QRect();
    if (!onlyPicture() || pictureIsAll())
        return rect();
    return picturePlace(Picture(), number(P(FxProp::PictureX)), number(P(FxProp::PictureY)),
                        static_cast<int>(number(P(FxProp::PicturePlacement))), height())
               .toAlignedRect()
           & rect();
}

QRect FxLabel::transitionArea(const QRect &old) const
{
    if (!onlyPicture() || pictureIsAll())
        return rect();
    // What the label showed of its own goes the same way (an old picture elsewhere in it).
    const QRect area = contentBounds() | old;
    return area.isEmpty() ? rect() : area;
}

void FxLabel::takeScreenAsOldImage()
{
    const QImage own = blankIfNull(shownImage());
    const QImage from = screenWithin(grabScreen(true, true), updateArea(), own);
    if (m_frames) {
        m_frames->setFrom(from);
        m_framesBounds |= updateArea();
    } else {
        m_fromCapture = from;
    }
}

void FxLabel::capture(int state)
{
    if (state == 1) {
        // Before a change: what the screen shows here becomes the old image of the
        // transition (also of one that has just started) and the ground of back style 5.
        // The grab it replaces is handed back first, so that this one can reuse it.
        if (!m_frames)
            fxGiveBackBuffer(m_fromCapture);
        // Where the label shows nothing over its parent's bare ground (a window's background
        // label before the window first shows), the frames' transparent old pixels show that
        // very ground: the old image is a transparent one whose pages are never paid for,
        // not a copy of the ground (11 MB of one colour at scale 3). The ground of back style
        // 5 stays a grab: it is kept, and the parent's ground may change meanwhile.
        const bool above = flag(P(FxProp::CaptureMode));
        const bool bare = !m_frames && number(P(FxProp::BackStyle)) != 5 && onlyGroundBeneath(above);
        const QImage screen = bare ? fxTransparentImage(size()) : grabScreen(true, above);
        // Only back style 5 draws the ground: a slot's capture is not kept as one too.
        if (number(P(FxProp::BackStyle)) == 5)
            m_beneath = screen;
        else
            m_beneath = QImage();
        if (m_frames) {
            // A transition over a picture's own place takes the screen there only: outside
            // it the label's own image stays as it is.
            const QRect area = m_frames->area();
            const bool ownPlace = !flag(P(FxProp::UpdateArea)) && area != rect();
            m_frames->setFrom(ownPlace ? screenWithin(screen, area, m_frames->from()) : screen);
            if (!ownPlace)
                m_framesBounds = rect();
        } else {
            m_fromCapture = screen; // only a transition starts from it: no need to know where it is opaque
        }
    } else if (state == 2) {
        m_beneath = QImage();
        m_fromCapture = QImage();
        m_kept = QImage();
        m_keptPicture = QImage();
    } else if (state == 3) {
        // The picture as it is placed now stays under the pictures the label gets next:
        // a picture prepared in a hidden slot comes into view with the next one shown.
        const QImage pic = Picture();
        if (pic.isNull())
            return;
        const QPointF at(number(P(FxProp::PictureX)), number(P(FxProp::PictureY)));
        if (keptNothing()) {
            // One kept picture is drawn where it was placed, not copied into an image of
            // the label's size (a slot is the size of the frame).
            m_keptPicture = pic;
            m_keptAt = at;
            return;
        }
        if (m_kept.isNull()) {
            m_kept = fxTransparentImage(size());
            QPainter(&m_kept).drawImage(m_keptAt, m_keptPicture);
            m_keptPicture = QImage();
        }
        QPainter p(&m_kept);
        p.drawImage(at, pic);
    } else if (state == 4) {
        // What the label shows, over what lies beneath it (the whole stage under it with
        // property 102), becomes its own picture, transparent parts included. Content
        // that covers the label hides what lies beneath: then nothing is grabbed.
        QImage out = render();
        if (opaque(out, opaquePicture())) {
            // Every pixel's alpha is full: the same bits are the opaque format's.
            if (out.format() == QImage::Format_ARGB32_Premultiplied)
                out.reinterpretAsFormat(QImage::Format_RGB32);
        } else {
            QImage content = std::move(out);
            out = grabScreen(false, flag(P(FxProp::CaptureMode)));
            QPainter p(&out);
            p.drawImage(0, 0, content);
        }
        out.convertTo(QImage::Format_RGB32); // in place: no second image of the label's size
        store(P(FxProp::Picture), pictureValue(out));
        store(P(FxProp::PictureX), 0);
        store(P(FxProp::PictureY), 0);
        store(P(FxProp::Transparent), false);
        redraw();
    }
}

bool FxLabel::opaque(const QImage &img, const QRect &known)
{
    if (!img.hasAlphaChannel())
        return true;
    if (img.format() != QImage::Format_ARGB32_Premultiplied && img.format() != QImage::Format_ARGB32)
        return false;
    const int width = img.width();
    const int height = img.height();
    const QRect skip = known & img.rect();
    const auto opaqueSpan = [](const QRgb *line, int from, int to) {
        QRgb all = 0xFF000000u;
        for (int x = from; x < to; ++x)
            all &= line[x];
        return (all & 0xFF000000u) == 0xFF000000u;
    };
    for (int y = 0; y < height; ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        const bool skipping = !skip.isEmpty() && y >= skip.top() && y <= skip.bottom();
        if (!skipping ? !opaqueSpan(line, 0, width)
                      : !opaqueSpan(line, 0, skip.left()) || !opaqueSpan(line, skip.right() + 1, width))
            return false;
    }
    return true;
}

QRect FxLabel::opaquePicture() const
{
    // Drawn with nothing but whole-pixel moves, an opaque picture replaces every pixel it
    // covers, whatever was drawn there before; what is drawn over it stays opaque.
    const QImage pic = Picture();
    const int placement = static_cast<int>(number(P(FxProp::PicturePlacement)));
    const QPointF at(number(P(FxProp::PictureX)), number(P(FxProp::PictureY)));
    const QPoint whole = at.toPoint();
    if (pic.isNull() || pic.hasAlphaChannel() || placement == 9 || placement >= 10 || flag(P(FxProp::Transparent))
        || QPointF(whole) != at)
        return QRect();
    return QRect(whole, pic.size()) & rect();
}

bool FxLabel::pictureIsAll() const
{
    const QImage pic = Picture();
    const int placement = static_cast<int>(number(P(FxProp::PicturePlacement)));
    const auto noBand = [this](FxProp width, FxProp style) { return number(P(width)) <= 0 || number(P(style)) == 0; };
    return !pic.isNull() && !pic.hasAlphaChannel() && pic.size() == size() && placement != 9 && placement < 10
           && number(P(FxProp::PictureX)) == 0 && number(P(FxProp::PictureY)) == 0 && !flag(P(FxProp::Transparent))
           && keptNothing() && m_caption.isEmpty() && noBand(FxProp::Border1Width, FxProp::Border1Style)
           && noBand(FxProp::Border2Width, FxProp::Border2Style);
}

bool FxLabel::onlyPicture() const
{
    const int backStyle = static_cast<int>(number(P(FxProp::BackStyle)));
    const auto noBand = [this](FxProp width, FxProp style) { return number(P(width)) <= 0 || number(P(style)) == 0; };
    return backStyle != 1 && !(backStyle == 5 && !m_beneath.isNull()) && keptNothing() && m_caption.isEmpty()
           && !Picture().isNull() && number(P(FxProp::PicturePlacement)) != 9
           && noBand(FxProp::Border1Width, FxProp::Border1Style) && noBand(FxProp::Border2Width, FxProp::Border2Style);
}

FxLabel::PictureKey FxLabel::pictureKey() const
{
    if (!pictureIsAll() && !onlyPicture())
        return {};
    return {Picture().cacheKey(),
            QPointF(number(P(FxProp::PictureX)), number(P(FxProp::PictureY))),
            static_cast<int>(number(P(FxProp::PicturePlacement))),
            flag(P(FxProp::Transparent)),
            static_cast<int>(number(P(FxProp::TransparentColor))),
            size()};
}

FxLabel::Shown FxLabel::renderShown() const
{
    if (pictureIsAll())
        return {render(), QPoint(), false, QRegion(0, 0, width(), height()), pictureKey()};
    if (!onlyPicture())
        return {render(), QPoint(), false, QRegion()};
    const QRect whole(0, 0, std::max(1, width()), std::max(1, height()));
    const QImage pic = Picture();
    const QRectF place = picturePlace(pic, number(P(FxProp::PictureX)), number(P(FxProp::PictureY)),
                                      static_cast<int>(number(P(FxProp::PicturePlacement))), whole.height());
    // An opaque picture on whole pixels is shown as it is, not copied, also where it runs
    // past the label's edges (a framed picture at scale 3 often does): whatever draws it
    // draws within the label.
    const QRect exact = place.toRect();
    if (QRectF(exact) == place && whole.intersects(exact) && !pic.hasAlphaChannel() && !flag(P(FxProp::Transparent)))
        return {pic, exact.topLeft(), true, QRegion(exact & whole), pictureKey()};
    // Elsewhere drawn as render() draws it, in the pixels it can touch.
    QRect bounds = place.toAlignedRect().adjusted(-1, -1, 1, 1) & whole;
    if (bounds.isEmpty())
        bounds = QRect(0, 0, 1, 1);
    return {renderPart(bounds), bounds.topLeft(), true, QRegion(), pictureKey()};
}

QImage FxLabel::render() const
{
    // An opaque picture that fills the label hides all else: it is what the label shows,
    // shared rather than drawn into a copy (a background at scale 3 is 11 MB).
    if (pictureIsAll())
        return Picture();
    return renderPart(QRect(0, 0, std::max(1, width()), std::max(1, height())));
}

QImage FxLabel::renderPart(const QRect &part) const
{
    // The label's content within `part` only: an image of the part's size, drawn in the
    // label's own coordinates. Where an opaque picture covers it the old pixels of a
    // reused buffer never show: only the rest is cleared (a framed picture at scale 3 is
    // several megabytes, and clearing it first doubled its writes).
    QImage img = fxTakeBuffer(part.size());
    const QRect cover = opaquePicture();
    const QRegion around = QRegion(part) - cover;
    QPainter p(&img);
    p.translate(-part.topLeft());
    p.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect &r : around)
        p.fillRect(r, Qt::transparent);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    const QRect whole(0, 0, std::max(1, width()), std::max(1, height()));
    const int backStyle = static_cast<int>(number(P(FxProp::BackStyle)));
    if (backStyle == 1) {
        for (const QRect &r : around)
            p.fillRect(r, vbColor(static_cast<int32_t>(number(P(FxProp::BackColor)))));
    } else if (backStyle == 5 && !m_beneath.isNull())
        p.drawImage(0, 0, m_beneath);
    QImage pic = Picture();
    const int placement = static_cast<int>(number(P(FxProp::PicturePlacement)));
    const QPointF picAt(number(P(FxProp::PictureX)), number(P(FxProp::PictureY)));
    // The frame label keeps its picture and gets the same one at the same place: the
    // opaque picture on top hides the kept one wholly, which is not drawn first.
    const bool keptHidden = !m_keptPicture.isNull() && !pic.isNull() && placement != 9 && placement < 10
                            && !flag(P(FxProp::Transparent)) && !pic.hasAlphaChannel() && picAt == m_keptAt
                            && pic.size() == m_keptPicture.size();
    if (!m_kept.isNull())
        p.drawImage(0, 0, m_kept);
    else if (!m_keptPicture.isNull() && !keptHidden)
        p.drawImage(m_keptAt, m_keptPicture);

    if (!pic.isNull() && placement != 9) {
        if (flag(P(FxProp::Transparent))) {
            pic = pic.convertToFormat(QImage::Format_ARGB32);
            const QRgb key = vbColor(static_cast<int32_t>(number(P(FxProp::TransparentColor)))).rgb() & 0xFFFFFF;
            for (int y = 0; y < pic.height(); ++y) {
                QRgb *line = reinterpret_cast<QRgb *>(pic.scanLine(y));
                for (int x = 0; x < pic.width(); ++x)
                    if ((line[x] & 0xFFFFFF) == key)
                        line[x] = 0;
            }
        }
        if (placement >= 10) // a mark picture at the left of a text line
            p.drawImage(0, (whole.height() - pic.height()) / 2, pic);
        else
            p.drawImage(picAt, pic);
    }

    FxBand first, second;
    first.width = static_cast<int>(number(P(FxProp::Border1Width)));
    first.style = static_cast<int>(number(P(FxProp::Border1Style)));
    first.one = vbColor(static_cast<int32_t>(number(P(FxProp::Border1Color1))));
    first.two = vbColor(static_cast<int32_t>(number(P(FxProp::Border1Color2))));
    second.width = static_cast<int>(number(P(FxProp::Border2Width)));
    second.style = static_cast<int>(number(P(FxProp::Border2Style)));
    second.one = vbColor(static_cast<int32_t>(number(P(FxProp::Border2Color1))));
    second.two = vbColor(static_cast<int32_t>(number(P(FxProp::Border2Color2))));
    drawFxBands(p, whole, first, second);

    if (!m_caption.isEmpty())
        drawText(p);
    return img;
}

// The caption as the label lays it out: with which font, where and how it is drawn.
struct FxLabel::CaptionLayout {
    QFont font;
    QString text; // the lines that can show
    QRectF place;
    int flags = 0;
    bool oneLine = false; // an unwrapped left-aligned line, drawn from m_line
};

FxLabel::CaptionLayout FxLabel::captionLayout() const
{
    CaptionLayout c;
    c.font = font();
    if (flag(P(FxProp::LinkLook)))
        c.font.setUnderline(true);
    QRect area = rect().adjusted(static_cast<int>(number(P(FxProp::TextOffsetX))),
                                 static_cast<int>(number(P(FxProp::TextOffsetY))), 0, 0);
    const int align = static_cast<int>(number(P(FxProp::Alignment)));
    // An unwrapped left-aligned line runs on from its offset, whatever is left of the
    // label's width (a running line starts right of the label's edge).
    if (!m_wordWrap && align != 6 && align != 1)
        area.setWidth(std::max(area.width(), 1 << 20));
    c.flags = m_wordWrap ? int(Qt::TextWordWrap) : 0;
    c.flags |= align == 6   ? (Qt::AlignHCenter | Qt::AlignVCenter)
               : align == 1 ? (Qt::AlignRight | Qt::AlignTop)
                            : (Qt::AlignLeft | Qt::AlignTop);
    c.text = displayLines(m_caption);
    c.place = QRectF(area);
    visibleLines(height(), c.font, c.flags, c.text, c.place);
    c.oneLine = !m_wordWrap && align != 6 && align != 1 && !c.text.contains(QLatin1Char('\n'));
    if (c.oneLine && (m_line.text() != c.text || m_lineFont != c.font)) {
        m_line.setTextFormat(Qt::PlainText);
        m_line.setPerformanceHint(QStaticText::AggressiveCaching);
        m_line.setText(c.text);
        m_line.prepare(QTransform(), c.font);
        m_lineFont = c.font;
    }
    return c;
}

void FxLabel::drawCaption(QPainter &q, const CaptionLayout &c, int dx, int dy) const
{
    if (c.oneLine)
        q.drawStaticText(c.place.topLeft() + QPointF(dx, dy), m_line);
    else
        q.drawText(c.place.translated(dx, dy), c.flags, c.text);
}

void FxLabel::drawText(QPainter &p) const
{
    const CaptionLayout c = captionLayout();
    p.setFont(c.font);
    const QColor shadow = vbColor(static_cast<int32_t>(number(P(FxProp::ShadowColor))));
    const QColor ink = vbColor(static_cast<int32_t>(number(P(FxProp::TextColor))));
    const int style = static_cast<int>(number(P(FxProp::Text3D)));
    if (style == 4 || style == 5 || style == 6) {
        drawShadowUnderLetters(p, c, ink, shadow, style);
        return;
    }
    if (style == 1 || style == 2) { // raised, inset
        p.setPen(style == 1 ? Qt::white : shadow);
        drawCaption(p, c, -1, -1);
        p.setPen(style == 1 ? shadow : Qt::white);
        drawCaption(p, c, 1, 1);
    }
    p.setPen(ink);
    drawCaption(p, c, 0, 0);
}

void FxLabel::drawShadowUnderLetters(QPainter &p, const CaptionLayout &c, const QColor &ink, const QColor &shadow,
                                     int style) const
{
    // The shadow lies under the letters: it is cut away wherever a letter covers the
    // label at all, so a thin letter's smoothed edge blends with the picture beneath,
    // never with its own dark shadow (which made the shadow look drawn over the text).
    QImage letters = fxTransparentImage(size());
    QImage under = fxTransparentImage(size());
    QPainter lp(&letters);
    lp.setFont(c.font);
    lp.setPen(ink);
    drawCaption(lp, c, 0, 0);
    lp.end();
    QPainter sp(&under);
    sp.setFont(c.font);
    sp.setPen(shadow);
    if (style == 6) { // a block: the letters repeated down to the block's depth
        for (int d = static_cast<int>(number(P(FxProp::BlockDepth))); d >= 1; --d)
            drawCaption(sp, c, d, d);
    } else {
        drawCaption(sp, c, static_cast<int>(number(P(FxProp::ShadowX))), static_cast<int>(number(P(FxProp::ShadowY))));
    }
    sp.end();
    for (int y = 0; y < under.height(); ++y) {
        const QRgb *l = reinterpret_cast<const QRgb *>(letters.constScanLine(y));
        QRgb *u = reinterpret_cast<QRgb *>(under.scanLine(y));
        for (int x = 0; x < under.width(); ++x)
            if (qAlpha(l[x]) != 0)
                u[x] = 0;
    }
    p.drawImage(0, 0, under);
    p.drawImage(0, 0, letters);
}

std::vector<FxLabel::GrabLayer> FxLabel::grabLayers(bool self, bool above) const
{
    // What is drawn, bottom to top: the parent's ground, the siblings beneath, this label
    // (when `self`), the siblings above (when `above`).
    const QRect mine = geometry();
    std::vector<GrabLayer> layers{{nullptr, QRegion(mine)}};
    QWidget *parent = parentWidget();
    for (QObject *o : parent->children()) {
        auto *w = qobject_cast<QWidget *>(o);
        if (!w || w->isWindow())
            continue;
        if (w == this) {
            if (self && !isHidden())
                layers.push_back({w, QRegion(mine)});
            if (!above)
                break;
            continue;
        }
        const QRect inter = w->geometry() & mine;
        if (!w->isHidden() && !inter.isEmpty())
            layers.push_back({w, QRegion(inter)});
    }
    return layers;
}

bool FxLabel::onlyGroundBeneath(bool above) const
{
    // The parent fills its ground under its children on screen as a grab draws it (a form);
    // nothing else would be drawn: no sibling overlaps and the label itself shows nothing.
    const QWidget *parent = parentWidget();
    if (!parent || !parent->autoFillBackground())
        return false;
    const std::vector<GrabLayer> layers = grabLayers(true, above);
    return std::all_of(layers.begin() + 1, layers.end(),
                       [this](const GrabLayer &l) { return l.widget == this && shownNow().image.isNull(); });
}

QImage FxLabel::grabScreen(bool self, bool above) const
{
    // A slot's grab is the size of the frame (11 MB at scale 3) and a picture command
    // takes one: into a buffer an earlier grab or transition handed back.
    QImage img = fxTakeBuffer(QSize(std::max(1, width()), std::max(1, height())));
    QWidget *parent = parentWidget();
    if (!parent) {
        img.fill(Qt::transparent);
        return img;
    }
    const QRect mine = geometry();
    // Each layer draws only what no label over it covers opaquely: the background slot
    // alone fills the frame, and drawing it whole under the pictures, on the parent's
    // ground, cost a picture command more than the picture itself.
    std::vector<GrabLayer> layers = grabLayers(self, above);
    QRegion covered;
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
        it->clip -= covered;
        auto *label = qobject_cast<FxLabel *>(it->widget);
        if (label && !label->m_frames) // a transition's frame is not known to be opaque anywhere
            covered += label->shownNow().opaque.translated(label->pos());
    }
    // Where everything is drawn over opaquely, the buffer's old pixels need no clearing.
    if (!(QRegion(mine) - covered).isEmpty())
        img.fill(Qt::transparent);
    QPainter p(&img);
    for (const GrabLayer &layer : layers) {
        if (layer.clip.isEmpty())
            continue;
        // render() puts the corner of the region's bounding rectangle at the offset.
        const QPoint at = layer.clip.boundingRect().topLeft() - mine.topLeft();
        if (!layer.widget) {
            parent->render(&p, at, layer.clip, QWidget::DrawWindowBackground);
        } else if (layer.widget == this) {
            const Shown shown = shownNow();
            p.save();
            p.setClipRegion(layer.clip.translated(-mine.topLeft()));
            p.drawImage(shown.at, shown.image);
            p.restore();
        } else {
            // Without the window background: a sibling's transparent parts stay transparent
            // (with it, a label the size of the frame would paint the whole frame over).
            QWidget *w = layer.widget;
            w->render(&p, at, layer.clip.translated(-w->pos()), QWidget::DrawChildren);
        }
    }
    return img;
}

void FxLabel::paintEvent(QPaintEvent *event)
{
    // A running transition draws the frame of the current time on the Runtime clock, so
    // a slow paint never holds the lecture back. Only the part asked for is drawn.
    QPainter p(this);
    const Shown shown = shownNow();
    QRegion part = event->region() & QRect(shown.at, shown.image.size());
    // On the window's own backing store the labels above are painted over this one in
    // the same pass: what they cover opaquely is not drawn here first (ten slots of the
    // size of the frame, one over the other, were each drawn whole). A grab of this label
    // alone (QWidget::render) draws it all.
    QBackingStore *store = window()->backingStore();
    if (store && p.paintEngine() && p.paintEngine()->paintDevice() == store->paintDevice())
        part -= coveredAbove();
    for (const QRect &r : part)
        p.drawImage(r.topLeft(), shown.image, r.translated(-shown.at));
}

QRegion FxLabel::coveredAbove() const
{
    QRegion covered;
    const QWidget *parent = parentWidget();
    if (!parent)
        return covered;
    bool above = false;
    for (QObject *o : parent->children()) {
        if (o == this) {
            above = true;
            continue;
        }
        auto *l = qobject_cast<FxLabel *>(o);
        if (!above || !l || l->isWindow() || l->isHidden() || l->m_frames)
            continue; // a transition's frame is not known to be opaque anywhere
        covered += l->shownNow().opaque.translated(l->pos() - pos());
    }
    return covered;
}

void FxLabel::copyFrom(const FxLabel &o)
{
    copyBaseFrom(o);
    for (int id : {1,  3,  9,  11, 12, 13, 14, 16, 17, 18, 19, 24, 25,  26,
                   27, 31, 32, 33, 34, 36, 41, 42, 46, 60, 93, 94, 101, 102})
        store(id, o.propValue(id));
    onNotify = o.onNotify;
    onCaptionChanged = o.onCaptionChanged;
    m_caption = o.m_caption;
    m_wordWrap = o.m_wordWrap;
    redraw();
}

} // namespace plat
