/*
 * Looks up and replaces the stage service through plat, and keeps the values shared with other
 * layers in one part of the program state, reached through shared(). A picture zone counts as
 * clickable only while its File is non-empty, which is what the hit test relies on.
 */
#include "services/stage_services.h"

#include "platform/state/program_state.h"

namespace stage {

// The lecture stage serves (stage/lecture_stage.h registers it) unless a test installed its own.
StageServices &services() { return plat::service<StageServices>(); }

void setServices(StageServices *implementation) { plat::installService(implementation); }

namespace {

struct SharedStageState {
    bool PictureAborted = false;
    int16_t PictureVariant = 1;
    bool LaunchedFromWindow = false;
    bool IllustrationMode = false;
    int16_t CurrentContentsItem = 0;
    int16_t TextLabelCount = 0;
    std::array<PictureZone, 9> PictureZones{}; // slot k at index k - 1
};

SharedStageState &shared() { return plat::program().part<SharedStageState>(); }

// The slot must be 1 to 9: the subtraction maps them to indexes 0 to 8, and operator[] checks no
// bounds.
PictureZone &zone(int slot) { return shared().PictureZones[static_cast<size_t>(slot - 1)]; }

} // namespace

bool pictureAborted() { return shared().PictureAborted; }

void setPictureAborted(bool aborted) { shared().PictureAborted = aborted; }

int16_t pictureVariant() { return shared().PictureVariant; }

void setPictureVariant(int16_t variant) { shared().PictureVariant = variant; }

bool launchedFromWindow() { return shared().LaunchedFromWindow; }

void setLaunchedFromWindow(bool launched) { shared().LaunchedFromWindow = launched; }

bool illustrationMode() { return shared().IllustrationMode; }

void setIllustrationMode(bool on) { shared().IllustrationMode = on; }

int16_t currentContentsItem() { return shared().CurrentContentsItem; }

void setCurrentContentsItem(int16_t item) { shared().CurrentContentsItem = item; }

int16_t textLabelCount() { return shared().TextLabelCount; }

void setTextLabelCount(int16_t count) { shared().TextLabelCount = count; }

const PictureZone &pictureZone(int slot) { return zone(slot); }

void setPictureZone(int slot, const PictureZone &z) { zone(slot) = z; }

// The rectangle stays; the empty File alone makes pictureZoneAt skip the slot.
void forgetPictureZone(int slot) { zone(slot).File.clear(); }

int pictureZoneAt(double x, double y)
{
    for (int slot = 9; slot >= 1; --slot) {
        const PictureZone &z = zone(slot);
        if (z.File.isEmpty())
            continue;
        // The sums are computed as int, so they cannot overflow int16_t. With Left 100 and Width
        // 50, x = 150 still hits and 150.5 misses.
        if (z.Left <= x && x <= z.Left + z.Width && z.Top <= y && y <= z.Top + z.Height)
            return slot;
    }
    return 0;
}

} // namespace stage
