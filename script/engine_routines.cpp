/*
 * Picks the implementation anew at each call: the installed one, or the engine's own while none is
 * set.
 */
#include "script/engine_routines.h"

#include "platform/runtime/program_state.h"

EngineRoutines &routines()
{
    if (EngineRoutines *p = plat::program().part<plat::InstalledService<EngineRoutines>>().implementation)
        return *p;
    return productRoutines();
}

void setEngineRoutines(EngineRoutines *r) { plat::installService(r); }
