// The shape control: region outlines from a region file with their hit test, broken region
// files, and the composer's shadow and border room.

#include "platform/fx/fxshape.h"
#include "tests/platform/fx/fx_helpers.h"

#include <QFile>
#include <QTest>
#include <QtEndian>

namespace {

using fxtest::FxTest;
using plat::FxShapeProp;

// Returns the whole region file as bytes, so that tests can alter a copy. If it can't be opened
// the test is marked failed and the result is empty.
QByteArray fixture()
{
    QFile f(KRONAV_FIXTURES_DIR "/fx/regions.hsp");
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

TEST_F(FxTest, RegionOutlineAnswersMouseInsideByItsShape)
{
    const QString path = env.writeFile("regions.tmp", fixture());
    plat::FxShape shape(form);
    shape.setProp(FxShapeProp::Shape, 16);
    shape.setProp(FxShapeProp::RegionFile, path);
    // The number is looked up among the records and isn't a position: the file holds two records,
    // and region 5 is the second.
    shape.setProp(FxShapeProp::RegionNumber, 5); // an L, concave
    shape.setProp(FxShapeProp::FillColor, 0xFFFFFF);
    shape.setProp(FxShapeProp::RegionStyle, 1);
    // 1500 units at 15 per pixel make 100 x 100 pixels, the space in which the points below are
    // given.
    shape.Move(0, 0, 1500, 1500);
    shape.setVisible(true);
    shape.Command(plat::kFxShapeRedraw);
    // With the file gone, the hit test and the second redraw can only work from the outline the
    // control already holds.
    QFile::remove(path);
    EXPECT_EQ(shape.regionError(), 0);
    struct Point {
        QPoint at;
        bool inside;
    };
    // (70, 30) and (50, 50) lie within the rectangle spanned by the three inside points, so a hit
    // test on the bounding box would get them wrong.
    for (const Point &p : std::vector<Point>{{{30, 30}, true},
                                             {{30, 75}, true},
                                             {{75, 70}, true},
                                             {{70, 30}, false},
                                             {{5, 5}, false},
                                             {{90, 90}, false},
                                             {{50, 50}, false}}) {
        QTest::mouseMove(&shape, p.at);
        EXPECT_EQ(shape.prop(FxShapeProp::MouseInside).toBool(), p.inside) << p.at.x() << "," << p.at.y();
    }
    // Red sits in the low byte of a colour value, so 255 is pure red.
    shape.setProp(FxShapeProp::FillColor, 255);
    shape.Command(plat::kFxShapeRedraw);
    const QImage shot = grab(&shape);
    EXPECT_GT(qRed(shot.pixel(30, 75)), qGreen(shot.pixel(30, 75)));
    // The notch of the L keeps the white background, which shows that the fill follows the outline
    // too.
    EXPECT_EQ(shot.pixel(70, 30), qRgb(255, 255, 255));
    ASSERT_TRUE(fxtest::saveScreenshot(grab(form), "fx_region.png"));
}

TEST_F(FxTest, BrokenRegionFilesGiveNoOutline)
{
    const QByteArray good = fixture();
    // Overwrites two bytes at the given offset in a copy, low byte first; the original stays whole
    // for the next case.
    auto with16 = [&](int at, int v) {
        QByteArray d = good;
        qToLittleEndian<qint16>(static_cast<qint16>(v), d.data() + at);
        return d;
    };
    struct Case {
        const char *name;
        QByteArray bytes;
        int error;
    };
    // The first record starts at 271 and has 40 fixed bytes plus 4 for each of its 4 points, so
    // the second starts at 327. A record's point count is at its byte 38, here offset 365.
    const int secondRecord = 271 + 40 + 4 * 4;
    // Offset 7 holds the number of regions. Counts of 20 and -1 are refused even though region 5
    // itself is intact. 60 points would take 240 bytes, more than the file has left.
    const std::vector<Case> cases = {
        {"twenty regions", with16(7, 20), plat::kRegionDamaged},
        {"negative count", with16(7, -1), plat::kRegionDamaged},
        {"102 points", with16(secondRecord + 38, 102), plat::kRegionDamaged},
        {"more points than the file has", with16(secondRecord + 38, 60), plat::kRegionDamaged},
        {"one region more than the file has, asked for the missing one", with16(7, 3), plat::kRegionDamaged},
        {"cut in the header", good.left(100), plat::kRegionDamaged},
        {"cut in a record", good.left(good.size() - 2), plat::kRegionDamaged},
        {"no region 9", good, plat::kRegionNoSuchRegion},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QPolygon outline;
        int error = 0;
        // Cases about an absent region ask for 9, the rest for 5. One of them is picked by the
        // word "missing" in its name, so rewording that name changes which region is asked for.
        const int number = c.error == plat::kRegionNoSuchRegion || QByteArray(c.name).contains("missing") ? 9 : 5;
        EXPECT_FALSE(plat::readRegionOutline(env.writeFile("r.tmp", c.bytes), number, outline, &error));
        EXPECT_EQ(error, c.error);
        EXPECT_TRUE(outline.isEmpty());
    }
    QPolygon outline;
    int error = 0;
    EXPECT_FALSE(plat::readRegionOutline(env.root() + "/none.tmp", 5, outline, &error));
    EXPECT_EQ(error, plat::kRegionNotFound);
    // The same file name with undamaged bytes reads well, so the failures above come from the
    // damage. Region 7 has four points.
    EXPECT_TRUE(plat::readRegionOutline(env.writeFile("r.tmp", good), 7, outline, &error));
    EXPECT_EQ(outline.size(), 4);
}

// One broken record leaves the whole records before it usable: the question's other
// regions still answer, the broken one (and any after it) says the file is damaged.
TEST_F(FxTest, TheRegionsBeforeABrokenRecordStayUsable)
{
    const QByteArray good = fixture(); // region 7 (4 points), then region 5
    auto with16 = [&](int at, int v) {
        QByteArray d = good;
        qToLittleEndian<qint16>(static_cast<qint16>(v), d.data() + at);
        return d;
    };
    // Offset 327 again, the start of region 5. Damage from here on must not affect region 7 in
    // front of it.
    const int secondRecord = 271 + 40 + 4 * 4;
    struct Case {
        const char *name;
        QByteArray bytes;
        int number;
        bool read;
    };
    // The first two cases use identical bytes and differ only in the region asked for, so the
    // result depends on how far the reader has to go.
    const std::vector<Case> cases = {
        {"second record claims 102 points: the first", with16(secondRecord + 38, 102), 7, true},
        {"second record claims 102 points: itself", with16(secondRecord + 38, 102), 5, false},
        {"second record cut short: the first", good.left(good.size() - 2), 7, true},
        {"a third record announced but missing: the second", with16(7, 3), 5, true},
        {"a third record announced but missing: the first", with16(7, 3), 7, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QPolygon outline;
        // Starts at -1 so that a successful read has to set the error to 0 itself.
        int error = -1;
        EXPECT_EQ(plat::readRegionOutline(env.writeFile("r.tmp", c.bytes), c.number, outline, &error), c.read);
        EXPECT_EQ(error, c.read ? 0 : plat::kRegionDamaged);
        EXPECT_EQ(outline.isEmpty(), !c.read);
    }
}

TEST_F(FxTest, DamagedRegionFilesNeverGiveMoreThanTheShapesHold)
{
    const QByteArray good = fixture();
    uint32_t seed = 7;
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    for (int i = 0; i < 300; ++i) {
        QByteArray bad = good;
        // The limit is drawn anew on each pass, which gives one to four edits. Drawing it once
        // before the loop would change all later damage from this seed.
        for (int e = 0; e < 1 + static_cast<int>(next() % 4); ++e)
            bad[static_cast<qsizetype>(next() % bad.size())] = static_cast<char>(next() >> 24);
        if (i % 4 == 0)
            bad.truncate(static_cast<qsizetype>(next() % bad.size()));
        QPolygon outline;
        int error = 0;
        // Region 5 is the second record, so the reader first has to get past a first record whose
        // point count may be damaged.
        const bool read = plat::readRegionOutline(env.writeFile("r.tmp", bad), 5, outline, &error);
        EXPECT_EQ(read, error == 0);
        // This matters when the read succeeds: a changed point count that is still accepted must
        // stay within the limit.
        EXPECT_LE(outline.size(), plat::kMaxRegionPoints);
        if (!read) {
            EXPECT_TRUE(outline.isEmpty());
        }
    }
}

TEST_F(FxTest, ComposerLaysTheShadowBottomRightAndKeepsTheBorderRoom)
{
    plat::FxShape composer(form);
    QImage pic(20, 10, QImage::Format_RGB32);
    pic.fill(Qt::blue);
    // 300 x 150 units are 20 x 10 pixels, exactly the size of the picture.
    composer.Move(0, 0, 20 * 15, 10 * 15);
    composer.setProp(FxShapeProp::Shape, 0);
    composer.setProp(FxShapeProp::ShadowColor, 0x00FF00);
    composer.setProp(FxShapeProp::ShadowX, 4);
    composer.setProp(FxShapeProp::ShadowY, 3);
    composer.setProp(FxShapeProp::HalfBorderX, 1); // a border width of 2, no bands
    composer.setProp(FxShapeProp::HalfBorderY, 1);
    composer.setProp(FxShapeProp::Border1Style, 0);
    composer.setProp(FxShapeProp::Border2Style, 0);
    composer.setProp(FxShapeProp::Picture, pic);
    // All settings are made before these three steps, and the composed image is read back
    // afterwards from the same property that took the source picture.
    composer.setProp(FxShapeProp::CaptureState, 3);
    composer.setProp(FxShapeProp::CaptureState, 4);
    composer.setProp(FxShapeProp::CaptureState, 2);
    const QImage out = composer.prop(FxShapeProp::Picture).value<QImage>();
    // Picture 20 x 10, room 2 on each side, shadow 4 across and 3 down.
    ASSERT_EQ(out.size(), QSize(20 + 4 + 4, 10 + 4 + 3));
    // The first and last picture pixels: the room of 2 moves the corners to (2, 2) and (2 + 19, 2
    // + 9).
    EXPECT_EQ(out.pixel(2, 2), qRgb(0, 0, 255));
    EXPECT_EQ(out.pixel(21, 11), qRgb(0, 0, 255));
    // Picture and room make a box of 24 x 14. Moved by 4 and 3 it covers columns 4 to 27 and rows
    // 3 to 16, so this is the last pixel of the 28 x 17 image.
    EXPECT_EQ(out.pixel(27, 16), qRgb(0, 255, 0)); // the shadow at the bottom right
    EXPECT_EQ(out.pixel(5, 16), qRgb(0, 255, 0));
    EXPECT_EQ(qAlpha(out.pixel(27, 0)), 0);  // above the shadow: transparent
    EXPECT_EQ(qAlpha(out.pixel(0, 16)), 0);  // left of the shadow: transparent
    // Column 22 and row 12 are the first past the picture. The shifted box covers this point as
    // well, so it would be green if the shadow were drawn under the room.
    EXPECT_EQ(qAlpha(out.pixel(22, 12)), 0); // the border room stays empty over the shadow
}

} // namespace
