// The stage's picture services: the enlarged picture in the viewer, the section windows'
// screen pictures and the portrait box.
#include "shell/writable_state.h"
#include "stage/screen_pictures.h"

#include "platform/forms/screen.h"
#include "stage/fr_pic.h"
#include "lecture/fr_exit.h"
#include "shell/state.h"
#include "lecture/fr_photo.h"
#include "services/stage_services.h"
#include "tests/tools/testenv.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>

using namespace stage;

// The expected positions below are worked out for this size, for example (768 - 300) / 2, so
// changing it means changing those tables.
KRON_FIXED_TEST_SCREEN(1024, 768);

namespace {

// Gives each test fresh shell state, a course folder of its own, scale 1 and edition 20. The tests
// that depend on edition or scale set their own values before each call.
class ScreenPictures : public testenv::Test {
protected:
    void SetUp() override
    {
        shell::resetShellState();
        shell::writableState().ProgramFolder = env.folder("course");
        shell::writableState().WorkFolder = env.folder("work");
        shell::writableState().FontArial = QStringLiteral("Liberation Sans");
        shell::writableState().ScaleFactor = 1;
        shell::writableState().EditionNumber = 20;
    }
    void TearDown() override
    {
        // The viewer is unloaded while the host still exists, so this comes before destroyHost.
        UnloadFR_Pic();
        plat::destroyHost();
    }
    // A picture file of the given size in pixels under the course (decoded by content).
    QString picture(const QString &relative, int w, int h, QColor colour = QColor(40, 120, 200))
    {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(colour);
        const QString path = env.root() + QStringLiteral("/course/") + relative;
        // Creates nested folders such as P1/X4 on demand. A second call with the same name
        // overwrites the file, which lets one test change a picture's size.
        QDir().mkpath(QFileInfo(path).path());
        // The format is named because it cannot be derived from an extension like .pic.
        EXPECT_TRUE(img.save(path, "PNG"));
        return path;
    }
};

// In edition 18 a scale above 1 takes the x4 file when it exists, at its own 128 pixels even at
// scale 3. Otherwise the plain picture is stretched to 64 * scale, so 192 at scale 3. Edition 20
// stretches the plain one even when the large file is there.
TEST_F(ScreenPictures, ScreenPictureComesFromTheLargeFolderOrIsStretched)
{
    struct Case {
        int edition;
        int scale;
        bool large;
        const char *file;
        int width;
    };
    // width: pixels of the picture the opener takes from the holder.
    const Case cases[] = {
        {18, 1, true, "zast/papka.pic", 64},     {18, 1, false, "zast/papka.pic", 64},
        {18, 2, true, "zast/x4/papka.pic", 128}, {18, 2, false, "zast/papka.pic", 128},
        {18, 3, true, "zast/x4/papka.pic", 128}, {18, 3, false, "zast/papka.pic", 192},
        {20, 1, true, "zast/papka.pic", 64},     {20, 2, true, "zast/papka.pic", 128},
        {20, 3, false, "zast/papka.pic", 192},
    };
    picture(QStringLiteral("zast/papka.pic"), 64, 48);
    for (const Case &c : cases) {
        // The large file is written or removed for each case, so that no case inherits it from the
        // one before.
        const QString large = env.root() + QStringLiteral("/course/zast/x4/papka.pic");
        if (c.large)
            picture(QStringLiteral("zast/x4/papka.pic"), 128, 96);
        else
            QFile::remove(large);
        shell::writableState().EditionNumber = static_cast<int16_t>(c.edition);
        shell::writableState().ScaleFactor = static_cast<int16_t>(c.scale);
        LoadZastPicture(QStringLiteral("papka.pic"));
        const plat::FxPic &holder = *FR_Pic().FXPic1;
        const std::string trace = "edition " + std::to_string(c.edition) + " scale " + std::to_string(c.scale)
                                  + (c.large ? " with" : " without") + " the large picture";
        EXPECT_EQ(holder.FileName(), env.root() + QStringLiteral("/course/") + QString::fromUtf8(c.file)) << trace;
        EXPECT_EQ(holder.Picture().width(), c.width) << trace;
        EXPECT_EQ(holder.Picture().height(), c.width * 3 / 4) << trace;
        // The holder only carries the picture for the window that takes it and must not appear
        // itself.
        EXPECT_FALSE(holder.Visible()) << trace;
    }
    // A missing screen picture leaves the holder empty.
    LoadZastPicture(QStringLiteral("lupa.pic"));
    // The last case left a picture 192 pixels wide in the holder, so this shows that a failed load
    // clears the old one.
    EXPECT_TRUE(FR_Pic().FXPic1->Picture().isNull());
    EXPECT_TRUE(FR_Pic().FXPic1->FileName().isEmpty());
}

// The factor is the smaller of screen / picture in both directions, capped at 1. For 2048 x 600 it
// is 1024 / 2048 = 0.5, giving 1024 x 300 at top 234; for 600 x 1536 it is 768 / 1536 = 0.5,
// giving 300 x 768 at left 362.
TEST_F(ScreenPictures, EnlargedPictureFitsTheScreenWithoutEverGrowing)
{
    const double sw = plat::Screen::Width(), sh = plat::Screen::Height();
    struct Case {
        const char *file;
        int w, h;
        bool fxPic;
        double left, top, width, height;
    };
    const Case cases[] = {
        // Twice the screen's width: exactly the screen's width, centred.
        {"P1/wide.jpg", 2048, 600, false, 0, (768 - 300) / 2.0, 1024, 300},
        // Smaller than the screen: its own size, centred.
        {"P1/small.PIC", 400, 300, true, 312, 234, 400, 300},
        // Higher than the screen: the height decides.
        {"P1/tall.pic", 600, 1536, true, (1024 - 300) / 2.0, 0, 300, 768},
    };
    for (const Case &c : cases) {
        picture(QString::fromUtf8(c.file), c.w, c.h);
        // The viewer is given a path below the course folder, with a leading backslash and
        // backslashes between the parts.
        ShowPictureEnlarged(QStringLiteral("\\") + QString::fromUtf8(c.file).replace('/', '\\'));
        FR_PicForm &viewer = FR_Pic();
        // The extension picks the control: .jpg goes to Pic99, .pic in either case to FXPic1. The
        // other one must be hidden, or an earlier case's picture would remain on screen.
        plat::FxPictureHolder &shown = c.fxPic ? static_cast<plat::FxPictureHolder &>(*viewer.FXPic1)
                                               : static_cast<plat::FxPictureHolder &>(*viewer.Pic99);
        plat::FxPictureHolder &other = c.fxPic ? static_cast<plat::FxPictureHolder &>(*viewer.Pic99)
                                               : static_cast<plat::FxPictureHolder &>(*viewer.FXPic1);
        EXPECT_TRUE(shown.Visible()) << c.file;
        EXPECT_FALSE(other.Visible()) << c.file;
        // The table is in pixels and the controls count 15 units to the pixel.
        EXPECT_DOUBLE_EQ(shown.Left(), c.left * 15) << c.file;
        EXPECT_DOUBLE_EQ(shown.Top(), c.top * 15) << c.file;
        EXPECT_DOUBLE_EQ(shown.Width(), c.width * 15) << c.file;
        EXPECT_DOUBLE_EQ(shown.Height(), c.height * 15) << c.file;
        EXPECT_EQ(shown.sizeMode(), 2) << c.file;
        // The labels sit at the lower right, print left of exit.
        const plat::FxLabel &exit = *viewer.Label_Exit, &print = *viewer.Label_Print;
        // The factor 1.3 leaves 0.3 of the label's size free to the screen's edge, and 1.2 below
        // leaves 0.2 of the print label's width between the two labels.
        EXPECT_DOUBLE_EQ(exit.Left(), sw - 1.3 * exit.Width());
        EXPECT_DOUBLE_EQ(exit.Top(), sh - 1.3 * exit.Height());
        EXPECT_DOUBLE_EQ(print.Left(), exit.Left() - 1.2 * print.Width());
        // isVisibleTo tells whether the label would show once the viewer is shown; plain
        // visibility would be false here, as the viewer is still hidden.
        EXPECT_TRUE(exit.isVisibleTo(&viewer));
        EXPECT_FALSE(viewer.Visible()); // prepared, not shown
        viewer.CloseViewer();
    }
}

// The picture is shifted only as far as the label requires, and the left edge of the screen takes
// priority over keeping the label free.
TEST_F(ScreenPictures, APictureThatWouldCoverThePrintLabelMovesLeftButNotPastTheEdge)
{
    FR_PicForm &viewer = FR_Pic();
    const plat::FxLabel &print = *viewer.Label_Print;
    ASSERT_GT(print.Width(), 0);
    // 800 x 760 centred would reach under the label: it ends 0.2 label widths left of it.
    picture(QStringLiteral("P1/near.jpg"), 800, 760);
    ShowPictureEnlarged(QStringLiteral("\\P1\\near.jpg"));
    const double moved = print.Left() - 800 * 15 - 0.2 * print.Width();
    // These two bounds make sure the case is a real shift: the expected place lies right of the
    // screen's edge and left of the centred position, 112 * 15 = 1680.
    ASSERT_GT(moved, 0);
    ASSERT_LT(moved, (1024 - 800) / 2.0 * 15);
    EXPECT_DOUBLE_EQ(viewer.Pic99->Left(), moved);
    // 1000 pixels wide cannot end there: it stops at the screen's left edge.
    picture(QStringLiteral("P1/near.jpg"), 1000, 760);
    ShowPictureEnlarged(QStringLiteral("\\P1\\near.jpg"));
    // Centred, the picture would start at 12 * 15 = 180. Ending it left of the label would need a
    // negative position, which is cut to 0.
    EXPECT_DOUBLE_EQ(viewer.Pic99->Left(), 0);
}

// Both sizes of the map exist, so the file name shows that the viewer keeps the X4 path it was
// given. The exit window is shown first, because its being disabled and enabled again with the
// viewer is what is checked.
TEST_F(ScreenPictures, TheLargePictureStaysInUseAtScaleOneAndTheExitWindowIsDisabled)
{
    picture(QStringLiteral("P1/X4/map.jpg"), 800, 600);
    picture(QStringLiteral("P1/map.jpg"), 400, 300);
    lecture::FR_Exit().Show();
    ShowPictureEnlarged(QStringLiteral("\\P1\\X4\\map.jpg"));
    EXPECT_EQ(FR_Pic().Pic99->fileName(), env.root() + QStringLiteral("/course/P1/X4/map.jpg"));
    EXPECT_FALSE(lecture::FR_Exit().isEnabled());
    FR_Pic().CloseViewer();
    EXPECT_TRUE(lecture::FR_Exit().isEnabled());
}

TEST_F(ScreenPictures, PortraitIsFittedIntoItsBoxAndAnX4OfTwiceTheBoxFallsBackToThePlainOne)
{
    lecture::FR_PhotoForm &photo = lecture::FR_Photo();
    // The frame is moved off the corner so that a box measured from the screen instead of the
    // frame would fail.
    photo.PicE(0).Move(1500, 900, 9600, 7200);
    picture(QStringLiteral("Pers/X4/P1.pic"), 380, 520); // exactly twice the box
    picture(QStringLiteral("Pers/P1.pic"), 95, 130);
    picture(QStringLiteral("Pers/X4/P2.pic"), 300, 400); // another size
    picture(QStringLiteral("Pers/P2.pic"), 150, 200);
    picture(QStringLiteral("Pers/P3.pic"), 100, 380); // relatively taller than the box
    struct Case {
        int edition;
        const char *file;
        const char *kept;
        double left, top, width, height;
    };
    // The box is 190 x 260 pixels, or 2850 x 3900 units, and its place in the frame depends on the
    // edition: 62, 102 pixels for edition 20 and 63, 66 for edition 18.
    const double boxL20 = 1500 + 62 * 15, boxT20 = 900 + 102 * 15;
    const double boxL18 = 1500 + 63 * 15, boxT18 = 900 + 66 * 15;
    const Case cases[] = {
        {20, "Pers/X4/P1.pic", "Pers/P1.pic", boxL20, boxT20, 190 * 15, 260 * 15},
        {20, "Pers/X4/P2.pic", "Pers/X4/P2.pic", boxL20, boxT20 + (3900 - 3800) / 2.0, 2850, 3800},
        {18, "Pers/P3.pic", "Pers/P3.pic", boxL18 + (2850 - 3900 * 100.0 / 380) / 2, boxT18, 3900 * 100.0 / 380, 3900},
    };
    // The 95 x 130 picture grows to fill the box, unlike in the viewer. The 300 x 400 one is
    // limited by width, 2850 / 300 = 9.5, so it is 3800 high and sits 50 units lower. The 100 x
    // 380 one is limited by height and centred sideways.
    for (const Case &c : cases) {
        shell::writableState().EditionNumber = static_cast<int16_t>(c.edition);
        plat::FxPic portrait(&photo);
        portrait.setFileName(env.root() + QStringLiteral("/course/") + QString::fromUtf8(c.file));
        FitPortrait(portrait);
        EXPECT_EQ(portrait.FileName(), env.root() + QStringLiteral("/course/") + QString::fromUtf8(c.kept)) << c.file;
        EXPECT_DOUBLE_EQ(portrait.Left(), c.left) << c.file;
        EXPECT_DOUBLE_EQ(portrait.Top(), c.top) << c.file;
        EXPECT_DOUBLE_EQ(portrait.Width(), c.width) << c.file;
        EXPECT_DOUBLE_EQ(portrait.Height(), c.height) << c.file;
    }
    // An empty file name leaves the control where it was.
    plat::FxPic empty(&photo);
    // Odd values that no fitting into the box would produce, so an unwanted move would be noticed.
    empty.Move(10, 20, 30, 40);
    FitPortrait(empty);
    EXPECT_DOUBLE_EQ(empty.Left(), 10);
    EXPECT_DOUBLE_EQ(empty.Width(), 30);
}

} // namespace
