// The Video command and the video window on the fake media back end: the window's
// geometry at each scale, the wait for a lecture clip and its one count on the lecture
// clock, clips that fail, the enlarge click and the end after too many clips.
#include "lecture/fr_avi.h"
#include "lecture/video.h"
#include "platform/forms/screen.h"
#include "platform/media/fakemedia.h"
#include "platform/media/fxsnd.h"
#include "platform/runtime/endprogram.h"
#include "script/engine_state.h"
#include "script/player_style.h"
#include "script/writable_state.h"
#include "shell/fr_r1.h"
#include "shell/state.h"
#include "lecture/fr_photo.h"
#include "shell/writable_state.h"
#include "tests/script/script_helpers.h"
#include "tests/tools/runner/runner_client.h"
#include "services/stage_services.h"

#include <QTest>
#include <cstdio>

using namespace lecture;

KRON_FIXED_TEST_SCREEN(1280, 960);

namespace {

using plat::MediaCmd;
using plat::SndProp;
using plat::VidProp;
using scripttest::calls;

constexpr double kFrameLeft = 900;
constexpr double kFrameTop = 600;

class VideoTest : public scripttest::ScriptTest {
protected:
    VideoTest()
    {
        plat::clearClosingSteps();
        setScale(1);
        stage::setPictureVariant(1);
    }
    ~VideoTest() override
    {
        FR_AviForm::LectureClick = m_lectureClick; // the lecture's own policy again
        plat::destroyHost();
    }
    const std::function<void(int)> m_lectureClick = FR_AviForm::LectureClick;

    // The lecture picture frame at a scale, as the start-up lays it out.
    void setScale(int scale)
    {
        shell::writableState().ScaleFactor = static_cast<int16_t>(scale);
        script::writablePlayerStyle().BorderWidth = static_cast<int16_t>(2 * scale);
        FR_Photo().PicE(0).Move(kFrameLeft, kFrameTop, 9600.0 * scale, 7200.0 * scale);
        env.answers.clear(); // the lecture screen's load misses the course's mark pictures
    }
    // A clip file of the course, registered with the fake back end; returns the path
    // as a script names it (content separators).
    QString clip(const QString &name, plat::FakeClip c)
    {
        const QString local = env.writeFile(QStringLiteral("course/") + name, "clip");
        media.add(local, c);
        return QString(local).replace(QLatin1Char('/'), QLatin1Char('\\'));
    }
    // Narration of the level, playing from its start for `playedMs`.
    void narrate(int playedMs)
    {
        narrationFile = env.writeFile(QStringLiteral("course/Snd/R1.wav"), "wav");
        media.add(narrationFile, {120000});
        plat::FxSnd &snd = *shell::FR_R1().FXSnd1;
        snd.setProp(SndProp::FileName, narrationFile);
        ASSERT_TRUE(snd.command(MediaCmd::Open));
        ASSERT_TRUE(snd.command(MediaCmd::Play));
        plat::Sleep(playedMs);
        script::writableEngine().level().LevelSoundFile = narrationFile;
    }

