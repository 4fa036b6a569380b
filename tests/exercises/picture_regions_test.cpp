// Answers by marking picture regions: the scaled copy of a region file, the shapes laid
// over the real lecture screen and toggled by clicks, the check and its counters, a
// missing file and broken region files.

#include "exercises/writable_state.h"
#include "services/exercise_services.h"
#include "exercises/picture_regions.h"
#include "exercises/check_para.h"
#include "exercises/test_runner.h"
#include "exercises/test_state.h"
#include "services/journal_services.h"
#include "services/stage_services.h"
#include "shell/writable_state.h"
#include "tests/exercises/exercise_helpers.h"
#include "tests/stage/screen_helpers.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QtEndian>

using namespace exercises;

namespace {

// One region to be written to a test file: its number, which the answer list refers to, and its
// outline in design coordinates. Numbers may repeat and an outline may be empty.
struct Region {
    int16_t number;
    std::vector<QPoint> points;
};

// Appends the low 16 bits of v, low byte first, so 1280 becomes the bytes 00 05. Negative values
// are written in two's complement.
void put16(QByteArray &d, int v)
{
    char b[2];
    qToLittleEndian<qint16>(static_cast<qint16>(v), b);
    d.append(b, 2);
}

// A region file; count defaults to the regions given.
QByteArray regionFile(const std::vector<Region> &regions, int width = 640, int height = 480, int count = -1000)
{
    // The header takes 271 bytes: 7 for the signature, 8 for four 16-bit numbers and 256 for the
    // padded name. Each region adds 40 bytes and 4 per point, so a square takes 56. The cut files
    // below depend on these sizes.
    QByteArray d("HSPOT01");
    // The default is -1000 rather than -1 because a test needs to write a count of -1.
    put16(d, count == -1000 ? static_cast<int>(regions.size()) : count);
    put16(d, 77);
    put16(d, width);
    put16(d, height);
    d.append(QByteArray("fon.pic").leftJustified(256, '\0'));
    int n = 0;
    for (const Region &r : regions) {
        d.append(QByteArray("zone ").append(QByteArray::number(++n)).leftJustified(32, ' '));
        put16(d, r.number);
        put16(d, 11);
        put16(d, -12);
        put16(d, static_cast<int>(r.points.size()));
        for (const QPoint &p : r.points) {
            put16(d, p.x());
            put16(d, p.y());
        }
    }
    return d;
}

std::vector<QPoint> square(int x, int y, int side)
{
    // The corners run around the square from the top left, and the outline is left open: four
    // points, without a repeat of the first.
    return {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}};
}

// Puts the exercises and a recording journal on top of the lecture screen of ScreenTest. The
// screen has to be set up first, and is taken down last.
class PictureRegions : public stagetest::ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        InstallExercises();
        journal::setServices(&journal);
        testState() = TestState();
    }
    void TearDown() override
    {
        // The journal service points at a member of this fixture, so it is withdrawn before the
        // fixture is destroyed.
        journal::setServices(nullptr);
        ScreenTest::TearDown();
    }
    // Writes the file into the course and runs the command "Hotspot".
    void hotspot(const QByteArray &bytes)
    {
        // The same name is used each time, so a later call in one test overwrites the earlier
        // file.
        env.writeFile(QStringLiteral("course/pics/zones.hsp"), bytes);
        LoadHotspot(QStringLiteral("\\pics\\zones.hsp"));
    }
    QStringList workFiles() const { return QDir(env.folder("work")).entryList(QDir::Files); }
    plat::FxShape &shape(int i) { return photo->FXShape(i); }

    RecordingJournal journal;
};

TEST_F(PictureRegions, CopyIsExactAtScaleOneAndDoublesPointsAndSizeAtScaleTwo)
{
    // Includes a negative coordinate and a region without points, which the copy has to carry
    // through as well.
    const std::vector<Region> regions{{1, square(10, 20, 30)}, {7, {{0, 0}, {639, 479}, {300, -5}}}, {3, {}}};
    const QString path = env.writeFile(QStringLiteral("course/z.hsp"), regionFile(regions));
    struct Case {
        int scale;
        QByteArray expected;
    };
    std::vector<Region> doubled = regions;
    for (Region &r : doubled)
        for (QPoint &p : r.points)
            p *= 2;
    // At scale 2 the point 639,479 becomes 1278,958 and the size 1280 x 960. The region numbers
    // and the remaining fields must stay as they were, because the whole file is compared byte for
    // byte.
    for (const Case &c : {Case{1, regionFile(regions)}, Case{2, regionFile(doubled, 1280, 960)}}) {
        shell::writableState().ScaleFactor = static_cast<int16_t>(c.scale);
        QString copy;
        ScaleHotspotFile(path, copy);
        ASSERT_FALSE(copy.isEmpty());
        QFile f(copy);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), c.expected) << "scale " << c.scale;
        f.close();
        // The copy outlasts the call, so the test removes it itself. The regions are already in
        // memory by then, and they are checked after the file is gone.
        QFile::remove(copy);
        EXPECT_EQ(pictureRegions().RegionCount, 3);
        EXPECT_EQ(pictureRegions().Regions[1].number, 7);
    }
}

