/*
 * Checks which script lines get through the filter while U, X, V, Z and P condition lines open and
 * close blocks. Most tests put lines under a handle and read them to the end with readAll; others
 * hand condition lines straight to ApplyConditionLine and ask LineIsSkipped. The filter state is
 * shared and outlives a reading, so tests reset it between independent cases and leave it alone
 * where one reading must influence the next.
 */
#include "script/line_filter.h"
#include "script/writable_state.h"

#include "platform/files/handles.h"
#include "shell/linereader.h"
#include "shell/state.h"
#include "shell/writable_state.h"
#include "tests/script/script_helpers.h"

#include <QRegularExpression>
#include <cstdio>

using namespace script;

namespace {

using scripttest::ScriptTest;
using LineFilterTest = ScriptTest;

// Reads a whole memory file through the filter; the lines that pass, joined by "|".
QString readAll(scripttest::MemoryScripts &scripts, const QStringList &lines, int16_t handle = 3)
{
    // The reader is rewound because an earlier reading may have left the handle elsewhere. The
    // filter state is deliberately not reset here: the alternation test needs it to last from one
    // reading to the next.
    scripts.setFile(handle, lines);
    RewindReader(handle);
    QStringList out;
    QString line;
    for (;;) {
        ReadFilteredLine(handle, line);
        // The end is known only after a read that found no more lines. That read gives an empty
        // line, which must not be added to the result.
        if (ReaderAtEnd(handle))
            break;
        out << line;
    }
    return out.join(QLatin1Char('|'));
}

struct FilterCase {
    const char *name;
    QString level; // the pupil's level
    int16_t scale;
    QStringList lines;
    QString passed;
};

TEST_F(LineFilterTest, ConditionLinesSelectTheLinesThatAreRead)
{
    // U lists the pupil levels that may read the block. X 2 also takes scale 3, while X 1 refuses
    // scale 2. "V #1" and "Z #1" choose a value instead of opening a block; before that 0 is
    // chosen. Condition lines work even inside a skipped block: after "Z 5" hides what follows, "V
    // #3" still chooses 3, so "V 3" later lets "three" through. A leading blank makes " P 0" an
    // ordinary line.
    const FilterCase cases[] = {
        {"U block for levels 1 and 2, level 3", "3", 1, {"a", "U 12", "b", "U", "c"}, "a|c"},
        {"U block for levels 1 and 2, level 2", "2", 1, {"a", "U 12", "b", "U", "c"}, "a|b|c"},
        {"X 2 at scale 1", "3", 1, {"X 2", "big", "X", "all"}, "all"},
        {"X 2 at scale 3", "3", 3, {"X 2", "big", "X", "all"}, "big|all"},
        {"X 1 at scale 2", "3", 2, {"X 1", "small", "X", "all"}, "all"},
        {"X 1 at scale 1", "3", 1, {"X 1", "small", "X", "all"}, "small|all"},
        {"X with text gives no condition", "3", 1, {"X abc", "x", "X 0", "y"}, "x|y"},
        {"V 0 selects value 0", "3", 1, {"V 0", "zero", "V 1", "one", "V", "any"}, "zero|any"},
        {"V #1 then V 1", "3", 1, {"V #1", "V 0", "zero", "V 1", "one"}, "one"},
        {"V with text gives no condition", "3", 1, {"V #2", "V x", "a"}, "a"},
        {"Z variant",
         "3",
         1,
         {"Z 1", "one", "Z 0", "zero", "Z", "all", "Z #1", "Z 1", "one again"},
         "zero|all|one again"},
        {"Z negative sets no condition", "3", 1, {"Z -1", "a"}, "a"},
        {"P 100 and P 0", "3", 1, {"P 100", "taken", "P", "P 0", "never", "P", "after"}, "taken|after"},
        {"a P inside a skipped U block still ends the P block",
         "3",
         1,
         {"P 0", "skipped", "U 1", "P", "U", "read"},
         "read"},
        {"conditions inside a skipped block change the state", "3", 1, {"Z 5", "V #3", "Z", "V 3", "three"}, "three"},
        {"not a condition: a letter with another letter after it",
         "3",
         1,
         {"Pic a.jpg", "Video x", "Uz", " P 0"},
         "Pic a.jpg|Video x|Uz| P 0"},
    };
    for (const FilterCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Needed because chosen values and open blocks survive a file: the Z variant row ends with
        // variant 1 chosen and its block still open.
        writableLineFilter().reset();
        shell::writableState().CurrentLevel = c.level;
        shell::writableState().ScaleFactor = c.scale;
        EXPECT_EQ(readAll(scripts, c.lines), c.passed);
    }
}

TEST_F(LineFilterTest, EndOfFileEndsVAndXButKeepsZUAndP)
{
    shell::writableState().CurrentLevel = QStringLiteral("3");
    readAll(scripts, {"V 1", "X 3", "Z 2", "U 1", "P 0"});
    const LineFilterState &s = lineFilter();
    // For V and X, -1 means that no block is open. In PBlockSkip below, -1 means the opposite kind
    // of thing: a block is open and being skipped.
    EXPECT_EQ(s.VBlockValue, -1);
    EXPECT_EQ(s.XBlockScale, -1);
    EXPECT_EQ(s.ZBlockVariant, 2);
    EXPECT_EQ(s.ULevels, QStringLiteral("1"));
    EXPECT_EQ(s.PBlockSkip, -1);
    // The end gives an empty line and rewinds the handle.
    scripts.setFile(3, {"x"});
    // Offset 3 lies beyond the only line, so the next read meets the end at once.
    SetReaderOffset(3, 3);
    QString line = QStringLiteral("old");
    ReadFilteredLine(3, line);
    EXPECT_TRUE(line.isEmpty());
    EXPECT_EQ(ReaderOffset(3), 0);
    EXPECT_TRUE(ReaderAtEnd(3));
}

TEST_F(LineFilterTest, ReadsRealFilesThroughTheShellsLineReader)
{
    // Drops the memory scripts, so the handle opened below is read from disk.
    setLineSource(nullptr);
    shell::writableState().CurrentLevel = QStringLiteral("2");
    const QString path =
        env.writeText(QStringLiteral("p1.scr"), QStringLiteral("Pic а.jpg\nU 1\nhidden\nU\nText конец\n"));
    const int16_t h = shell::OpenTextFile(path, plat::OpenShareDenyNone);
    ASSERT_GE(h, 0);
    RewindReader(h);
    QStringList out;
    QString line;
    for (ReadFilteredLine(h, line); !ReaderAtEnd(h); ReadFilteredLine(h, line))
        out << line;
    plat::closeFile(h);
    EXPECT_EQ(out, (QStringList{QStringLiteral("Pic а.jpg"), QStringLiteral("Text конец")}));
}

// The first reading decides by chance and keeps the decision in a slot; the second takes the
// opposite and frees the slot. One result is therefore "block|after" and the other "after".
TEST_F(LineFilterTest, TheSameAlternationReadTwiceGivesOppositeDecisions)
{
    const QStringList lines = {"P 50", "block", "P", "after"};
    for (uint32_t seed : {1u, 2u, 3u, 4u}) {
        SeedAlternation(seed);
        // Reset once per seed and not between the two readings, since the second needs the slot
        // left by the first.
        writableLineFilter().reset();
        const QString first = readAll(scripts, lines);
        const QString second = readAll(scripts, lines);
        EXPECT_NE(first, second);
        EXPECT_TRUE(first == QLatin1String("after") || second == QLatin1String("after"));
        // The slot was freed by the second reading.
        for (const AlternationSlot &slot : lineFilter().AlternationMemory)
            EXPECT_EQ(slot.position, 0);
    }
    // A fixed seed repeats the run's decisions.
    SeedAlternation(7);
    writableLineFilter().reset();
    const QString a = readAll(scripts, lines);
    SeedAlternation(7);
    // Without this reset the slot kept from the first reading would force the opposite decision,
    // and the seed would have no say.
    writableLineFilter().reset();
    EXPECT_EQ(readAll(scripts, lines), a);
}

TEST_F(LineFilterTest, StarLinesFollowTheLastAlternation)
{
    struct Case {
        const char *name;
        QStringList lines;
        QString passed;
    };
    // The star turns the last decision round: after a taken block it skips, even with 70 behind
    // it. The rows use P 100, P 0 and *100 so that no result hangs on chance.
    const Case cases[] = {
        {"P * after a taken block skips", {"P 100", "a", "P *", "b", "P", "c"}, "a|c"},
        {"P * after a skipped block takes", {"P 0", "a", "P *", "b", "P", "c"}, "b|c"},
        {"P *70 after a taken block skips", {"P 100", "a", "P *70", "b", "P", "c"}, "a|c"},
        {"P *100 after a skipped block takes", {"P 0", "a", "P *100", "b", "P", "c"}, "b|c"},
        {"P with text counts as 0", {"P abc", "a", "P", "c"}, "c"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writableLineFilter().reset();
        EXPECT_EQ(readAll(scripts, c.lines), c.passed);
    }
}

// The last decision goes to the caller's variable, and the script's PLastSkip stays 0. "P *" then
// takes its block because ownLast is -1; going by PLastSkip it would skip.
TEST_F(LineFilterTest, TheDefinitionReaderKeepsItsOwnLastDecision)
{
    int16_t ownLast = 0;
    EXPECT_TRUE(ApplyConditionLine(QStringLiteral("P 0"), 40, ownLast));
    EXPECT_EQ(ownLast, -1);
    EXPECT_EQ(lineFilter().PLastSkip, 0);
    EXPECT_TRUE(LineIsSkipped());
    EXPECT_TRUE(ApplyConditionLine(QStringLiteral("P *"), 50, ownLast));
    EXPECT_FALSE(LineIsSkipped());
    EXPECT_FALSE(ApplyConditionLine(QStringLiteral("Text a"), 60, ownLast));
}

// The exercise definitions decide their own P blocks: they leave the script's block while
// they read and give it back after; the other conditions hold for them all the same.
TEST_F(LineFilterTest, AReaderWithBlocksOfItsOwnLeavesTheScriptsAlternationAndResumesIt)
{
    int16_t last = 0;
    ApplyConditionLine(QStringLiteral("P 0"), 40, last);
    EXPECT_TRUE(LineIsSkipped());
    EXPECT_FALSE(LineIsSkippedBesidesAlternation());
    // Leaving returns the block's state, -1 for skipped, and stops the skipping. The caller must
    // keep that value, because ResumeAlternationBlock needs it to restore the block.
    const int16_t saved = LeaveAlternationBlock();
    EXPECT_EQ(saved, -1);
    EXPECT_FALSE(LineIsSkipped());
    // No value was chosen, so V stands at 0 and this block is skipped although the P block has
    // been left.
    ApplyConditionLine(QStringLiteral("V 2"), 50, last);
    EXPECT_TRUE(LineIsSkippedBesidesAlternation());
    ApplyConditionLine(QStringLiteral("V"), 60, last);
    ResumeAlternationBlock(saved);
    EXPECT_TRUE(LineIsSkipped());
    EXPECT_FALSE(LineIsSkippedBesidesAlternation());
}

// Each new position takes a slot, and 250 fit. The positions 10 to 2500 differ, since a repeated
// one would free its slot, and avoid 0, which marks a free slot. Position 2510 is the one too
// many.
TEST_F(LineFilterTest, TheTwoHundredFiftyFirstAlternationEndsTheProgram)
{
    EXPECT_EXIT(
        {
            env.answers.onMessage = [](const plat::MessageRequest &r) {
                // The message is copied to stderr, where the death test can match it. "250 kept"
                // before it proves that the limit was not reached earlier.
                std::fprintf(stderr, "[%d] %s\n", r.style, r.text.toUtf8().constData());
            };
            int16_t last = 0;
            for (int32_t pos = 1; pos <= 250; ++pos)
                ChooseAlternation(0.5f, pos * 10, last);
            std::fprintf(stderr, "250 kept\n");
            ChooseAlternation(0.5f, 2510, last);
        },
        ::testing::ExitedWithCode(1), "250 kept\n\\[16\\] Слишком много тестов с чередованием!");
}

} // namespace
