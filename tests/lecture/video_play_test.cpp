// A lecture clip on the real media back end: the demo course's generated clip plays in
// the video window between two stretches of narration, and the script goes on after it.
// Runs in real time (about five seconds); no audio device is needed. A screenshot taken
// mid-clip is saved as build*/screenshots/video_clip.png for a person to look at.
#include "lecture/fr_avi.h"
#include "lecture/fr_menu.h"
#include "lecture/video.h"
#include "platform/forms/form.h"
#include "platform/forms/screen.h"
#include "platform/media/fxsnd.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/trace.h"
#include "script/dispatcher.h"
#include "script/engine_state.h"
#include "script/player_style.h"
#include "script/writable_state.h"
#include "shell/folders.h"
#include "shell/fr_r1.h"
#include "shell/state.h"
#include "lecture/fr_photo.h"
#include "shell/writable_state.h"
#include "stage/lecture_stage.h"
#include "tests/tools/testenv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QStringList>
#include <QTimer>

using namespace lecture;

KRON_FIXED_TEST_SCREEN(1024, 768);

namespace {

// The stage's share that the clip needs: media paths looked up along the folders.
class LookupStage : public stage::LectureStage {
public:
    QString ResolveMediaPath(const QString &path, bool) override { return shell::FindFile(path); }
};

class VideoPlayTest : public testenv::Test {
protected:
    VideoPlayTest()
    {
        plat::setRuntime(nullptr); // the media framework runs in real time
        script::ResetPlayerDefaults();
        shell::writableState().ProgramFolder = QStringLiteral(KRONAV_SOURCE_DIR "/demo/course");
        shell::writableState().WorkFolder = env.folder(QStringLiteral("work"));
        script::writableEngine().CallLevel = 0;
        stage::setServices(&lookup);
        plat::host().showHost();
        FR_Menu(); // the start-up loads the control panel before the lecture screen
        FR_PhotoForm &photo = FR_Photo();
        photo.PicE(0).Move(2880, 600, 9600, 7200);
        photo.Show();
        // Resize events still pending on the hidden panel come with the first grab of the
        // screen, and its resize brings the lecture screen forward: let that happen now.
        plat::host().grab();
        env.answers.clear(); // the lecture screen's mark pictures are not in the demo
    }
    ~VideoPlayTest() override
    {
        stage::setServices(nullptr);
        plat::destroyHost();
        plat::setRuntime(&env.clock);
    }
    LookupStage lookup;
};

TEST_F(VideoPlayTest, TheDemoClipPlaysBetweenNarrationAndTheScriptGoesOn)
{
    // While the clip plays (narration to 1 s, then about 4 s of clip): the screen, until
    // the clip's picture is in the middle of the frame. A loaded machine may show its
    // first frame late; waiting for the frame, not for a moment, keeps the test fair.
    const QPoint middleOfFrame((2880 + 4800) / 15, (600 + 3600) / 15);
    QImage shot;
    bool framed = false;
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (framed || !FR_Avi().Visible())
            return;
        shot = plat::host().grab().toImage();
        framed = shot.pixelColor(middleOfFrame).value() > 60;
    });
    poll.start();
    QElapsedTimer t;
    t.start();

    for (const char *line : {"Wav \\P1\\P1.wav", "Time 1", "Video \\P2\\P2.avi"})
        script::ExecCommand(QString::fromLatin1(line));
    const qint64 took = t.elapsed();

    EXPECT_TRUE(env.answers.records().empty());
    EXPECT_GE(took, 4500);
    EXPECT_LT(took, 15000);
    // The clip is over and closed; the narration goes on from where it stopped.
    const FR_AviForm &avi = FR_Avi();
    EXPECT_TRUE(avi.Video->prop(plat::VidProp::FileName).toString().isEmpty());
    const script::CallLevelEntry &level = script::engine().level();
    EXPECT_GE(level.LevelSoundPos, 900);
    EXPECT_LT(level.LevelSoundPos, 2000);
    EXPECT_TRUE(IsPlaying(shell::FR_R1().FXSnd1));
    EXPECT_GE(shell::FR_R1().FXSnd1->prop(plat::SndProp::Position).toInt(), level.LevelSoundPos - 100);

    // The window sat centred on the frame, framed, at the clip's own size.
    EXPECT_EQ(avi.Video->Width(), (320 + 4) * 15.0);
    EXPECT_EQ(avi.Video->Height(), (240 + 4) * 15.0);

    poll.stop();
    ASSERT_FALSE(shot.isNull()) << "the video window never showed";
    const QString dir = QStringLiteral(KRONAV_BINARY_DIR "/screenshots");
    QDir().mkpath(dir);
    EXPECT_TRUE(shot.save(dir + QStringLiteral("/video_clip.png")));
    // The clip's picture, not the black stage, came into the middle of the frame.
    EXPECT_TRUE(framed) << shot.pixelColor(middleOfFrame).name().toStdString();

    // The script goes on: the next command closes the window at once.
    script::ExecCommand(QStringLiteral("Video"));
    EXPECT_FALSE(avi.Visible());
}

// A clip whose pipeline stands still while it says it plays (no error and no end, met on
// a busy machine without a sound device) does not hold the lecture: after ten seconds of a
// position that does not move the clip is started once more and plays out; where it stands
// still again it ends. Either way the narration and the script go on.
TEST_F(VideoPlayTest, AClipThatStandsStillDoesNotHoldTheLecture)
{
    struct Case {
        const char *stall;
        QStringList traced; // the media lines, in their order
    };
    const Case cases[] = {
        {"1500", {"the clip stood still at", ", started once more"}},
        {"1500,always",
         {"the clip stood still at", ", started once more", "the clip stood still at", " once more",
          "playing broke off: the clip stood still at", " ms"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stall);
        qputenv("KRONAV_TEST_MEDIA_STANDS_AT", c.stall);
        QStringList media;
        plat::setTraceObserver([&media](plat::TraceTopic topic, const QString &text) {
            if (topic == plat::TraceTopic::Media && text.contains(QStringLiteral("stood still")))
                media << text;
        });
        // Where the clip is never let go, the test says so and closes it.
        bool heldForGood = false;
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [&heldForGood] {
            heldForGood = true;
            script::ExecCommand(QStringLiteral("Video"));
        });
        guard.start(120000);
        for (const char *line : {"Wav \\P1\\P1.wav", "Time 1", "Video \\P2\\P2.avi"})
            script::ExecCommand(QString::fromLatin1(line));
        guard.stop();
        plat::setTraceObserver(nullptr);
        qunsetenv("KRONAV_TEST_MEDIA_STANDS_AT");

        EXPECT_FALSE(heldForGood) << "the lecture stood on the clip for two minutes";
        EXPECT_TRUE(env.answers.records().empty());
        EXPECT_TRUE(FR_Avi().Video->prop(plat::VidProp::FileName).toString().isEmpty());
        EXPECT_TRUE(IsPlaying(shell::FR_R1().FXSnd1));
        const QString seen = media.join(QLatin1Char('|'));
        ASSERT_EQ(media.size(), c.traced.size() / 2) << seen.toStdString();
        for (qsizetype i = 0; i < media.size(); ++i) {
            EXPECT_TRUE(media[i].startsWith(c.traced[2 * i])) << seen.toStdString();
            EXPECT_TRUE(media[i].endsWith(c.traced[2 * i + 1])) << seen.toStdString();
        }
    }
}

} // namespace
