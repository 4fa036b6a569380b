#pragma once
// The video window: a borderless black window laid over the lecture picture frame, in
// which every clip of the program plays. Under the player lies FXLabel1 with a snapshot
// of the stage it covers, so the window's margins look like the stage beneath. Timer1
// polls the end of a lecture clip every 30 ms, in case the player's own notification
// comes later.

#include "platform/forms/form.h"
#include "platform/fx/fxlabel.h"
#include "platform/media/fxvid.h"
#include "platform/runtime/runtime.h"

#include <functional>

namespace plat {
class FxSnd;
} // namespace plat

namespace lecture {

class FR_AviForm : public plat::Form {
    Q_OBJECT
public:
    FR_AviForm();
    ~FR_AviForm() override;

    plat::FxVid *Video = nullptr;
    plat::Timer *Timer1 = nullptr;     // end-of-clip poll, 30 ms, off until a lecture clip waits
    plat::FxLabel *FXLabel1 = nullptr; // snapshot of the stage under the window

    // True from the first poll that saw the clip playing to the first that saw it stopped.
    bool WasPlaying = false;

    // The end of a clip: the player's notification, the poll, and the exercise windows
    // right after they closed a reaction clip. A lecture clip the script waits for is
    // counted on the lecture clock once, whoever comes first; then the player is closed.
    void Video_Notify();
    // The 30 ms poll of Timer1.
    void ClipEndPoll();
    // A mouse press on the player: enlarges a small clip to the picture frame, else the
    // click goes to the lecture's click handling.
    void ClipClick(int button, int shift, double x, double y);

    // The lecture screens' one key and click policy (lecture/keys.h); a test may put
    // its own in place, and empty ones make the window ignore keys and presses.
    static std::function<void(int button)> LectureClick;
    static std::function<void(int keyCode)> LectureKeyDown;
};

// The video window, loaded (hidden) at its first use.
FR_AviForm &FR_Avi();
// The window when it is loaded, else nullptr (nothing is loaded).
FR_AviForm *FR_AviIfLoaded();
// The window goes (the program ends).
void UnloadVideoWindow();

// Whether a media player plays (its mode text "playing" or "воспроизводит"); false for
// no player.
bool IsPlaying(const plat::FxVid *player);
bool IsPlaying(const plat::FxSnd *player);

// The notification interval of the video player: 1000 ms, 3000 ms in silent mode.
void SetVideoInterval();

} // namespace lecture
