/*
 * Feeds script lines to ExecCommand and checks three things: the returned flag, the calls noted by
 * the recording test doubles, and the state left in the engine and shell. The fixture starts each
 * test from a prepared state, which the test then adjusts through writableEngine() and
 * shell::writableState(). Table tests run their rows one after another on that same state, so a
 * row that depends on a value sets it first, and calls() is cleared wherever a check must see one
 * line's calls alone. The last test ends the process and therefore runs as a death test.
 */
#include "script/command_table.h"
#include "script/dispatcher.h"
#include "script/engine_state.h"
#include "script/player_style.h"
#include "script/writable_state.h"

#include "lecture/fr_avi.h"
#include "lecture/narration.h"
#include "platform/files/handles.h"
#include "platform/forms/form.h"
#include "platform/forms/screen.h"
#include "platform/media/fxsnd.h"
#include "platform/media/fxvid.h"
#include "lecture/fr_photo.h"
#include "services/stage_services.h"
#include "services/works_services.h"
#include "platform/runtime/endprogram.h"
#include "shell/state.h"
#include "shell/writable_state.h"
#include "tests/script/script_helpers.h"

#include <QSet>
#include <cstdio>

using namespace script;

namespace {

using plat::SndProp;
using plat::VidProp;
using scripttest::calls;

class DispatcherTest : public scripttest::ScriptTest {
protected:
    // The called scripts lie in the course: no disc to look for.
    DispatcherTest() { shell::writableState().FullInstall = 1; }
    // The framework builds a new fixture object for each test, so the host torn down here never
    // serves a second test.
    ~DispatcherTest() override { plat::destroyHost(); }
};

// True from ExecCommand means that the command word was not recognised. It says nothing about
// success: "Click true" is refused with a beep and a message, as the Click test shows, yet gives
// false here.
TEST_F(DispatcherTest, TheResultTellsUnknownCommandsFromCommentsAndLabels)
{
    struct Case {
        QString line;
        bool unknown;
    };
    // "click True" and "pic a.jpg" differ from real commands only in the case of the first letter,
    // which is enough to make them unknown. Empty and blank lines, comments and labels are not
    // commands, but they must not be reported as unknown either.
    const Case cases[] = {
        {"", false},
        {"    ", false},
        {"' a comment", false},
        {"start:", false},
        {"  start:  ", false},
        {"start: ~~ a comment", true}, // the cut text ends in the blank before "~~"
        {"~~x", true},
        {"click True", true},
        {"pic a.jpg", true},
        {"Bogus", true},
        {"Jorn", false},
        {"Jorn ~~ the journal", false},
        {"Click true", false}, // known word, whatever it did
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        EXPECT_EQ(ExecCommand(c.line), c.unknown);
    }
}

// Walks the command table itself, so a newly added entry is covered without touching this test. A
// new command that waits for something or ends the program needs its own preparation here, as End,
// Call, Album and Stop have.
TEST_F(DispatcherTest, EveryCommandWordIsKnownOnceAndReachesItsHandler)
{
    // Collected across the groups, so a word repeated in a different group is found as well as one
    // repeated in its own.
    QSet<QString> words;
    writableEngine().CallLevel = 2;                             // End returns to the caller instead of quitting
    writeScript(QStringLiteral("1"), {});                       // Call 1,2
    env.clock.onDoEvents = [] { works::setViewerOpen(false); }; // Album 1,2: the viewer closes
    for (const CommandGroup &g : CommandGroups()) {
        for (const CommandSpec &c : g.commands) {
            const QString word = QString::fromUtf16(c.word);
            SCOPED_TRACE(word.toStdString());
            EXPECT_FALSE(words.contains(word)) << "also in another entry";
            words.insert(word);
            // Compares addresses, not contents: the lookup has to return this very table entry.
            // With a duplicated word, at most one of the two entries could pass.
            EXPECT_EQ(FindCommand(word), &c);
            // The argument limits must be in order, with ten arguments as the upper bound.
            EXPECT_TRUE(0 <= c.minArgs && c.minArgs <= c.maxArgs && c.maxArgs <= 10);
            if (word == QLatin1String("Stop"))
                continue; // ends the program: see the quitting test
            // Each handler gets the same two arguments whatever its own limits are. Only
            // recognition is checked; what the arguments do is left to the tests below.
            EXPECT_FALSE(ExecCommand(word + QStringLiteral(" 1,2")));
        }
    }
    EXPECT_EQ(FindCommand(u"pic1"), nullptr); // exact case
}

TEST_F(DispatcherTest, CommandsHandTheirConvertedArgumentsToTheRightPlace)
{
    struct Case {
        QString line;
        QString call;
    };
    // Numbers are rounded with halves going to the even neighbour: 2.5 arrives as 2 and 3.5 as 4.
    // Too large a number is held at the 16-bit limit, so 100000 becomes 32767. Left-out arguments
    // arrive empty or as 0, depending on the parameter. Pic without a digit means picture 1, while
    // Phon and Pic0 both mean 0. CheckHotspot frames its answer in plus signs, so no answer gives
    // "++".
    const Case cases[] = {
        {"Pic2 a.jpg, Caption ~~ note", "ShowPicture(2,a.jpg,Caption,,,0,0,,)"},
        {"Pic a.jpg,c,10,20,44,2.5,1,2", "ShowPicture(1,a.jpg,c,10,20,44,2,1,2)"},
        {"Pic1 a.jpg,,,,3.5", "ShowPicture(1,a.jpg,,,,4,0,,)"},
        {"Pic9 b.jpg", "ShowPicture(9,b.jpg,,,,0,0,,)"},
        {"Phon f.jpg", "ShowPicture(0,f.jpg,,,,0,0,,)"},
        {"Pic0 f.jpg", "ShowPicture(0,f.jpg,,,,0,0,,)"},
        {"Pic3", "ShowPicture(3,,,,,0,0,,)"},
        {"Legenda Text,100000,7", "ShowLegend(Text,32767,7)"},
        {"Hotspot r.txt", "LoadHotspot(r.txt)"},
        {"CheckHotspot 2+5", "CheckPictureAnswer(+2+5+)"},
        {"CheckHotspot", "CheckPictureAnswer(++)"},
        {"MText run,1,2,3,4", "ShowMovingText(run,1,2,3,4)"},
        {"Text t,1,2,3", "ShowTextPanel(t,1,2,3,0)"},
        {"Jorn", "ShowJorn()"},
        {"Klass", "ShowKlass()"},
        {"Find", "ShowFind()"},
        {"List", "ShowList()"},
        {"Therm", "ShowTherm()"},
        {"Pers", "ShowPers()"},
        {"Dop", "ShowDop()"},
        {"Doc", "ShowDoc()"},
        {"Hron", "ShowHron()"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        calls().clear();
        EXPECT_FALSE(ExecCommand(c.line));
        // The whole list is compared, so a second, unexpected call fails the row just as a wrong
        // argument does.
        EXPECT_EQ(calls(), QStringList{c.call});
    }
}

// Clips, narration, choice items, tests, questions, the viewer, the album, creative tasks
// and calls run the engine's own routines; each is seen by what it does.
TEST_F(DispatcherTest, EngineCommandsRunTheirRoutinesWithTheirArguments)
{
    // The Call lines at the end of this test open the level above this one, which is why their
    // recorded text says level 1.
    writableEngine().CallLevel = 0;
    shell::writableState().SoundVolume = 100;
    shell::writableState().WorkFolder = env.folder(QStringLiteral("work"));
    // Clears the recorded calls before the line runs, so the checks after it see that line alone.
    // Engine and player state is not reset and carries over from one run to the next.
    const auto run = [](const QString &line) {
        SCOPED_TRACE(line.toStdString());
        calls().clear();
        EXPECT_FALSE(ExecCommand(line));
    };

    // A lecture clip 10 design pixels from the frame's left (the top then counts 0), with
    // effect 1 at speed 2, 1.5 s in; mode 0 waits for its end.
    const QString clip = env.writeFile(QStringLiteral("course/v.avi"), "clip");
    media.add(clip, {3000, 320, 240});
    run(QStringLiteral("Video ") + clip + QStringLiteral(",10,,1,2,0,1.5"));
    EXPECT_TRUE(calls().contains(QStringLiteral("ResolveMediaPath(") + clip + QLatin1Char(')')))
        << calls().join(u' ').toStdString();
    const lecture::FR_AviForm &avi = lecture::FR_Avi();
    EXPECT_EQ(avi.Video->prop(VidProp::Effect).toInt(), 1);
    EXPECT_EQ(avi.Video->prop(VidProp::EffectSpeed).toInt(), 2);
    // The script gives seconds and the player takes milliseconds: 1.5 becomes 1500.
    EXPECT_EQ(avi.Video->prop(VidProp::SeekPosition).toDouble(), 1500);
    EXPECT_EQ(engine().ClipMode, 0);
    const plat::FxLabel &frame = lecture::FR_Photo().PicE(0);
    // The video's place is relative to its window, so the window's own place is added before
    // comparing with the frame. The offset grows with the scale: 10 design pixels are 150 units at
    // ScaleFactor 1 and 300 at 2.
    EXPECT_EQ(avi.Left() + avi.Video->Left(), frame.Left() + 10 * 15 * shell::state().ScaleFactor);
    EXPECT_EQ(avi.Top() + avi.Video->Top(), frame.Top());

    // The narration is looked up along the folders (here in the work folder) and plays
    // from 2.5 s; without a file found the player keeps its file and starts it from 0.
    const QString wav = env.writeFile(QStringLiteral("work/snd/a.wav"), "RIFF");
    media.add(wav, {60000});
    // The script spells the path with backslashes and other letter case than the file on disk. The
    // player must still end up with the real path, so the lookup cannot depend on case.
    run(QStringLiteral("Wav \\SND\\A.wav,2.5"));
    const plat::FxSnd &snd = lecture::NarrationPlayer();
    EXPECT_EQ(snd.prop(SndProp::FileName).toString(), wav);
    EXPECT_EQ(snd.prop(SndProp::StartPosition).toInt(), 2500);
    EXPECT_EQ(engine().level().LevelSoundFile, wav);
    // These lines must come after the successful Wav: they check that its file is kept and that
    // the start falls from 2500 back to 0.
    for (const char *line : {"Wav \\snd\\missing.wav", "Wav"}) {
        run(QString::fromUtf8(line));
        EXPECT_EQ(snd.prop(SndProp::FileName).toString(), wav) << line;
        EXPECT_EQ(snd.prop(SndProp::StartPosition).toInt(), 0) << line;
    }

    // A choice item goes onto the next text line; the list's end shows the items and
    // waits for a choice (made at the first look here).
    run(QStringLiteral("Select \"1. One\",10,20"));
    EXPECT_EQ(calls(), QStringList{"ShowTextPanel(1. One,10,20,0,0)"});
    // The wait pumps events until LevelContinue is set, and this hook stands in for the pupil's
    // choice. Without it nothing here would end the wait.
    env.clock.onDoEvents = [] { writableEngine().level().LevelContinue = true; };
    run(QStringLiteral("Select"));
    // Removed at once, or a later command that pumps events would set LevelContinue again.
    env.clock.onDoEvents = nullptr;
    EXPECT_TRUE(calls().contains(QStringLiteral("ShowMinimizeLabel()")));
    EXPECT_FALSE(engine().level().LevelContinue); // consumed by the wait

    run(QStringLiteral("Test 12"));
    EXPECT_TRUE(calls().contains(QStringLiteral("FinishTest(12)")));

    // A control question answered wrongly sends the lecture back to a2 seconds.
    struct WrongAnswer : scripttest::RecordingExercises {
        // The base call keeps the check in the recorded list; the overwritten values then report
        // one right answer out of two questions.
        int16_t RunParagraphCheck(int16_t paragraph, float &questions, float &right, const QString &name) override
        {
            RecordingExercises::RunParagraphCheck(paragraph, questions, right, name);
            questions = 2;
            right = 1;
            return -1;
        }
    } wrong;
    // The services hold a pointer to a local object, so the usual double has to be put back before
    // this test returns.
    exercises::setServices(&wrong);
    run(QStringLiteral("Q q1.txt,30"));
    exercises::setServices(&exercisesDouble);
    EXPECT_TRUE(calls().contains(QStringLiteral("RunParagraphCheck(0,q1.txt)")));
    EXPECT_EQ(engine().SeekTarget, 30);

    run(QStringLiteral("ViewPar §1,2,300"));
    EXPECT_TRUE(calls().contains(QStringLiteral("LoadParagraphText(§1,2,300)")));

    env.clock.onDoEvents = [] { works::setViewerOpen(false); }; // the pupil closes the album
    // The second argument is 0 and still counts as given: its presence matters here, not its
    // value.
    run(QStringLiteral("Album a.alb,0"));
    env.clock.onDoEvents = nullptr;
    EXPECT_TRUE(calls().contains(QStringLiteral("LoadAlbum(a.alb)")));
    EXPECT_TRUE(calls().contains(QStringLiteral("ShowScript()"))); // a2 given: the pupil's work beside it

    // Both calls are recorded within one command, so the training window is shown and unloaded
    // again before ExecCommand returns.
    run(QStringLiteral("Training"));
    EXPECT_TRUE(calls().contains(QStringLiteral("ShowTraining()")));
    EXPECT_TRUE(calls().contains(QStringLiteral("UnloadTraining()")));

    // The blank before a cut comment stays with a single argument.
    writeScript(QStringLiteral("\\P1\\P1 "), {});
    // Two scripts exist whose names differ only in the final blank. Either name can be opened, and
    // the recorded one tells which was asked for.
    writeScript(QStringLiteral("\\P1\\P1"), {});
    run(QStringLiteral("Call \\P1\\P1 ~~ first paragraph"));
    EXPECT_EQ(calls().value(0), QStringLiteral("level 1 opened \\P1\\P1 "));
    // Here the blank before the comment follows "start", the second argument, so the script name
    // has none.
    run(QStringLiteral("Call \\P1\\P1,start ~~ first paragraph"));
    EXPECT_EQ(calls().value(0), QStringLiteral("level 1 opened \\P1\\P1"));
}

TEST_F(DispatcherTest, WaitAndTimeLetAPendingResumeHappenFirst)
{
    // A resume of the narration pending for a minute happens at once, before the wait.
    writableEngine().CallLevel = 0;
    // A minute is far longer than the test may take, so a timer found disabled was stopped by the
    // command and did not simply run out.
    const auto pendingResume = [] {
        lecture::ResumeTimer().setInterval(60000);
        lecture::ResumeTimer().setEnabled(true);
    };
    const int64_t t0 = env.clock.elapsedMs();
    pendingResume();
    ExecCommand(QStringLiteral("Wait 12.5"));
    EXPECT_FALSE(lecture::ResumeTimer().enabled());
    pendingResume();
    ExecCommand(QStringLiteral("Time 12.5"));
    EXPECT_FALSE(lecture::ResumeTimer().enabled());
    // Both commands together stay under 100 ms on the test clock, although 60000 ms were pending
    // before each. The recorded wait itself takes no clock time either.
    EXPECT_LT(env.clock.elapsedMs() - t0, 100);
    // Only Wait leaves a call. Time works through TimeMark, and without an argument it sets the
    // mark to 0.
    EXPECT_EQ(calls(), QStringList{"wait 12.5"});
    EXPECT_FLOAT_EQ(engine().TimeMark, 12.5f);
    ExecCommand(QStringLiteral("Time"));
    EXPECT_FLOAT_EQ(engine().TimeMark, 0);
}

TEST_F(DispatcherTest, ReferenceCommandsFillTheMenuButtonTags)
{
    struct Case {
        QString line;
        int button;
        QString tag;
        int16_t lastTagged;
    };
    // A comma outside quotes splits the name, and Therm joins the parts again with a comma and a
    // blank, so both spellings give the same tag. Hron writes its text twice around "~~": after a
    // leading star the arguments are joined by blanks, otherwise the first one alone is used, so
    // "1905,,ignored" gives "1905~~1905".
    const Case cases[] = {
        {"Therm \"Ivan, the Terrible\"", 3, "Ivan, the Terrible", 3},
        {"Therm Ivan,the Terrible", 3, "Ivan, the Terrible", 3},
        {"Pers Peter", 4, "Peter", 4},
        {"Dop d.txt,2", 5, "d.txt,2", 5},
        {"Doc doc.txt,3;5", 6, "doc.txt,3;5", 6},
        {"Doc doc.txt", 6, "doc.txt", 6},
        {"Hron 1905", 7, "1905~~1905", 6},
        {"Hron *war,peace,treaty", 7, "*war peace treaty~~*war peace treaty", 6},
        {"Hron 1905,,ignored", 7, "1905~~1905", 6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        // Preset to 6 so that the Hron rows, which use button 7, show that this command leaves the
        // last tagged button alone.
        writableEngine().LastTaggedButton = 6;
        ExecCommand(c.line);
        EXPECT_EQ(engine().MenuButtonTag[c.button], c.tag);
        EXPECT_EQ(engine().LastTaggedButton, c.lastTagged);
    }
    // Without an argument the window opens and the Tag stays.
    ExecCommand(QStringLiteral("Pers"));
    // Relies on the "Pers Peter" row of the table above, which put this tag there.
    EXPECT_EQ(engine().MenuButtonTag[4], QStringLiteral("Peter"));
}

// True, False and Abort stand for modes 0, 1 and 2. The words are matched by exact case, so "true"
// is refused and the mode stays at 1 from the line before.
TEST_F(DispatcherTest, ClickSetsItsModeOrBeepsAndAsks)
{
    ExecCommand(QStringLiteral("Click Abort"));
    EXPECT_EQ(engine().ClickMode, 2);
    ExecCommand(QStringLiteral("Click False"));
    EXPECT_EQ(engine().ClickMode, 1);
    // The counter runs on through the program, so only its growth can be checked.
    const int beeps = plat::beepCount();
    ExecCommand(QStringLiteral("Click true"));
    EXPECT_EQ(engine().ClickMode, 1);
    EXPECT_EQ(plat::beepCount(), beeps + 1);
    // Must stop the test on failure, because the next line reads the first record.
    ASSERT_EQ(env.answers.records().size(), 1u);
    EXPECT_EQ(env.answers.records()[0].line(), QStringLiteral("Кронавия|0|Click true ?|1"));
    ExecCommand(QStringLiteral("Click True"));
    EXPECT_EQ(engine().ClickMode, 0);
}

TEST_F(DispatcherTest, TheAnimationScriptIsLeftOutUnderNoAnim)
{
    struct Case {
        int16_t noAnim;
        QString line;
        bool runs;
    };
    // With NoAnimation at 1, a Call of \ini\anim in any letter case is left out, with or without a
    // label, except for the labels BELL and priz. Other scripts are not affected, and with 0 the
    // animation runs whatever its label.
    const Case cases[] = {
        {1, "Call \\ini\\anim,hello", false}, {1, "Call \\INI\\Anim", false},      {1, "Call \\ini\\anim,BELL", true},
        {1, "Call \\ini\\anim,priz", true},   {0, "Call \\ini\\anim,hello", true}, {1, "Call \\ini\\other,hello", true},
    };
    writeScript(QStringLiteral("\\ini\\anim"), {});
    writeScript(QStringLiteral("\\ini\\other"), {});
    writeScript(QStringLiteral("\\Main"), {});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        shell::writableState().NoAnimation = c.noAnim;
        // A marker that a left-out Call must not touch: the label may change only when the script
        // is really opened.
        writableEngine().LastCallLabel = QStringLiteral("before");
        calls().clear();
        ExecCommand(c.line);
        EXPECT_EQ(calls().filter(QStringLiteral(" opened ")).size(), c.runs ? 1 : 0);
        EXPECT_EQ(engine().LastCallLabel == QLatin1String("before"), !c.runs);
    }
    // NoAnimation is still 1 from the last row. A Call without a label empties LastCallLabel
    // instead of keeping the earlier one.
    ExecCommand(QStringLiteral("Call \\Main"));
    EXPECT_EQ(engine().LastCallLabel, QString());
}

TEST_F(DispatcherTest, PauseRespectsSilentModeAndTheIdleDemo)
{
    struct Case {
        QString line;
        int16_t volume;
        int16_t demo;
        QStringList calls;
    };
    // Volume 0 leaves out the pause whatever its length. The idle demo leaves out only the zero
    // pause, so "Pause 5" still runs there. Pause without an argument counts as "Pause 0".
    const Case cases[] = {
        {"Pause 5", 100, 0, {"pause 5"}}, {"Pause", 100, 0, {"pause 0"}}, {"Pause 0", 100, 1, {}},
        {"Pause 5", 100, 1, {"pause 5"}}, {"Pause 5", 0, 0, {}},          {"Pause 0", 0, 0, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        shell::writableState().SoundVolume = c.volume;
        writableEngine().IdleDemo = c.demo;
        writableEngine().SuppressInteractive = -1; // the pause itself returns at once: its call is what counts
        calls().clear();
        ExecCommand(c.line);
        EXPECT_EQ(calls(), c.calls);
        EXPECT_FALSE(engine().ZeroPauseActive);
    }
}

TEST_F(DispatcherTest, EndLeavesACalledLevelAndGotoMovesTheReader)
{
    runLevel({"a", "here:", "b"}, 1);
    // On a called level End only raises ScriptJump; the same command on level 0 quits the program,
    // as the next test shows.
    ExecCommand(QStringLiteral("End"));
    EXPECT_TRUE(engine().ScriptJump);
    // Cleared so that the last check speaks for Goto and not for the End before it.
    writableEngine().ScriptJump = false;
    ExecCommand(QStringLiteral("Goto here"));
    // The label is the second line of the level, so after the jump two lines count as read and "b"
    // comes next.
    EXPECT_EQ(engine().level().LinesRead, 2);
    EXPECT_FALSE(engine().ScriptJump);
}

TEST_F(DispatcherTest, StopAndEndOnLevelZeroQuitThroughTheClosingSteps)
{
    struct Case {
        const char *line;
        int16_t level;
    };
    // Stop quits on any level; End only on level 0.
    for (const Case &c : {Case{"Stop", 2}, Case{"End", 0}}) {
        SCOPED_TRACE(c.line);
        // The statement runs in a child process, so the quit and the changed state do not reach
        // this one. The pattern is matched against what the child writes to stderr, and the exit
        // code must be 0.
        EXPECT_EXIT(
            {
                shell::writableState().SavedSoundVolume = 4242;
                // Level 0 holds an open script; a single-command level has none. A closing
                // step registered earlier runs after the quit's own.
                runLevel({"a"}, c.level, 7);
                writableEngine().CallLevelState[0].ScriptHandle =
                    plat::openFile(env.writeText(QStringLiteral("l0.scr"), QStringLiteral("x")), plat::OpenRead);
                writableEngine().CallLevelState[1].ScriptHandle = 99;
                lecture::FR_Avi(); // a video window to unload
                plat::addClosingStep([] {
                    // Printed after the quit's own steps, so it shows their outcome: the session
                    // ended before the editor was unloaded, the saved volume is back in the
                    // player, the video window is gone and the script file opened for level 0 is
                    // closed.
                    std::fprintf(stderr, "%s|volume=%g|avi=%d|open=%d\n", calls().join(' ').toUtf8().constData(),
                                 lecture::NarrationPlayer().prop(SndProp::Volume).toDouble(),
                                 lecture::FR_AviIfLoaded() ? 1 : 0, plat::openFileCount());
                });
                ExecCommand(QString::fromLatin1(c.line));
            },
            ::testing::ExitedWithCode(0), "EndUserSession\\(\\) UnloadEditor\\(\\)\\|volume=4242\\|avi=0\\|open=0");
    }
}

} // namespace
