/*
 * Keeps the library's counters in the program state and resets window depths and record counts
 * together.
 */
#include "reference/reference_state.h"

#include "platform/state/program_state.h"
#include "reference/writable_state.h"

namespace reference {

ReferenceState &referenceState() { return plat::program().part<ReferenceState>(); }

void ForgetReferenceWindows()
{
    // AlbumEntryOffset and DopFile keep their values.
    ReferenceState &r = referenceState();
    r.PersDepth = 0;
    r.DocDepth = 0;
    r.ThermDepth = 0;
    r.ChronoCount = 0;
    r.ThermCount = 0;
}

} // namespace reference
