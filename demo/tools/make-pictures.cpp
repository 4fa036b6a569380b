// Draws the demo course's lecture pictures with Qt alone (no image tools needed):
//   make-pictures <course folder>
// Writes ".pic" files as JPEG data, as the course's pictures are.
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <QtEndian>

#include <algorithm>
#include <vector>

namespace {

QFont bold(const QString &family, int pixels)
{
    QFont f(family);
    f.setBold(true);
    f.setPixelSize(pixels);
    return f;
}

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
    p.setFont(bold(QStringLiteral("DejaVu Sans"), points));
    p.setPen(QColor(0, 0, 0, 120));
    p.drawText(img.rect().translated(2, 2), Qt::AlignCenter | Qt::TextWordWrap, text);
    p.setPen(Qt::white);
    p.drawText(img.rect(), Qt::AlignCenter | Qt::TextWordWrap, text);
    p.end();
    img.save(path, "JPEG", 85);
}

void background(const QString &path, const QString &title, QColor top, QColor bottom, QColor ink)
{
    QImage img(640, 480, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, 0, 480);
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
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
    p.setFont(bold(QStringLiteral("DejaVu Serif"), 26));
    p.setPen(ink);
    p.drawText(QRect(0, 4, 640, 36), Qt::AlignCenter, title);
    p.end();
    img.save(path, "JPEG", 85);
}

// The classroom: a wall, a floor and the things the screen's zones lie over, each drawn
// with its name at its place of the edition 20 layout (design pixels = twips / 15).
void classroom(const QString &path)
{
    QImage img(640, 480, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient wall(0, 0, 0, 330);
    wall.setColorAt(0, QColor(0xe8, 0xdc, 0xc0));
    wall.setColorAt(1, QColor(0xd6, 0xc4, 0x9c));
    p.fillRect(QRect(0, 0, 640, 330), wall);
    p.fillRect(QRect(0, 330, 640, 150), QColor(0x8b, 0x5e, 0x3c));
    p.setRenderHint(QPainter::Antialiasing);
    struct Thing {
        QRect rect; // design pixels
        QColor color;
        const char *name;
    };
    const Thing things[] = {
        {{32, 64, 80, 248}, QColor(0x6b, 0x4f, 0x2f), "Выход"},
        {{96, 0, 40, 64}, QColor(0x9c, 0x6b, 0x98), "Люди"},
        {{168, 88, 72, 48}, QColor(0x5c, 0x7c, 0x8a), "Доку-\nменты"},
        {{208, 16, 184, 32}, QColor(0x3d, 0x5a, 0x80), "Экзамен"},
        {{128, 216, 40, 96}, QColor(0xd4, 0xa0, 0x17), "Приз"},
        {{360, 216, 88, 128}, QColor(0x2f, 0x4f, 0x3f), "Термины"},
        {{408, 88, 48, 80}, QColor(0xc0, 0x39, 0x2b), "Хроно-\nлогия"},
        {{528, 136, 48, 56}, QColor(0x7f, 0x8c, 0x3d), "Книги"},
        {{576, 72, 64, 96}, QColor(0xf1, 0xc4, 0x0f), "Титры"},
        {{584, 0, 56, 40}, QColor(0x55, 0x55, 0x55), "_"},
        {{40, 352, 96, 96}, QColor(0x2e, 0x86, 0xab), "Карты"},
        {{248, 400, 72, 64}, QColor(0x8e, 0x44, 0xad), "Поиск"},
        {{328, 368, 152, 80}, QColor(0x27, 0xae, 0x60), "Журнал"},
    };
    p.setFont(bold(QStringLiteral("DejaVu Sans"), 11));
    for (const Thing &t : things) {
        p.setPen(QPen(QColor(0, 0, 0, 90), 2));
        p.setBrush(t.color);
        p.drawRoundedRect(t.rect.adjusted(2, 2, -2, -2), 6, 6);
        p.setPen(Qt::white);
        p.drawText(t.rect, Qt::AlignCenter | Qt::TextWordWrap, QString::fromUtf8(t.name));
    }
    p.setFont(bold(QStringLiteral("DejaVu Serif"), 30));
    p.setPen(QColor(0x5b, 0x46, 0x36));
    p.drawText(QRect(150, 150, 200, 50), Qt::AlignCenter, QStringLiteral("Кронавия"));
    p.end();
    img.save(path, "JPEG", 85);
}

// The lecture menu's own background (the "Учёба" zone's list of paragraphs): a dark
// board, so that the white items read well and nothing under them looks clickable. The
// items stand from 40, 120 down; the title sits above them.
void lessonMenu(const QString &path)
{
    QImage img(640, 480, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, 0, 480);
    g.setColorAt(0, QColor(0x23, 0x31, 0x49));
    g.setColorAt(1, QColor(0x1b, 0x24, 0x36));
    p.fillRect(img.rect(), g);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x8a, 0x7a, 0x5a), 3));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(14, 14, 612, 452), 10, 10);
    p.setFont(bold(QStringLiteral("DejaVu Serif"), 30));
    p.setPen(QColor(0xf1, 0xe3, 0xc8));
    p.drawText(QRect(40, 36, 560, 50), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Учёба"));
    p.setPen(QPen(QColor(0xf1, 0xe3, 0xc8, 120), 1));
    p.drawLine(40, 94, 600, 94);
    p.end();
    img.save(path, "JPEG", 88);
}

