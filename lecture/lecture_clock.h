#pragma once
// The lecture clock: one time axis in milliseconds per call level, on which Wait and
// Time marks, the time slider and seeking are expressed. It counts the narration and the
// lecture clips of a level as one track: LectureTimeOffset (the clips already passed)
// plus the narration position, plus the clip's own position while a lecture clip plays
// (the narration is silent then).
//
// The clip player and the legend window belong to other parts of the
// engine; they plug in here (LectureNeighbours), so the pauses and the clock reach them
// without depending on how they are built. Until a part plugs in, its entry does nothing
// and reads as "absent".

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
};

// The neighbours in force, to read; parts plug their entries in at start-up (the video
// window through lecture/writable_state.h, the legend window through PlugInLegendWindow).
const LectureNeighbours &lectureNeighbours();
// The legend window plugs itself in when it is made, and out when it goes (the entry is
// emptied only while it still names that window).
void PlugInLegendWindow(plat::Form *legend);
void UnplugLegendWindow(const plat::Form *legend);

// Lecture time in ms of the current level: offset + narration position (the saved one
// while the narration is closed), plus the clip's position while a lecture clip is loaded.
double LectureClockMs();
// The panel's reading in seconds: offset + clip position + the saved narration position
// (every pause has saved the player position before the panel shows).
double PanelClockSeconds();

// Small conveniences over the clip player (all false/0 when none is plugged in).
bool ClipLoaded(); // a clip file is named in the player
bool ClipPlaying();
int16_t CurrentClipMode();
// Switches the clip's notification off, stops and closes it and empties its file name.
void CloseClip();
// Hides the video window and empties its frame label.
void HideClipWindow();

} // namespace lecture
