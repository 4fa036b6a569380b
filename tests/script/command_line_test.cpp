/*
 * Checks how a script line is cut into a word and arguments, how a list of commands parted by
 * colons runs, and how a jump to a label moves the reading position of the current level. The
 * fixture gathers engine calls in calls() and message boxes in env.answers, so the tables clear
 * what they check before each row. The jump tests load a level with runLevel first, since
 * GotoLabel works on its lines and clip timeline.
 */
#include "script/command_line.h"

#include "script/call_levels.h"
#include "script/dispatcher.h"
#include "script/engine_state.h"
#include "script/line_filter.h"
#include "script/writable_state.h"

#include "platform/runtime/endprogram.h"
#include "shell/state.h"
#include "shell/writable_state.h"
#include "tests/script/script_helpers.h"

#include <cstdio>

using namespace script;

namespace {

using scripttest::calls;
using scripttest::ScriptTest;
using CommandLineTest = ScriptTest;

struct SplitCase {
    const char *name;
    QString line;
    QString word;
    QStringList args; // a1.. (the rest must be empty)
    QStringList messages;
};

TEST_F(CommandLineTest, SplitCommandCutsWordAndArguments)
{
    // In the missing comma row, the x of "a"xb,c stands where the comma should be: it is dropped
    // with a message, and b is read as the next argument.
    const SplitCase cases[] = {
        {"no blank: a command without arguments", "Stop", "Stop", {}, {}},
        {"two blanks leave one before the first argument", "Pic  a.jpg", "Pic", {" a.jpg"}, {}},
        {"an unquoted argument keeps blanks before its comma; the last is trimmed",
         "Pic a.jpg ,  caption  ",
         "Pic",
         {"a.jpg ", "caption"},
         {}},
        {"a single argument keeps its trailing blank", "Pic2 a.jpg ", "Pic2", {"a.jpg "}, {}},
        {"quoted commas make one argument", "Text \"a, b, c\",10,20", "Text", {"a, b, c", "10", "20"}, {}},
        {"quoted TRUE and false become -1 and 0; unquoted true stays",
         "Click \"TRUE\", \"false\" ,true",
         "Click",
         {"-1", "0", "true"},
         {}},
        {"twelve arguments keep ten",
         "X 1,2,3,4,5,6,7,8,9,10,11,12",
         "X",
         {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"},
         {}},
        {"missing right quote stops splitting", "Pic a,\"open", "Pic", {"a"}, {"Нет правой кавычки: Pic a,\"open"}},
        {"missing comma after a quote drops one character and goes on",
         "Pic \"a\"xb,c",
         "Pic",
         {"a", "b", "c"},
         {"Нет запятой: Pic \"a\"xb,c"}},
        {"a blank after the closing quote is allowed", "Pic \"a\" ,b", "Pic", {"a", "b"}, {}},
    };
    for (const SplitCase &c : cases) {
        SCOPED_TRACE(c.name);
        env.answers.clear();
        QString word;
        // A new array for each row, so that slots past the expected arguments compare as empty.
        CommandArgs args;
        SplitCommand(c.line, word, args, 10);
        EXPECT_EQ(word, c.word);
        // Script arguments count from 1 and the expected list from 0, hence the i - 1.
        for (int i = 1; i <= 10; ++i)
            EXPECT_EQ(args[i], i <= c.args.size() ? c.args[i - 1] : QString()) << "a" << i;
        EXPECT_EQ(env.answers.texts(), c.messages);
    }
}

TEST_F(CommandLineTest, SlotsNotReachedKeepWhatTheyHeld)
{
    QString word;
    CommandArgs args;
    args.fill(QStringLiteral("old"));
    // The quote is never closed, so splitting stops before the first slot is written.
    SplitCommand(QStringLiteral("W \"x"), word, args, 10);
    EXPECT_EQ(args[1], QStringLiteral("old"));
    // With a limit of 3, a and b fill slots 1 and 2, slot 3 is blanked, and slot 4 lies past the
    // limit and is left alone.
    SplitCommand(QStringLiteral("W a,b"), word, args, 3);
    EXPECT_EQ(args[2], QStringLiteral("b"));
    EXPECT_EQ(args[3], QString());
    EXPECT_EQ(args[4], QStringLiteral("old"));
}

TEST_F(CommandLineTest, CommandListsRunInOrderAndStopAtAnUnknownCommand)
{
    struct Case {
        const char *name;
        QString list;
        QStringList calls;
        // What ExecCommandLine leaves in its argument: the last command when all ran, or the
        // unknown command with everything after it.
        QString left;
    };
    const Case cases[] = {
        {"three commands",
         "Pic a.jpg : Jorn : Find",
         {"ShowPicture(1,a.jpg,,,,0,0,,)", "ShowJorn()", "ShowFind()"},
         "Find"},
        {"second unknown: only the first runs", "Jorn : Bogus x : Find", {"ShowJorn()"}, "Bogus x : Find"},
        {"a link keeps its own separator",
         "Text <a1 Pic b.jpg : Jorn>see</a> : Find",
         {"ShowTextPanel(<a1 Pic b.jpg : Jorn>see</a>,0,0,0,0)", "ShowFind()"},
         "Find"},
        {"a link without > does not protect",
         "MText <a1 x : Find",
         {"ShowMovingText(<a1 x,0,0,0,0)", "ShowFind()"},
         "Find"},
        {"every link of the command keeps its separators",
         "Text <a1 Jorn : Find>a</a> <a2 List : Klass>b</a> : Find",
         {"ShowTextPanel(<a1 Jorn : Find>a</a> <a2 List : Klass>b</a>,0,0,0,0)", "ShowFind()"},
         "Find"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        calls().clear();
        // A copy, because ExecCommandLine shortens the text it is given.
        QString text = c.list;
        ExecCommandLine(text);
        EXPECT_EQ(calls(), c.calls);
        EXPECT_EQ(text, c.left);
    }
}

TEST_F(CommandLineTest, GotoMovesTheReadingPositionAfterTheLabel)
{
    // The label start: is the second line, so after the jump LinesRead is 2 and the next read
    // gives the third.
    runLevel({"Pic a.jpg", "start:", "Pic b.jpg", "Goto start", "last:"});
    QString line;
    for (int i = 0; i < 4; ++i)
        ReadScriptLine(line);
    GotoLabel(QStringLiteral("start"));
    EXPECT_EQ(engine().level().LinesRead, 2);
    ReadScriptLine(line);
    EXPECT_EQ(line, QStringLiteral("Pic b.jpg"));
    // A label on the last line is found; an empty label goes to the last Call's label.
    writableEngine().LastCallLabel = QStringLiteral("last");
    GotoLabel(QString());
    EXPECT_EQ(engine().level().LinesRead, 5);
    EXPECT_FALSE(engine().ScriptJump);
    EXPECT_TRUE(env.answers.records().empty());
}

TEST_F(CommandLineTest, ALabelInsideASkippedBlockIsNotFoundAndTheLevelEnds)
{
    // At level 3 the block between "U 1" and "U" is skipped, and the label x: inside it with it.
    shell::writableState().CurrentLevel = QStringLiteral("3");
    runLevel({"U 1", "x:", "U", "Pic a.jpg"});
    GotoLabel(QStringLiteral("x"));
    EXPECT_EQ(env.answers.texts(), QStringList{QStringLiteral("Не найдена метка: x")});
    EXPECT_EQ(env.answers.records()[0].request.style, plat::vbOKOnly);
    // The flag that stays false after a successful jump is set here, which ends the level.
    EXPECT_TRUE(engine().ScriptJump);
}

TEST_F(CommandLineTest, GotoAddsTheLengthsOfTheLectureClipsItPasses)
{
    // A 1 in the sixth argument keeps side.avi out of the lecture's timeline, so a.avi and b.avi
    // take slots 0 and 1. The clip after the label is not passed.
    runLevel({"Video a.avi,,,,,0", "Video side.avi,,,,,1", "Video b.avi", "here:", "Video c.avi"});
    CallLevelEntry &level = writableEngine().level();
    level.VideoTimeline[0].length = 1500;
    level.VideoTimeline[1].length = 2500;
    // A length that would show in the sum if side.avi were counted or the clip after the label
    // were added.
    level.VideoTimeline[2].length = 9999;
    // An old offset must be replaced, not added to: the result is 1500 + 2500 = 4000, not 4777.
    writableEngine().LectureTimeOffset = 777;
    GotoLabel(QStringLiteral("here"));
    EXPECT_EQ(level.LevelClipIndex, 2);
    EXPECT_FLOAT_EQ(engine().LectureTimeOffset, 4000);
}

TEST_F(CommandLineTest, TooManyClipsBeforeALabelEndThroughTheQuittingSteps)
{
    QStringList lines;
    for (int i = 0; i < 61; ++i)
        lines << QStringLiteral("Video v%1.avi").arg(i);
    lines << QStringLiteral("end:");
    runLevel(lines);
    // The statement ends the process, so it runs in a child whose recorded calls the test cannot
    // read. The message and the calls are therefore printed to stderr, where the pattern requires
    // the message box first and EndUserSession after it.
    EXPECT_EXIT(
        {
            env.answers.onMessage = [](const plat::MessageRequest &r) {
                std::fprintf(stderr, "[%d] %s\n", r.style, r.text.toUtf8().constData());
            };
            plat::addClosingStep([] { std::fprintf(stderr, "%s\n", calls().join(' ').toUtf8().constData()); });
            GotoLabel(QStringLiteral("end"));
        },
        ::testing::ExitedWithCode(0), "\\[16\\] Слишком много видео в одной лекции!\n.*EndUserSession\\(\\)");
}

} // namespace
