#include "reference/section_windows.h"

#include "platform/runtime/program_state.h"

SectionWindows &sectionWindows() { return plat::program().part<SectionWindows>(); }