    plat::FakeMedia media;
    QString narrationFile;
};

// ---- geometry ---------------------------------------------------------------------

struct GeometryCase {
    const char *name;
    int scale;
    int border;  // BorderWidth, screen pixels
    int doubled; // DoubleVideo
    const char *file;
    int width, height; // of the clip's picture
    const char *x, *y;
    double aviLeft, aviTop, aviWidth, aviHeight;
    double vidLeft, vidTop, vidWidth, vidHeight;
    bool captionsHidden;
    bool placeEmptied;
};
void PrintTo(const GeometryCase &c, std::ostream *os) { *os << c.name; }

class VideoGeometryTest : public VideoTest, public ::testing::WithParamInterface<GeometryCase> {};

TEST_P(VideoGeometryTest, WindowAndPlayerFollowTheSizeRules)
{
    const GeometryCase &c = GetParam();
    setScale(c.scale);
    script::writablePlayerStyle().BorderWidth = static_cast<int16_t>(c.border);
    shell::writableState().DoubleVideo = static_cast<int16_t>(c.doubled);
    const QString file = clip(QString::fromLatin1(c.file), {5000, c.width, c.height});
    QString x = QString::fromLatin1(c.x), y = QString::fromLatin1(c.y);

    PlayVideo(file, x, y, 0, 0, 1, 0); // a side clip returns at once

    const FR_AviForm &avi = FR_Avi();
    ASSERT_TRUE(avi.Visible());
    EXPECT_EQ(avi.Left(), c.aviLeft);
    EXPECT_EQ(avi.Top(), c.aviTop);
    EXPECT_EQ(avi.Width(), c.aviWidth);
    EXPECT_EQ(avi.Height(), c.aviHeight);
    EXPECT_EQ(avi.Video->Left(), c.vidLeft);
    EXPECT_EQ(avi.Video->Top(), c.vidTop);
    EXPECT_EQ(avi.Video->Width(), c.vidWidth);
    EXPECT_EQ(avi.Video->Height(), c.vidHeight);
    EXPECT_EQ(calls().contains(QStringLiteral("HideCaptions()")), c.captionsHidden);
    if (c.placeEmptied)
        EXPECT_TRUE(x.isEmpty() && y.isEmpty());
    else
        EXPECT_EQ(x + QLatin1Char('/') + y, QString::fromLatin1(c.x) + QLatin1Char('/') + QString::fromLatin1(c.y));
    EXPECT_TRUE(IsPlaying(avi.Video));
}

// Frame: Left 900, Top 600, 9600 x 7200 twips times the scale; 15 twips per pixel.
// The player reports the clip's size with its frame (two bevels of half the border); it
// fills its window, so no black band shows around the clip.
INSTANTIATE_TEST_SUITE_P(Table, VideoGeometryTest,
                         ::testing::Values(
                             // Unframed (border = scale) 640 x 480 at scale 2: a 1280 x 960 pixel window, the
                             // player at its top-left corner, the captions hidden.
                             GeometryCase{"FullFrameScale2", 2, 2, 0, "Avi/P1.avi", 640, 480, "", "", 930, 630, 19200,
                                          14400, 0, 0, 19140, 14340, true, false},
                             // "\X4\" at scale 2: its own size (k = 1), 488 x 648 with the frame, centred.
                             GeometryCase{"X4Scale2", 2, 4, 0, "X4/P1.avi", 640, 480, "", "", 5640, 4140, 9720, 7320, 0,
                                          0, 9720, 7320, false, false},
                             // "\X4\" at scale 3: twice its size (k = 2), the frame keeping its width.
                             GeometryCase{"X4Scale3", 3, 6, 0, "X4/P1.avi", 640, 480, "", "", 5610, 4110, 19380, 14580,
                                          0, 0, 19380, 14580, false, false},
                             // x without y at scale 1: 10 design pixels right of the frame, at its top.
                             GeometryCase{"XWithoutY", 1, 2, 0, "Avi/P2.avi", 320, 240, "10", "", 1050, 600, 4860, 3660,
                                          0, 0, 4860, 3660, false, false},
                             // A framed 240-pixel picture with DoubleVideo: stretched over the frame.
                             GeometryCase{"DoubledScale2", 2, 4, 1, "Avi/P2.avi", 320, 240, "5", "7", 900, 600, 19200,
                                          14400, 0, 0, 19200, 14400, false, true},
                             // The same without DoubleVideo: enlarged by the scale, centred.
                             GeometryCase{"NotDoubledScale2", 2, 4, 0, "Avi/P2.avi", 320, 240, "", "", 5640, 4140, 9720,
                                          7320, 0, 0, 9720, 7320, false, false},
                             // A place above the screen's top (40 design pixels above a frame 40 pixels down):
                             // the clip comes down to the top, whole, its left where it was asked.
                             GeometryCase{"AboveTheScreenScale2", 2, 4, 0, "Avi/P2.avi", 320, 240, "190", "-40", 6600,
                                          0, 9720, 7320, 0, 0, 9720, 7320, false, false}),
                         [](const ::testing::TestParamInfo<GeometryCase> &i) { return std::string(i.param.name); });

// ---- lecture clips ----------------------------------------------------------------

TEST_F(VideoTest, LectureClipWaitsCountsOnceAndResumesTheNarration)
{
    narrate(3000);
    const QString file = clip(QStringLiteral("Avi/P1.avi"), {10000, 320, 240});
    script::CallLevelEntry &level = script::writableEngine().level();
    level.VideoTimeline[0].length = 10000; // as the measuring of the lecture found it
    const int64_t before = plat::runtime().elapsedMs();

    PlayVideo(file, QString(), QString(), 0, 0, 0, 0);

    // The narration ran on to a tenth of a second after the lecture clock's 3 s; then the
    // clip played 10 s.
    EXPECT_TRUE(calls().contains(QStringLiteral("wait 3.1")));
    EXPECT_GE(plat::runtime().elapsedMs() - before, 10100);
    EXPECT_LT(plat::runtime().elapsedMs() - before, 10200);
    EXPECT_EQ(level.LevelClipIndex, 1);
    EXPECT_EQ(script::engine().LectureTimeOffset, 10000);
    EXPECT_EQ(level.LevelSoundPos, 3100);
    const FR_AviForm &avi = FR_Avi();
    EXPECT_TRUE(avi.Video->prop(VidProp::FileName).toString().isEmpty());
    EXPECT_TRUE(avi.Visible()); // behind the lecture screen until the next picture

    // The narration goes on where it stopped.
    const plat::FxSnd &snd = *shell::FR_R1().FXSnd1;
    EXPECT_EQ(snd.prop(SndProp::FileName).toString(), narrationFile);
    EXPECT_TRUE(IsPlaying(&snd));
    EXPECT_EQ(snd.prop(SndProp::Position).toInt(), 3100);
    EXPECT_TRUE(snd.prop(SndProp::StatusNotify).toBool());

    // A late notification, the poll and an exercise window's call count nothing more.
    FR_Avi().Video_Notify();
    FR_Avi().ClipEndPoll();
    plat::Sleep(2000);
    EXPECT_EQ(level.LevelClipIndex, 1);
    EXPECT_EQ(script::engine().LectureTimeOffset, 10000);
}

TEST(VideoRunnerTest, TheDemoParagraphWaitsForItsTenSecondClip)
{
    // Narration to 2 s, the clip from 2 s to 6 s, then the narration again until the
    // lecture clock (clip included) reaches the paragraph's last mark.
    const runner::RunResult r = runner::runScript(
        {QStringLiteral("--content"), QStringLiteral(KRONAV_SOURCE_DIR "/demo/course"), QStringLiteral("--script"),
         QStringLiteral("\\P2\\P2"), QStringLiteral("--media"), QStringLiteral("\\P2\\P2.avi=4000x320x240"),
         QStringLiteral("--do"), QStringLiteral("at 5500 print mid-clip"), QStringLiteral("--do"),
         QStringLiteral("at 7000 print after-clip"), QStringLiteral("--do"), QStringLiteral("screen"),
         QStringLiteral("--do"), QStringLiteral("at 12000 rclick FR_Photo")}); // past the closing question
    ASSERT_EQ(r.exitCode, 0) << r.errors.toStdString();
    const qsizetype video = r.find(QStringLiteral("command Video \\P2\\P2.avi"));
    const qsizetype mark = r.find(QStringLiteral("wait 2"), video);
    const qsizetype shown = r.find(QStringLiteral("stage SetLabelsRunState(0)"), mark);
    const qsizetype mid = r.find(QStringLiteral("print mid-clip"), shown);
    const qsizetype next = r.find(QStringLiteral("stage ShowPicture(2,\\P1\\1.pic,,,,0,0,,)"), mid);
    const qsizetype after = r.find(QStringLiteral("print after-clip"), next);
    EXPECT_TRUE(video >= 0 && mark > video && shown > mark && mid > shown && next > mid && after > next)
        << r.lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(r.starting(QStringLiteral("box ")).isEmpty());
}

TEST_F(VideoTest, NotifyAndPollRacingAtTheEndCountTheClipOnce)
{
    // Both ways of ending are armed at once: the player's notification every 30 ms and
    // the poll every 30 ms, so both fall due in the same pump after the end.
    narrate(1000);
    const QString file = clip(QStringLiteral("Avi/P1.avi"), {10000, 320, 240});
    script::writableEngine().level().VideoTimeline[0].length = 10000;
    FR_AviForm &avi = FR_Avi();
    int notifies = 0;
    avi.Video->onNotify = [&] {
        ++notifies;
        avi.Video_Notify();
    };
    env.clock.onDoEvents = [&] {
        if (avi.Video->prop(VidProp::NotifyInterval).toInt() != 30)
            avi.Video->setProp(VidProp::NotifyInterval, 30);
    };

    PlayVideo(file, QString(), QString(), 0, 0, 0, 0);

    EXPECT_GT(notifies, 100); // notified all along while the clip played
    EXPECT_EQ(script::engine().level().LevelClipIndex, 1);
    EXPECT_EQ(script::engine().LectureTimeOffset, 10000);
}

TEST_F(VideoTest, BackToBackLectureClipsEachPlayToTheirEnd)
{
    // The clips end on a notification tick, so the end's own notification is still on
    // its way when the next clip opens: it must not close the new one.
    narrate(1000);
    const QString file = clip(QStringLiteral("Avi/P1.avi"), {1000, 320, 240});
    script::CallLevelEntry &level = script::writableEngine().level();
    level.VideoTimeline[0].length = 1000;
    level.VideoTimeline[1].length = 1500;
    const int64_t before = plat::runtime().elapsedMs();

    PlayVideo(file, QString(), QString(), 0, 0, 0, 0);
    PlayVideo(file, QString(), QString(), 0, 0, 0, 0);

    EXPECT_GE(plat::runtime().elapsedMs() - before, 2000);
    EXPECT_EQ(level.LevelClipIndex, 2);
    EXPECT_EQ(script::engine().LectureTimeOffset, 2500);
}

TEST_F(VideoTest, StartOffsetAndTimeMark)
{
    const QString file = clip(QStringLiteral("Avi/P1.avi"), {20000, 320, 240});
    script::writableEngine().TimeMark = 4.5f;
    PlayVideo(file, QString(), QString(), 0, 0, 2, 12.5f);
    EXPECT_TRUE(calls().contains(QStringLiteral("wait 4.5")));
    EXPECT_EQ(script::engine().TimeMark, 0);
    EXPECT_EQ(FR_Avi().Video->prop(VidProp::Position).toInt(), 12500);
    EXPECT_TRUE(FR_Avi().Video->prop(VidProp::SideClip).toBool());
    EXPECT_EQ(script::engine().ClipMode, 2);
}

struct FailingCase {
    const char *name;
    bool registered; // the back end knows the file
    bool neverStarts;
    const char *message; // "" = none
};
void PrintTo(const FailingCase &c, std::ostream *os) { *os << c.name; }

class VideoFailureTest : public VideoTest, public ::testing::WithParamInterface<FailingCase> {};

TEST_P(VideoFailureTest, AClipThatDoesNotPlayEndsTheWait)
{
    const FailingCase &c = GetParam();
    narrate(2000);
    const QString local = env.writeFile(QStringLiteral("course/Avi/Bad.avi"), "not a clip");
    if (c.registered)
        media.add(local, {10000, 320, 240, c.neverStarts});
    const QString path = QString(local).replace(QLatin1Char('/'), QLatin1Char('\\'));
    const int64_t before = plat::runtime().elapsedMs();

    PlayVideo(path, QString(), QString(), 0, 0, 0, 0);

    EXPECT_LT(plat::runtime().elapsedMs() - before, 1000);
    QStringList expected;
    if (*c.message)
        expected << QString::fromUtf8(c.message) + local; // named in this system's form
    EXPECT_EQ(env.answers.texts(), expected);
    EXPECT_TRUE(FR_Avi().Video->prop(VidProp::FileName).toString().isEmpty());
    EXPECT_EQ(script::engine().level().LevelClipIndex, 0);
    EXPECT_EQ(script::engine().LectureTimeOffset, 0);
    EXPECT_TRUE(IsPlaying(shell::FR_R1().FXSnd1)); // the narration went on
}

INSTANTIATE_TEST_SUITE_P(Cases, VideoFailureTest,
                         ::testing::Values(FailingCase{"CannotOpen", false, false, "Error Video "},
                                           FailingCase{"NeverStarts", true, true, ""}),
                         [](const ::testing::TestParamInfo<FailingCase> &i) { return std::string(i.param.name); });

// A click on the test window as its reaction clip starts closes the clip while it still
// opens (a Video without a file): the clip is cut short, with no box saying it failed,
// and the lecture's wait ends; a clip opened meanwhile by another Video is no failure
// of the first either.
TEST_F(VideoTest, AClipClosedWhileItOpensIsCutShortWithoutAnError)
{
    for (const int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        narrate(1000);
        plat::FakeClip reaction{5000, 320, 240};
        int closes = 0;
        reaction.whileLoading = [&] {
            ++closes;
            PlayVideo(QString(), QString(), QString(), 0, 0, 0, 0);
        };
        const QString path = clip(QStringLiteral("zast/anek5.avi"), reaction);
        const int64_t before = plat::runtime().elapsedMs();

        PlayVideo(path, QStringLiteral("190"), QStringLiteral("-20"), 35, 20, static_cast<int16_t>(mode), 0);

        EXPECT_EQ(closes, 1);
        EXPECT_EQ(env.answers.texts(), QStringList()) << "no \"Error Video\" box";
        EXPECT_LT(plat::runtime().elapsedMs() - before, 1000) << "the wait ended with the clip";
        EXPECT_TRUE(FR_Avi().Video->prop(VidProp::FileName).toString().isEmpty());
        EXPECT_FALSE(FR_Avi().Visible());
        EXPECT_TRUE(IsPlaying(shell::FR_R1().FXSnd1)) << "the narration went on";
        env.answers.clear();
    }
}

TEST_F(VideoTest, AMissingFileIsReportedAsWrittenAndThePreviousClipIsGone)
{
    const QString side = clip(QStringLiteral("Avi/P1.avi"), {20000, 320, 240});
    PlayVideo(side, QString(), QString(), 0, 0, 1, 0);
    ASSERT_TRUE(IsPlaying(FR_Avi().Video));

    PlayVideo(QStringLiteral("\\Avi\\Nowhere.avi"), QString(), QString(), 0, 0, 0, 0);

    EXPECT_EQ(env.answers.texts(), QStringList{QStringLiteral("Файл /Avi/Nowhere.avi не найден!")});
    EXPECT_TRUE(FR_Avi().Video->prop(VidProp::FileName).toString().isEmpty());
    EXPECT_FALSE(IsPlaying(FR_Avi().Video));
}

TEST_F(VideoTest, VideoWithoutFileClosesTheWindowAndLeavesTheNarration)
{
    narrate(1000);
    const QString side = clip(QStringLiteral("Avi/P1.avi"), {20000, 320, 240});
    PlayVideo(side, QString(), QString(), 0, 0, 1, 0);
    FR_AviForm &avi = FR_Avi();
    avi.Timer1->setEnabled(true);
    ASSERT_TRUE(avi.Visible());

    PlayVideo(QString(), QString(), QString(), 0, 0, 0, 0);

    EXPECT_FALSE(avi.Visible());
    EXPECT_FALSE(avi.Timer1->enabled());
    EXPECT_TRUE(avi.Video->prop(VidProp::FileName).toString().isEmpty());
    EXPECT_TRUE(IsPlaying(shell::FR_R1().FXSnd1));
    EXPECT_TRUE(env.answers.texts().isEmpty());
}

TEST_F(VideoTest, NotificationIntervalFollowsSilentMode)
{
    for (const auto &[volume, interval] : {std::pair{0, 3000}, std::pair{1, 1000}, std::pair{100, 1000}}) {
        shell::writableState().SoundVolume = static_cast<int16_t>(volume);
        SetVideoInterval();
        EXPECT_EQ(FR_Avi().Video->prop(VidProp::NotifyInterval).toInt(), interval) << volume;
    }
    EXPECT_FALSE(IsPlaying(static_cast<plat::FxVid *>(nullptr)));
    EXPECT_FALSE(IsPlaying(FR_Avi().Video));
}

// ---- the enlarge click ------------------------------------------------------------

struct ClickCase {
    const char *name;
    double height; // player height, twips
    bool framed;
    int clipMode;
    int clickMode;
    bool enlarged;
};
void PrintTo(const ClickCase &c, std::ostream *os) { *os << c.name; }

class ClipClickTest : public VideoTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(ClipClickTest, SmallClipsAreEnlargedOtherClicksGoToTheLecture)
{
    const ClickCase &c = GetParam();
    setScale(2); // border 4 pixels
    script::writableEngine().ClipMode = static_cast<int16_t>(c.clipMode);
    script::writableEngine().ClickMode = static_cast<int16_t>(c.clickMode);
    FR_AviForm &avi = FR_Avi();
    avi.Move(5000, 4000, 9000, 8000);
    avi.Video->Move(300, 300, 8700, c.height);
    avi.Video->setProp(VidProp::FrameStyle2, c.framed ? 1 : 0);
    QStringList clicks;
    FR_AviForm::LectureClick = [&](int button) { clicks << QString::number(button); };