// The class journal: a dark green page (names are written on it in white) ruled for the
// journal window's rows and cells, in design pixels: row i at top 80 + 30 i (20 high) from
// x = 56, the cell of section n at x = 554 - 28.7 (9 - n) (24 wide), the exit at 520,435.
void journal(const QString &path)
{
    QImage img(640, 480, QImage::Format_RGB32);
    QPainter p(&img);
    p.fillRect(img.rect(), QColor(0x1b, 0x2a, 0x22));
    p.fillRect(QRect(40, 12, 560, 456), QColor(0x24, 0x4a, 0x3a));
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(bold(QStringLiteral("DejaVu Serif"), 22));
    p.setPen(QColor(0xf1, 0xe3, 0xc8));
    p.drawText(QRect(40, 14, 560, 32), Qt::AlignCenter, QStringLiteral("Классный журнал"));
    p.setFont(bold(QStringLiteral("DejaVu Sans"), 11));
    p.drawText(QRect(56, 56, 250, 18), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Ученик (вверху - учитель)"));
    for (int j = 0; j < 9; ++j) {
        const int x = static_cast<int>(554 - 28.7 * j);
        p.drawText(QRect(x, 56, 24, 18), Qt::AlignCenter, QString::number(9 - j));
    }
    p.drawText(QRect(318, 40, 260, 14), Qt::AlignCenter, QStringLiteral("Разделы курса"));
    QPen rule(QColor(0x7f, 0xa8, 0x8f));
    rule.setWidthF(1);
    p.setPen(rule);
    for (int i = 0; i <= 12; ++i) {
        const int y = 78 + 30 * i;
        p.drawLine(52, y, 584, y);
    }
    p.drawLine(52, 78, 52, 438);
    for (int j = 0; j <= 9; ++j) {
        const double x = 554 - 28.7 * j + 26.5;
        p.drawLine(QPointF(x, 54), QPointF(x, 438));
    }
    // The teacher's row stands apart.
    p.fillRect(QRect(53, 79, 531, 29), QColor(0x2f, 0x5c, 0x48));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x8d, 0x5a, 0x2b));
    p.drawRoundedRect(QRectF(520, 437, 88, 29), 6, 6);
    p.setPen(QColor(0xf1, 0xe3, 0xc8));
    p.setFont(bold(QStringLiteral("DejaVu Sans"), 15));
    p.drawText(QRect(520, 437, 88, 29), Qt::AlignCenter, QStringLiteral("Выход"));
    p.end();
    img.save(path, "JPEG", 90);
}

