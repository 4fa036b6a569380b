// Narration, timed pauses, the pause for the user and the lecture clock, run as lecture
// lines through the dispatcher on the fake media back end and the virtual clock.
#include "lecture/fr_menu.h"
#include "lecture/lecture_clock.h"
#include "lecture/writable_state.h"
#include "lecture/narration.h"
#include "lecture/pause.h"
#include "script/dispatcher.h"
#include "script/engine_state.h"
#include "script/player_style.h"
#include "script/writable_state.h"
#include "shell/writable_state.h"
#include "tests/script/script_helpers.h"

#include "platform/media/fakemedia.h"
#include "platform/media/fxsnd.h"
#include "platform/media/fxvid.h"
#include "shell/state.h"

using namespace lecture;

namespace {

using plat::MediaCmd;
using plat::SndProp;

// The narration player, the resume timer, the FR_Menu panel, the clip neighbours and the script
// engine are shared by the whole process, so the fixture puts them into a known state before each
// test and clears most of them again afterwards. Tests run script lines with run(), move or read
// the virtual clock, then compare the player with the engine's current level entry.
class NarrationTest : public scripttest::ScriptTest {
protected:
    NarrationTest()
    {
        shell::writableState().ProgramFolder = env.folder(QStringLiteral("course"));
        shell::writableState().WorkFolder = env.folder(QStringLiteral("work"));
        writableNeighbours() = LectureNeighbours{};
        resetPlayer();
        FR_Menu().Hide();
        FR_Menu().setTag(QString());
        // The tests read and write the entry of call level 0 through level(); one of them raises
        // the level to 1, so it is set back here before the next test begins.
        script::writableEngine().CallLevel = 0;
    }
    ~NarrationTest() override
    {
        // The destructor body runs before the members are destroyed, so the player is closed while
        // the fake back end `media` still exists.
        resetPlayer();
        // The clip test stores a pointer to a local player and a lambda holding a reference to a
        // local variable; both are dead by now and must not stay reachable from the lecture clock.
        writableNeighbours() = LectureNeighbours{};
        FR_Menu().Hide();
        FR_Menu().setTag(QString());
    }

    static void resetPlayer()
    {
        plat::FxSnd &p = NarrationPlayer();
        // Notification goes off before Close, so that closing here does not count as the end of a
        // narration. The file name is emptied last, which leaves no own file for an empty `Wav ,`
        // to reposition.
        p.setProp(SndProp::StatusNotify, false);
        p.command(MediaCmd::Close);
        p.setProp(SndProp::FileName, QString());
        // A timer still armed by an earlier Pause would otherwise fire when a later test advances
        // the clock.
        ResumeTimer().setEnabled(false);
        ResumeTimer().setInterval(0);
    }

    // A narration file of the course ("\P1\name") that the fake plays for lengthMs.
    void addNarration(const QString &name, qint64 lengthMs)
    {
        const QString path = env.writeFile(QStringLiteral("course/P1/") + name, "RIFF");
        // The length comes from this registration and not from the file's bytes. A file that is
        // written but not registered here serves as the broken one in the missing-narration test.
        media.add(path, {lengthMs});
    }

    // Runs the lines in order on the calling thread. A line that waits moves the virtual clock
    // before it returns, so a difference of now() around run() is the time the lines took.
    static void run(const QStringList &lines)
    {
        for (const QString &line : lines)
            script::ExecCommand(line);
    }

    int64_t now() const { return env.clock.elapsedMs(); }
    static script::CallLevelEntry &level() { return script::writableEngine().level(); }
    static int position() { return NarrationPlayer().prop(SndProp::Position).toInt(); }