TEST_F(PictureRegions, CheckCountsRightOnlyForExactlyTheListedRegions)
{
    struct Case {
        const char *what;
        std::vector<int16_t> numbers;
        QString list;
        std::vector<int> marked; // shape indexes
        bool right;
    };
    // A region must be marked exactly when its number stands between plus signs in the list. For
    // "+11+3+" region 1 has to stay unmarked, although the digit 1 occurs in 11, and the 11 that
    // no region carries does no harm. Where two regions share the number 2, both must be marked.
    const std::vector<Case> cases{
        {"1 and 3 marked", {1, 3, 13}, "+1+3+", {0, 1}, true},
        {"13 marked as well", {1, 3, 13}, "+1+3+", {0, 1, 2}, false},
        {"only 1", {1, 3, 13}, "+1+3+", {0}, false},
        {"1 is not listed inside 11", {1, 3, 13}, "+11+3+", {1}, true},
        {"nothing marked, nothing listed", {1, 3, 13}, "++", {}, true},
        {"one of two regions numbered 2", {2, 2, 5}, "+2+", {0}, false},
        {"both regions numbered 2", {2, 2, 5}, "+2+", {0, 1}, true},
    };
    for (const Case &c : cases) {
        std::vector<Region> regions;
        // The squares start at x = 10, 60 and 110 with a side of 40, so they do not touch.
        for (int16_t n : c.numbers)
            regions.push_back({n, square(10 + 50 * static_cast<int>(regions.size()), 10, 40)});
        hotspot(regionFile(regions));
        ASSERT_EQ(exercises::services().RegionCount(), 3) << c.what;
        // Fill colour 255 is the mark itself, the same value a click sets, so no mouse is needed
        // here.
        for (int i : c.marked)
            shape(i).setProp(plat::FxShapeProp::FillColor, 255);
        // Starting from 4 and 2 shows that the check adds to the counters instead of setting them.
        testState().TestQuestions = 4;
        testState().TestRight = 2;
        journal.protocol.clear();
        CheckPictureAnswer(c.list);
        EXPECT_EQ(testState().TestQuestions, 5) << c.what;
        EXPECT_EQ(testState().TestRight, c.right ? 3 : 2) << c.what;
        // An in-lecture wrong answer goes to the protocol through the answer report.
        EXPECT_EQ(journal.protocol.size(), c.right ? 0 : 1) << c.what;
        // The check also uses up the region set, so the next question cannot inherit it.
        EXPECT_EQ(exercises::services().RegionCount(), 0) << c.what;
        for (int i = 0; i < 3; ++i)
            EXPECT_FALSE(shape(i).Visible()) << c.what;
    }
    // No region set: the answer counts right.
    CheckPictureAnswer(QStringLiteral("+1+"));
    // Goes on from the last case, which was right and left the counters at 5 and 3.
    EXPECT_EQ(testState().TestQuestions, 6);
    EXPECT_EQ(testState().TestRight, 4);
}

