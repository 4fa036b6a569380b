#include "platform/forms/picture.h"

#include "platform/files/paths.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QtEndian>

namespace plat {

namespace {
int u8(const QByteArray &d, int at) { return at < d.size() ? static_cast<unsigned char>(d[at]) : 0; }
int le16(const QByteArray &d, int at) { return u8(d, at) | (u8(d, at + 1) << 8); }
int be16(const QByteArray &d, int at) { return (u8(d, at) << 8) | u8(d, at + 1); }

bool isPcx(const QByteArray &d)
{
    return d.size() >= 128 && u8(d, 0) == 0x0A && u8(d, 1) <= 5 && u8(d, 2) <= 1
        && (u8(d, 3) == 1 || u8(d, 3) == 2 || u8(d, 3) == 4 || u8(d, 3) == 8);
}

int jpegDepth(const QByteArray &d)
{
    // Walk the markers to the first start-of-frame: precision x components.
    int i = 2;
    while (i + 9 < d.size()) {
        if (u8(d, i) != 0xFF)
            return 24;
        const int marker = u8(d, i + 1);
        if (marker == 0xFF) {
            ++i;
            continue;
        }
        const int len = be16(d, i + 2);
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
            return u8(d, i + 4) * u8(d, i + 9);
        i += 2 + len;
    }
    return 24;
}
} // namespace

int headerColorDepth(const QByteArray &d)
{
    if (d.startsWith("BM") && d.size() >= 30)
        return le16(d, 28);
    if (d.size() > 3 && u8(d, 0) == 0xFF && u8(d, 1) == 0xD8)
        return jpegDepth(d);
    if (d.startsWith("GIF") && d.size() > 10)
        return (u8(d, 10) & 0x80) ? (u8(d, 10) & 7) + 1 : 8;
    if (d.startsWith("\x89PNG") && d.size() > 25) {
        static const int channels[] = {1, 0, 3, 1, 2, 0, 4};
        const int type = u8(d, 25);
        return u8(d, 24) * (type <= 6 ? channels[type] : 1);
    }
    if (d.size() > 22 && le16(d, 0) == 0 && le16(d, 2) == 1) // icon directory, first entry
        return le16(d, 6 + 6) ? le16(d, 6 + 6) : 0;
    if (isPcx(d))
        return u8(d, 3) * u8(d, 65);
    return 0;
}

QImage decodePcx(const QByteArray &d, int *depthOut)
{
    if (!isPcx(d))
        return QImage();
    const int bits = u8(d, 3);
    const int xmin = le16(d, 4), ymin = le16(d, 6), xmax = le16(d, 8), ymax = le16(d, 10);
    const int planes = u8(d, 65);
    const int bytesPerLine = le16(d, 66);
    const int width = xmax - xmin + 1, height = ymax - ymin + 1;
    if (width <= 0 || height <= 0 || width > 32768 || height > 32768 || planes < 1 || planes > 4
        || bytesPerLine <= 0 || bytesPerLine * 8 < width * (planes == 1 ? bits : 1) || (planes > 1 && bits != 1 && bits != 8))
        return QImage();
    if (depthOut)
        *depthOut = bits * planes;

    // Run-length decode every scan line (all planes of a line follow each other).
    const qsizetype lineBytes = qsizetype(bytesPerLine) * planes;
    QByteArray raw(lineBytes * height, '\0');
    qsizetype in = 128, out = 0;
    while (out < raw.size() && in < d.size()) {
        int b = u8(d, in++);
        int count = 1;
        if ((b & 0xC0) == 0xC0) {
            count = b & 0x3F;
            if (in >= d.size())
                break;
            b = u8(d, in++);
        }
        while (count-- > 0 && out < raw.size())
            raw[out++] = static_cast<char>(b);
    }
    if (out < raw.size())
        return QImage(); // truncated

    // Palette: 16 colours in the header, 256 after the marker 12 at the end.
    QVector<QRgb> palette(256, qRgb(0, 0, 0));
    for (int i = 0; i < 16; ++i)
        palette[i] = qRgb(u8(d, 16 + 3 * i), u8(d, 17 + 3 * i), u8(d, 18 + 3 * i));
    if (bits == 8 && planes == 1) {
        if (d.size() >= 769 && u8(d, d.size() - 769) == 12) {
            const int base = static_cast<int>(d.size()) - 768;
            for (int i = 0; i < 256; ++i)
                palette[i] = qRgb(u8(d, base + 3 * i), u8(d, base + 3 * i + 1), u8(d, base + 3 * i + 2));
        } else {
            for (int i = 0; i < 256; ++i)
                palette[i] = qRgb(i, i, i);
        }
    } else if (bits == 1 && planes == 1) {
        palette[0] = qRgb(0, 0, 0);
        palette[1] = qRgb(255, 255, 255);
    }

    QImage img(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        const uchar *line = reinterpret_cast<const uchar *>(raw.constData()) + lineBytes * y;
        QRgb *dst = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < width; ++x) {
            if (planes >= 3 && bits == 8) {
                dst[x] = qRgb(line[x], line[bytesPerLine + x], line[2 * bytesPerLine + x]);
            } else if (planes > 1) { // 1 bit per plane: the planes give the bits of the index
                int index = 0;
                for (int p = 0; p < planes; ++p)
                    if (line[p * bytesPerLine + x / 8] & (0x80 >> (x % 8)))
                        index |= 1 << p;
                dst[x] = palette[index];
            } else {
                const int perByte = 8 / bits;
                const int shift = 8 - bits * (x % perByte + 1);
                const int index = (line[x / perByte] >> shift) & ((1 << bits) - 1);
                dst[x] = palette[index];
            }
        }
    }
    return img;
}

PictureFile decodePicture(const QByteArray &data)
{
    PictureFile pf;
    pf.fileSize = data.size();
    pf.depth = headerColorDepth(data);
    if (isPcx(data)) {
        pf.image = decodePcx(data);
    } else {
        QBuffer buffer;
        buffer.setData(data);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        reader.setDecideFormatFromContent(true);
        reader.setAutoTransform(false);
        pf.image = reader.read();
        if (pf.image.isNull())
            pf.errorText = reader.errorString();
    }
    if (pf.image.isNull()) {
        pf.error = 1;
        if (pf.errorText.isEmpty())
            pf.errorText = QStringLiteral("Unsupported picture format");
    }
    return pf;
}

PictureFile loadPictureFile(const QString &path)
{
    PictureFile pf;
    const QString real = path.isEmpty() ? QString() : resolvePath(path);
    QFile f(real);
    if (real.isEmpty() || !isExistingFile(path) || !f.open(QIODevice::ReadOnly)) {
        pf.error = -1;
        pf.errorText = QStringLiteral("File not found");
        return pf;
    }
    return decodePicture(f.readAll());
}

} // namespace plat
