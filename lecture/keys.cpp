#include "lecture/keys.h"

#include "lecture/fr_avi.h"
#include "lecture/fr_menu.h"
#include "lecture/idle.h"
#include "lecture/lecture_clock.h"
#include "lecture/panel.h"
#include "lecture/writable_state.h"
#include "script/dispatcher.h"
#include "lecture/pause.h"
#include "script/engine_state.h"
#include "script/player_style.h"

#include "platform/forms/form.h"
#include "platform/forms/screen.h"
#include "platform/forms/vb.h"
#include "platform/media/fxvid.h"
#include "platform/state/program_state.h"
#include "platform/runtime/runtime.h"
#include "shell/state.h"
#include "lecture/fr_photo.h"
#include "services/stage_services.h"
#include "services/works_services.h"

#include <cmath>
#include <limits>

namespace lecture {

namespace {

using plat::MediaCmd;
using plat::VidProp;

// The second of the last click that acted. At first no click has: the value differs from
// every second the clock can give.
struct LastClick {
    int32_t second = std::numeric_limits<int32_t>::min();
};

// The lecture screen hands its presses and keys here.
const bool g_photoWired = (setLectureInputHandlers([](int button) { LectureClick(static_cast<int16_t>(button)); },
                                                   [](int keyCode) { LectureKeyDown(static_cast<int16_t>(keyCode)); }),
                           true);

// A key that no lecture window takes (a bare host, the start-up form behind everything)
// still reaches the lecture's keys: F4 ends the program, Esc the level.
const bool g_strayKeysWired =
    (plat::setStrayKeyHandler([](int keyCode) { LectureKeyDown(static_cast<int16_t>(keyCode)); }), true);

// The window manager's close on the screen (Alt+F4) ends the program as F4 does: the
// pupil's protocol closed, the work offered for saving, the instance lock freed. Only the
// works frame answers it otherwise, as its editor's "Выход".
const bool g_windowCloseWired = (plat::setWindowCloseHandler([] { script::QuitProgram(); }), true);

bool menuVisible() { return FR_MenuLoaded() && FR_Menu().Visible(); }

bool photoVisible() { return FR_PhotoLoaded() && FR_Photo().Visible(); }

FR_AviForm *visibleClipWindow()
{
    FR_AviForm *avi = FR_AviIfLoaded();
    return avi && avi->Visible() ? avi : nullptr;
}

void setLectureWindowsEnabled(bool on)
{
    if (FR_PhotoLoaded())
        FR_Photo().setEnabled(on);
    if (FR_MenuLoaded())
        FR_Menu().setEnabled(on);
}

// Esc with the panel hidden: the current level ends as interrupted, also while it waits
// for a choice.
void interruptLevel()
{
    plat::Screen::setMousePointer(plat::vbHourglass);
    plat::DoEvents();
    if (FR_AviForm *avi = FR_AviIfLoaded(); avi && IsPlaying(avi->Video)) {
        avi->Video->command(MediaCmd::Stop);
        avi->Video->command(MediaCmd::Close);
    }
    stage::services().SetLabelsRunState(false);
    script::ExecCommand(QStringLiteral("End"));
    script::SetLevelResult(0);
    script::EndLevelWait();
}

// One step of the panel's slider; a value that does not move still counts as a change.
void stepSlider(int delta)
{
    plat::ScrollBar &bar = *FR_Menu().Cursor1;
    const int before = bar.Value();
    const int value = delta < 0 ? std::max(before + delta, bar.Min()) : std::min(before + delta, bar.Max());
    bar.setValue(value); // fires the change when the value moves
    if (bar.Value() == before)
        FR_Menu().Cursor1_Change();
    plat::DoEvents();
}

// F3: the running script goes to the outside lecture editor; afterwards a shown panel
// repositions the lecture when it is left, so the edited script is read anew.
void editScript()
{
    setLectureWindowsEnabled(false);
    if (FR_AviForm *avi = visibleClipWindow()) {
        avi->setEnabled(false);
        avi->Video->command(MediaCmd::Stop);
        avi->Video->command(MediaCmd::Close);
        avi->Video->setProp(VidProp::FileName, QString());
    }
    LectureClick(1);
    works::services().RunEditor(
        shell::state().WorkFolder + script::engine().level().ScriptName + QStringLiteral(".scr"), QString());
    setLectureWindowsEnabled(true);
    if (FR_AviForm *avi = visibleClipWindow())
        avi->setEnabled(true);
    if (menuVisible())
        script::SetSliderTime(script::engine().SliderTime - 1);
}

void setLastClickTime(int32_t second) { plat::program().part<LastClick>().second = second; }

} // namespace

int32_t LastClickTime() { return plat::program().part<LastClick>().second; }

void NoteClickActed() { setLastClickTime(ClickSecond()); }

int32_t ClickSecond()
{
    return static_cast<int32_t>(std::nearbyint(static_cast<double>(plat::runtime().elapsedMs()) / 1000.0));
}

void LectureKeyDown(int16_t keyCode)
{
    switch (keyCode) {
    case kKeyEscape:
        if (menuVisible())
            StopLecture();
        else
            interruptLevel();
        break;
    case kKeyBackspace:
    case kKeyPageUp:
        if (menuVisible())
            stepSlider(-1);
        break;
    case kKeyPageDown:
        if (FR_MenuLoaded() && FR_Menu().Cursor1->Visible())
            stepSlider(+1);
        break;
    case kKeyF4:
        QuitOnF4(keyCode);
        break;
    case kKeyF3:
        editScript();
        break;
    default:
        LectureClick(1);
        break;
    }
}

void LectureClick(int16_t button)
{
    const script::EngineState &e = script::engine();
    if (script::playerSettings().NoPauseMode == 1)
        return;
    IdleState &idle = idleState();
    if (idle.IdleSoundOn == 0)
        idle.IdleSince = 0;
    if (!photoVisible())
        return;
    if (e.ClickMode != 1)
        script::ClearTimeMark(); // a pending Time mark is dropped
    plat::Form *legend = lectureNeighbours().legendWindow;
    if (button == 1 && legend && legend->Visible()) {
        plat::DoEvents();
        legend->ZOrder(0);
    }
    // At most one click a whole second acts, measured on the monotonic clock so that
    // midnight or a changed system time cannot swallow clicks.
    const int32_t now = ClickSecond();
    if (now == LastClickTime())
        return;
    setLastClickTime(now);

    if (button == 1) {
        PauseLecture(0);
        script::InterruptIdleDemo(); // the demo counts as interrupted
    } else if (menuVisible() || e.LectureOnHold != 0) {
        HideMenu();
    }
}

void QuitOnF4(int keyCode)
{
    if (keyCode == kKeyF4)
        script::QuitProgram();
}

} // namespace lecture