    plat::FakeMedia media;
};

// Both volumes are percentages of the full scale 65535: 50 and 80 give 0.5 * 0.8 * 65535 = 26214.
// Either one at 0 silences the narration, and 25 with 100 gives 16383.75, so the result is not
// rounded.
TEST(NarrationVolume, ScriptVolumeTimesUserVolume)
{
    struct Case {
        float script;
        int16_t user;
        double expected;
    } cases[] = {{100, 100, 65535}, {50, 80, 26214}, {100, 0, 0}, {0, 100, 0}, {25, 100, 16383.75}};
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(NarrationVolume(c.script, c.user), c.expected) << c.script << " " << c.user;
}

TEST_F(NarrationTest, WavPlaysTheNarrationAtTheScriptAndUserVolume)
{
    addNarration(QStringLiteral("P1.wav"), 60000);
    shell::writableState().SoundVolume = 80;
    // Volume comes before Wav, so the narration must pick up a script volume that was set before
    // it was opened.
    run({QStringLiteral("Volume 50"), QStringLiteral("Wav \\P1\\P1.wav")});
    plat::FxSnd &p = NarrationPlayer();
    EXPECT_DOUBLE_EQ(p.prop(SndProp::Volume).toDouble(), 26214.0);
    EXPECT_TRUE(NarrationPlaying());
    EXPECT_TRUE(p.prop(SndProp::StatusNotify).toBool());
    EXPECT_TRUE(level().LevelSoundFile.endsWith(QStringLiteral("P1/P1.wav")));
    EXPECT_TRUE(env.answers.records().empty());
}

// The start in Wav is lecture time in seconds, while the player works in narration time in
// milliseconds. The offset for passed clips lies between them: start 12 with offset 4000 gives
// 12000 - 4000 = 8000.
TEST_F(NarrationTest, WavWithAStartPositionsTheNarrationBehindThePassedClips)
{
    addNarration(QStringLiteral("P1.wav"), 60000);
    level().VideoTimeline[0] = {3000, 4000};
    // Five milliseconds are enough to count as a start above 0; a start rounded to whole seconds
    // would become 0 and wipe the clip table.
    run({QStringLiteral("Wav \\P1\\P1.wav, 0.005")});
    EXPECT_EQ(level().VideoTimeline[0].length, 4000) << "a start above 0 keeps the clip table";
    script::writableEngine().LectureTimeOffset = 4000;
    run({QStringLiteral("Wav , 12")}); // empty file: the player's own file, repositioned
    EXPECT_EQ(level().LevelSoundPos, 8000);
    EXPECT_EQ(position(), 8000);
    EXPECT_TRUE(NarrationPlaying());
    // An explicit start of 0 begins the lecture anew: the clip table and the time offset are both
    // cleared, since no clip has passed yet.
    run({QStringLiteral("Wav \\P1\\P1.wav, 0")});
    EXPECT_EQ(level().VideoTimeline[0].length, 0);
    EXPECT_EQ(script::engine().LectureTimeOffset, 0);
}

// With a narration playing, Pause saves the position, silences the player and arms the resume
// timer, and the command returns without moving the clock. The timer fires at 4990 + 10 = 5000 ms,
// restarts the sound at the saved 12300 and switches itself off.
TEST_F(NarrationTest, TimedPauseSavesThePositionAndResumesAfterItsSeconds)
{
    addNarration(QStringLiteral("P1.wav"), 60000);
    run({QStringLiteral("Wav \\P1\\P1.wav"), QStringLiteral("Wait 12.3")});
    ASSERT_EQ(position(), 12300);
    const int64_t t0 = now();
    run({QStringLiteral("Pause 5")});
    EXPECT_EQ(now(), t0) << "the script goes on at once";
    EXPECT_EQ(level().LevelSoundPos, 12300);
    EXPECT_FALSE(NarrationPlaying());
    EXPECT_TRUE(ResumeTimer().enabled());
    env.clock.advance(4990);
    EXPECT_FALSE(NarrationPlaying());
    env.clock.advance(10);
    EXPECT_TRUE(NarrationPlaying());
    EXPECT_EQ(position(), 12300);
    EXPECT_FALSE(ResumeTimer().enabled());
    EXPECT_EQ(script::engine().LectureOnHold, 0);
}

// Sitting out the gap would take 5000 + 7700 = 12700 ms. The upper bound of 7710 shows that Wait
// cuts the gap short, and the lower bound that the narration between 12.3 s and 20 s is still
// played in full.
TEST_F(NarrationTest, WaitAfterAPauseMakesTheResumeHappenAtOnce)
{
    addNarration(QStringLiteral("P1.wav"), 60000);
    run({QStringLiteral("Wav \\P1\\P1.wav"), QStringLiteral("Wait 12.3"), QStringLiteral("Pause 5")});
    const int64_t t0 = now();
    run({QStringLiteral("Wait 20")});
    // The gap lasts only until the next tick; then 7.7 s of narration to reach 20 s.
    EXPECT_LE(now() - t0, 7700 + 10);
    EXPECT_GE(now() - t0, 7700);
    EXPECT_NEAR(position(), 20000, 5); // the wait polls every 5 ms
}

// The pause asked for is 100 s, the gap is 65 s: the message names the requested value, the timer
// gets the limit. The two advances, 64999 and then 1, pin the resume to the exact millisecond, and
// the position stays at 2000 throughout.
TEST_F(NarrationTest, APauseAboveSixtyFiveSecondsIsCutWithTheMessage)
{
    addNarration(QStringLiteral("P1.wav"), 60000);
    run({QStringLiteral("Wav \\P1\\P1.wav"), QStringLiteral("Wait 2"), QStringLiteral("Pause 100")});
    ASSERT_EQ(env.answers.records().size(), 1u);
    EXPECT_EQ(env.answers.records()[0].request.text,
              QStringLiteral("Слишком большая пауза (100) Паузы большие 65 секунд надо набирать "
                             "несколькими командами Pause."));
    EXPECT_EQ(ResumeTimer().interval(), 65000);
    env.clock.advance(64999);
    EXPECT_FALSE(NarrationPlaying());
    env.clock.advance(1);
    EXPECT_TRUE(NarrationPlaying());
    EXPECT_EQ(position(), 2000);
}

// No Wav has run, so there is nothing to silence and resume. The three seconds pass inside the
// command itself, and the resume timer stays unused.
TEST_F(NarrationTest, APauseWithoutNarrationIsAPlainWait)
{
    const int64_t t0 = now();
    run({QStringLiteral("Pause 3")});
    EXPECT_GE(now() - t0, 3000);
    EXPECT_FALSE(ResumeTimer().enabled());
    EXPECT_TRUE(env.answers.records().empty());
}

// At user volume 0 no line takes time. Wait moves the saved start position instead, so that a
// narration made audible later could begin at the right place; it moves forward and not back,
// which is why Wait 12.5 after Wait 30 leaves 30000.
TEST_F(NarrationTest, SilentModeWaitsForNothingAndSkipsPauses)
{
    addNarration(QStringLiteral("P1.wav"), 60000);
    shell::writableState().SoundVolume = 0;
    level().LevelResult = 1;
    script::writableEngine().LectureTimeOffset = 0;
    run({QStringLiteral("Wav \\P1\\P1.wav")});
    EXPECT_EQ(level().LevelResult, 0);
    EXPECT_DOUBLE_EQ(NarrationPlayer().prop(SndProp::Volume).toDouble(), 0.0);
    const int64_t t0 = now();
    run({QStringLiteral("Wait 30"), QStringLiteral("Pause 5"), QStringLiteral("Wait 12.5")});
    EXPECT_EQ(now(), t0);
    EXPECT_EQ(level().LevelSoundPos, 30000) << "the start position only moves forward";
    EXPECT_EQ(NarrationPlayer().prop(SndProp::StartPosition).toInt(), 30000);
    EXPECT_FALSE(ResumeTimer().enabled());

    // Behind passed clips the start is the narration's own time: lecture time less the offset.
    script::writableEngine().LectureTimeOffset = 25000;
    struct Step {
        const char *wait;
        int32_t start;
    };
    // With offset 25000, Wait 50 means 25000, below the 30000 already reached, so nothing changes.
    // Wait 60.25 gives 60250 - 25000 = 35250 and moves the start; Wait 40 gives 15000 and leaves
    // it.
    for (const Step &s : {Step{"Wait 50", 30000}, Step{"Wait 60.25", 35250}, Step{"Wait 40", 35250}}) {
        SCOPED_TRACE(s.wait);
        run({QString::fromLatin1(s.wait)});
        EXPECT_EQ(now(), t0);
        EXPECT_EQ(level().LevelSoundPos, s.start);
        EXPECT_EQ(NarrationPlayer().prop(SndProp::StartPosition).toInt(), s.start);
    }
}

TEST_F(NarrationTest, TheLectureClockFollowsNarrationMarksAndPauses)
{
    addNarration(QStringLiteral("P1.wav"), 60000);
    run({QStringLiteral("Wav \\P1\\P1.wav"), QStringLiteral("Wait 3")});
    EXPECT_EQ(LectureClockMs(), 3000);
    run({QStringLiteral("Time 5")});
    EXPECT_FLOAT_EQ(script::engine().TimeMark, 5);
    // The position was 3000 when Pause came, and it is saved as 5000: the pending mark is awaited
    // first and then reset to 0, so it cannot delay a later command.
    run({QStringLiteral("Pause 2")}); // waits for the mark, then the gap begins
    EXPECT_EQ(level().LevelSoundPos, 5000);
    EXPECT_EQ(script::engine().TimeMark, 0);
    EXPECT_EQ(LectureClockMs(), 5000) << "the saved position while the narration is silent";
    const int64_t t0 = now();
    run({QStringLiteral("Wait 8")});
    EXPECT_NEAR(LectureClockMs(), 8000, 5); // the wait polls every 5 ms
    EXPECT_LT(now() - t0, 3000 + 10);
    // A clip of 10 s passed: the offset carries the narration on.
    script::writableEngine().LectureTimeOffset = 10000;
    run({QStringLiteral("Wait 21")});
    EXPECT_NEAR(LectureClockMs(), 21000, 5);
    EXPECT_NEAR(position(), 11000, 5);
}

TEST_F(NarrationTest, TheLectureClockCountsALectureClipWhileItPlays)
{
    const QString clipFile = env.writeFile(QStringLiteral("course/clip.avi"), "x");
    media.add(clipFile, {10000, 320, 240});
    plat::FxVid clip;
    int16_t mode = 0;
    LectureNeighbours &n = writableNeighbours();
    n.clipPlayer = &clip;
    // The mode is captured by reference, so the assignment further down changes what the clock
    // sees without installing the neighbour again.
    n.clipMode = [&] { return mode; };
    clip.setProp(plat::VidProp::FileName, clipFile);
    ASSERT_TRUE(clip.command(MediaCmd::Open));
    ASSERT_TRUE(clip.command(MediaCmd::Play));
    script::writableEngine().LectureTimeOffset = 6000;
    level().LevelSoundPos = 4000;
    env.clock.advance(2500);
    // Three parts add up: the offset 6000, the saved narration position 4000 and the clip's own
    // 2500 ms. The panel clock is the same sum in seconds.
    EXPECT_EQ(LectureClockMs(), 6000 + 4000 + 2500);
    EXPECT_DOUBLE_EQ(PanelClockSeconds(), 12.5);
    mode = 1; // a side clip is not on the lecture clock
    EXPECT_EQ(LectureClockMs(), 6000 + 4000);
}

TEST_F(NarrationTest, AMissingNarrationShowsThePlayerErrorAndTheLectureGoesOn)
{
    env.writeFile(QStringLiteral("course/P1/broken.wav"), "not a sound");
    // One file does not exist; the other exists but the fake back end has no entry for it. Both
    // must end in the same single message with no sound file kept in the level.
    for (const QString &file : {QStringLiteral("\\P1\\nowhere.wav"), QStringLiteral("\\P1\\broken.wav")}) {
        SCOPED_TRACE(file.toStdString());
        env.answers.clear();
        scripttest::calls().clear();
        const int64_t t0 = now();
        run({QStringLiteral("Wav ") + file, QStringLiteral("Wait 5"), QStringLiteral("Pic1 a.jpg")});
        ASSERT_EQ(env.answers.records().size(), 1u);
        EXPECT_EQ(env.answers.records()[0].line(), QStringLiteral("Кронавия|0|Ошибка проигрывателя звука.|1"));
        EXPECT_EQ(now(), t0) << "Wait returns: nothing plays";
        // The picture line after the failed narration still runs, so the error does not end the
        // script.
        EXPECT_EQ(scripttest::calls(), (QStringList{"wait 5", "ShowPicture(1,a.jpg,,,,0,0,,)"}));
        EXPECT_TRUE(level().LevelSoundFile.isEmpty());
    }
}

TEST_F(NarrationTest, TheEndOfTheNarrationClosesThePlayerAndKeepsItsLastPosition)
{
    addNarration(QStringLiteral("P1.wav"), 3000);
    const int64_t t0 = now();
    run({QStringLiteral("Wav \\P1\\P1.wav"), QStringLiteral("Wait 10")});
    EXPECT_LE(now() - t0, 3010) << "a Wait beyond the end returns when the sound stops";
    // The player's stop is reported through an event, so events are pumped before the checks:
    // handling it saves the end position 3000 and empties the file name.
    plat::DoEvents(); // the status event
    EXPECT_EQ(level().LevelSoundPos, 3000);
    EXPECT_TRUE(NarrationPlayer().prop(SndProp::FileName).toString().isEmpty());
    EXPECT_EQ(NarrationPlayer().prop(SndProp::Command).toInt(), 1);
}

// The user's pause: the panel shows (FR_Menu's Tag "-1") until the user leaves it.
class UserPauseTest : public NarrationTest {
protected:
    // The user leaves the panel with `tag` after `afterMs`.
    void leavePanelWith(const QString &tag, int64_t afterMs)
    {
        // The moment is fixed when this is called, not when the panel appears, so call it directly
        // before the line that pauses.
        const int64_t at = now() + afterMs;
        // The hook acts from inside the pause's own event loop, and just while the Tag is "-1", so
        // it cannot overwrite an answer already given. It stays installed: a second pause after
        // that moment would be answered at once.
        env.clock.onDoEvents = [this, tag, at] {
            if (now() >= at && FR_Menu().Tag() == QLatin1String("-1"))
                FR_Menu().setTag(tag);
        };
    }
};

TEST_F(UserPauseTest, PauseWithoutSecondsWaitsAtThePanelAndResumesWhereItStood)
{
    addNarration(QStringLiteral("P1.wav"), 60000);
    run({QStringLiteral("Wav \\P1\\P1.wav"), QStringLiteral("Wait 4")});
    leavePanelWith(QStringLiteral("0"), 30000);
    const int64_t t0 = now();
    // The panel holds the script for 30 s of virtual time while the narration stands at 4000,
    // unlike a timed pause, which returns at once.
    run({QStringLiteral("Pause")});
    EXPECT_GE(now() - t0, 30000);
    EXPECT_DOUBLE_EQ(script::engine().PanelStartTime, 4.0);
    EXPECT_EQ(level().LevelSoundPos, 4000);
    EXPECT_TRUE(NarrationPlaying());
    EXPECT_EQ(position(), 4000);
    EXPECT_FALSE(FR_Menu().Visible());
    EXPECT_EQ(script::engine().LectureOnHold, 0);
    EXPECT_FALSE(script::engine().ZeroPauseActive);
    EXPECT_TRUE(scripttest::calls().contains(QStringLiteral("SetLabelsRunState(1)")));
    EXPECT_TRUE(scripttest::calls().contains(QStringLiteral("UnloadPictureViewer()")));
}

TEST_F(UserPauseTest, StopAtThePanelClosesTheNarrationAndClearsTheResult)
{
    addNarration(QStringLiteral("P1.wav"), 60000);
    run({QStringLiteral("Wav \\P1\\P1.wav"), QStringLiteral("Wait 4")});
    level().LevelResult = 1;
    leavePanelWith(QStringLiteral("99"), 1000);
    // Calls the pause directly, as a click does, without a Pause line. Leaving with Tag "99" stops
    // the lecture, so the player is closed instead of resumed.
    PauseLecture(0);
    EXPECT_FALSE(NarrationPlaying());
    EXPECT_TRUE(NarrationPlayer().prop(SndProp::FileName).toString().isEmpty());
    EXPECT_EQ(level().LevelResult, 0);
    EXPECT_FALSE(FR_Menu().Visible());
}

TEST_F(UserPauseTest, AClickPauseLeftUntouchedAsksForASeekOneSecondBack)
{
    addNarration(QStringLiteral("P1.wav"), 60000);
    run({QStringLiteral("Wav \\P1\\P1.wav"), QStringLiteral("Wait 4")});
    leavePanelWith(QStringLiteral("0"), 1000);
    PauseLecture(0); // a left click: no ZeroPauseActive
    // Paused at 4 s, the target is 4 - 1 = 3 s. A Pause line left the same way resumes at its
    // exact position instead.
    EXPECT_FLOAT_EQ(script::engine().SeekTarget, 3.0f);
    EXPECT_EQ(script::engine().SuppressInteractive, -1);
    // Put back by hand, because NarrationTest's constructor and destructor do not reset it.
    script::writableEngine().SuppressInteractive = 0;
}

TEST_F(UserPauseTest, ClickModesDecideWhetherAPauseForTheUserRuns)
{
    addNarration(QStringLiteral("P1.wav"), 60000);
    run({QStringLiteral("Wav \\P1\\P1.wav"), QStringLiteral("Wait 1")});
    run({QStringLiteral("Click False"), QStringLiteral("Pause")});
    EXPECT_TRUE(NarrationPlaying()) << "clicks and Pause 0 do not pause";
    // Copying entry 0 gives level 1 the same running narration. No hook leaves the panel in this
    // test, so Click Abort has to return without waiting there.
    script::writableEngine().CallLevel = 1;
    script::writableEngine().CallLevelState[1] = script::writableEngine().CallLevelState[0];
    run({QStringLiteral("Click Abort"), QStringLiteral("Pause")});
    EXPECT_TRUE(script::engine().ScriptJump) << "the lecture ends";
    EXPECT_FALSE(FR_Menu().Visible());
}

} // namespace
