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
constexpr int kHeaderSize = 271;
constexpr int kMaxPoints = 101;

int16_t le16(const QByteArray &d, qsizetype at)
{
    return static_cast<int16_t>(static_cast<unsigned char>(d[at]) | (static_cast<unsigned char>(d[at + 1]) << 8));
}
} // namespace

bool readRegionOutline(const QString &path, int regionNumber, QPolygon &outline)
{
    outline.clear();
    QFile f(resolvePath(path));
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray d = f.readAll();
    if (d.size() < kHeaderSize)
        return false;
    const int count = le16(d, 7);
    qsizetype at = kHeaderSize;
    for (int i = 0; i < count && at + 40 <= d.size(); ++i) {
        const int number = le16(d, at + 32);
        const int points = le16(d, at + 38);
        if (points < 0 || points > kMaxPoints)
            return false; // a broken record: nothing after it can be trusted
        const qsizetype end = at + 40 + 4 * qsizetype(points);
        if (number == regionNumber) {
            for (qsizetype p = at + 40; p + 4 <= std::min(end, d.size()); p += 4)
                outline << QPoint(le16(d, p), le16(d, p + 2));
            return true;
        }
        at = end;
    }
    return false;
}

FxShape::FxShape(QWidget *parent) : FxControl(parent)
{
    store(P(FxShapeProp::FillColor), 0xFFFFFF);
    store(P(FxShapeProp::Picture), pictureValue(QImage()));
    setMouseTracking(true);
}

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
    case FxShapeProp::MousePointer: applyFxPointer(value.toInt()); break;
    case FxShapeProp::RegionFile:
    case FxShapeProp::RegionNumber:
        m_regionRead = false;
        m_outline.clear();
        loadRegion();
        break;
    case FxShapeProp::CaptureState:
        if (value.toInt() == 4 && number(P(FxShapeProp::Shape)) != 16)
            store(P(FxShapeProp::Picture), pictureValue(compose()));
        update();
        break;
    case FxShapeProp::FillColor: update(); break;
    default: break;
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
    if (!m_regionRead)
        loadRegion();
    repaint();
}

void FxShape::loadRegion()
{
    const QString file = propValue(P(FxShapeProp::RegionFile)).toString();
    if (file.isEmpty() || !propValue(P(FxShapeProp::RegionNumber)).isValid())
        return;
    m_regionRead = readRegionOutline(file, static_cast<int>(number(P(FxShapeProp::RegionNumber))), m_outline);
}

bool FxShape::mouseInside() const
{
    if (m_outline.size() < 3 || isHidden())
        return false;
    return m_outline.containsPoint(mapFromGlobal(lastMousePosition()), Qt::OddEvenFill);
}

QImage FxShape::compose() const
{
    // Picture at its display size inside the border room, the shadow offset below right.
    const QImage pic = image(P(FxShapeProp::Picture));
    const int w = std::max(1, twipsToPixels(Width())), h = std::max(1, twipsToPixels(Height()));
    const int b1 = static_cast<int>(number(P(FxShapeProp::Border1Width)));
    const int b2 = static_cast<int>(number(P(FxShapeProp::Border2Width)));
    const int border = b1 + b2;
    const int sx = static_cast<int>(number(P(FxShapeProp::ShadowX)));
    const int sy = static_cast<int>(number(P(FxShapeProp::ShadowY)));
    const QRect frame(0, 0, w + 2 * border, h + 2 * border);
    QImage out(frame.width() + std::abs(sx), frame.height() + std::abs(sy), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing, false);
    const QRect at = frame.translated(sx < 0 ? -sx : 0, sy < 0 ? -sy : 0);
    QPainterPath outlinePath;
    const int shape = static_cast<int>(number(P(FxShapeProp::Shape)));
    if (shape == 1)
        outlinePath.addEllipse(QRectF(at));
    else if (shape == 2)
        outlinePath.addRoundedRect(QRectF(at), 12, 12);
    else
        outlinePath.addRect(QRectF(at));
    if (sx || sy)
        p.fillPath(outlinePath.translated(sx, sy), vbColor(static_cast<int32_t>(number(P(FxShapeProp::ShadowColor)))));
    p.save();
    p.setClipPath(outlinePath);
    p.fillPath(outlinePath, Qt::black);
    if (!pic.isNull())
        p.drawImage(QRect(at.left() + border, at.top() + border, w, h), pic);
    FxBand first, second;
    first.width = b1;
    first.style = static_cast<int>(number(P(FxShapeProp::Border1Style)));
    first.one = vbColor(static_cast<int32_t>(number(P(FxShapeProp::Border1Color1))));
    first.two = vbColor(static_cast<int32_t>(number(P(FxShapeProp::Border1Color2))));
    second.width = b2;
    second.style = static_cast<int>(number(P(FxShapeProp::Border2Style)));
    second.one = vbColor(static_cast<int32_t>(number(P(FxShapeProp::Border2Color1))));
    second.two = vbColor(static_cast<int32_t>(number(P(FxShapeProp::Border2Color2))));
    drawFxBands(p, at, first, second);
    p.restore();
    return out.convertToFormat(QImage::Format_RGB32);
}

void FxShape::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (number(P(FxShapeProp::Shape)) == 16 || !m_outline.isEmpty()) {
        if (m_outline.size() < 2)
            return;
        QColor fill = vbColor(static_cast<int32_t>(number(P(FxShapeProp::FillColor))));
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
    for (int id : {2, 3, 29, 81, 88, 93})
        store(id, o.propValue(id));
    m_outline = o.m_outline;
    m_regionRead = o.m_regionRead;
}

} // namespace plat
