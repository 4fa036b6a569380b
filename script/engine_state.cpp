#include "script/engine_state.h"

#include "script/line_filter.h"

#include "platform/runtime/program_state.h"

#include <limits>

namespace script {

EngineState &engine() { return plat::program().part<EngineState>(); }

void resetEngineState() { engine() = EngineState(); }

void ReadScriptLine(QString &line)
{
    CallLevelEntry &level = engine().level();
    ReadFilteredLine(level.ScriptHandle, line);
    if (level.LinesRead < std::numeric_limits<int32_t>::max())
        ++level.LinesRead;
}

} // namespace script
