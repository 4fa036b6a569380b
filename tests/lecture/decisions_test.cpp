// The plain decisions under the lecture's screens: how a choice item looks and acts, and
// what a level gets back when the level it called has ended.
#include "lecture/choice_item.h"
#include "script/engine_state.h"
#include "script/call_levels.h"

#include <gtest/gtest.h>

using namespace lecture;

namespace {

// Each row gives the facts about one item and the look expected from them. The placement is mark +
// 10, or 9 without a shown mark, while the picture number stops at 6: mark 8 gives picture 6 but
// placement 18. An item is left unfinished when it is numbered, bold and shows no mark.
TEST(ChoiceItemDecision, MarksUnfinishedItemsAndClosedTests)
{
    struct Case {
        const char *name;
        const char *command;
        int mark;
        bool illustration, numbered, bold, unfinishedBefore;
        double pupilLevel;
        int markPicture, placement;
        bool clickable, leavesUnfinished;
    };
    // Two rows are easy to misread. Hiding marks for illustrations also makes a marked bold item
    // count as unfinished, and in the last row the test's own unfinished state closes it although
    // nothing before it was open.
    const Case cases[] = {
        {"plain item", "Call \\P1\\P1", -1, false, false, false, false, 3, -1, 9, true, false},
        {"mark 2 in front", "Call \\P1\\P1", 2, false, true, true, false, 3, 2, 12, true, false},
        {"a high mark shows the last picture", "Call \\P1\\P1", 8, false, false, false, false, 3, 6, 18, true, false},
        {"illustrations hide marks", "Call \\P1\\P1", 2, true, true, true, false, 3, -1, 9, true, true},
        {"numbered bold item without mark is unfinished", "Call x", -1, false, true, true, false, 3, -1, 9, true, true},
        {"test after an unfinished item with a mark is closed", "Test 1", 1, false, false, false, true, 3, 1, 11, false,
         false},
        {"test after an unfinished item, pupil level 1, is closed", "Test 1", -1, false, false, false, true, 1, -1, 9,
         false, false},
        {"test after an unfinished item, level 3, no mark, is open", "Test 1", -1, false, false, false, true, 3, -1, 9,
         true, false},
        {"test with nothing unfinished is open", "Test 1", 3, false, false, false, false, 1, 3, 13, true, false},
        {"the test item itself unfinished closes it", "Test 1", -1, false, true, true, false, 1, -1, 9, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ChoiceItemFacts f;
        f.command = QString::fromLatin1(c.command);
        f.mark = c.mark;
        f.illustrationMode = c.illustration;
        f.numbered = c.numbered;
        f.boldItems = c.bold;
        f.unfinishedBefore = c.unfinishedBefore;
        f.pupilLevel = c.pupilLevel;
        f.scaleFactor = 2;
        const ChoiceItemLook look = DecideChoiceItem(f);
        EXPECT_EQ(look.markPicture, c.markPicture);
        EXPECT_EQ(look.placement, c.placement);
        EXPECT_EQ(look.clickable, c.clickable);
        // A closed item gets an empty tag, so no command is left on it.
        EXPECT_EQ(look.tag, c.clickable ? f.command : QString());
        EXPECT_EQ(look.leavesUnfinished, c.leavesUnfinished);
        // The offset is the same in every row: for scale factor 2 it is 48, with or without a
        // mark.
        EXPECT_EQ(look.textOffsetX, 48);
    }
    // Like the closed row for pupil level 1, except for externSetting.
    ChoiceItemFacts outside;
    outside.command = QStringLiteral("Test 1");
    outside.unfinishedBefore = true;
    outside.pupilLevel = 1;
    outside.externSetting = 1; // set from outside: the low level does not close it
    EXPECT_TRUE(DecideChoiceItem(outside).clickable);
}

// The plan is read from the entry of the current level, so the test changes that entry and
// CallLevel and asks again.
TEST(LevelReturnDecision, TheCurrentLevelGetsItsNarrationAndClipBack)
{
    script::EngineState e;
    e.CallLevel = 1;
    // A reference into the engine state: clearing the sound file further down changes what the
    // next plan sees.
    script::CallLevelEntry &level = e.CallLevelState[1];
    level.LevelSoundFile = QStringLiteral("\\P1\\P1.wav");
    level.LevelSoundPos = 2500;
    level.VideoFile = QStringLiteral("\\P1\\c.avi");
    level.VideoPosition = 700;

    // The second argument is the volume side of the decision: 100 lets the narration be heard, 0
    // means silent mode.
    LevelReturn r = script::PlanLevelReturn(e, 100);
    EXPECT_TRUE(r.calledLevel);
    EXPECT_EQ(r.narrationFile, level.LevelSoundFile);
    EXPECT_EQ(r.narrationStart, 2500);
    EXPECT_FALSE(r.narrationNotHeard);
    EXPECT_EQ(r.clipFile, level.VideoFile);
    EXPECT_EQ(r.clipStart, 700);

    EXPECT_TRUE(PlanLevelReturn(e, 0).narrationNotHeard); // silent mode
    level.LevelSoundFile.clear();
    EXPECT_FALSE(PlanLevelReturn(e, 0).narrationNotHeard); // nothing was narrated

    // On level 0 there is no called level to restore, and the data still held in entry 1 must not
    // leak into the plan.
    e.CallLevel = 0;
    r = PlanLevelReturn(e, 100);
    EXPECT_FALSE(r.calledLevel);
    EXPECT_TRUE(r.narrationFile.isEmpty());
}

} // namespace
