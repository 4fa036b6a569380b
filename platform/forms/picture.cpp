#include "platform/forms/picture.h"

#include "platform/files/paths.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <optional>

namespace plat {

namespace {
int u8(const QByteArray &d, int at) { return at < d.size() ? static_cast<unsigned char>(d[at]) : 0; }
int le16(const QByteArray &d, int at) { return u8(d, at) | (u8(d, at + 1) << 8); }
int be16(const QByteArray &d, int at) { return (u8(d, at) << 8) | u8(d, at + 1); }
uint32_t le32(const QByteArray &d, int at) { return uint32_t(le16(d, at)) | (uint32_t(le16(d, at + 2)) << 16); }

// An icon directory whose first entry follows.
bool isIcon(const QByteArray &d) { return d.size() > 22 && le16(d, 0) == 0 && le16(d, 2) == 1; }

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

// Course pictures (".pic") are a JPEG stream, possibly behind a small header of their own:
// the stream starts at the first start-of-image marker within this many bytes.
constexpr qsizetype kPicHeaderLimit = 4096;

qsizetype jpegStart(const QByteArray &d)
{
    const qsizetype at = d.indexOf(QByteArray("\xFF\xD8\xFF", 3));
    return at >= 0 && at < kPicHeaderLimit ? at : -1;
}

// A JPEG stream that stops before its end marker decodes to a grey lower part without
// an error; such a file is damaged. The end marker cannot occur inside the coded data,
// so one after the first scan header is enough (a thumbnail's lies before it).
bool jpegComplete(const QByteArray &d)
{
    qsizetype i = 2;
    while (i + 3 < d.size()) {
        if (u8(d, i) != 0xFF)
            return false;
        const int marker = u8(d, i + 1);
        if (marker == 0xFF) {
            ++i;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            i += 2;
            continue;
        }
        if (marker == 0xDA)
            return d.indexOf(QByteArray("\xFF\xD9", 2), i + 2) >= 0;
        i += 2 + be16(d, i + 2);
    }
    return false;
}

// An uncompressed BMP must hold the rows its header announces.
bool bmpComplete(const QByteArray &d)
{
    if (d.size() < 54)
        return false;
    const qint64 offset = le32(d, 10);
    const qint64 width = static_cast<int32_t>(le32(d, 18));
    const qint64 height = std::abs(qint64(static_cast<int32_t>(le32(d, 22))));
    const int bits = le16(d, 28);
    const uint32_t compression = le32(d, 30);
    if (width <= 0 || height <= 0 || bits <= 0)
        return false;
    if (compression != 0 && compression != 3)
        return true;                                      // run-length data: the decoder checks it
    const qint64 rowBytes = (width * bits + 31) / 32 * 4; // at least 4
    // Divided, not multiplied: a header can claim rows whose product overflows.
    return offset >= 0 && offset <= d.size() && height <= (d.size() - offset) / rowBytes;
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
    if (isIcon(d))
        return le16(d, 6 + 6) ? le16(d, 6 + 6) : 0;
    if (isPcx(d))
        return u8(d, 3) * u8(d, 65);
    return 0;
}

bool pictureSizeAllowed(qint64 width, qint64 height)
{
    if (width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide)
        return false;
    // The limit Qt's own readers keep (QImageReader::allocationLimit, in MB), so a PCX
    // cannot ask for more than a BMP or a JPEG could.
    const qint64 limitMb = QImageReader::allocationLimit();
    return limitMb <= 0 || width * height * 4 <= limitMb * 1024 * 1024;
}

namespace {
// What a PCX header says about the pixels that follow it.
struct PcxLayout {
    int bits = 0, planes = 0, bytesPerLine = 0, width = 0, height = 0;
    // All planes of a scan line follow each other.
    qint64 lineBytes() const { return qint64(bytesPerLine) * planes; }
};

// The header's layout when it is one this reader draws and its file can hold, else none.
std::optional<PcxLayout> pcxLayout(const QByteArray &d)
{
    if (!isPcx(d))
        return std::nullopt;
    PcxLayout l;
    l.bits = u8(d, 3);
    const int xmin = le16(d, 4), ymin = le16(d, 6), xmax = le16(d, 8), ymax = le16(d, 10);
    l.planes = u8(d, 65);
    l.bytesPerLine = le16(d, 66);
    l.width = xmax - xmin + 1;
    l.height = ymax - ymin + 1;
    // One plane of 1, 2, 4 or 8 bits; 2 to 4 planes of 1 bit; 3 or 4 planes of 8 bits.
    const bool layoutKnown =
        l.planes == 1 || (l.planes <= 4 && l.bits == 1) || ((l.planes == 3 || l.planes == 4) && l.bits == 8);
    // Every plane of a line holds `width` pixels of `bits` bits.
    if (!layoutKnown || !pictureSizeAllowed(l.width, l.height) || l.bytesPerLine <= 0
        || qint64(l.bytesPerLine) * 8 < qint64(l.width) * l.bits)
        return std::nullopt;
    // A run of up to 63 bytes takes two bytes of the file: a header that claims more
    // than its file can hold is refused before anything is allocated.
    if (l.lineBytes() * l.height > (d.size() - 128) * 63 / 2 + 63)
        return std::nullopt;
    return l;
}

// The run-length coded data after the header, decoded to `size` bytes; empty when the
// file ends first.
QByteArray unpackPcx(const QByteArray &d, qsizetype size)
{
    QByteArray raw(size, Qt::Uninitialized);
    const uchar *src = reinterpret_cast<const uchar *>(d.constData());
    const qsizetype srcSize = d.size();
    uchar *dst = reinterpret_cast<uchar *>(raw.data());
    qsizetype in = 128, out = 0;
    while (out < size && in < srcSize) {
        uchar b = src[in++];
        if ((b & 0xC0) != 0xC0) {
            dst[out++] = b;
            continue;
        }
        if (in >= srcSize)
            break;
        const qsizetype count = std::min<qsizetype>(b & 0x3F, size - out);
        std::memset(dst + out, src[in++], static_cast<size_t>(count));
        out += count;
    }
    return out < size ? QByteArray() : raw;
}

// Palette: 16 colours in the header, 256 after the marker 12 at the end.
QVector<QRgb> pcxPalette(const QByteArray &d, const PcxLayout &l)
{
    QVector<QRgb> palette(256, qRgb(0, 0, 0));
    for (int i = 0; i < 16; ++i)
        palette[i] = qRgb(u8(d, 16 + 3 * i), u8(d, 17 + 3 * i), u8(d, 18 + 3 * i));
    if (l.bits == 8 && l.planes == 1) {
        if (d.size() >= 769 && u8(d, d.size() - 769) == 12) {
            const int base = static_cast<int>(d.size()) - 768;
            for (int i = 0; i < 256; ++i)
                palette[i] = qRgb(u8(d, base + 3 * i), u8(d, base + 3 * i + 1), u8(d, base + 3 * i + 2));
        } else {
            for (int i = 0; i < 256; ++i)
                palette[i] = qRgb(i, i, i);
        }
    } else if (l.bits == 1 && l.planes == 1) {
        palette[0] = qRgb(0, 0, 0);
        palette[1] = qRgb(255, 255, 255);
    }
    return palette;
}

// One decoded scan line into pixels. One loop per layout: the layout is decided once a
// line, not at every pixel.
void expandPcxLine(const uchar *line, QRgb *dst, const PcxLayout &l, const QRgb *pal)
{
    const int width = l.width, bits = l.bits, planes = l.planes, bytesPerLine = l.bytesPerLine;
    if (bits == 8 && planes > 1) {
        const uchar *r = line, *g = line + bytesPerLine, *b = line + 2 * bytesPerLine;
        for (int x = 0; x < width; ++x)
            dst[x] = qRgb(r[x], g[x], b[x]);
    } else if (bits == 8) {
        for (int x = 0; x < width; ++x)
            dst[x] = pal[line[x]];
    } else if (planes > 1) { // 1 bit per plane: the planes give the bits of the index
        for (int x = 0; x < width; ++x) {
            int index = 0;
            for (int p = 0; p < planes; ++p)
                if (line[p * bytesPerLine + x / 8] & (0x80 >> (x % 8)))
                    index |= 1 << p;
            dst[x] = pal[index];
        }
    } else {
        const int perByte = 8 / bits;
        const int mask = (1 << bits) - 1;
        for (int x = 0; x < width; ++x)
            dst[x] = pal[(line[x / perByte] >> (8 - bits * (x % perByte + 1))) & mask];
    }
}
} // namespace

QImage decodePcx(const QByteArray &d, int *depthOut)
{
    const std::optional<PcxLayout> layout = pcxLayout(d);
    if (!layout)
        return QImage();
    const PcxLayout &l = *layout;
    if (depthOut)
        *depthOut = l.bits * l.planes;
    const QByteArray raw = unpackPcx(d, l.lineBytes() * l.height);
    if (raw.isEmpty())
        return QImage(); // truncated
    const QVector<QRgb> palette = pcxPalette(d, l);
    QImage img(l.width, l.height, QImage::Format_RGB32);
    if (img.isNull())
        return QImage();
    for (int y = 0; y < l.height; ++y)
        expandPcxLine(reinterpret_cast<const uchar *>(raw.constData()) + l.lineBytes() * y,
                      reinterpret_cast<QRgb *>(img.scanLine(y)), l, palette.constData());
    return img;
}

PictureFile decodePicture(const QByteArray &data, QFile *file)
{
    PictureFile pf;
    pf.fileSize = data.size();
    QByteArray body = data;
    QBuffer buffer;
    buffer.setData(body);
    buffer.open(QIODevice::ReadOnly);
    // An icon read from its own file goes by the file's suffix to the icon plug-in alone:
    // from memory, its format named or not, Qt loads the image plug-ins one after another
    // until one takes it (the start-up reads the course's icon before its first frame).
    const bool iconFile =
        file && isIcon(data)
        && QFileInfo(file->fileName()).suffix().compare(QLatin1String("ico"), Qt::CaseInsensitive) == 0
        && file->seek(0);
    QByteArray format = iconFile ? QByteArrayLiteral("ico") : QImageReader::imageFormat(&buffer);
    if (format.isEmpty() && !isPcx(data)) {
        const qsizetype at = jpegStart(data);
        if (at > 0) { // a JPEG behind a header
            body = data.mid(at);
            buffer.close();
            buffer.setData(body);
            buffer.open(QIODevice::ReadOnly);
            format = "jpeg";
        }
    }
    pf.depth = headerColorDepth(body);
    bool damaged = data.isEmpty();
    if (isPcx(body)) {
        pf.image = decodePcx(body);
        damaged = pf.image.isNull();
    } else if (!format.isEmpty()) {
        if ((format == "jpeg" && !jpegComplete(body)) || (format == "bmp" && !bmpComplete(body))) {
            damaged = true;
        } else {
            QImageReader reader(iconFile ? static_cast<QIODevice *>(file) : &buffer, iconFile ? QByteArray() : format);
            reader.setAutoTransform(false);
            // The size the header claims is checked before the decoder allocates for it.
            const QSize claimed = reader.size();
            if (claimed.isValid() && !pictureSizeAllowed(claimed.width(), claimed.height())) {
                damaged = true;
                pf.errorText = QStringLiteral("Picture too large");
            } else {
                pf.image = reader.read();
                if (pf.image.isNull()) {
                    damaged = true;
                    pf.errorText = reader.errorString();
                }
            }
        }
    }
    if (damaged || pf.image.isNull()) {
        // A clear failure: an error code and no picture at all.
        pf.image = QImage();
        pf.error = damaged ? kPictureDamaged : kPictureUnsupported;
        if (pf.errorText.isEmpty())
            pf.errorText =
                damaged ? QStringLiteral("Damaged picture file") : QStringLiteral("Unsupported picture format");
    }
    return pf;
}

PictureFile loadPictureFile(const QString &path)
{
    PictureFile pf;
    const QString real = path.isEmpty() ? QString() : resolvePath(path);
    QFile f(real);
    if (real.isEmpty() || !isExistingFile(path) || !f.open(QIODevice::ReadOnly)) {
        pf.error = kPictureNotFound;
        pf.errorText = QStringLiteral("File not found");
        return pf;
    }
    return decodePicture(f.readAll(), &f);
}

} // namespace plat
