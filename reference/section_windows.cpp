#include "reference/section_windows.h"

#include "platform/fx/fxeffects.h"
#include "platform/state/program_state.h"
#include "lecture/fr_photo.h"
#include "reference/fr_hron.h"
#include "reference/reference_state.h"
#include "reference/writable_state.h"

namespace reference {

SectionWindows &sectionWindows() { return plat::program().part<SectionWindows>(); }

void ComingOverTheStage() { plat::fxReleaseKeptBuffers(); }

void GoneFromOverTheStage()
{
    const ReferenceState &r = referenceState();
    if (r.PersDepth == 0 && r.DocDepth == 0 && r.ThermDepth == 0 && !FR_HronIfOpen())
        plat::fxPrepareFrame(lecture::FR_Photo().PicE(0).size());
}

} // namespace reference
