// The running lecture steered by the user through the headless runner (fake media on the
// virtual clock): clicks and keys on the lecture screen, the control panel's buttons, the
// volume and time slider, and seeking inside a lecture with the screen rebuilt.
#include "tests/tools/runner/runner_client.h"
#include "tests/tools/testenv.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

class SeekRunTest : public testenv::Test {
protected:
    // Runs \Main (`main`), which by default calls the paragraph \P1\P1 (the lines given)
    // and then shows \after.pic and waits two seconds. Narration \P1\n.wav lasts
    // narrationMs; the clip \P1\c.avi lasts clipMs. Each action is an "at" line of the runner.
    runner::RunResult run(const QStringList &paragraph, const QStringList &actions, qint64 narrationMs = 60000,
                          qint64 clipMs = 40000,
                          const QString &main = QStringLiteral("Call \\P1\\P1\r\nPic9 \\after.pic\r\nPause 2\r\n"))
    {
        env.writeText(QStringLiteral("course/Main.SCR"), main);
        env.writeText(QStringLiteral("course/P1/P1.SCR"),
                      paragraph.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
        env.writeFile(QStringLiteral("course/P1/n.wav"), "RIFF");
        env.writeFile(QStringLiteral("course/P1/c.avi"), "RIFF");
        QDir().mkpath(env.folder(QStringLiteral("work/USERS")));
        const QStringList args =
            runner::courseRun(env.folder(QStringLiteral("course")), env.folder(QStringLiteral("work")),
                              {QStringLiteral("--media"), QStringLiteral("P1/n.wav=%1").arg(narrationMs),
                               QStringLiteral("--media"), QStringLiteral("P1/c.avi=%1x320x240").arg(clipMs),
                               QStringLiteral("--show"), QStringLiteral("LevelResult(1)"), QStringLiteral("--show"),
                               QStringLiteral("LevelSoundPos(1)"), QStringLiteral("--limit"), QStringLiteral("300000")},
                              actions);
        last = runner::runScript(args);
        return last;
    }
    std::string log() const { return last.lines.join(u'\n').toStdString(); }
    bool has(const QString &line) const { return last.find(line) >= 0; }
    qsizetype at(const QString &line, qsizetype from = 0) const { return last.find(line, from); }
    runner::RunResult last;
};

const QStringList kMarkedLecture = {QStringLiteral("Wav \\P1\\n.wav"), QStringLiteral("Wait 1"),
                                    QStringLiteral("Wait 2"),          QStringLiteral("Wait 3"),
                                    QStringLiteral("Wait 4"),          QStringLiteral("Pic1 \\P1\\a.pic"),
                                    QStringLiteral("Wait 6"),          QStringLiteral("Wait 19")};

TEST_F(SeekRunTest, AClickPausesAtThePanelAndContinuingReentersOneSecondBack)
{
    run(kMarkedLecture, {QStringLiteral("5000 click FR_Photo"), QStringLiteral("5500 probe MenuTag"),
                         QStringLiteral("7000 click FR_Menu.Comm(1)"), QStringLiteral("7001 probe MenuTag"),
                         QStringLiteral("7500 probe NarrationStart")});
    EXPECT_EQ(last.exitCode, 0) << log();
    EXPECT_TRUE(has(QStringLiteral("pause 0"))) << log();
    EXPECT_TRUE(has(QStringLiteral("probe MenuTag=-1"))) << log();
    EXPECT_TRUE(has(QStringLiteral("probe MenuTag=0"))) << log();
    // Paused at 5 s: the lecture goes on from the 4 s mark, the narration with it.
    EXPECT_TRUE(has(QStringLiteral("probe NarrationStart=4000"))) << log();
    EXPECT_GT(at(QStringLiteral("stage ShowPicture(1,\\P1\\a.pic,,,,0,0,,)"),
                 at(QStringLiteral("action click FR_Menu.Comm(1)"))),
              0)
        << log();
}

TEST_F(SeekRunTest, AScriptPauseContinuesTheNarrationWhereItStopped)
{
    run({QStringLiteral("Wav \\P1\\n.wav"), QStringLiteral("Wait 3"), QStringLiteral("Pause"),
         QStringLiteral("Pic1 \\P1\\a.pic"), QStringLiteral("Wait 19")},
        {QStringLiteral("6000 click FR_Menu.Comm(1)"), QStringLiteral("7000 probe NarrationStart")});
    EXPECT_EQ(last.exitCode, 0) << log();
    EXPECT_TRUE(has(QStringLiteral("probe NarrationStart=3000"))) << log();
    // No seek: its first step clears the text panel and closes the video window.
    EXPECT_FALSE(has(QStringLiteral("stage ShowTextPanel(,0,0,0,0)"))) << log();
}

TEST_F(SeekRunTest, StopOnThePanelEndsTheLevelAsInterrupted)
{
    run(kMarkedLecture, {QStringLiteral("5000 click FR_Photo"), QStringLiteral("6000 click FR_Menu.Comm(2)"),
                         QStringLiteral("6001 probe MenuTag")});
    EXPECT_EQ(last.exitCode, 0) << log();
    EXPECT_TRUE(has(QStringLiteral("probe MenuTag=99"))) << log();
    EXPECT_TRUE(has(QStringLiteral("state LevelResult(1)=0"))) << log();
    EXPECT_TRUE(has(QStringLiteral("stage ShowPicture(9,\\after.pic,,,,0,0,,)"))) << log();
    EXPECT_FALSE(has(QStringLiteral("wait 19"))) << log();
}

TEST_F(SeekRunTest, VolumeClosedByItsButtonIsAppliedStoredAndShown)
{
    run(kMarkedLecture,
        {QStringLiteral("3000 click FR_Photo"), QStringLiteral("3500 click FR_Menu.Comm(10)"),
         QStringLiteral("4000 value FR_Menu.Cursor1 75"), QStringLiteral("4500 click FR_Menu.Comm(10)"),
         QStringLiteral("4501 probe Volume"), QStringLiteral("4501 probe Common:VOLUME"),
         QStringLiteral("4501 probe Caption:FR_Menu.Comm(10)"), QStringLiteral("5000 click FR_Menu.Comm(1)")});
    EXPECT_EQ(last.exitCode, 0) << log();
    EXPECT_TRUE(has(QStringLiteral("probe Volume=49151.25"))) << log();
    EXPECT_TRUE(has(QStringLiteral("probe Common:VOLUME=75"))) << log();
    EXPECT_TRUE(has(QStringLiteral("probe Caption:FR_Menu.Comm(10)=75%"))) << log();
}

// The volume slider opened in one paragraph's pause and left with Esc (the paragraph
// stops) is closed with its value taken: the next paragraph's pause shows the panel's
// reference buttons, not the old slider under them.
TEST_F(SeekRunTest, AVolumeSliderLeftWithEscIsClosedWhenTheNextParagraphPauses)
{
    const QStringList pausing = {QStringLiteral("Wav \\P1\\n.wav"), QStringLiteral("Wait 1"), QStringLiteral("Pause"),
                                 QStringLiteral("Wait 19")};
    env.writeText(QStringLiteral("course/P1/P2.SCR"), pausing.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    run(pausing,
        {QStringLiteral("3000 click FR_Menu.Comm(10)"), QStringLiteral("3500 value FR_Menu.Cursor1 75"),
         QStringLiteral("3600 probe Visible:FR_Menu.Cursor1"), QStringLiteral("4000 key 27"),
         QStringLiteral("8000 probe MenuTag"), QStringLiteral("8000 probe Visible:FR_Menu.Cursor1"),
         QStringLiteral("8000 probe Visible:FR_Menu.Comm(3)"), QStringLiteral("8000 probe Common:VOLUME"),
         QStringLiteral("9000 click FR_Menu.Comm(2)")},
        60000, 40000, QStringLiteral("Call \\P1\\P1\r\nCall \\P1\\P2\r\n"));
    EXPECT_EQ(last.exitCode, 0) << log();
    EXPECT_TRUE(has(QStringLiteral("probe Visible:FR_Menu.Cursor1=1"))) << log(); // it was open in the first pause
    EXPECT_TRUE(has(QStringLiteral("probe MenuTag=-1"))) << log();                // the second pause waits
    EXPECT_TRUE(has(QStringLiteral("probe Visible:FR_Menu.Cursor1=0"))) << log();
    EXPECT_TRUE(has(QStringLiteral("probe Visible:FR_Menu.Comm(3)=1"))) << log();
    EXPECT_TRUE(has(QStringLiteral("probe Common:VOLUME=75"))) << log();
}

TEST_F(SeekRunTest, TheTimeSliderInsideTheClipOnScreenShowsTheClipThere)
{
    // Narration to 2 s, then the 40 s clip: paused 8 s into the clip (lecture time 10 s).
    run({QStringLiteral("Wav \\P1\\n.wav"), QStringLiteral("Wait 2"), QStringLiteral("Video \\P1\\c.avi"),
         QStringLiteral("Wait 19")},
        {QStringLiteral("10000 click FR_Photo"), QStringLiteral("10001 probe SliderTime"),
         QStringLiteral("11000 click FR_Menu.Comm(11)"), QStringLiteral("12000 value FR_Menu.Cursor1 20"),
         QStringLiteral("12001 probe ClipPosition"), QStringLiteral("12001 probe Caption:FR_Menu.Comm(11)"),
         QStringLiteral("12002 value FR_Menu.Cursor1 1"), QStringLiteral("12003 probe ClipPosition"),
         QStringLiteral("13000 click FR_Menu.Comm(2)")});
    EXPECT_TRUE(has(QStringLiteral("probe SliderTime=10"))) << log();
    EXPECT_TRUE(has(QStringLiteral("probe Caption:FR_Menu.Comm(11)=20 c"))) << log();
    const qsizetype first = at(QStringLiteral("probe ClipPosition=18000"));
    EXPECT_GE(first, 0) << log();
    // 1 s lies before the clip: the picture stays.
    EXPECT_GT(at(QStringLiteral("probe ClipPosition=18000"), first + 1), first) << log();
}

struct ClickCase {
    const char *name;
    int rightClickAt;
    const char *menuTag;
};

TEST_F(SeekRunTest, ClicksWithinOneWholeSecondActOnce)
{
    for (const ClickCase &c : {ClickCase{"0.05 s apart", 10450, "-1"}, ClickCase{"0.2 s apart", 10600, "0"}}) {
        run(kMarkedLecture,
            {QStringLiteral("10400 click FR_Photo"), QStringLiteral("%1 rclick FR_Photo").arg(c.rightClickAt),
             QStringLiteral("11000 probe MenuTag"), QStringLiteral("12000 click FR_Menu.Comm(1)")},
            60000);
        EXPECT_EQ(last.starting(QStringLiteral("pause 0")).size(), 1) << c.name << log();
        EXPECT_TRUE(has(QStringLiteral("probe MenuTag=") + QLatin1String(c.menuTag))) << c.name << log();
    }
}

TEST_F(SeekRunTest, KeysAndTheNoPauseMode)
{
    // Esc with the panel hidden: the level ends as interrupted, the caller goes on.
    run(kMarkedLecture, {QStringLiteral("5000 key 27 FR_Photo")});
    EXPECT_EQ(last.exitCode, 0) << log();
    EXPECT_TRUE(has(QStringLiteral("state LevelResult(1)=0"))) << log();
    EXPECT_TRUE(has(QStringLiteral("stage ShowPicture(9,\\after.pic,,,,0,0,,)"))) << log();
    EXPECT_FALSE(has(QStringLiteral("wait 19"))) << log();

    // F4 quits the program in order.
    run(kMarkedLecture, {QStringLiteral("5000 key 115 FR_Photo")});
    EXPECT_EQ(last.exitCode, 0) << log();
    EXPECT_TRUE(has(QStringLiteral("journal EndUserSession()"))) << log();
    EXPECT_FALSE(has(QStringLiteral("stage ShowPicture(9,\\after.pic,,,,0,0,,)"))) << log();

    // NoPause 1: clicks and keys that stand for a click do nothing.
    run(QStringList{QStringLiteral("NoPause 1")} + kMarkedLecture,
        {QStringLiteral("5000 click FR_Photo"), QStringLiteral("7000 key 65 FR_Photo"),
         QStringLiteral("7001 probe MenuTag")});
    EXPECT_EQ(last.exitCode, 0) << log();
    EXPECT_FALSE(has(QStringLiteral("pause 0"))) << log();
    EXPECT_TRUE(has(QStringLiteral("stage ShowPicture(1,\\P1\\a.pic,,,,0,0,,)"))) << log();
}

TEST_F(SeekRunTest, F3HandsTheRunningScriptToTheEditorAndRepositionsTheLecture)
{
    run(kMarkedLecture, {QStringLiteral("5000 click FR_Photo"), QStringLiteral("7000 key 114 FR_Photo"),
                         QStringLiteral("7001 probe SliderTime"), QStringLiteral("8000 click FR_Menu.Comm(1)"),
                         QStringLiteral("8500 probe NarrationStart")});
    EXPECT_EQ(last.exitCode, 0) << log();
    EXPECT_TRUE(
        has(QStringLiteral("works RunEditor(") + env.folder(QStringLiteral("work")) + QStringLiteral("\\P1\\P1.scr,)")))
        << log();
    EXPECT_TRUE(has(QStringLiteral("probe SliderTime=4"))) << log();
    EXPECT_TRUE(has(QStringLiteral("probe NarrationStart=4000"))) << log();
}

// Pause at 3 s, then the time slider to `seconds`, closed, and continue.
QStringList seekTo(int seconds, int pauseAt = 3000)
{
    return {QStringLiteral("%1 click FR_Photo").arg(pauseAt),
            QStringLiteral("%1 click FR_Menu.Comm(11)").arg(pauseAt + 1000),
            QStringLiteral("%1 value FR_Menu.Cursor1 %2").arg(pauseAt + 1100).arg(seconds),
            QStringLiteral("%1 click FR_Menu.Comm(11)").arg(pauseAt + 1200),
            QStringLiteral("%1 click FR_Menu.Comm(1)").arg(pauseAt + 2000),
            QStringLiteral("%1 probe NarrationStart").arg(pauseAt + 2500)};
}

TEST_F(SeekRunTest, ATargetBetweenTwoMarksResumesAfterTheEarlierWithTheScreenRebuilt)
{
    run({QStringLiteral("Wav \\P1\\n.wav"), QStringLiteral("Phon \\P1\\bg.pic,5,2"), QStringLiteral("Pic1 \\P1\\a.pic"),
         QStringLiteral("Wait 30"), QStringLiteral("Pic2 \\P1\\b.pic"), QStringLiteral("Wait 45"),
         QStringLiteral("Pic3 \\P1\\c.pic"), QStringLiteral("Wait 59")},
        seekTo(40));
    EXPECT_EQ(last.exitCode, 0) << log();
    EXPECT_TRUE(has(QStringLiteral("probe NarrationStart=30000"))) << log();
    const qsizetype cont = at(QStringLiteral("action click FR_Menu.Comm(1)"));
    ASSERT_GT(cont, 0) << log();
    // The background at once, then the lines from the one before it, then the lecture
    // goes on after the 30 s mark.
    const qsizetype bg = at(QStringLiteral("stage ShowPicture(0,\\P1\\bg.pic,,,,0,0,,)"), cont);
    const qsizetype pic1 = at(QStringLiteral("stage ShowPicture(1,\\P1\\a.pic,,,,0,0,,)"), bg);
    const qsizetype pic2 = at(QStringLiteral("stage ShowPicture(2,\\P1\\b.pic,,,,0,0,,)"), pic1);
    const qsizetype wait45 = at(QStringLiteral("wait 45"), pic2);
    EXPECT_TRUE(bg > cont && pic1 > bg && pic2 > pic1 && wait45 > pic2) << log();
}

TEST_F(SeekRunTest, ATargetInsideALectureClipStartsTheNarrationAtTheClipAndTheClipThere)
{
    // The 40 s clip runs from 5 s to 45 s of the lecture; a target in its last second
    // starts it 0.02 s before its end.
    const struct {
        int target;
        double startMs;
    } cases[] = {{15, 10000}, {44, 39980}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.target);
        run({QStringLiteral("Wav \\P1\\n.wav"), QStringLiteral("Wait 5"), QStringLiteral("Video \\P1\\c.avi"),
             QStringLiteral("Wait 50")},
            seekTo(c.target) + QStringList{QStringLiteral("7000 probe ClipSeek")});
        EXPECT_EQ(last.exitCode, 0) << log();
        if (c.target == 15) { // the 20 ms tail has ended by the probe and the narration moved on
            EXPECT_TRUE(has(QStringLiteral("probe NarrationStart=5000"))) << log();
        }
        const qsizetype cont = at(QStringLiteral("action click FR_Menu.Comm(1)"));
        // The seek clears the screen, then plays the clip from the offset reached.
        const qsizetype seek = at(QStringLiteral("stage ShowTextPanel(,0,0,0,0)"), cont);
        EXPECT_GT(seek, cont) << log();
        EXPECT_GT(at(QStringLiteral("stage ResolveMediaPath(\\P1\\c.avi,0)"), seek), seek) << log();
        const QStringList started = last.starting(QStringLiteral("probe ClipSeek="));
        ASSERT_EQ(started.size(), 1) << log();
        EXPECT_NEAR(started[0].mid(15).toDouble(), c.startMs, 0.01) << log();
    }
}

TEST_F(SeekRunTest, TheMeasurementCapsMarksAtTheNarrationAndStopsAtAMissingClip)
{
    // Marks to 200 s, narration 150 s, clips 20 s; measured when the time slider opens.
    run({QStringLiteral("Wav \\P1\\n.wav"), QStringLiteral("Wait 5"), QStringLiteral("End"),
         QStringLiteral("Video \\P1\\c.avi"), QStringLiteral("Wait 200")},
        {QStringLiteral("1000 click FR_Photo"), QStringLiteral("2000 click FR_Menu.Comm(11)"),
         QStringLiteral("2001 probe LectureLength(1)"), QStringLiteral("3000 click FR_Menu.Comm(2)")},
        150000, 20000);
    EXPECT_TRUE(has(QStringLiteral("probe LectureLength(1)=170000"))) << log();

    run({QStringLiteral("Wav \\P1\\n.wav"), QStringLiteral("Wait 1"), QStringLiteral("End"), QStringLiteral("Wait 3"),
         QStringLiteral("Video \\P1\\x.avi"), QStringLiteral("Wait 200")},
        {QStringLiteral("500 probe LectureLength(1)")});
    EXPECT_TRUE(has(QStringLiteral("box OK | Кронавия | Файл /P1/x.avi не найден! -> OK"))) << log();
    EXPECT_TRUE(has(QStringLiteral("probe LectureLength(1)=3000"))) << log();
}

TEST_F(SeekRunTest, ASeekFollowsAtMostFiftyGotosThenLandsAtTheStart)
{
    // The loop lies after the level's end: only the seek's scan meets it.
    run({QStringLiteral("Wav \\P1\\n.wav"), QStringLiteral("Wait 3"), QStringLiteral("Pause"),
         QStringLiteral("Pic1 \\P1\\a.pic"), QStringLiteral("End"), QStringLiteral("L:"), QStringLiteral("Goto L")},
        seekTo(10, 4000));
    EXPECT_EQ(last.exitCode, 0) << log();
    EXPECT_TRUE(has(QStringLiteral("probe NarrationStart=0"))) << log();
}

} // namespace
