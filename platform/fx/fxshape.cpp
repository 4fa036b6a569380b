/*
 * Shows either a region outline read from a file or a picture, and can compose that picture with
 * borders and a shadow. Setting the region file and number reads the outline, which serves
 * painting, and a path built from it, which serves the pointer test. Capture state 4 replaces the
 * stored picture with the composed one, which painting then draws as it stands. An outline, or
 * shape 16, takes precedence over the picture when painting.
 */
#include "platform/fx/fxshape.h"

#include "platform/files/paths.h"
#include "platform/forms/vb.h"
#include "platform/text/text.h"

#include <QFile>
#include <QPainter>
#include <QPainterPath>

namespace plat {

namespace {
constexpr int P(FxShapeProp id) { return static_cast<int>(id); }
constexpr int kHeaderSize = kRegionHeaderSize;
constexpr int kRecordHead = kRegionRecordHead;

// Reads a signed little-endian value: bytes 34 12 (hex) give 4660, FF FF gives -1. The unsigned
// casts keep a high low byte from sign-extending into the upper half. The caller must have checked
// that two bytes exist at this place.
int16_t le16(const QByteArray &d, qsizetype at)
{
    return static_cast<int16_t>(static_cast<unsigned char>(d[at]) | (static_cast<unsigned char>(d[at + 1]) << 8));
}

// Returns false so that a caller can clear the outline, report the code and leave in one
// statement; error may be null.
bool fail(QPolygon &outline, int *error, int code)
{
    outline.clear();
    if (error)
        *error = code;
    return false;
}
} // namespace

// Walks the records in sequence, since each one's length depends on its point count. An early
// return keeps the header and the records read so far but never reaches the line that sets whole.
RegionFileData parseRegionFile(const QByteArray &d)
{
    RegionFileData out;
    if (d.size() < kHeaderSize)
        return out;
    out.header = true;
    out.tag = d.left(7);
    out.count = le16(d, 7);
    out.second = le16(d, 9);
    out.width = le16(d, 11);
    out.height = le16(d, 13);
    out.picture = d.mid(15, 256);
    qsizetype at = kHeaderSize;
    const int count = out.countInUse();
    for (int i = 0; i < count; ++i) {
        if (at + kRecordHead > d.size())
            return out;
        const int points = le16(d, at + 38);
        // Checked before any point is read: three points need 12 bytes after the record head. The
        // count is signed, so a damaged one can be negative.
        if (points < 0 || points > kMaxRegionPoints || at + kRecordHead + 4 * points > d.size())
            return out;
        RegionRecord r;
        r.name = d.mid(at, 32);
        r.number = le16(d, at + 32);
        r.value1 = le16(d, at + 34);
        r.value2 = le16(d, at + 36);
        for (int p = 0; p < points; ++p)
            r.points << QPoint(le16(d, at + kRecordHead + 4 * p), le16(d, at + kRecordHead + 4 * p + 2));
        out.regions.push_back(std::move(r));
        at += kRecordHead + 4 * points;
    }
    out.whole = out.count >= 0 && out.count <= kMaxRegionShapes;
    return out;
}

// On failure the outline is empty and the code tells why; on success the code is 0. When several
// records carry the same number, the first one wins.
bool readRegionOutline(const QString &path, int regionNumber, QPolygon &outline, int *error)
{
    outline.clear();
    if (error)
        *error = 0;
    QFile f(path.isEmpty() ? QString() : resolvePath(path));
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly))
        return fail(outline, error, kRegionNotFound);
    // The read is capped one byte past the largest size the limits allow, so an oversized file is
    // not loaded whole.
    const RegionFileData file =
        parseRegionFile(f.read(kHeaderSize + qint64(kMaxRegionShapes) * (kRecordHead + 4 * kMaxRegionPoints) + 1));
    // A header that lies about the count spoils the whole file; a broken record spoils only
    // itself and what follows it (their places are lost): the whole records before it stay
    // usable, so one bad region does not disable the question's others.
    if (!file.header || file.count < 0 || file.count > kMaxRegionShapes)
        return fail(outline, error, kRegionDamaged);
    for (const RegionRecord &r : file.regions)
        if (r.number == regionNumber) {
            outline = r.points;
            return true;
        }
    // A missing number is certain only when the whole file was read; otherwise the region may lie
    // in the part that was lost, so the file is reported as damaged.
    return fail(outline, error, file.whole ? kRegionNoSuchRegion : kRegionDamaged);
}

