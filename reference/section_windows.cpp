/*
 * Gives access to the window stacks held in the program state and releases the kept effect
 * buffers.
 */
#include "reference/section_windows.h"

#include "platform/fx/fxeffects.h"
#include "platform/state/program_state.h"
#include "reference/writable_state.h"

namespace reference {

SectionWindows &sectionWindows() { return plat::program().part<SectionWindows>(); }

void ComingOverTheStage() { plat::fxReleaseKeptBuffers(); }

} // namespace reference
