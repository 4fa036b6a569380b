#include "works/works_state.h"

#include "platform/runtime/program_state.h"

WorksState &worksState() { return plat::program().part<WorksState>(); }

void ForgetWorkChanges() { worksState().WorkChanged = false; }
