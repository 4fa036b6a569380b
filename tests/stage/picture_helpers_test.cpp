// The stage's helpers: media paths with their large variant, font names, a framed picture
// at the place the script gives.
#include "platform/forms/form.h"
#include "platform/forms/screen.h"
#include "shell/form_scaling.h"
#include "shell/state.h"
#include "lecture/fr_photo.h"
#include "shell/writable_state.h"
#include "stage/lecture_stage.h"
#include "tests/tools/testenv.h"
#include "services/stage_services.h"

#include <QImage>

using namespace stage;

// Checks media path lookup, font name mapping and the placing of a framed picture, using real
// files in a temporary course folder. The fixture points the shell's program and work folders at
// the test environment, and the tests then set the scale factor or font names in that same shared
// state before calling. Path lookup has two results: the returned path, and a variant number that
// is read separately through pictureVariant().
KRON_FIXED_TEST_SCREEN(1024, 768);

namespace {

class StageHelpers : public testenv::Test {
protected:
    void SetUp() override
    {
        shell::writableState().ProgramFolder = env.folder("course");
        shell::writableState().WorkFolder = env.folder("work");
    }
    // Takes down the forms a test brought up, so the next one starts with the lecture screen
    // hidden.
    void TearDown() override { plat::destroyHost(); }
    LectureStage stage;
};

TEST_F(StageHelpers, MediaPathsDropTheLargeVariantAtScaleOneOrWhenItIsMissing)
{
    env.writeFile("course/v/X4/big.avi", "x");
    env.writeFile("course/v/big.avi", "x");
    env.writeFile("course/v/only.avi", "x");
    struct Case {
        const char *path;
        int scale;
        bool forced;
        const char *found;
        int variant;
    };
    // Variant 2 means the path named the X4 folder but the file was found outside it: at scale 1
    // unless forced, or at scale 2 when X4 lacks the file, as with only.avi. A path used as
    // written gives 1, and so does a file that is not found, whose result is empty.
    const Case cases[] = {
        {"\\v\\x4\\big.avi", 1, false, "course/v/big.avi", 2},
        {"\\v\\X4\\big.avi", 2, false, "course/v/X4/big.avi", 1},
        {"\\v\\X4\\big.avi", 1, true, "course/v/X4/big.avi", 1},
        {"\\v\\X4\\only.avi", 2, false, "course/v/only.avi", 2},
        {"\\v\\only.avi", 2, false, "course/v/only.avi", 1},
        {"\\v\\none.avi", 1, false, "", 1},
    };
    for (const Case &c : cases) {
        shell::writableState().ScaleFactor = static_cast<int16_t>(c.scale);
        const QString found = stage.ResolveMediaPath(QString::fromUtf8(c.path), c.forced);
        const QString expect = *c.found ? env.root() + u'/' + QString::fromUtf8(c.found) : QString();
        EXPECT_EQ(found, expect) << c.path << " scale " << c.scale;
        // The variant describes the latest lookup, so it has to be read before the next case runs.
        EXPECT_EQ(pictureVariant(), c.variant) << c.path << " scale " << c.scale;
    }
}

TEST_F(StageHelpers, DesignFontsMapToTheChosenOnes)
{
    shell::writableState().FontArial = QStringLiteral("Arial");
    shell::writableState().FontTimes = QStringLiteral("Times New Roman");
    shell::writableState().FontCourier = QStringLiteral("Courier New");
    shell::writableState().FontSansSerif = QStringLiteral("MS Sans Serif");
    shell::writableState().ScaleFactor = 1;
    EXPECT_EQ(shell::MapFontName("Arial Cyr"), QStringLiteral("Arial"));
    EXPECT_EQ(shell::MapFontName("Times New Roman Cyr"), QStringLiteral("Times New Roman"));
    EXPECT_EQ(shell::MapFontName("Courier New"), QStringLiteral("Courier New"));
    EXPECT_EQ(shell::MapFontName("MS Sans Serif"), QStringLiteral("MS Sans Serif"));
    // Scale alone changes this result: the same name gave MS Sans Serif at scale 1.
    shell::writableState().ScaleFactor = 2;
    EXPECT_EQ(shell::MapFontName("MS Sans Serif"), QStringLiteral("Arial"));
    // No message so far, so the single one expected below belongs to the missing font.
    EXPECT_TRUE(env.answers.records().empty());
    // A font the system does not have: the message, then the chosen Arial.
    EXPECT_EQ(shell::MapFontName("No Such Font 123"), QStringLiteral("Arial"));
    EXPECT_EQ(env.answers.texts(), QStringList{QStringLiteral("Неверное имя шрифта No Such Font 123")});
}

TEST_F(StageHelpers, APictureShowsTheLectureScreenAndSitsWhereTheScriptSays)
{
    QImage red(100, 50, QImage::Format_RGB32);
    red.fill(Qt::red);
    // The format is named because QImage cannot derive it from the ".pic" suffix.
    ASSERT_TRUE(red.save(env.folder("course/p") + "/red.pic", "JPEG"));
    lecture::FR_PhotoForm &photo = lecture::FR_Photo();
    // Sizes are in twips, 15 to a pixel: the background slot becomes 9600 x 7200.
    photo.PicE(0).Move(0, 0, 640 * 15, 480 * 15);
    ASSERT_FALSE(photo.Visible());
    stage.ShowPicture(3, "\\p\\red.pic", "", "20", "10", 0, 0, "", "");
    EXPECT_TRUE(photo.Visible());
    // The slot holds the framed picture (two bands of one pixel at scale 1) at x, y.
    EXPECT_EQ(photo.PicE(3).prop(plat::FxProp::PictureX).toDouble(), 20);
    EXPECT_EQ(photo.PicE(3).prop(plat::FxProp::PictureY).toDouble(), 10);
    const QImage shown = photo.PicE(3).Picture();
    // Two one-pixel bands on both sides add 4 to each dimension: 100 x 50 becomes 104 x 54.
    ASSERT_EQ(shown.size(), QSize(104, 54));
    // A point well inside the frame, with a threshold because JPEG does not keep colours exactly.
    EXPECT_GT(qRed(shown.pixel(50, 25)), 200);
    EXPECT_TRUE(photo.PicE(3).isVisible());
    // An empty file name takes the picture off the slot again.
    stage.ShowPicture(3, "", "", "", "", 0, 0, "", "");
    EXPECT_FALSE(photo.PicE(3).isVisible());
}

} // namespace
