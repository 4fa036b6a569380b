/*
 * Fetches the stage's globals from plat::program(), keeping no static copy here.
 */
#include "stage/stage_state.h"

#include "platform/state/program_state.h"
#include "stage/writable_state.h"

namespace stage {

StageState &stageState() { return plat::program().part<StageState>(); }

} // namespace stage
