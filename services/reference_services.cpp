#include "services/reference_services.h"

#include "platform/runtime/program_state.h"

ReferenceServices &reference() { return plat::service<ReferenceServices>(); }

void setReferenceServices(ReferenceServices *services) { plat::installService(services); }

ReferenceState &referenceState() { return plat::program().part<ReferenceState>(); }
