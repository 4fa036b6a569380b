#include "script/engine_state.h"
#include "script/line_filter.h"
#include "script/writable_state.h"

#include "script/line_source.h"
#include "tests/script/script_helpers.h"

using namespace script;

namespace {

using EngineStateTest = scripttest::ScriptTest;

// A test's mark and the idle demonstration's "nothing heard" go to the slot the contents
// list of the running level reads: the level a Call from it opens. Level 10 has none
// above it, and no slot of another level may take the value instead.
TEST_F(EngineStateTest, ALevelResultGoesToTheLevelAboveOnlyWhereOneExists)
{
    struct Case {
        int16_t running;
        int slot; // -1: none is written
    };
    for (const Case c : {Case{-1, 0}, Case{0, 1}, Case{9, 10}, Case{10, -1}}) {
        SCOPED_TRACE(c.running);
        resetEngineState();
        writableEngine().CallLevel = c.running;
        SetLevelResultAbove(5);
        for (int i = 0; i < EngineState::kLevels; ++i)
            EXPECT_EQ(engine().CallLevelState[static_cast<size_t>(i)].LevelResult, i == c.slot ? 5 : 0) << i;
    }
}

// The lecture's scans read the running level's script from its start and put the reader
// back where the level stood: the next line read is the one that came next before.
TEST_F(EngineStateTest, AScanPutsTheReaderBackWhereTheLevelStood)
{
    runLevel({"Text a", "Text b", "Text c"}, 2);
    QString line;
    ReadScriptLine(line);
    const int32_t offset = ReaderOffset(5);
    const int32_t lines = engine().level().LinesRead;

    SetLevelReadPlace(0, 0);
    ReadScriptLine(line);
    EXPECT_EQ(line, QStringLiteral("Text a"));
    ReadScriptLine(line);
    ReadScriptLine(line);
    ReadScriptLine(line);
    EXPECT_TRUE(ReaderAtEnd(5));
    StepBackOneLine();
    EXPECT_EQ(engine().level().LinesRead, 3);

    SetLevelReadPlace(offset, lines);
    EXPECT_FALSE(ReaderAtEnd(5));
    ReadScriptLine(line);
    EXPECT_EQ(line, QStringLiteral("Text b"));
    EXPECT_EQ(engine().CallLevelState[2].LinesRead, 2);
}

} // namespace