// The person window's background: a leather desk with the portrait's frame on the left
// (the box of the edition 20 layout, 62,102 and 190 x 260 design pixels) and a cream page
// on the right for the title and the biography (the page colour is the link labels' one).
void foto(const QString &path)
{
    QImage img(640, 480, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, 640, 480);
    g.setColorAt(0, QColor(0xc8, 0xa8, 0x78));
    g.setColorAt(1, QColor(0xa8, 0x84, 0x58));
    p.fillRect(img.rect(), g);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x5a, 0x3c, 0x22));
    p.drawRoundedRect(QRect(50, 90, 214, 284), 8, 8);
    p.fillRect(QRect(62, 102, 190, 260), QColor(0xe9, 0xdc, 0xc4));
    p.fillRect(QRect(300, 8, 332, 464), QColor(0xfa, 0xf4, 0xe2));
    p.setFont(bold(QStringLiteral("DejaVu Serif"), 22));
    p.setPen(QColor(0x3b, 0x28, 0x18));
    p.drawText(QRect(20, 20, 270, 40), Qt::AlignCenter, QStringLiteral("Персоналии"));
    p.end();
    img.save(path, "JPEG", 90);
}

// The guide's studio, behind the guide's episodes and the prize clips: a dark blue wall
// with a screen in the middle, where the episode's words stand in white, and the guide's desk.
// A picture of its own, so that an episode never looks like a reference window.
void studio(const QString &path)
{
    QImage img(640, 480, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, 0, 480);
    g.setColorAt(0, QColor(0x1d, 0x2b, 0x53));
    g.setColorAt(1, QColor(0x0f, 0x17, 0x2e));
    p.fillRect(img.rect(), g);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x8a, 0xa1, 0xd6));
    p.drawRoundedRect(QRect(56, 150, 528, 150), 10, 10);
    p.setBrush(QColor(0x2a, 0x44, 0x7a));
    p.drawRoundedRect(QRect(64, 158, 512, 134), 6, 6);
    p.setBrush(QColor(0x6b, 0x3e, 0x26));
    p.drawRect(QRect(0, 400, 640, 80));
    p.setBrush(QColor(0x8a, 0x55, 0x35));
    p.drawRect(QRect(0, 400, 640, 10));
    p.setFont(bold(QStringLiteral("DejaVu Sans"), 26));
    p.setPen(QColor(0xf1, 0xc4, 0x0f));
    p.drawText(QRect(0, 40, 640, 60), Qt::AlignCenter, QStringLiteral("Ведущий"));
    p.end();
    img.save(path, "JPEG", 90);
}

// A portrait of 190 x 260: a head and shoulders on a coloured ground, the caption below.
void portrait(const QString &path, QColor ground, QColor coat, int age, const QString &caption)
{
    QImage img(190, 260, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, 0, 260);
    g.setColorAt(0, ground.lighter(130));
    g.setColorAt(1, ground);
    p.fillRect(img.rect(), g);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(coat);
    p.drawEllipse(QRectF(25, 150, 140, 140));
    p.setBrush(QColor(0xf1, 0xd2, 0xb0));
    p.drawEllipse(QRectF(60, 55, 70, 90));
    // Hair and beard grey with the years.
    const QColor hair = QColor(0x4a, 0x32, 0x1e).lighter(100 + age * 2);
    p.setBrush(hair);
    p.drawChord(QRectF(58, 50, 74, 50), 0, 180 * 16);
    if (age > 20)
        p.drawChord(QRectF(66, 100, 58, 60), 180 * 16, 180 * 16);
    p.setBrush(QColor(0x2a, 0x1a, 0x10));
    p.drawEllipse(QRectF(78, 88, 7, 5));
    p.drawEllipse(QRectF(105, 88, 7, 5));
    p.setFont(bold(QStringLiteral("DejaVu Sans"), 13));
    p.setPen(Qt::white);
    p.drawText(QRect(0, 228, 190, 28), Qt::AlignCenter, caption);
    p.end();
    img.save(path, "JPEG", 88);
}

// The demo's persons' portraits; Ratibor has alternates 2 and 3 (used below edition 20).
void portraits(const QString &c)
{
    portrait(c + QStringLiteral("/Pers/P_rat1.pic"), QColor(0x2f, 0x4f, 0x6f), QColor(0x7a, 0x1f, 0x1f), 10,
             QStringLiteral("Ратибор в молодости"));
    portrait(c + QStringLiteral("/Pers/P_rat2.pic"), QColor(0x3f, 0x5f, 0x3f), QColor(0x1f, 0x3a, 0x7a), 25,
             QStringLiteral("Ратибор-посадник"));
    portrait(c + QStringLiteral("/Pers/P_rat3.pic"), QColor(0x5f, 0x4f, 0x3f), QColor(0x3a, 0x3a, 0x3a), 60,
             QStringLiteral("Ратибор на склоне лет"));
    portrait(c + QStringLiteral("/Pers/P_mir1.pic"), QColor(0x6f, 0x3f, 0x2f), QColor(0x2f, 0x5a, 0x3a), 35,
             QStringLiteral("Мирон Кузнецов"));
}

