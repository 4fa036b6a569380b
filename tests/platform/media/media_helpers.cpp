/*
 * Builds complete WAV and AVI files in memory, so tests need no media files on disk beforehand.
 * Small helpers append little-endian numbers and four-letter codes to a byte array, and the chunk
 * helpers wrap a finished body with its id and size. Since a size is written ahead of its body,
 * files are put together from the inside out: fields, then chunks, then lists, then the outer RIFF
 * chunk. The result is plain bytes, which the caller saves with the write function.
 */
#include "tests/platform/media/media_helpers.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QtEndian>
#include <cmath>
#include <vector>

namespace mediatest {

namespace {

// The bytes go out low first on any host, as RIFF requires.
void put16(QByteArray &b, quint16 v)
{
    char c[2];
    qToLittleEndian(v, c);
    b.append(c, 2);
}

void put32(QByteArray &b, quint32 v)
{
    char c[4];
    qToLittleEndian(v, c);
    b.append(c, 4);
}

// Copies exactly four bytes, so shorter codes must be filled with blanks, as in "fmt ".
void fourcc(QByteArray &b, const char *cc) { b.append(cc, 4); }

// A RIFF chunk: id, size, body, padded to an even length.
QByteArray chunk(const char *id, const QByteArray &body)
{
    QByteArray b;
    fourcc(b, id);
    // The size leaves out the 8 header bytes and the padding: a 5-byte body says 5 but takes 14
    // bytes in all.
    put32(b, static_cast<quint32>(body.size()));
    b.append(body);
    if (body.size() % 2)
        b.append('\0');
    return b;
}

// The type code belongs to the body, so the list's size counts its 4 bytes.
QByteArray list(const char *type, const QByteArray &body)
{
    QByteArray inner;
    fourcc(inner, type);
    inner.append(body);
    return chunk("LIST", inner);
}

} // namespace

QByteArray makeWav(int lengthMs, int sampleRate)
{
    // Multiplied in 64 bits, since a long tone would overflow an int. 1500 ms at 8000 Hz gives
    // 12000 samples, or 24000 bytes of data.
    const int samples = static_cast<int>(static_cast<qint64>(sampleRate) * lengthMs / 1000);
    QByteArray data;
    data.reserve(samples * 2);
    for (int i = 0; i < samples; ++i)
        put16(data, static_cast<quint16>(static_cast<qint16>(3000 * std::sin(2 * M_PI * 440.0 * i / sampleRate))));

    QByteArray fmt;
    put16(fmt, 1); // PCM
    put16(fmt, 1); // mono
    put32(fmt, static_cast<quint32>(sampleRate));
    // Bytes per second, then bytes per sample frame and bits per sample; the three must agree with
    // 16-bit mono.
    put32(fmt, static_cast<quint32>(sampleRate * 2));
    put16(fmt, 2);
    put16(fmt, 16);

    QByteArray body;
    fourcc(body, "WAVE");
    body.append(chunk("fmt ", fmt));
    body.append(chunk("data", data));
    return chunk("RIFF", body);
}

// fps must be above zero because it is a divisor. The pictures are encoded first, since the
// headers need the largest frame's size before any frame is written.
QByteArray makeMjpegAvi(int width, int height, int frames, int fps)
{
    std::vector<QByteArray> jpegs;
    for (int i = 0; i < frames; ++i) {
        QImage img(width, height, QImage::Format_RGB32);
        // Steps of 37 degrees make neighbouring frames clearly different; frame 10 wraps from 370
        // to hue 10.
        img.fill(QColor::fromHsv((i * 37) % 360, 160, 200));
        QPainter p(&img);
        p.setPen(Qt::black);
        p.drawText(img.rect(), Qt::AlignCenter, QString::number(i));
        // The painter must let go of the image before it is encoded.
        p.end();
        QByteArray jpg;
        QBuffer buf(&jpg);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "JPEG", 70);
        jpegs.push_back(jpg);
    }
    quint32 maxFrame = 0;
    for (const QByteArray &j : jpegs)
        maxFrame = std::max(maxFrame, static_cast<quint32>(j.size()));

    QByteArray avih;
    // Microseconds per frame, cut to a whole number: 66666 at 15 fps.
    put32(avih, static_cast<quint32>(1000000 / fps));
    put32(avih, maxFrame * static_cast<quint32>(fps));
    put32(avih, 0);
    put32(avih, 0x10); // has an index
    put32(avih, static_cast<quint32>(frames));
    put32(avih, 0);
    put32(avih, 1);
    put32(avih, maxFrame);
    put32(avih, static_cast<quint32>(width));
    put32(avih, static_cast<quint32>(height));
    // Four reserved fields bring this header to its fixed 56 bytes.
    for (int i = 0; i < 4; ++i)
        put32(avih, 0);

    QByteArray strh;
    fourcc(strh, "vids");
    fourcc(strh, "MJPG");
    put32(strh, 0);
    put16(strh, 0);
    put16(strh, 0);
    put32(strh, 0);
    put32(strh, 1);                         // scale
    // Rate divided by scale is the frame rate, so the length in frames divided by it gives the
    // duration: 15 frames at 15 fps last one second.
    put32(strh, static_cast<quint32>(fps)); // rate
    put32(strh, 0);
    put32(strh, static_cast<quint32>(frames)); // length in frames
    put32(strh, maxFrame);
    put32(strh, 0xFFFFFFFFu);
    put32(strh, 0);
    put16(strh, 0);
    put16(strh, 0);
    put16(strh, static_cast<quint16>(width));
    put16(strh, static_cast<quint16>(height));

    QByteArray strf;
    // The header's own size: the fields from here to the four zeros add up to 40 bytes.
    put32(strf, 40);
    put32(strf, static_cast<quint32>(width));
    put32(strf, static_cast<quint32>(height));
    put16(strf, 1);
    put16(strf, 24);
    fourcc(strf, "MJPG");
    put32(strf, static_cast<quint32>(width * height * 3));
    for (int i = 0; i < 4; ++i)
        put32(strf, 0);

    QByteArray hdrl = chunk("avih", avih) + list("strl", chunk("strh", strh) + chunk("strf", strf));

    QByteArray movi;
    QByteArray idx;
    for (const QByteArray &j : jpegs) {
        // The index entry is written before its frame is appended, while movi.size() is still
        // where that frame will start. The first offset is 4; after a 1001-byte frame, which takes
        // 8 + 1001 + 1 bytes, the next is 1014.
        fourcc(idx, "00dc");
        put32(idx, 0x10);                                  // key frame
        put32(idx, static_cast<quint32>(movi.size() + 4)); // from the "movi" type
        put32(idx, static_cast<quint32>(j.size()));
        movi.append(chunk("00dc", j));
    }

    QByteArray body;
    fourcc(body, "AVI ");
    body.append(list("hdrl", hdrl));
    body.append(list("movi", movi));
    body.append(chunk("idx1", idx));
    return chunk("RIFF", body);
}

// Replaces an existing file; a failed open or a short write gives false.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

} // namespace mediatest
