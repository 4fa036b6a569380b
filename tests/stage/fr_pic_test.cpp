// The picture and map viewer: fitted pictures, the natural size with scroll bars, closing
// back to the lecture windows, printing.
#include "shell/writable_state.h"
#include "stage/fr_pic.h"

#include "platform/forms/screen.h"
#include "platform/forms/vb.h"
#include "platform/print/printer.h"
#include "lecture/fr_exit.h"
#include "lecture/lecture_clock.h"
#include "lecture/writable_state.h"
#include "shell/state.h"
#include "lecture/fr_photo.h"
#include "stage/screen_pictures.h"
#include "tests/tools/testenv.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTest>

using namespace stage;

// These tests open the picture viewer on generated course pictures, work it with simulated clicks
// and keys, and check the geometry, visibility and stacking that result. A test writes a file with
// picture(), then open() loads it and puts the viewer in the lecture screen's place. Folders,
// scale, print settings and the forms are shared program state, so SetUp points them into the
// test's own environment and TearDown takes the forms down again. Positions are in twips, 15 to a
// pixel on this 1024 x 768 screen.
KRON_FIXED_TEST_SCREEN(1024, 768);

namespace {

class PictureViewer : public testenv::Test {
protected:
    void SetUp() override
    {
        // The reset has to come first, because a later one would undo the folders, font and scale
        // set below.
        shell::resetShellState();
        shell::writableState().ProgramFolder = env.folder("course");
        shell::writableState().WorkFolder = env.folder("work");
        shell::writableState().FontArial = QStringLiteral("Liberation Sans");
        shell::writableState().ScaleFactor = 1;
        plat::setPrintFolder(env.folder("prints"));
        // Together with the folder above, this makes a print job leave a PDF that the printing
        // test can find and inspect.
        plat::setPrintToPdfOnly(true);
        lecture::FR_Photo().Show();
        env.answers.clear(); // the lecture screen misses the course's mark pictures here
    }
    void TearDown() override
    {
        // One test points this at a form on its own stack, which no longer exists when TearDown
        // runs, so the pointer is cleared before the windows are taken down.
        lecture::writableNeighbours().legendWindow = nullptr;
        UnloadFR_Pic();
        plat::destroyHost();
    }
    // A picture with a frame and a diagonal, so the screenshot shows what is visible.
    void picture(const QString &relative, int w, int h)
    {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(QColor(30, 90, 160));
        QPainter p(&img);
        p.setPen(QPen(Qt::yellow, 8));
        p.drawRect(4, 4, w - 8, h - 8);
        p.drawLine(0, 0, w, h);
        // The painter must let go of the image before it is saved.
        p.end();
        const QString path = env.root() + QStringLiteral("/course/") + relative;
        QDir().mkpath(QFileInfo(path).path());
        // The format is named outright because Qt cannot derive one from the ending .pic that many
        // of the tests use.
        ASSERT_TRUE(img.save(path, "JPG"));
    }
    // Hiding the lecture screen here gives the closing tests their meaning: if it is visible
    // afterwards, the viewer brought it back. The returned form is the shared one, so a second
    // call reuses it.
    FR_PicForm &open(const QString &file)
    {
        ShowPictureEnlarged(file);
        FR_Pic().Show();
        lecture::FR_Photo().Hide();
        return FR_Pic();
    }
    static void screenshot(QWidget &w, const QString &name)
    {
        const QString dir = QStringLiteral(KRONAV_BINARY_DIR "/screenshots");
        QDir().mkpath(dir);
        // The result of the save is not checked, so a screenshot that cannot be written does not
        // fail a test.
        w.grab().save(dir + QLatin1Char('/') + name);
    }
};

TEST_F(PictureViewer, ALargePictureFitsTheScreenAndARightClickShowsItsOwnSizeWithScrollBars)
{
    picture(QStringLiteral("P1/map.pic"), 2000, 1500);
    FR_PicForm &viewer = open(QStringLiteral("\\P1\\map.pic"));
    plat::FxPic &pic = *viewer.FXPic1;
    // The picture has the screen's 4:3 shape, so it fills both directions exactly: 1024 / 2000 =
    // 0.512, and 1500 * 0.512 = 768. No offset remains on either axis.
    EXPECT_DOUBLE_EQ(pic.Width(), 1024 * 15);
    EXPECT_DOUBLE_EQ(pic.Height(), 768 * 15);
    EXPECT_DOUBLE_EQ(pic.Left(), 0);
    EXPECT_DOUBLE_EQ(pic.Top(), 0);
    EXPECT_TRUE(viewer.Label_Print->Visible());
    screenshot(viewer, QStringLiteral("picture_viewer_fitted.png"));

    QTest::mouseClick(&pic, Qt::RightButton, {}, QPoint(100, 100));
    const double sw = plat::Screen::Width(), sh = plat::Screen::Height();
    EXPECT_DOUBLE_EQ(pic.Width(), 2000 * 15);
    EXPECT_DOUBLE_EQ(pic.Height(), 1500 * 15);
    // The picture stays centred even when it is larger than the screen, so its corner becomes
    // negative: (15360 - 30000) / 2 = -7320 across and (11520 - 22500) / 2 = -5490 down.
    EXPECT_DOUBLE_EQ(pic.Left(), (sw - 2000 * 15) / 2);
    EXPECT_DOUBLE_EQ(pic.Top(), (sh - 1500 * 15) / 2);
    EXPECT_FALSE(viewer.Label_Exit->Visible());
    EXPECT_FALSE(viewer.Label_Print->Visible());
    plat::ScrollBar &v = *viewer.VScroll1, &h = *viewer.HScroll1;
    ASSERT_TRUE(v.Visible());
    ASSERT_TRUE(h.Visible());
    EXPECT_DOUBLE_EQ(v.Left(), sw - v.Width()); // at the screen's right edge
    EXPECT_DOUBLE_EQ(v.Height(), sh);
    EXPECT_DOUBLE_EQ(h.Top(), sh - h.Height()); // along the lower edge
    // The horizontal bar ends where the vertical one begins, so the two do not overlap in the
    // corner.
    EXPECT_DOUBLE_EQ(h.Width(), sw - v.Width());
    // The range is symmetric so that the value 0 stands for the centred position the picture
    // starts from.
    EXPECT_EQ(h.Min(), -50);
    EXPECT_EQ(h.Max(), 50);
    EXPECT_EQ(h.Value(), 0);

    // The user moves the bars to their ends: the picture's far edges come into view.
    h.setFocus();
    QTest::keyClick(&h, Qt::Key_End);
    EXPECT_EQ(h.Value(), 50);
    // The picture stops one and a half bar widths short of the screen edge, which leaves its
    // border clear of the bar. With a bar of width b, the left edge runs from 1.5b at -50 to
    // -14640 - 1.5b at 50, and the middle of that is the centred -7320.
    EXPECT_DOUBLE_EQ(pic.Left() + pic.Width(), sw - 1.5 * v.Width());
    QTest::keyClick(&h, Qt::Key_Home);
    EXPECT_DOUBLE_EQ(pic.Left(), 1.5 * v.Width());
    v.setFocus();
    QTest::keyClick(&v, Qt::Key_End);
    EXPECT_DOUBLE_EQ(pic.Top() + pic.Height(), sh - 1.5 * h.Height());
    screenshot(viewer, QStringLiteral("picture_viewer_own_size.png"));

    // A left click closes the viewer; the lecture screen is back.
    QTest::mouseClick(&pic, Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_FALSE(viewer.Visible());
    EXPECT_FALSE(pic.Visible());
    // Closing also lets go of the picture, so hiding the form alone would not pass.
    EXPECT_TRUE(pic.Picture().isNull());
    EXPECT_TRUE(lecture::FR_Photo().Visible());
}

TEST_F(PictureViewer, ASmallCoursePictureAtItsOwnSizeHasNoScrollBars)
{
    picture(QStringLiteral("P1/small.pic"), 300, 200);
    FR_PicForm &viewer = open(QStringLiteral("\\P1\\small.pic"));
    // The middle button switches to the natural size here, as the right button does in the test
    // above.
    QTest::mouseClick(viewer.FXPic1, Qt::MiddleButton, {}, QPoint(10, 10));
    EXPECT_FALSE(viewer.VScroll1->Visible());
    EXPECT_FALSE(viewer.HScroll1->Visible());
    EXPECT_FALSE(viewer.Label_Exit->Visible());
    // Dividing by 2.0 keeps a half pixel if the sizes ever become odd; here it gives 362 pixels,
    // or 5430 twips.
    EXPECT_DOUBLE_EQ(viewer.FXPic1->Left(), (1024 - 300) / 2.0 * 15);
}

TEST_F(PictureViewer, ARightClickOnAnotherPictureDoesNothing)
{
    picture(QStringLiteral("P1/photo.jpg"), 300, 200);
    // A .jpg is shown in Pic99, while the .pic files above go to FXPic1, and only the latter has a
    // view at its own size.
    FR_PicForm &viewer = open(QStringLiteral("\\P1\\photo.jpg"));
    const double left = viewer.Pic99->Left();
    QTest::mouseClick(viewer.Pic99, Qt::RightButton, {}, QPoint(10, 10));
    EXPECT_TRUE(viewer.Visible());
    EXPECT_DOUBLE_EQ(viewer.Pic99->Left(), left);
    // The exit label is hidden in the view at natural size, so seeing it here means the view did
    // not switch.
    EXPECT_TRUE(viewer.Label_Exit->Visible());
}

TEST_F(PictureViewer, EscTheExitLabelAndTheBlackAroundCloseAndTheLectureWindowsComeBackOnTop)
{
    picture(QStringLiteral("P1/photo.jpg"), 300, 200);
    plat::Form legend;
    legend.setName(QStringLiteral("FR_Leg"));
    lecture::writableNeighbours().legendWindow = &legend;
    // The third closer clicks the form itself, which is the black area beside the picture; the
    // others use the key, the label and the picture.
    const std::function<void(FR_PicForm &)> closers[] = {
        [](FR_PicForm &v) { QTest::keyClick(&v, Qt::Key_Escape); },
        [](FR_PicForm &v) { QTest::mouseClick(v.Label_Exit, Qt::LeftButton, {}, QPoint(2, 2)); },
        [](FR_PicForm &v) { QTest::mouseClick(&v, Qt::RightButton, {}, QPoint(5, 5)); },
        [](FR_PicForm &v) { QTest::mouseClick(v.Pic99, Qt::LeftButton, {}, QPoint(5, 5)); },
    };
    int n = 0;
    // Each round shows the legend and exit windows and opens the viewer anew, because the previous
    // round closed it.
    for (const auto &close : closers) {
        legend.Show();
        lecture::FR_Exit().Show();
        FR_PicForm &viewer = open(QStringLiteral("\\P1\\photo.jpg"));
        // The exit window is locked while the viewer is open and must be usable again once it
        // closes.
        EXPECT_FALSE(lecture::FR_Exit().isEnabled()) << n;
        viewer.activateWindow();
        viewer.setFocus();
        close(viewer);
        EXPECT_FALSE(viewer.Visible()) << n;
        EXPECT_TRUE(lecture::FR_Photo().Visible()) << n;
        EXPECT_TRUE(lecture::FR_Exit().isEnabled()) << n;
        // The list runs from the lowest form to the uppermost, so a greater index means nearer the
        // top.
        const QVector<plat::Form *> stack = plat::host().forms();
        const auto at = [&](plat::Form *f) { return stack.indexOf(f); };
        EXPECT_GT(at(&legend), at(&lecture::FR_Photo())) << n;
        EXPECT_GT(at(&lecture::FR_Exit()), at(&lecture::FR_Photo())) << n;
        ++n;
    }
}

TEST_F(PictureViewer, PrintingFillsThePageWidthOrHeightInThePicturesProportions)
{
    struct Case {
        const char *file;
        int w, h;
        bool byWidth;
    };
    // One picture is limited by the page width and the other by its height. The first has the
    // ratio 800 / 400 = 2, so its printed height is half its width; the second has 200 / 1000 =
    // 0.2.
    const Case cases[] = {{"P1/wide.jpg", 800, 400, true}, {"P1/tall.pic", 200, 1000, false}};
    for (const Case &c : cases) {
        picture(QString::fromUtf8(c.file), c.w, c.h);
        FR_PicForm &viewer = open(QStringLiteral("\\") + QString::fromUtf8(c.file).replace('/', '\\'));
        QTest::mouseClick(viewer.Label_Print, Qt::LeftButton, {}, QPoint(2, 2));
        // Reading the page size from the printer keeps the expectations independent of the paper
        // in use.
        plat::Printer probe; // the page of the same printer
        const double pageW = probe.Width(), pageH = probe.Height();
        const plat::FxImage &pic = *viewer.Pic99;
        // The margin is 720 twips, half an inch, on every side, which is why 1440 comes off the
        // page size below. Pic99 carries the print settings for the .pic file too.
        EXPECT_EQ(pic.prop(plat::FxImageProp::PrintLeft).toDouble(), 720) << c.file;
        EXPECT_EQ(pic.prop(plat::FxImageProp::PrintTop).toDouble(), 720) << c.file;
        const double width = pic.prop(plat::FxImageProp::PrintWidth).toDouble();
        const double height = pic.prop(plat::FxImageProp::PrintHeight).toDouble();
        if (c.byWidth)
            EXPECT_DOUBLE_EQ(width, pageW - 1440) << c.file;
        else
            EXPECT_DOUBLE_EQ(height, pageH - 1440) << c.file;
        // This covers the side that the branch above leaves unchecked.
        EXPECT_NEAR(width / height, double(c.w) / c.h, 1e-9) << c.file;
        const QString pdf = plat::lastPrintFile();
        ASSERT_TRUE(QFileInfo::exists(pdf)) << c.file;
        QProcess images;
        images.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
        // The pdfimages tool has to be installed; if it cannot start, the wait returns false and
        // the test stops here.
        ASSERT_TRUE(images.waitForFinished(10000));
        const QStringList rows = QString::fromUtf8(images.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        EXPECT_EQ(rows.size(), 3) << c.file; // two header lines, one picture
        EXPECT_TRUE(env.answers.records().empty()) << env.answers.texts().join(" / ").toStdString();
        // The next case opens its picture in the same form, so this one is closed first.
        viewer.CloseViewer();
    }
}

TEST_F(PictureViewer, PrintingThatCannotBeDoneIsReported)
{
    // An ordinary file sits where the print path needs a folder, so the subfolder below it cannot
    // be created.
    env.writeFile(QStringLiteral("blocker"), "x");
    plat::setPrintFolder(env.root() + QStringLiteral("/blocker/sub"));
    picture(QStringLiteral("P1/photo.jpg"), 300, 200);
    FR_PicForm &viewer = open(QStringLiteral("\\P1\\photo.jpg"));
    QTest::mouseClick(viewer.Label_Print, Qt::LeftButton, {}, QPoint(2, 2));
    ASSERT_EQ(env.answers.records().size(), 1u);
    EXPECT_EQ(env.answers.records()[0].request.text,
              QStringLiteral("Рисунок не удалось напечатать: принтер недоступен."));
    // After the failure the viewer stays open and the pointer is back to normal, so the pupil can
    // carry on.
    EXPECT_TRUE(viewer.Visible());
    EXPECT_EQ(plat::Screen::MousePointer(), plat::vbDefault);
}

} // namespace
