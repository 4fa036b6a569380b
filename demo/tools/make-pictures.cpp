// Draws the demo course's lecture pictures with Qt alone (no image tools needed):
//   make-pictures <course folder>
// Writes ".pic" files as JPEG data, as the course's pictures are.
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QString>

namespace {

void picture(const QString &path, QSize size, QColor from, QColor to, const QString &text, int points)
{
    QImage img(size, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, 0, size.height());
    g.setColorAt(0, from);
    g.setColorAt(1, to);
    p.fillRect(img.rect(), g);
    p.setRenderHint(QPainter::Antialiasing);
    // A few hills and a sun, so that transitions show on something with shape.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 60));
    p.drawEllipse(QPointF(size.width() * 0.8, size.height() * 0.25), size.height() * 0.12, size.height() * 0.12);
    p.setBrush(QColor(0, 0, 0, 50));
    p.drawEllipse(QRectF(-size.width() * 0.2, size.height() * 0.7, size.width() * 0.8, size.height() * 0.6));
    p.drawEllipse(QRectF(size.width() * 0.4, size.height() * 0.75, size.width() * 0.9, size.height() * 0.6));
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setBold(true);
    f.setPixelSize(points);
    p.setFont(f);
    p.setPen(QColor(0, 0, 0, 120));
    p.drawText(img.rect().translated(2, 2), Qt::AlignCenter | Qt::TextWordWrap, text);
    p.setPen(Qt::white);
    p.drawText(img.rect(), Qt::AlignCenter | Qt::TextWordWrap, text);
    p.end();
    img.save(path, "JPEG", 85);
}

void background(const QString &path)
{
    QImage img(640, 480, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, 0, 480);
    g.setColorAt(0, QColor(0xf4, 0xe9, 0xd0));
    g.setColorAt(1, QColor(0xd8, 0xc3, 0x9a));
    p.fillRect(img.rect(), g);
    p.setRenderHint(QPainter::Antialiasing);
    // A river along the bottom.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x7f, 0xa6, 0xb8));
    QPainterPath river;
    river.moveTo(0, 420);
    river.cubicTo(160, 380, 320, 460, 640, 400);
    river.lineTo(640, 480);
    river.lineTo(0, 480);
    river.closeSubpath();
    p.drawPath(river);
    QFont f(QStringLiteral("DejaVu Serif"));
    f.setBold(true);
    f.setPixelSize(26);
    p.setFont(f);
    p.setPen(QColor(0x5b, 0x46, 0x36));
    p.drawText(QRect(0, 4, 640, 36), Qt::AlignCenter, QStringLiteral("§ 1. Город на реке"));
    p.end();
    img.save(path, "JPEG", 85);
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const QString c = QString::fromLocal8Bit(argv[1]);
    background(c + QStringLiteral("/P1/phon.pic"));
    picture(c + QStringLiteral("/P1/1.pic"), {280, 210}, QColor(0x26, 0x46, 0x53), QColor(0x2a, 0x9d, 0x8f),
            QStringLiteral("Основание города"), 22);
    picture(c + QStringLiteral("/P1/2.pic"), {280, 210}, QColor(0x6d, 0x59, 0x7a), QColor(0xe5, 0x6b, 0x6f),
            QStringLiteral("Первая ярмарка"), 22);
    picture(c + QStringLiteral("/P1/3.pic"), {200, 150}, QColor(0xe9, 0xc4, 0x6a), QColor(0xf4, 0xa2, 0x61),
            QStringLiteral("Мост через реку"), 17);
    picture(c + QStringLiteral("/zast/main.pic"), {640, 480}, QColor(0x1d, 0x35, 0x57), QColor(0x45, 0x7b, 0x9d),
            QStringLiteral("Кронавия"), 48);
    return 0;
}