// The town plan of paragraph 2's question and its region file: three quarters a pupil
// marks by clicking (1 the market, 2 the citadel, 3 the pier). The region file holds
// little-endian 16-bit numbers and fixed single-byte texts, as the program reads them.
void townPlan(const QString &picture, const QString &regions)
{
    struct Quarter {
        int number;
        QString name;
        QByteArray id; // the region's name in the file: plain letters, whatever the code page
        QPolygon outline;
        QColor colour;
    };
    const std::vector<Quarter> quarters = {
        {1, QStringLiteral("Торг"), "torg", QPolygon({{60, 150}, {250, 140}, {270, 300}, {70, 310}}),
         QColor(0xe9, 0xc4, 0x6a)},
        {2, QStringLiteral("Кремль"), "kreml", QPolygon({{310, 100}, {470, 100}, {480, 250}, {300, 260}}),
         QColor(0xb5, 0x83, 0x8d)},
        {3, QStringLiteral("Пристань"), "pristan", QPolygon({{420, 330}, {610, 320}, {620, 400}, {430, 410}}),
         QColor(0x8d, 0x99, 0xae)},
    };
    QImage img(640, 480, QImage::Format_RGB32);
    QPainter p(&img);
    p.fillRect(img.rect(), QColor(0xf4, 0xe9, 0xd0));
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x7f, 0xa6, 0xb8));
    QPainterPath river;
    river.moveTo(0, 430);
    river.cubicTo(200, 400, 380, 460, 640, 410);
    river.lineTo(640, 480);
    river.lineTo(0, 480);
    river.closeSubpath();
    p.drawPath(river);
    p.setFont(bold(QStringLiteral("DejaVu Sans"), 18));
    for (const Quarter &q : quarters) {
        p.setPen(QPen(QColor(0x5b, 0x46, 0x36), 2));
        p.setBrush(q.colour);
        p.drawPolygon(q.outline);
        p.setPen(QColor(0x3a, 0x2a, 0x1e));
        p.drawText(q.outline.boundingRect(), Qt::AlignCenter, q.name);
    }
    p.setFont(bold(QStringLiteral("DejaVu Serif"), 18));
    p.setPen(QColor(0x5b, 0x46, 0x36));
    p.drawText(QRect(0, 8, 640, 30), Qt::AlignCenter, QStringLiteral("Отметьте на плане торг и пристань"));
    p.setFont(bold(QStringLiteral("DejaVu Sans"), 13));
    p.drawText(QRect(0, 40, 640, 24), Qt::AlignCenter, QStringLiteral("и продолжите лекцию"));
    p.end();
    img.save(picture, "JPEG", 88);

    QByteArray d("HSPOT01");
    auto put = [&d](int v) {
        char b[2];
        qToLittleEndian<qint16>(static_cast<qint16>(v), b);
        d.append(b, 2);
    };
    put(static_cast<int>(quarters.size()));
    put(0);
    put(640);
    put(480);
    d.append(QByteArray("plan.pic").leftJustified(256, '\0'));
    for (const Quarter &q : quarters) {
        d.append(q.id.leftJustified(32, ' '));
        put(q.number);
        put(0);
        put(0);
        put(static_cast<int>(q.outline.size()));
        for (const QPoint &pt : q.outline) {
            put(pt.x());
            put(pt.y());
        }
    }
    QFile out(regions);
    if (out.open(QIODevice::WriteOnly))
        out.write(d);
}

