#pragma once
// Whether a caption shows whole on screen: the pixels of its colour in a screenshot,
// against the same caption drawn alone on one line in the same font. A caption cut by
// its control's edges, or wrapped onto a line out of sight, has less ink.

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QString>
#include <cstdlib>

namespace testink {

// Pixels within `tolerance` of `c` in every channel, in `area` of the image (all of it
// when null).
inline int nearPixels(const QImage &img, QColor c, int tolerance, QRect area = QRect())
{
    if (area.isNull())
        area = img.rect();
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor p = img.pixelColor(x, y);
            if (std::abs(p.red() - c.red()) <= tolerance && std::abs(p.green() - c.green()) <= tolerance
                && std::abs(p.blue() - c.blue()) <= tolerance)
                ++n;
        }
    return n;
}

// Pixels nearer to `ink` than to `ground`.
inline int inkPixels(const QImage &image, QColor ink, QColor ground)
{
    const auto distance = [](QColor a, QRgb b) {
        return std::abs(a.red() - qRed(b)) + std::abs(a.green() - qGreen(b)) + std::abs(a.blue() - qBlue(b));
    };
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (distance(ink, image.pixel(x, y)) < distance(ground, image.pixel(x, y)))
                ++n;
    return n;
}

// The ink of `caption` drawn alone, on one line, in `font`, at 96 dots an inch.
inline int wholeCaptionInk(const QString &caption, const QFont &font, QColor ink, QColor ground)
{
    QImage probe(1, 1, QImage::Format_RGB32);
    const QSize size = QFontMetrics(font, &probe).size(Qt::TextShowMnemonic, caption) + QSize(40, 40);
    QImage alone(size, QImage::Format_RGB32);
    alone.fill(ground);
    {
        QPainter p(&alone);
        p.setFont(font);
        p.setPen(ink);
        p.drawText(alone.rect(), Qt::AlignCenter | Qt::TextShowMnemonic, caption);
    }
    return inkPixels(alone, ink, ground);
}

} // namespace testink
