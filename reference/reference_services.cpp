#include "reference/reference_services.h"

#include "reference/fr_pic.h"

namespace {
PlaceholderReference g_placeholder;
ReferenceServices *g_installed = nullptr;
ReferenceState g_state;
} // namespace

ReferenceServices &reference() { return g_installed ? *g_installed : g_placeholder; }

void setReferenceServices(ReferenceServices *services) { g_installed = services; }

ReferenceState &referenceState() { return g_state; }

void ReferenceServices::UnloadPictureViewer() { UnloadFR_Pic(); }