FxShape::FxShape(QWidget *parent) : FxControl(parent)
{
    store(P(FxShapeProp::FillColor), 0xFFFFFF);
    store(P(FxShapeProp::Picture), pictureValue(QImage()));
    // Without tracking, Qt sends move events only while a button is held.
    setMouseTracking(true);
}

// The value is stored first because the actions below read it back from the store.
void FxShape::setProp(FxShapeProp id, const QVariant &value)
{
    switch (id) {
    case FxShapeProp::Border1Width:
    case FxShapeProp::Border2Width:
        // Whole pixels, halves to even.
        store(P(id), static_cast<int>(roundHalfEven(value.toDouble())));
        break;
    default:
        store(P(id), value);
    }
    switch (id) {
    case FxShapeProp::MousePointer:
        applyFxPointer(value.toInt());
        break;
    case FxShapeProp::RegionFile:
    case FxShapeProp::RegionNumber:
        // File and number may come in either order: loadRegion() does nothing until both are set.
        // The old outline is dropped first, so it is neither painted nor hit in between.
        m_regionRead = false;
        m_outline.clear();
        m_path = QPainterPath();
        loadRegion();
        break;
    case FxShapeProp::CaptureState:
        // The result overwrites the picture it was made from, so composing again would frame the
        // already framed image. State 3 is only stored.
        if (value.toInt() == 4 && number(P(FxShapeProp::Shape)) != 16)
            store(P(FxShapeProp::Picture), pictureValue(compose()));
        update();
        break;
    case FxShapeProp::FillColor:
        update();
        break;
    default:
        break;
    }
}

QVariant FxShape::prop(FxShapeProp id) const
{
    if (id == FxShapeProp::MouseInside)
        return mouseInside();
    return propValue(P(id));
}

void FxShape::Command(int id)
{
    if (id != kFxShapeRedraw)
        return;
    // A region that could not be read earlier gets another try, for instance when its file has
    // appeared since. repaint() then draws before returning, unlike update().
    if (!m_regionRead)
        loadRegion();
    repaint();
}

void FxShape::loadRegion()
{
    const QString file = propValue(P(FxShapeProp::RegionFile)).toString();
    if (file.isEmpty() || !propValue(P(FxShapeProp::RegionNumber)).isValid())
        return;
    m_regionRead =
        readRegionOutline(file, static_cast<int>(number(P(FxShapeProp::RegionNumber))), m_outline, &m_regionError);
    m_path = QPainterPath();
    // Fewer than three points enclose nothing, so the path stays empty and the pointer is never
    // inside. Under the odd-even rule, places the outline encloses twice count as outside.
    if (m_outline.size() >= 3) {
        m_path.addPolygon(QPolygonF(m_outline));
        m_path.closeSubpath();
        m_path.setFillRule(Qt::OddEvenFill);
    }
}

bool FxShape::mouseInside() const
{
    if (m_path.isEmpty() || isHidden())
        return false;
    // The pixel under the pointer counts by its centre.
    return m_path.contains(QPointF(mapFromGlobal(lastMousePosition())) + QPointF(0.5, 0.5));
}

