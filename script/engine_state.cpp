#include "script/engine_state.h"

#include "script/line_filter.h"

#include <limits>

namespace {
EngineState g_engine;
} // namespace

EngineState &engine() { return g_engine; }

void resetEngineState() { g_engine = EngineState(); }

void ReadScriptLine(QString &line)
{
    CallLevelEntry &level = g_engine.level();
    ReadFilteredLine(level.ScriptHandle, line);
    if (level.LinesRead < std::numeric_limits<int16_t>::max())
        ++level.LinesRead;
}