    avi.ClipClick(1, 0, 0, 0);

    const plat::FxLabel &frame = FR_Photo().PicE(0);
    if (c.enlarged) {
        EXPECT_TRUE(clicks.isEmpty());
        EXPECT_EQ(avi.Left(), frame.Left());
        EXPECT_EQ(avi.Top(), frame.Top());
        EXPECT_EQ(avi.Width(), frame.Width());
        EXPECT_EQ(avi.Height(), frame.Height());
        EXPECT_EQ(avi.Video->Height(), frame.Height());
        EXPECT_EQ(avi.Video->prop(VidProp::FrameStyle2).toInt(), 0);
        EXPECT_EQ(avi.Video->prop(VidProp::SizeMode).toInt(), 2);
        // Now as high as the frame and unframed: the next click goes on.
        avi.ClipClick(2, 0, 0, 0);
        EXPECT_EQ(clicks, QStringList{QStringLiteral("2")});
    } else {
        EXPECT_EQ(clicks, QStringList{QStringLiteral("1")});
        EXPECT_EQ(avi.Height(), 8000);
    }
}

// At scale 2: 240 design pixels are 7200 twips, 260 are 7800; the frame adds 2 x 4 pixels.
INSTANTIATE_TEST_SUITE_P(Table, ClipClickTest,
                         ::testing::Values(ClickCase{"Framed240", 7320, true, 0, 0, true},
                                           ClickCase{"Framed240SideClip", 7320, true, 1, 0, true},
                                           ClickCase{"FramedOther", 7335, true, 0, 0, false},
                                           ClickCase{"Framed240Unframed", 7320, false, 0, 0, false},
                                           ClickCase{"Unframed240", 7200, false, 0, 0, true},
                                           ClickCase{"Unframed260", 7800, false, 0, 0, true},
                                           ClickCase{"Unframed240SideClip", 7200, false, 1, 0, false},
                                           ClickCase{"ClickModeAbort", 7320, true, 0, 2, false}),
                         [](const ::testing::TestParamInfo<ClickCase> &i) { return std::string(i.param.name); });

TEST_F(VideoTest, AMouseClickOnASmallClipEnlargesIt)
{
    const QString file = clip(QStringLiteral("Avi/P1.avi"), {20000, 320, 240});
    PlayVideo(file, QString(), QString(), 0, 0, 1, 0); // framed, 240 design pixels high
    FR_AviForm &avi = FR_Avi();
    plat::host().showHost();
    QTest::mouseClick(avi.Video, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(avi.Height(), FR_Photo().PicE(0).Height());
    EXPECT_EQ(avi.Width(), FR_Photo().PicE(0).Width());
}

// ---- too many clips ---------------------------------------------------------------

TEST_F(VideoTest, TheSixtyFirstClipEndsTheProgramThroughItsClosingSteps)
{
    narrate(1000);
    const QString file = clip(QStringLiteral("Avi/P1.avi"), {1000, 320, 240});
    script::CallLevelEntry &level = script::writableEngine().level();

    // The 60th passes.
    level.LevelClipIndex = 59;
    PlayVideo(file, QString(), QString(), 0, 0, 0, 0);
    ASSERT_EQ(level.LevelClipIndex, 60);
    ASSERT_TRUE(env.answers.texts().isEmpty());

    // The 61st: the message, then the steps of the orderly quit, then the end.
    EXPECT_EXIT(
        {
            plat::addClosingStep([] {
                // The video window is gone by now.
                std::fprintf(stderr, "steps:%s|avi=%d\n", qPrintable(calls().join(QLatin1Char('|'))),
                             FR_AviIfLoaded() ? 1 : 0);
            });
            env.answers.onMessage = [](const plat::MessageRequest &r) {
                if (r.text == QStringLiteral("Слишком много видео в одной лекции!"))
                    std::fprintf(stderr, "box style %d\n", r.style);
            };
            PlayVideo(file, QString(), QString(), 0, 0, 0, 0);
        },
        ::testing::ExitedWithCode(0), "box style 16(.|\n)*steps:.*EndUserSession.*UnloadEditor.*avi=0");
}

} // namespace
