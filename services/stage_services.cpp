#include "services/stage_services.h"

#include "platform/runtime/program_state.h"

// The lecture stage serves (stage/lecture_stage.h registers it) unless a test installed its own.
StageServices &stage() { return plat::service<StageServices>(); }

void setStageServices(StageServices *services) { plat::installService(services); }

StageState &stageState() { return plat::program().part<StageState>(); }

int StageState::zoneAt(double x, double y) const
{
    for (int slot = 9; slot >= 1; --slot) {
        const PictureZone &z = PictureZones[static_cast<size_t>(slot - 1)];
        if (z.File.isEmpty())
            continue;
        if (z.Left <= x && x <= z.Left + z.Width && z.Top <= y && y <= z.Top + z.Height)
            return slot;
    }
    return 0;
}
