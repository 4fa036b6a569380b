#include "stage/stage_services.h"

namespace {
PlaceholderStage g_placeholder;
StageServices *g_installed = nullptr;
StageState g_state;
} // namespace

StageServices &stage() { return g_installed ? *g_installed : g_placeholder; }

void setStageServices(StageServices *services) { g_installed = services; }

StageState &stageState() { return g_state; }
