// The picture command on the real lecture screen, the fake narration and the virtual
// clock: transition settings, frame, click zone, timing against the narration, deferred
// reveal, a pause during the wait, missing pictures; and loading and sizing as tables.
#include "script/writable_state.h"
#include "shell/writable_state.h"
#include "stage/writable_state.h"
#include "tests/stage/stage_helpers.h"

#include "platform/forms/screen.h"
#include "platform/fx/fxpicture.h"
#include "stage/fr_pic.h"
#include "script/player_style.h"
#include "stage/picture_command.h"
#include "stage/picture_loading.h"
#include "stage/stage_state.h"
#include "services/stage_services.h"

#include <limits>

using namespace stage;

KRON_FIXED_TEST_SCREEN(1280, 960);

namespace {

using plat::FxProp;
using stagetest::StageTest;

class PictureCommand : public StageTest {
protected:
    static plat::FxLabel &slot(int i) { return lecture::FR_Photo().PicE(i); }
    static double p(int i, FxProp id) { return slot(i).prop(id).toDouble(); }
};

TEST_F(PictureCommand, WorkedExampleFramesPlacesRecordsAndWaitsBeforeTheCaption)
{
    shell::writableState().EditionNumber = 19;
    layOut(2);
    // 300 x 200 pixels, 60000 bytes, 8 bits a pixel.
    writePicture(QStringLiteral("map.jpg"), 300, 200, "JPEG", 60000, QImage::Format_Grayscale8);
    playNarration(60000, 10000);
    // What the slot holds while the command waits (its transition's end resets it later).
    QString captionDuringWait = QStringLiteral("(no wait)");
    QList<double> during;
    waits.during = [&](float) {
        captionDuringWait = lecture::FR_Photo().Podpis(1).Caption();
        for (FxProp id : {FxProp::Effect, FxProp::Speed, FxProp::Step, FxProp::WandWidth, FxProp::UpdateArea})
            during << p(1, id);
    };

    ShowPicture(1, "\\map.jpg", "Map", "100", "50", 22, 40, "", "");

    EXPECT_EQ(during, (QList<double>{22, 40, 10, 2, 0})); // effect, speed, step, wand, update area
    const plat::FxLabel &w = *lecture::FR_Photo().PicW;
    EXPECT_EQ(w.Height(), 6120);
    EXPECT_EQ(w.Width(), 9120);
    EXPECT_EQ(w.Top(), 1500);
    EXPECT_EQ(w.Left(), 3000);
    EXPECT_EQ(w.prop(FxProp::Border1Width).toDouble(), 2);
    EXPECT_EQ(w.prop(FxProp::Border2Width).toDouble(), 2);
    EXPECT_EQ(p(1, FxProp::PictureY), 100);
    EXPECT_EQ(p(1, FxProp::PictureX), 200);
    EXPECT_FALSE(slot(1).prop(FxProp::Transparent).toBool());
    // The picture scaled to 6000 x 9000 twips inside its two bands of 2 pixels.
    EXPECT_EQ(slot(1).Picture().size(), QSize(608, 408));
    const PictureZone &z = pictureZone(1);
    EXPECT_EQ(z.Left, 3000);
    EXPECT_EQ(z.Top, 1500);
    EXPECT_EQ(z.Width, 9120);
    EXPECT_EQ(z.Height, 6120);
    EXPECT_EQ(z.File, QStringLiteral("\\map.jpg"));
    // Due at 10 s + the load estimate 0.975 s; the command waits 0.2 s more, then the caption.
    EXPECT_NEAR(stageState().PictureDueTime, 10.975, 1e-4);
    ASSERT_EQ(waits.waits.size(), 1);
    EXPECT_NEAR(waits.waits[0], 11.175, 1e-4);
    EXPECT_EQ(captionDuringWait, QString());
    EXPECT_GE(lectureSeconds(), 11.175);
    EXPECT_LT(lectureSeconds(), 11.2);
    EXPECT_EQ(lecture::FR_Photo().Podpis(1).Caption(), QStringLiteral("Map"));
    EXPECT_TRUE(slot(1).isVisible());
    EXPECT_TRUE(env.answers.records().empty());
}

TEST_F(PictureCommand, TimeMarkStartsThePreparationEarlyAndReturnsAtTheMark)
{
    shell::writableState().StartupSeconds = 0.5;
    writePicture(QStringLiteral("P1/a.jpg"), 64, 48);
    playNarration(60000, 1000);
    QList<double> effectAtWait;
    waits.during = [&](float) { effectAtWait << p(1, FxProp::Effect); };
    script::writableEngine().TimeMark = 30;

    ShowPicture(1, "\\P1\\a.jpg", "", "", "", 7, 10, "", "");

    // 30 - 1 - 7 x 0.5 = 25.5: the transition is set up only after that wait.
    ASSERT_EQ(waits.waits.size(), 2);
    EXPECT_FLOAT_EQ(waits.waits[0], 25.5f);
    EXPECT_FLOAT_EQ(waits.waits[1], 30.0f);
    EXPECT_EQ(effectAtWait, (QList<double>{0, 7}));
    EXPECT_EQ(script::engine().TimeMark, 0);
    EXPECT_GE(lectureSeconds(), 30.0);
    EXPECT_LT(lectureSeconds(), 30.05);
}

TEST_F(PictureCommand, SpeedIsCompressedInEdition20AndHalvedInSilentMode)
{
    struct Case {
        int edition, volume, scale, speed;
        double expectSpeed, expectStep;
    };
    const Case cases[] = {
        {20, 100, 1, 100, 90, 5},  {20, 100, 1, 81, 80.5, 5}, {20, 100, 1, 80, 80, 5},
        {19, 100, 1, 100, 100, 5}, {18, 100, 1, 100, 100, 5}, {19, 0, 2, 1, 1, 20},
        {19, 0, 2, 50, 25, 20},    {20, 0, 1, 100, 45, 10},   {20, 100, 1, -100, 90, 5},
    };
    for (const Case &c : cases) {
        shell::writableState().EditionNumber = static_cast<int16_t>(c.edition);
        shell::writableState().SoundVolume = static_cast<int16_t>(c.volume);
        layOut(c.scale);
        ShowPicture(2, "*", "", "", "", 3, static_cast<int16_t>(c.speed), "", "");
        EXPECT_DOUBLE_EQ(p(2, FxProp::Speed), c.expectSpeed) << c.edition << " " << c.volume << " " << c.speed;
        EXPECT_DOUBLE_EQ(p(2, FxProp::Step), c.expectStep) << c.edition << " " << c.volume << " " << c.speed;
    }
}

TEST_F(PictureCommand, NegativeSpeedPreparesAndTheNextPictureReveals)
{
    writePicture(QStringLiteral("a.pic"), 64, 48);
    writePicture(QStringLiteral("b.pic"), 32, 32);
    ShowPicture(1, "\\a.pic", "", "", "", 5, -10, "", "");
    EXPECT_FALSE(slot(1).isVisible());
    EXPECT_FALSE(slot(1).Picture().isNull()); // prepared
    EXPECT_EQ(p(1, FxProp::Speed), 10);
    EXPECT_TRUE(stageState().LastPictureDeferred);

    ShowPicture(2, "\\b.pic", "", "", "", 5, 10, "", "");
    EXPECT_TRUE(slot(2).isVisible());
    EXPECT_FALSE(stageState().LastPictureDeferred);
    // The prepared picture of slot 1 came up into slot 2 and left slot 1.
    EXPECT_FALSE(slot(1).isVisible());
    EXPECT_TRUE(slot(1).Picture().isNull());
}

TEST_F(PictureCommand, APictureInSlotNineIsNotTakenForTheFreezeLayer)
{
    writePicture(QStringLiteral("a.pic"), 64, 48);
    ShowPicture(9, "\\a.pic", "", "", "", 0, 0, "", "");
    EXPECT_TRUE(slot(9).isVisible());
    EXPECT_FALSE(slot(9).Picture().isNull());
    // A later revealed picture in another slot does hide a shown slot 9 (it may be a freeze).
    ShowPicture(2, "\\a.pic", "", "", "", 0, 0, "", "");
    EXPECT_FALSE(slot(9).isVisible());
}

TEST_F(PictureCommand, APauseDuringTheWaitEndsTheCommandWithoutCaption)
{
    writePicture(QStringLiteral("a.jpg"), 64, 48);
    playNarration(60000, 1000);
    waits.during = [](float) { setPictureAborted(true); }; // the user pauses now
    ShowPicture(3, "\\a.jpg", "Caption", "10", "10", 0, 5, "", "");
    EXPECT_EQ(lecture::FR_Photo().Podpis(3).Caption(), QString());
    EXPECT_FALSE(lecture::FR_Photo().Podpis(3).isVisible());
    EXPECT_FALSE(slot(3).isVisible());
    EXPECT_EQ(pictureZone(3).File, QStringLiteral("\\a.jpg"));
    EXPECT_EQ(pictureZone(3).Left, 150);
}

// The shadowed or shaped frame composes in its own branch: a pause during its wait ends
// the command unrevealed as well.
TEST_F(PictureCommand, APauseDuringTheWaitOfAShadowedFrameEndsItUnrevealed)
{
    writePicture(QStringLiteral("a.jpg"), 64, 48);
    playNarration(60000, 1000);
    script::writablePlayerStyle().ShadowDropX = 4;
    script::writablePlayerStyle().ShadowDropY = 4;
    int waitsSeen = 0;
    waits.during = [&](float) {
        ++waitsSeen;
        setPictureAborted(true); // the user pauses now
    };
    ShowPicture(3, "\\a.jpg", "Caption", "10", "10", 0, 5, "", "");
    EXPECT_EQ(waitsSeen, 1);
    EXPECT_FALSE(slot(3).isVisible());
    EXPECT_FALSE(lecture::FR_Photo().Podpis(3).isVisible());
    EXPECT_EQ(pictureZone(3).File, QStringLiteral("\\a.jpg"));
}

TEST_F(PictureCommand, AMissingOrBrokenPictureIsReportedOnceAndTheCommandGoesOn)
{
    env.writeFile(QStringLiteral("course/broken.jpg"), "not a picture at all");
    env.writeFile(QStringLiteral("course/empty.pic"), "");
    struct Case {
        const char *file;
        const char *message;
    };
    const Case cases[] = {
        {"\\P1\\gone.pic", "Не найдено изображение /P1/gone.pic"},
        {"\\gone.jpg", "Не найдено изображение /gone.jpg"},
        {"\\broken.jpg", "Error "},
        {"\\empty.pic", "Error "},
    };
    for (const Case &c : cases) {
        env.answers.clear();
        ShowPicture(4, QString::fromUtf8(c.file), "After", "", "", 0, 0, "", "");
        ASSERT_EQ(env.answers.records().size(), 1u) << c.file;
        EXPECT_TRUE(env.answers.records()[0].request.text.startsWith(QString::fromUtf8(c.message)))
            << c.file << ": " << env.answers.records()[0].request.text.toStdString();
        EXPECT_EQ(lecture::FR_Photo().Podpis(4).Caption(), QStringLiteral("After")) << c.file;
    }
}

TEST_F(PictureCommand, AMissingPictureIsReportedInRussianOnceARunWhateverCommandNamesIt)
{
    // The background, a framed picture and the same file again in another case: one box.
    ShowPicture(0, "\\Black.pcx", "", "", "", 0, 0, "", "");
    ShowPicture(2, "\\black.PCX", "Cap", "", "", 0, 0, "", "");
    ShowPicture(0, "\\Black.pcx", "", "", "", 0, 0, "", "");
    ShowPicture(3, "\\P1\\gone.pic", "", "", "", 0, 0, "", "");
    QStringList boxes;
    for (const auto &r : env.answers.records())
        boxes << r.request.text;
    EXPECT_EQ(boxes, (QStringList{QStringLiteral("Не найдено изображение /Black.pcx"),
                                  QStringLiteral("Не найдено изображение /P1/gone.pic")}));
}

TEST_F(PictureCommand, EmptyFileRemovesTheFramedPicture)
{
    writePicture(QStringLiteral("a.pic"), 64, 48);
    ShowPicture(3, "\\a.pic", "Cap", "", "", 0, 0, "", "");
    ASSERT_TRUE(slot(3).isVisible());
    ShowPicture(3, "", "", "", "", 4, 20, "", "");
    EXPECT_FALSE(slot(3).isVisible());
    EXPECT_TRUE(slot(3).Picture().isNull());
    EXPECT_EQ(lecture::FR_Photo().Podpis(3).Caption(), QString());
}

TEST_F(PictureCommand, BackgroundClearsThePageAndFillsTheFrame)
{
    layOut(2);
    writePicture(QStringLiteral("zast/back.jpg"), 640, 480);
    writePicture(QStringLiteral("a.pic"), 64, 48);
    ShowPicture(2, "\\a.pic", "Cap", "", "", 0, 0, "", "");
    ShowPicture(0, "\\zast\\back.jpg", "", "", "", 0, 0, "", "");
    EXPECT_TRUE(slot(0).isVisible());
    EXPECT_FALSE(slot(2).isVisible());
    EXPECT_EQ(pictureZone(2).File, QString());
    EXPECT_FALSE(lecture::FR_Photo().Podpis(2).isVisible());
    // 640 x 480 is the design frame: at scale 2 it is scaled to the whole frame.
    EXPECT_EQ(slot(0).Picture().size(), QSize(1280, 960));
    EXPECT_NEAR(waits.waits.last(), stageState().PictureDueTime + 0.6, 1e-4);
}

TEST(PictureLoading, SizesFollowTheVariantTheScaleAndTheCrop)
{
    struct Case {
        bool pic;
        int variant, scale;
        double wPx, hPx;
        std::array<int16_t, 4> crop;
        int32_t H, W;
        int16_t h, w;
    };
    const Case cases[] = {
        // "\X4\" dropped at scale 1: a 320 x 240 picture counts double.
        {false, 2, 1, 320, 240, {0, 0, 0, 0}, 7200, 9600, 7200, 9600},
        // "\X4\" found at scale 2: 640 x 480 shown at scale 2.
        {false, 1, 2, 640, 480, {0, 0, 0, 0}, 14400, 19200, 7200, 9600},
        // Crop 10 (stored 20) with variant 2: 20 pixels of the counted picture go.
        {false, 2, 1, 320, 240, {20, 0, 0, 0}, 7200, 9300, 7200, 9300},
        // At scale 2 both holders take the crop off before scaling.
        {false, 1, 2, 640, 480, {20, 10, 0, 10}, 13800, 18600, 7050, 9300},
        {true, 1, 2, 640, 480, {20, 10, 0, 10}, 13800, 18600, 7050, 9300},
    };
    for (const Case &c : cases) {
        HolderReading r;
        r.picHolder = c.pic;
        r.imageWidth = c.wPx * 15;
        r.imageHeight = c.hPx * 15;
        const PictureSizes s = MeasurePicture(r, c.variant, c.crop, 1, c.scale, 15, 15, 1e9, 1e9);
        EXPECT_EQ(s.H, c.H) << c.pic << " var " << c.variant << " scale " << c.scale;
        EXPECT_EQ(s.W, c.W) << c.pic << " var " << c.variant << " scale " << c.scale;
        EXPECT_EQ(s.h, c.h) << c.pic << " var " << c.variant << " scale " << c.scale;
        EXPECT_EQ(s.w, c.w) << c.pic << " var " << c.variant << " scale " << c.scale;
    }
}

TEST(PictureLoading, LoadEstimatePerHolder)
{
    struct Case {
        bool pic;
        double bytes;
        int depth;
        double W, H;
        double seconds;
    };
    const Case cases[] = {
        {true, 150000, 0, 9600, 7200, 4.176},             // 5.864 s, the excess over 0.8 s by 1.5
        {false, 60000, 8, 9000, 6000, 0.975},             // under 1.3 s: as counted
        {false, 60000, 24, 9000, 6000, 1.3 + 0.35 / 1.5}, // the area counts twice at 24 bits
        {true, 0, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        HolderReading r;
        r.picHolder = c.pic;
        r.fileSize = c.bytes;
        r.colorDepth = c.depth;
        EXPECT_NEAR(LoadEstimate(r, c.W, c.H), c.seconds, 1e-4) << c.bytes << " " << c.depth;
    }
}

TEST_F(PictureCommand, LoadingTakesTheVariantAndCutsTheCrop)
{
    writePicture(QStringLiteral("p/a.jpg"), 320, 240);
    writePicture(QStringLiteral("p/X4/a.jpg"), 640, 480);
    script::writablePlayerStyle().CropMargins = {20, 0, 0, 0}; // "Crop 10,0,0,0"
    LoadedPicture loaded;
    ASSERT_TRUE(LoadPicture(QStringLiteral("\\p\\X4\\a.jpg"), loaded));
    EXPECT_EQ(loaded.variant, 2);
    EXPECT_EQ(FR_Pic().Pic99->prop(plat::FxImageProp::CropX).toDouble(), 10);
    EXPECT_EQ(loaded.sizes.W, 9300);
    EXPECT_EQ(loaded.sizes.H, 7200);
    // The cut picture, scaled to the display size (it counts double).
    const QImage shown = TakeHolderPicture(loaded);
    EXPECT_EQ(shown.size(), QSize(620, 480));
    EXPECT_TRUE(FR_Pic().Pic99->Picture().isNull());

    // "*" loads nothing, says nothing and adds nothing to the due time.
    stageState().PictureDueTime = 3;
    ASSERT_TRUE(LoadPicture(QStringLiteral("*"), loaded));
    EXPECT_TRUE(loaded.none);
    EXPECT_EQ(loaded.sizes.H, 0);
    EXPECT_EQ(stageState().PictureDueTime, 3);
    EXPECT_TRUE(env.answers.records().empty());
}

TEST_F(PictureCommand, AScriptScaleNeverEnlargesAPictureBeyondTheScreen)
{
    // The test screen is 1280 x 960: a 320 x 240 picture may grow to four times its size.
    writePicture(QStringLiteral("p/a.jpg"), 320, 240);
    const struct {
        float scalePic;
        QSize shown;
    } cases[] = {
        {1.5f, QSize(480, 360)},  // a plain enlargement stays as asked
        {1000, QSize(1280, 960)}, // held at the screen, proportions kept
        {std::numeric_limits<float>::infinity(), QSize(1280, 960)},
        {0.5f, QSize(160, 120)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.scalePic);
        script::writablePlayerStyle().ScalePic = c.scalePic;
        LoadedPicture loaded;
        ASSERT_TRUE(LoadPicture(QStringLiteral("\\p\\a.jpg"), loaded));
        EXPECT_EQ(loaded.sizes.W, c.shown.width() * 15);
        EXPECT_EQ(loaded.sizes.H, c.shown.height() * 15);
        EXPECT_EQ(TakeHolderPicture(loaded).size(), c.shown);
    }
}

} // namespace
