/*
 * Routes stage calls to the installed implementation, or to lectureStage() while none is
 * installed, and finds the picture zone under a point.
 */
#include "stage/stage_services.h"

#include "stage/lecture_stage.h"

namespace {
StageServices *g_installed = nullptr;
StageState g_state;
} // namespace

StageServices &stage() { return g_installed ? *g_installed : lectureStage(); }

void setStageServices(StageServices *services) { g_installed = services; }

StageState &stageState() { return g_state; }

int StageState::zoneAt(double x, double y) const
{
    // Where zones overlap, the highest slot wins; slot 9 is entry 8.
    for (int slot = 9; slot >= 1; --slot) {
        const PictureZone &z = PictureZones[static_cast<size_t>(slot - 1)];
        if (z.File.isEmpty())
            continue;
        if (z.Left <= x && x <= z.Left + z.Width && z.Top <= y && y <= z.Top + z.Height)
            return slot;
    }
    return 0;
}