// Works in pixels from the control's size in twips. With a 100 by 80 control, band widths 2 and 3
// and no half widths set, the room is 5 and the frame 110 by 90. A shadow of (-4, 6) makes the
// image 114 by 96, with the frame at (4, 0) and the shadow at (0, 6).
QImage FxShape::compose() const
{
    // Picture at its display size inside the border room, the shadow offset below right.
    const QImage pic = image(P(FxShapeProp::Picture));
    const int w = std::max(1, twipsToPixels(Width())), h = std::max(1, twipsToPixels(Height()));
    const int b1 = static_cast<int>(number(P(FxShapeProp::Border1Width)));
    const int b2 = static_cast<int>(number(P(FxShapeProp::Border2Width)));
    // The room around the picture is twice the half border widths, also when no band is
    // drawn in it; the band widths give it when the halves were not set.
    const QVariant halfX = propValue(P(FxShapeProp::HalfBorderX)), halfY = propValue(P(FxShapeProp::HalfBorderY));
    // The half widths are doubled before rounding, so 2.5 gives a room of 5.
    const int roomX = halfX.isValid() ? static_cast<int>(std::lround(2 * halfX.toDouble())) : b1 + b2;
    const int roomY = halfY.isValid() ? static_cast<int>(std::lround(2 * halfY.toDouble())) : b1 + b2;
    const int sx = static_cast<int>(number(P(FxShapeProp::ShadowX)));
    const int sy = static_cast<int>(number(P(FxShapeProp::ShadowY)));
    const QRect frame(0, 0, w + 2 * roomX, h + 2 * roomY);
    QImage out(frame.width() + std::abs(sx), frame.height() + std::abs(sy), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing, false);
    // A negative shadow offset moves the frame right or down, so that the shadow still starts
    // inside the image.
    const QRect at = frame.translated(sx < 0 ? -sx : 0, sy < 0 ? -sy : 0);
    const int shape = static_cast<int>(number(P(FxShapeProp::Shape)));
    const auto outline = [shape](const QRect &r) {
        QPainterPath path;
        if (shape == 1)
            path.addEllipse(QRectF(r));
        else if (shape == 2)
            path.addRoundedRect(QRectF(r), 12, 12);
        else
            path.addRect(QRectF(r));
        return path;
    };
    const QPainterPath outlinePath = outline(at);
    if (sx || sy)
        p.fillPath(outlinePath.translated(sx, sy).subtracted(outlinePath), // only where the frame does not cover it
                   vbColor(static_cast<int32_t>(number(P(FxShapeProp::ShadowColor)))));
    p.save();
    p.setClipPath(outlinePath); // the border room without bands stays empty, as in a plain frame
    if (!pic.isNull())
        p.drawImage(QRect(at.left() + roomX, at.top() + roomY, w, h), pic);
    FxBand first, second;
    first.width = b1;
    first.style = static_cast<int>(number(P(FxShapeProp::Border1Style)));
    first.one = vbColor(static_cast<int32_t>(number(P(FxShapeProp::Border1Color1))));
    first.two = vbColor(static_cast<int32_t>(number(P(FxShapeProp::Border1Color2))));
    second.width = b2;
    second.style = static_cast<int>(number(P(FxShapeProp::Border2Style)));
    second.one = vbColor(static_cast<int32_t>(number(P(FxShapeProp::Border2Color1))));
    second.two = vbColor(static_cast<int32_t>(number(P(FxShapeProp::Border2Color2))));
    if (shape == 1 || shape == 2) {
        // Round outlines: each band follows the outline in its light colour (the frame's
        // straight bands would show only where they cross the outline).
        QRect r = at;
        p.setRenderHint(QPainter::Antialiasing, true);
        for (const FxBand *band : {&first, &second}) {
            if (band->style != 0 && band->width > 0)
                p.strokePath(outline(r), QPen(band->style == 2 ? band->two : band->one, 2.0 * band->width));
            // The inset applies also when the band is not drawn, so an undrawn first band still
            // keeps its room.
            r.adjust(band->width, band->width, -band->width, -band->width);
        }
    } else {
        drawFxBands(p, at, first, second);
    }
    p.restore();
    return out; // outside the shape and its shadow the picture stays transparent
}

void FxShape::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // In this mode the picture is not drawn, even when there is no outline to show.
    if (number(P(FxShapeProp::Shape)) == 16 || !m_outline.isEmpty()) {
        if (m_outline.size() < 2)
            return;
        QColor fill = vbColor(static_cast<int32_t>(number(P(FxShapeProp::FillColor))));
        // The pen takes the colour before its alpha is lowered, so the edge stays solid while the
        // inside is about 43 percent opaque (110 of 255).
        p.setPen(fill);
        fill.setAlpha(110); // the picture stays visible under the region
        p.setBrush(fill);
        p.drawPolygon(m_outline);
        return;
    }
    const QImage pic = image(P(FxShapeProp::Picture));
    if (!pic.isNull())
        p.drawImage(0, 0, pic);
}

void FxShape::copyFrom(const FxShape &o)
{
    copyBaseFrom(o);
    // These are MousePointer, FillColor, Shape, RegionStyle, RegionFile and RegionNumber; the
    // border, shadow and picture properties are not in the list.
    for (int id : {2, 3, 29, 81, 88, 93})
        store(id, o.propValue(id));
    m_outline = o.m_outline;
    m_regionRead = o.m_regionRead;
}

} // namespace plat