// The crossword page of § 1: light parchment with a double brown frame, so that the white
// letter cells, the dark clue texts and the word numbers all read on it.
void crosswordPage(const QString &path)
{
    QImage img(640, 480, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, 640, 480);
    g.setColorAt(0, QColor(0xf6, 0xec, 0xd2));
    g.setColorAt(1, QColor(0xe9, 0xd9, 0xb4));
    p.fillRect(img.rect(), g);
    p.setPen(QPen(QColor(0x78, 0x5a, 0x32), 8));
    p.drawRect(QRectF(4, 4, 632, 472));
    p.setPen(QPen(QColor(0xaa, 0x82, 0x50), 2));
    p.drawRect(QRectF(13, 13, 614, 454));
    p.end();
    img.save(path, "JPEG", 88);
}

} // namespace

// A picture of one colour as an 8-bit PCX (run-length coded, 256-colour palette at the
// end): "\Black.pcx", the background that links shown outside a lecture stand on.
void plainPcx(const QString &path, int width, int height, QColor colour)
{
    QByteArray header(128, '\0');
    header[0] = 0x0A; // PCX
    header[1] = 5;    // version 3.0, with a palette
    header[2] = 1;    // run-length coded
    header[3] = 8;    // bits per pixel
    qToLittleEndian<quint16>(width - 1, header.data() + 8);
    qToLittleEndian<quint16>(height - 1, header.data() + 10);
    qToLittleEndian<quint16>(96, header.data() + 12);
    qToLittleEndian<quint16>(96, header.data() + 14);
    header[65] = 1; // one plane
    qToLittleEndian<quint16>(width, header.data() + 66);
    qToLittleEndian<quint16>(1, header.data() + 68); // a colour palette
    QByteArray data = header;
    for (int y = 0; y < height; ++y)
        for (int left = width; left > 0; left -= 63) {
            data += char(0xC0 | std::min(left, 63));
            data += char(0); // palette index 0
        }
    data += char(12);
    QByteArray palette(768, '\0');
    palette[0] = char(colour.red());
    palette[1] = char(colour.green());
    palette[2] = char(colour.blue());
    data += palette;
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(data);
}

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const QString c = QString::fromLocal8Bit(argv[1]);
    background(c + QStringLiteral("/P1/phon.pic"), QStringLiteral("§ 1. Город на реке"), QColor(0xf4, 0xe9, 0xd0),
               QColor(0xd8, 0xc3, 0x9a), QColor(0x5b, 0x46, 0x36));
    background(c + QStringLiteral("/P2/phon.pic"), QStringLiteral("§ 2. Торг и волок"), QColor(0xe3, 0xee, 0xd9),
               QColor(0xb5, 0xc9, 0x9a), QColor(0x33, 0x4a, 0x2b));
    background(c + QStringLiteral("/P4/phon.pic"), QStringLiteral("§ 3. Вечер на реке"), QColor(0x2b, 0x2d, 0x42),
               QColor(0x8d, 0x99, 0xae), QColor(0xf1, 0xe3, 0xc8));
    picture(c + QStringLiteral("/P1/1.pic"), {280, 210}, QColor(0x26, 0x46, 0x53), QColor(0x2a, 0x9d, 0x8f),
            QStringLiteral("Основание города"), 22);
    picture(c + QStringLiteral("/P1/2.pic"), {280, 210}, QColor(0x6d, 0x59, 0x7a), QColor(0xe5, 0x6b, 0x6f),
            QStringLiteral("Первая ярмарка"), 22);
    picture(c + QStringLiteral("/P1/3.pic"), {200, 150}, QColor(0xe9, 0xc4, 0x6a), QColor(0xf4, 0xa2, 0x61),
            QStringLiteral("Мост через реку"), 17);
    classroom(c + QStringLiteral("/zast/main.pic"));
    journal(c + QStringLiteral("/zast/jornal.pic"));
    lessonMenu(c + QStringLiteral("/zast/menu.pic"));
    foto(c + QStringLiteral("/zast/foto.pic"));
    studio(c + QStringLiteral("/zast/studio.pic"));
    portraits(c);
    townPlan(c + QStringLiteral("/P2/plan.pic"), c + QStringLiteral("/P2/plan.hsp"));
    crosswordPage(c + QStringLiteral("/zast/cross.pic"));
    plainPcx(c + QStringLiteral("/Black.pcx"), 640, 480, Qt::black);
    return 0;
}
