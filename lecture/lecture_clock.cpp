/*
 * Keeps one process-wide record of the windows, player and callbacks that other parts plug in, and
 * answers questions about the running clip and the panel's clock from it. The helpers check an
 * entry before using it, so an absent one reads as no clip, mode 0 or position 0.
 */
#include "lecture/lecture_clock.h"

#include "lecture/writable_state.h"
#include "script/engine_state.h"

#include "platform/forms/form.h"
#include "platform/fx/fxlabel.h"
#include "platform/media/fxvid.h"

namespace lecture {

LectureNeighbours &writableNeighbours()
{
    // Built at the first call, so a part that plugs in during static initialisation finds it ready
    // whatever the order of the source files.
    static LectureNeighbours n;
    return n;
}

const LectureNeighbours &lectureNeighbours() { return writableNeighbours(); }

void PlugInLegendWindow(plat::Form *legend) { writableNeighbours().legendWindow = legend; }

void UnplugLegendWindow(const plat::Form *legend)
{
    // A window that goes after another has plugged in must not wipe the newer entry.
    if (writableNeighbours().legendWindow == legend)
        writableNeighbours().legendWindow = nullptr;
}

bool ClipLoaded()
{
    const plat::FxVid *v = lectureNeighbours().clipPlayer;
    return v && !v->prop(plat::VidProp::FileName).toString().isEmpty();
}

bool ClipPlaying()
{
    const plat::FxVid *v = lectureNeighbours().clipPlayer;
    return v && plat::isPlayingMode(v->mode());
}

int16_t CurrentClipMode()
{
    const auto &mode = lectureNeighbours().clipMode;
    return mode ? mode() : 0;
}

void CloseClip()
{
    plat::FxVid *v = lectureNeighbours().clipPlayer;
    if (!v)
        return;
    v->setProp(plat::VidProp::NotifySwitch, false);
    v->command(plat::MediaCmd::Stop);
    v->command(plat::MediaCmd::Close);
    // From here ClipLoaded is false and ClipPositionMs gives 0, so the clip no longer adds to the
    // panel's clock.
    v->setProp(plat::VidProp::FileName, QString());
}

void HideClipWindow()
{
    const LectureNeighbours &n = lectureNeighbours();
    if (n.clipWindow)
        n.clipWindow->Hide();
    if (n.clipFrame)
        n.clipFrame->setProp(plat::FxProp::CaptureState, 2);
}

double ClipPositionMs()
{
    const plat::FxVid *v = lectureNeighbours().clipPlayer;
    // ClipLoaded tests the same pointer for null, so v is used only when a player is plugged in.
    return ClipLoaded() ? v->prop(plat::VidProp::Position).toDouble() : 0.0;
}

double PanelClockSeconds()
{
    const script::EngineState &e = script::engine();
    // A negative CallLevel reads entry 0. With offset 60000, clip position 1500 and saved
    // narration 2500 the result is 64.0 seconds.
    return (static_cast<double>(e.LectureTimeOffset) + ClipPositionMs()
            + e.CallLevelState[e.CallLevel < 0 ? 0 : e.CallLevel].LevelSoundPos)
           / 1000.0;
}

} // namespace lecture
