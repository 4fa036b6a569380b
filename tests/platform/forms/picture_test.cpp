// Hostile picture files: headers that lie about their size or layout are refused before
// anything is allocated or read, and sound pictures of the same kinds still decode.
#include "platform/forms/picture.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

QByteArray fixture(const char *name)
{
    QFile f(QStringLiteral(KRONAV_FIXTURES_DIR "/hostile/") + QString::fromLatin1(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(HostilePictures, PcxHeadersThatLieAreRefused)
{
    // 8 bits in 3 planes with too few bytes a line; headers claiming 8.6 GB and 1.1 GB.
    for (const char *name : {"pcx-planes-overrun.pcx", "pcx-claims-8gb.pcx", "pcx-claims-1gb.pcx"}) {
        SCOPED_TRACE(name);
        const QByteArray data = fixture(name);
        ASSERT_FALSE(data.isEmpty());
        EXPECT_TRUE(plat::decodePcx(data).isNull());
        const plat::PictureFile pf = plat::decodePicture(data);
        EXPECT_EQ(pf.error, plat::kPictureDamaged);
        EXPECT_TRUE(pf.image.isNull());
    }
}

TEST(HostilePictures, TrueColourPcxStillDecodes)
{
    const plat::PictureFile pf = plat::decodePicture(fixture("pcx-truecolour.pcx"));
    ASSERT_EQ(pf.error, 0) << pf.errorText.toStdString();
    EXPECT_EQ(pf.depth, 24);
    ASSERT_EQ(pf.image.size(), QSize(2, 1));
    EXPECT_EQ(pf.image.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(pf.image.pixel(1, 0), qRgb(0, 0, 255));
}

TEST(HostilePictures, SizeLimit)
{
    struct Case {
        qint64 w, h;
        bool allowed;
    };
    const Case cases[] = {
        {1920, 1440, true}, {16384, 1, true}, {16385, 1, false},     {1, 16385, false},
        {0, 10, false},     {10, -1, false},  {16384, 16384, false}, // 1 GB of pixels: beyond Qt's allocation limit
        {4000, 4000, true}};
    for (const Case &c : cases)
        EXPECT_EQ(plat::pictureSizeAllowed(c.w, c.h), c.allowed) << c.w << " x " << c.h;
}

// A real picture of the format whose header is then patched to claim 60000 x 60000.
QByteArray claimingHuge(const char *format)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    QByteArray data = buffer.data();
    if (qstrcmp(format, "BMP") == 0) {
        qToLittleEndian<qint32>(60000, data.data() + 18);
        qToLittleEndian<qint32>(60000, data.data() + 22);
    } else { // JPEG: the start-of-frame marker holds height then width
        const qsizetype sof = data.indexOf(QByteArray("\xFF\xC0", 2));
        if (sof > 0) {
            qToBigEndian<quint16>(60000, data.data() + sof + 5);
            qToBigEndian<quint16>(60000, data.data() + sof + 7);
        }
    }
    return data;
}

TEST(HostilePictures, QtReadersRefuseAHugeClaimedSize)
{
    for (const char *format : {"BMP", "JPEG"}) {
        SCOPED_TRACE(format);
        const plat::PictureFile pf = plat::decodePicture(claimingHuge(format));
        EXPECT_EQ(pf.error, plat::kPictureDamaged);
        EXPECT_TRUE(pf.image.isNull());
    }
}

// An icon read from its file, by its suffix or, under another name, by its content; cut
// short it is damaged, and a picture of another kind named like an icon still decodes.
TEST(PictureFiles, IconsDecodeWhateverTheirName)
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(QColor(20, 200, 40));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "ICO"));
    const QByteArray icon = buffer.data();
    buffer.close();
    buffer.setData(QByteArray());
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "BMP"));
    const QByteArray bmp = buffer.data();
    struct Case {
        const char *name;
        QByteArray bytes;
        int error;
    };
    const Case cases[] = {{"Ico.Ico", icon, 0},
                          {"icon.bin", icon, 0},
                          {"short.ico", icon.left(40), plat::kPictureDamaged},
                          {"really-a-bmp.ico", bmp, 0}};
    QTemporaryDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile f(dir.filePath(QString::fromLatin1(c.name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        const plat::PictureFile pf = plat::loadPictureFile(f.fileName());
        EXPECT_EQ(pf.error, c.error) << pf.errorText.toStdString();
        EXPECT_EQ(pf.fileSize, c.bytes.size());
        if (c.error == 0) {
            ASSERT_EQ(pf.image.size(), QSize(16, 16));
            EXPECT_EQ(QColor(pf.image.pixel(8, 8)), QColor(20, 200, 40));
        } else {
            EXPECT_TRUE(pf.image.isNull());
        }
    }
}

} // namespace
