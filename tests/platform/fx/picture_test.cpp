// Picture files through FxPic and FxImage: formats by content, ".pic" JPEG behind a
// header, natural size, colour depth, file size; broken files fail clearly.

#include "platform/forms/picture.h"
#include "platform/fx/fxpicture.h"
#include "tests/platform/fx/fx_helpers.h"

#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QtEndian>

namespace {

using fxtest::FxTest;
using plat::FxImageProp;
using plat::FxPicProp;

// Fills the image blue, its top-left quarter red and its last four rows with one colour per
// column. A single pixel therefore tells which part is on show: at 64 x 48 red covers columns 0 to
// 31 and rows 0 to 23, and the strip starts at row 44.
QImage testPicture(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    p.fillRect(img.rect(), QColor(30, 120, 200));
    p.fillRect(0, 0, w / 2, h / 2, QColor(220, 40, 40));
    for (int x = 0; x < w; ++x) // enough colours for an 8-bit palette
        p.fillRect(x, h - 4, 1, 4, QColor(x * 4 % 256, 255 - x * 2 % 256, x * 7 % 256));
    return img;
}

// Saves through a buffer that writes straight into the returned array. The check has to be EXPECT,
// since ASSERT returns without a value and won't compile here; after a failed save the caller goes
// on with whatever was written.
QByteArray encoded(const QImage &img, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(img.save(&buffer, format));
    return bytes;
}

// Width and height are in pixels, while the controls report 15 units per pixel. Depth is bits per
// pixel as reported, so grey and palette files count as 8.
struct Case {
    const char *name;
    QByteArray bytes;
    int width, height, depth;
};

TEST_F(FxTest, PictureFilesReportNaturalSizeDepthAndFileSize)
{
    QByteArray pcx;
    {
        QFile f(KRONAV_FIXTURES_DIR "/fx/tiny.pcx");
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        pcx = f.readAll();
    }
    const QImage picture = testPicture(64, 48);
    // A1.pic and plain.pic share an extension but only the first has the extra 16 bytes, so the
    // reader can't skip them by name alone.
    const std::vector<Case> cases = {
        {"A1.pic", QByteArray(16, '\x07') + encoded(picture, "JPG"), 64, 48, 24}, // JPEG behind a 16-byte header
        {"plain.pic", encoded(picture, "JPG"), 64, 48, 24},
        {"grey.jpg", encoded(picture.convertToFormat(QImage::Format_Grayscale8), "JPG"), 64, 48, 8},
        {"map8.bmp", encoded(picture.convertToFormat(QImage::Format_Indexed8), "BMP"), 64, 48, 8},
        {"map24.bmp", encoded(picture.convertToFormat(QImage::Format_RGB888), "BMP"), 64, 48, 24},
        {"tiny.pcx", pcx, 4, 2, 8},
        {"mark.png", encoded(picture, "PNG"), 64, 48, 24},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = env.writeFile(c.name, c.bytes);
        plat::FxImage image(form);
        image.setProp(FxImageProp::FileName, path);
        EXPECT_EQ(image.prop(FxImageProp::Error).toInt(), 0);
        EXPECT_EQ(image.prop(FxImageProp::FileName).toString(), path);
        // 64 pixels give 960 units, and 48 in the next check give 720.
        EXPECT_EQ(image.prop(FxImageProp::ImageWidth).toDouble(), c.width * 15);
        EXPECT_EQ(image.prop(FxImageProp::ImageHeight).toDouble(), c.height * 15);
        EXPECT_EQ(image.prop(FxImageProp::ColorDepth).toInt(), c.depth);
        // The size counts every stored byte, so for A1.pic it includes the 16 in front of the
        // JPEG.
        EXPECT_EQ(image.prop(FxImageProp::FileSize).toLongLong(), c.bytes.size());

        plat::FxPic pic(form);
        pic.setProp(FxPicProp::FileName, path);
        EXPECT_EQ(pic.FXError(), 0);
        EXPECT_EQ(pic.FXWidth(), c.width * 15);
        EXPECT_EQ(pic.prop(FxPicProp::IFilesize).toLongLong(), c.bytes.size());
        // Resizing the control never changes the natural size.
        pic.setProp(FxPicProp::AutoSize, 2);
        // 300 x 150 units are 20 x 10 pixels. After the capture the picture has that size, while
        // the reported width and height still come from the file.
        pic.Move(0, 0, 300, 150);
        pic.setProp(FxPicProp::Capture, 5);
        EXPECT_EQ(pic.Picture().size(), QSize(20, 10));
        EXPECT_EQ(pic.FXWidth(), c.width * 15);
        EXPECT_EQ(pic.FXHeight(), c.height * 15);
    }
    // The picture behind the header is the picture itself.
    plat::FxPic pic(form);
    // Reads the file written by the first pass of the loop, so that case has to stay in the table
    // under this name.
    pic.setProp(FxPicProp::FileName, env.root() + "/A1.pic");
    const QImage decoded = pic.Picture();
    // One point lies in the red quarter, the other in the blue part above the strip. JPEG is
    // lossy, so the checks use bounds below the painted 220 and 200 instead of exact values.
    const QRgb red = decoded.pixel(8, 8), blue = decoded.pixel(56, 40);
    EXPECT_GT(qRed(red), 180);
    EXPECT_GT(qBlue(blue), 160);
    // Crop offsets shift the shown picture left and up; 0 shows it whole again.
    pic.setVisible(true);
    EXPECT_GT(qRed(grab(&pic).pixel(2, 2)), 180);
    // With 32 pixels cut off, x 2 shows picture column 34, just past the red that ends at column
    // 31.
    pic.setProp(FxPicProp::CropX, 32);
    EXPECT_GT(qBlue(grab(&pic).pixel(2, 2)), 160);
    pic.setProp(FxPicProp::CropX, 0);
    EXPECT_GT(qRed(grab(&pic).pixel(2, 2)), 180);
}

// Tells two failures apart: a file that exists but can't be decoded gives a positive error, a file
// that isn't there gives -1. Both leave the file name empty.
TEST_F(FxTest, MissingAndBrokenPicturesFailClearly)
{
    const QByteArray jpeg = encoded(testPicture(64, 48), "JPG");
    QByteArray bmp = encoded(testPicture(64, 48).convertToFormat(QImage::Format_RGB888), "BMP");
    QByteArray tallBmp = bmp;
    // Offset 22 is the height field of a BMP header. The 48 rows of 64 x 3 bytes stay as they
    // were, so 9,216 bytes of pixels face a claim of 921,600.
    qToLittleEndian<qint32>(4800, tallBmp.data() + 22); // the header claims 100 times the rows
    QByteArray zeroBmp = bmp;
    qToLittleEndian<qint32>(0, zeroBmp.data() + 18); // no width
    const QByteArray png = encoded(testPicture(64, 48), "PNG");
    struct Broken {
        const char *name;
        QByteArray bytes;
    };
    // cut.jpg loses just its last 40 bytes, so its headers are intact and a lenient decoder could
    // still return most of the picture; an error is required all the same. empty.pic exists, so it
    // must give a positive error and not the -1 of a missing file.
    const std::vector<Broken> broken = {
        {"cut.pic", QByteArray(16, '\0') + jpeg.left(jpeg.size() / 2)},
        {"cut.jpg", jpeg.left(jpeg.size() - 40)},
        {"empty.pic", QByteArray()},
        {"header.pic", QByteArray(16, '\0')},
        {"tall.bmp", tallBmp},
        {"zero.bmp", zeroBmp},
        {"cut.bmp", bmp.left(bmp.size() / 2)},
        {"cut.png", png.left(png.size() / 2)},
        {"text.bmp", "not a picture at all"},
    };
    for (const Broken &b : broken) {
        SCOPED_TRACE(b.name);
        const QString path = env.writeFile(b.name, b.bytes);
        // New controls for each file, so no name, picture or error can carry over from the
        // previous one.
        plat::FxPic pic(form);
        pic.setProp(FxPicProp::FileName, path);
        EXPECT_GT(pic.FXError(), 0);
        EXPECT_EQ(pic.FileName(), "");
        EXPECT_TRUE(pic.Picture().isNull());
        EXPECT_EQ(pic.FXWidth(), 0);
        plat::FxImage image(form);
        image.setProp(FxImageProp::FileName, path);
        EXPECT_GT(image.prop(FxImageProp::Error).toInt(), 0);
        EXPECT_FALSE(image.Err().isEmpty());
        EXPECT_TRUE(image.Picture().isNull());
    }
    plat::FxPic pic(form);
    pic.setProp(FxPicProp::FileName, env.root() + "/none.pic");
    EXPECT_EQ(pic.FXError(), -1);
    EXPECT_EQ(pic.FileName(), "");
    EXPECT_EQ(pic.prop(FxPicProp::IFilesize).toLongLong(), 0);
}

} // namespace

