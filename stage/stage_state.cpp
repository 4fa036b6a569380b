#include "stage/stage_state.h"

#include "platform/runtime/program_state.h"

StageState &stageState() { return plat::program().part<StageState>(); }
