/*
 * Fetches the works' part of the program state; forgetting changes resets WorkChanged alone.
 */
#include "works/works_state.h"

#include "platform/state/program_state.h"
#include "works/writable_state.h"

namespace works {

WorksState &worksState() { return plat::program().part<WorksState>(); }

void ForgetWorkChanges() { worksState().WorkChanged = false; }

} // namespace works