namespace {

// Damaged copies of whole files (bytes changed, cut short, lengths overstated) never crash a
// reader and never give half a result: a picture with no error, or an error with none.
TEST(PictureReaders, DamagedCopiesFailCleanly)
{
    const QImage picture = testPicture(40, 30);
    const std::vector<QByteArray> whole = {QByteArray(16, '\0') + encoded(picture, "JPG"), encoded(picture, "PNG"),
                                           encoded(picture.convertToFormat(QImage::Format_Indexed8), "BMP"),
                                           encoded(picture.convertToFormat(QImage::Format_RGB888), "BMP")};
    // A fixed seed gives the same damage on each run, so a failing copy can be reproduced.
    // Changing the order or number of draws changes all copies after it.
    uint32_t seed = 2026;
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    int failures = 0;
    for (const QByteArray &good : whole) {
        for (int i = 0; i < 150; ++i) {
            // The copy shares its data with the original until the first write detaches it, so the
            // whole file stays intact for the next round.
            QByteArray bad = good;
            // One to eight edits: a draw of 13 gives 1 + 5 = 6.
            const int edits = 1 + static_cast<int>(next() % 8);
            for (int e = 0; e < edits; ++e)
                bad[static_cast<qsizetype>(next() % bad.size())] = static_cast<char>(next() >> 24);
            // Cuts 50 of the 150 copies of each file. The remainder is below the current size, so
            // the copy always gets shorter and may become empty.
            if (i % 3 == 0)
                bad.truncate(static_cast<qsizetype>(next() % bad.size()));
            const plat::PictureFile pf = plat::decodePicture(bad);
            // Either outcome is allowed, because a changed pixel byte can still decode; only the
            // pairing of error and picture is fixed.
            EXPECT_EQ(pf.error == 0, !pf.image.isNull());
            failures += pf.error != 0;
        }
    }
    // There are 4 x 150 = 600 copies, and 200 of them are also cut short.
    EXPECT_GT(failures, 100); // the damage is seen, not decoded around
}

} // namespace