TEST_F(PictureRegions, ShapesCoverTheBackgroundAndAClickTogglesTheRegion)
{
    hotspot(regionFile({{1, square(100, 100, 200)}, {2, square(400, 100, 100)}, {3, square(400, 300, 100)}}));
    ASSERT_EQ(exercises::services().RegionCount(), 3);
    EXPECT_TRUE(workFiles().isEmpty()) << workFiles().join(u',').toStdString(); // the copy is gone
    // All the shapes cover the same whole frame and differ only in their outlines, so the last one
    // lies on top and gets each click.
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(shape(i).Visible());
        EXPECT_EQ(shape(i).prop(plat::FxShapeProp::FillColor).toInt(), 16777215);
        EXPECT_EQ(shape(i).Left(), frame->Left());
        EXPECT_EQ(shape(i).Width(), frame->Width());
        EXPECT_EQ(shape(i).Height(), frame->Height());
        EXPECT_EQ(shape(i).outline().size(), 4) << i; // read before the copy went
    }
    EXPECT_FALSE(shape(3).Visible());
    // The top shape receives the click; the region under the pointer is toggled.
    plat::FxShape &top = shape(2);
    // Lies inside the first square, which spans 100 to 300 both ways, and outside the other two.
    const QPoint inside(150, 150);
    // The first click marks the region with 255, and the second gives back the white 16777215.
    for (int expected : {255, 16777215}) {
        QTest::mouseMove(&top, inside);
        QTest::mouseClick(&top, Qt::LeftButton, {}, inside);
        EXPECT_EQ(shape(0).prop(plat::FxShapeProp::FillColor).toInt(), expected);
        EXPECT_EQ(shape(1).prop(plat::FxShapeProp::FillColor).toInt(), 16777215);
        if (expected == 255) {
            screenshot(QStringLiteral("picture_regions_marked"));
            const QImage shot = plat::host().grab().toImage();
            // The screenshot is of the window, so the point has to be converted from the shape's
            // own coordinates.
            const QPoint at = top.mapTo(top.window(), inside);
            const QRgb px = shot.pixel(at);
            EXPECT_GT(qRed(px), qBlue(px) + 60) << "marked region drawn red";
        }
    }
}

TEST_F(PictureRegions, MissingFileIsReportedAndShowsNoShapes)
{
    LoadHotspot(QStringLiteral("\\pics\\none.hsp"));
    // One failed load shows two messages, and the second gives the path with forward slashes.
    EXPECT_EQ(env.answers.texts(), QStringList({QStringLiteral("Ошибка при открытии файла ."),
                                                QStringLiteral("Хотспот/pics/none.hsp не найден.")}));
    EXPECT_EQ(exercises::services().RegionCount(), 0);
    EXPECT_FALSE(shape(0).Visible());
}

TEST_F(PictureRegions, BrokenRegionFilesShowAtMostTheShapesThereAreAndLeaveNoCopy)
{
    std::vector<Region> many;
    for (int i = 0; i < 25; ++i)
        many.push_back({static_cast<int16_t>(i + 1), square(10 * i, 10, 8)});
    std::vector<QPoint> longOutline;
    for (int i = 0; i < 200; ++i)
        longOutline.emplace_back(i, i);
    const QByteArray good = regionFile({{1, square(10, 10, 50)}, {2, square(100, 10, 50)}});
    struct Case {
        const char *what;
        QByteArray bytes;
        int scale;
        int count; // RegionCount afterwards
    };
    // At most 19 shapes can be shown, so 25 regions are cut to 19. Losing 3 of 383 bytes damages
    // only the last point, and both regions still count, whereas 40 bytes do not even fill the
    // header and give none. At scale 3 the coordinate 20000 would become 60000, beyond the 16-bit
    // limit of 32767, and the region is still counted.
    const std::vector<Case> cases{
        {"25 regions", regionFile(many), 1, 19},
        {"a region of 200 points", regionFile({{1, square(0, 0, 5)}, {2, longOutline}}), 1, 2},
        {"a count of -1", regionFile({{1, square(0, 0, 5)}}, 640, 480, -1), 1, 0},
        {"cut inside a record", good.left(good.size() - 3), 1, 2},
        {"cut in the header", good.left(40), 1, 0},
        {"a point beyond 16 bits at scale 3", regionFile({{1, {{20000, 5}, {1, 1}, {2, 2}}}}), 3, 1},
    };
    for (const Case &c : cases) {
        shell::writableState().ScaleFactor = static_cast<int16_t>(c.scale);
        hotspot(c.bytes);
        EXPECT_EQ(exercises::services().RegionCount(), c.count) << c.what;
        EXPECT_TRUE(workFiles().isEmpty()) << c.what;
        EXPECT_TRUE(env.answers.texts().isEmpty()) << c.what; // a broken file stops silently
        // Clears the region set, so that a count left from this case cannot pass for the result of
        // the next one.
        HideRegionShapes();
    }
}

TEST_F(PictureRegions, PictureCommandHidesTheRegionSet)
{
    hotspot(regionFile({{1, square(10, 10, 50)}}));
    ASSERT_EQ(exercises::services().RegionCount(), 1);
    // Even a picture command with empty names drops the regions, which belong to the picture shown
    // before.
    stage::services().ShowPicture(0, QString(), QString(), QString(), QString(), 0, 0, QString(), QString());
    EXPECT_EQ(exercises::services().RegionCount(), 0);
    EXPECT_FALSE(shape(0).Visible());
}

} // namespace
