#include "reference/section_windows.h"

#include "platform/fx/fxeffects.h"
#include "platform/state/program_state.h"
#include "lecture/fr_photo.h"
#include "reference/writable_state.h"

namespace reference {

SectionWindows &sectionWindows() { return plat::program().part<SectionWindows>(); }

void ComingOverTheStage()
{
    ++sectionWindows().overTheStage;
    plat::fxReleaseKeptBuffers();
}

void GoneFromOverTheStage()
{
    if (--sectionWindows().overTheStage <= 0) {
        sectionWindows().overTheStage = 0;
        plat::fxPrepareFrame(lecture::FR_Photo().PicE(0).size());
    }
}

} // namespace reference
