/*
 * Reaches the reference services through the platform's service lookup, and the shared reference
 * state through the program state object.
 */
#include "services/reference_services.h"

#include "platform/runtime/program_state.h"
#include "stage/fr_pic.h"

ReferenceServices &reference() { return plat::service<ReferenceServices, PlaceholderReference>("reference"); }

void setReferenceServices(ReferenceServices *services) { plat::installService(services); }

ReferenceState &referenceState() { return plat::program().part<ReferenceState>(); }

void ReferenceServices::UnloadPictureViewer() { UnloadFR_Pic(); }
