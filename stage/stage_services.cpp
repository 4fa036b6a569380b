#include "stage/stage_services.h"

#include "stage/fr_photo.h"

namespace {
PlaceholderStage g_placeholder;
StageServices *g_installed = nullptr;
StageState g_state;
} // namespace

StageServices &stage() { return g_installed ? *g_installed : g_placeholder; }

void setStageServices(StageServices *services) { g_installed = services; }

StageState &stageState() { return g_state; }

void PlaceholderStage::ShowTextPanel(const QString &text, int16_t x, int16_t y, int16_t w, int16_t h)
{
    StandInTextPanel(text, x, y, w, h);
}
