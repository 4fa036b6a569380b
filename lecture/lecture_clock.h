#pragma once
// The lecture clock: one time axis in milliseconds per call level, on which Wait and
// Time marks, the time slider and seeking are expressed. It counts the narration and the
// lecture clips of a level as one track: LectureTimeOffset (the clips already passed)
// plus the narration position, plus the clip's own position while a lecture clip plays
// (the narration is silent then).
//
// The clip player, the legend window, the control panel and the exit label window belong
// to other parts of the engine; they plug in here (LectureNeighbours), so the pauses, the
// clock and the lecture screen reach them without depending on how they are built. Until
// a part plugs in, its entry does nothing and reads as "absent". The narration's share of
// the clock, LectureClockMs, is in narration.h.

#include <QString>
#include <cstdint>
#include <functional>

namespace plat {
class Form;
class FxVid;
class FxLabel;
} // namespace plat

namespace lecture {

struct LectureNeighbours {
    // The video window FR_Avi, its player Video and its frame label FXLabel1.
    plat::Form *clipWindow = nullptr;
    plat::FxVid *clipPlayer = nullptr;
    plat::FxLabel *clipFrame = nullptr;
    // Mode of the last Video command (0 = a lecture clip on the lecture clock).
    std::function<int16_t()> clipMode;
    std::function<void()> setVideoInterval;
    // The legend window FR_Leg (its Tag "-1": the legend belongs on screen).
    plat::Form *legendWindow = nullptr;
    // The control panel FR_Menu and the exit label window FR_Exit while they are loaded:
    // the lecture screen keeps them in step with itself.
    plat::Form *panelWindow = nullptr;
    plat::Form *exitWindow = nullptr;
};

// The neighbours in force, to read; parts plug their entries in at start-up (the video,
// panel and exit windows through lecture/writable_state.h, the stage's legend window
// through PlugInLegendWindow).
const LectureNeighbours &lectureNeighbours();
// The legend window plugs itself in when it is made, and out when it goes (the entry is
// emptied only while it still names that window).
void PlugInLegendWindow(plat::Form *legend);
void UnplugLegendWindow(const plat::Form *legend);

// The panel's reading in seconds: offset + clip position + the saved narration position
// (every pause has saved the player position before the panel shows).
double PanelClockSeconds();
// The clip's position in ms while a clip is loaded, else 0.
double ClipPositionMs();

// Small conveniences over the clip player (all false/0 when none is plugged in).
bool ClipLoaded(); // a clip file is named in the player
bool ClipPlaying();
int16_t CurrentClipMode();
// Switches the clip's notification off, stops and closes it and empties its file name.
void CloseClip();
// Hides the video window and empties its frame label.
void HideClipWindow();

} // namespace lecture
