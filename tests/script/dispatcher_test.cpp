#include "script/command_table.h"
#include "script/dispatcher.h"
#include "script/engine_state.h"
#include "script/player_style.h"

#include "platform/files/handles.h"
#include "platform/runtime/endprogram.h"
#include "shell/state.h"
#include "tests/script/script_helpers.h"

#include <QSet>
#include <cstdio>

namespace {

using scripttest::calls;
using scripttest::ScriptTest;
using DispatcherTest = ScriptTest;

TEST_F(DispatcherTest, TheResultTellsUnknownCommandsFromCommentsAndLabels)
{
    struct Case {
        QString line;
        bool unknown;
    };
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

TEST_F(DispatcherTest, EveryCommandWordIsKnownOnceAndReachesItsHandler)
{
    QSet<QString> words;
    engine().CallLevel = 2; // End returns to the caller instead of quitting
    for (const CommandGroup &g : CommandGroups()) {
        for (const CommandSpec &c : g.commands) {
            const QString word = QString::fromUtf16(c.word);
            SCOPED_TRACE(word.toStdString());
            EXPECT_FALSE(words.contains(word)) << "also in another entry";
            words.insert(word);
            EXPECT_EQ(FindCommand(word), &c);
            EXPECT_TRUE(0 <= c.minArgs && c.minArgs <= c.maxArgs && c.maxArgs <= 10);
            if (word == QLatin1String("Stop"))
                continue; // ends the program: see the quitting test
            EXPECT_FALSE(ExecCommand(word + QStringLiteral(" 1,2")));
        }
    }
    EXPECT_EQ(FindCommand(u"pic1"), nullptr); // exact case
}

TEST_F(DispatcherTest, CommandsHandTheirConvertedArgumentsToTheRightPlace)
{
    // The narration is looked up along the folders: here in the work folder.
    shell().WorkFolder = env.folder(QStringLiteral("work"));
    const QString wav = env.writeFile(QStringLiteral("work/snd/a.wav"), "RIFF");
    struct Case {
        QString line;
        QString call;
    };
    const Case cases[] = {
        {"Pic2 a.jpg, Caption ~~ note", "ShowPicture(2,a.jpg,Caption,,,0,0,,)"},
        {"Pic a.jpg,c,10,20,44,2.5,1,2", "ShowPicture(1,a.jpg,c,10,20,44,2,1,2)"},
        {"Pic1 a.jpg,,,,3.5", "ShowPicture(1,a.jpg,,,,4,0,,)"},
        {"Pic9 b.jpg", "ShowPicture(9,b.jpg,,,,0,0,,)"},
        {"Phon f.jpg", "ShowPicture(0,f.jpg,,,,0,0,,)"},
        {"Pic0 f.jpg", "ShowPicture(0,f.jpg,,,,0,0,,)"},
        {"Pic3", "ShowPicture(3,,,,,0,0,,)"},
        {"Video v.avi,10,,1,2,0,1.5", "PlayVideo(v.avi,10,,1,2,0,1.5)"},
        {"Legenda Text,100000,7", "ShowLegend(Text,32767,7)"},
        {"Hotspot r.txt", "LoadHotspot(r.txt)"},
        {"CheckHotspot 2+5", "CheckPictureAnswer(+2+5+)"},
        {"CheckHotspot", "CheckPictureAnswer(++)"},
        {"Wav \\SND\\A.wav,2.5", "PlayWav(" + wav + ",2.5,0)"},
        {"Wav \\snd\\missing.wav", "PlayWav(,0,0)"},
        {"Wav", "PlayWav(,0,0)"},
        {"MText run,1,2,3,4", "ShowMovingText(run,1,2,3,4)"},
        {"Text t,1,2,3", "ShowTextPanel(t,1,2,3,0)"},
        {"Select \"1. One\",10,20", "AddSelectItem(1. One,10,20)"},
        {"Select", "AddSelectItem()"},
        {"Test 12", "RunTest(12)"},
        {"Q q1.txt,30", "RunQuestion(q1.txt,30)"},
        {"ViewPar §1,2,300", "ViewParagraph(§1,2,300)"},
        {"Album a.alb,0", "ShowAlbum(a.alb,0)"},
        {"Training", "RunTraining()"},
        {"Jorn", "ShowJorn()"},
        {"Klass", "ShowKlass()"},
        {"Find", "ShowFind()"},
        {"List", "ShowList()"},
        {"Therm", "ShowTherm()"},
        {"Pers", "ShowPers()"},
        {"Dop", "ShowDop()"},
        {"Doc", "ShowDoc()"},
        {"Hron", "ShowHron()"},
        // The blank before a cut comment stays with a single argument.
        {"Call \\P1\\P1 ~~ first paragraph", "CallScript(\\P1\\P1 )"},
        {"Call \\P1\\P1,start ~~ first paragraph", "CallScript(\\P1\\P1)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        calls().clear();
        EXPECT_FALSE(ExecCommand(c.line));
        EXPECT_EQ(calls(), QStringList{c.call});
    }
}

TEST_F(DispatcherTest, WaitAndTimeLetAPendingResumeHappenFirst)
{
    ExecCommand(QStringLiteral("Wait 12.5"));
    ExecCommand(QStringLiteral("Time 12.5"));
    EXPECT_EQ(calls(), (QStringList{"FlushNarrationResume()", "WaitSoundTime(12.5)", "FlushNarrationResume()"}));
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
        engine().LastTaggedButton = 6;
        ExecCommand(c.line);
        EXPECT_EQ(engine().MenuButtonTag[c.button], c.tag);
        EXPECT_EQ(engine().LastTaggedButton, c.lastTagged);
    }
    // Without an argument the window opens and the Tag stays.
    ExecCommand(QStringLiteral("Pers"));
    EXPECT_EQ(engine().MenuButtonTag[4], QStringLiteral("Peter"));
}

TEST_F(DispatcherTest, ClickSetsItsModeOrBeepsAndAsks)
{
    ExecCommand(QStringLiteral("Click Abort"));
    EXPECT_EQ(engine().ClickMode, 2);
    ExecCommand(QStringLiteral("Click False"));
    EXPECT_EQ(engine().ClickMode, 1);
    ExecCommand(QStringLiteral("Click true"));
    EXPECT_EQ(engine().ClickMode, 1);
    EXPECT_EQ(calls(), QStringList{"Beep()"});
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
    const Case cases[] = {
        {1, "Call \\ini\\anim,hello", false},
        {1, "Call \\INI\\Anim", false},
        {1, "Call \\ini\\anim,BELL", true},
        {1, "Call \\ini\\anim,priz", true},
        {0, "Call \\ini\\anim,hello", true},
        {1, "Call \\ini\\other,hello", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        shell().NoAnimation = c.noAnim;
        engine().LastCallLabel = QStringLiteral("before");
        calls().clear();
        ExecCommand(c.line);
        EXPECT_EQ(calls().size(), c.runs ? 1 : 0);
        EXPECT_EQ(engine().LastCallLabel == QLatin1String("before"), !c.runs);
    }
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
    const Case cases[] = {
        {"Pause 5", 100, 0, {"PauseLecture(5)"}},
        {"Pause", 100, 0, {"PauseLecture(0)"}},
        {"Pause 0", 100, 1, {}},
        {"Pause 5", 100, 1, {"PauseLecture(5)"}},
        {"Pause 5", 0, 0, {}},
        {"Pause 0", 0, 0, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        shell().SoundVolume = c.volume;
        engine().IdleDemo = c.demo;
        calls().clear();
        ExecCommand(c.line);
        EXPECT_EQ(calls(), c.calls);
        EXPECT_EQ(engine().ZeroPauseActive, 0);
    }
}

TEST_F(DispatcherTest, EndLeavesACalledLevelAndGotoMovesTheReader)
{
    runLevel({"a", "here:", "b"}, 1);
    ExecCommand(QStringLiteral("End"));
    EXPECT_EQ(engine().ScriptJump, -1);
    engine().ScriptJump = 0;
    ExecCommand(QStringLiteral("Goto here"));
    EXPECT_EQ(engine().level().LinesRead, 2);
    EXPECT_EQ(engine().ScriptJump, 0);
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
        EXPECT_EXIT(
            {
                shell().SavedSoundVolume = 4242;
                // Level 0 holds an open script; a single-command level has none. A closing
                // step registered earlier runs after the quit's own.
                runLevel({"a"}, c.level, 7);
                engine().CallLevelState[0].ScriptHandle = plat::openFile(
                    env.writeText(QStringLiteral("l0.scr"), QStringLiteral("x")), plat::OpenRead);
                engine().CallLevelState[1].ScriptHandle = 99;
                plat::addClosingStep([] {
                    std::fprintf(stderr, "%s|open=%d\n", calls().join(' ').toUtf8().constData(),
                                 plat::openFileCount());
                });
                ExecCommand(QString::fromLatin1(c.line));
            },
            ::testing::ExitedWithCode(0),
            "EndUserSession\\(\\) RestoreSoundVolume\\(4242\\) UnloadEditor\\(\\) "
            "UnloadVideoWindow\\(\\)\\|open=0");
    }
}

} // namespace
