#include "lecture/idle.h"

#include "lecture/fr_menu.h"
#include "lecture/fr_photo.h"
#include "lecture/writable_state.h"
#include "script/call_levels.h"
#include "script/engine_state.h"

#include "platform/media/fxsnd.h"
#include "platform/state/program_state.h"
#include "platform/runtime/runtime.h"
#include "services/journal_services.h"
#include "services/reference_services.h"
#include "services/setup_services.h"
#include "shell/discs.h"
#include "shell/folders.h"
#include "shell/fr_r1.h"
#include "shell/state.h"

#include <cstdlib>

namespace lecture {

const char16_t *const kIdleCallSound = u"\\Zast\\Hrap.Wav";
const char16_t *const kIdleDemoScript = u"\\Demo";

namespace {

// The monotonic moment that belongs to the IdleSince value last seen. IdleSince is a time
// of day that other parts of the program write; the idle time is the monotonic time since
// that moment, so a wait across midnight still ends.
struct IdleClock {
    double since = 0;      // the IdleSince value the stamp belongs to
    int64_t stampMs = 0;   // elapsedMs() at that time of day
    bool bannerOn = false; // the banner timer was switched on in this idle spell
};

IdleClock &idleClock() { return plat::program().part<IdleClock>(); }

constexpr double kDaySeconds = 86400;

double idleSeconds()
{
    const plat::Runtime &rt = plat::runtime();
    const double since = idleState().IdleSince;
    if (since != idleClock().since) {
        double ago = rt.secondsSinceMidnight() - since;
        if (ago < 0)
            ago += kDaySeconds; // the activity was before midnight
        idleClock().since = since;
        idleClock().stampMs = rt.elapsedMs() - static_cast<int64_t>(ago * 1000);
    }
    return static_cast<double>(rt.elapsedMs() - idleClock().stampMs) / 1000.0;
}

bool withinAllowedHours()
{
    const float now = static_cast<float>(plat::runtime().secondsSinceMidnight());
    const shell::ShellState &s = shell::state();
    return !(now > s.BannerToHour * 3600.0f || now < s.BannerFromHour * 3600.0f);
}

void stopCallSound()
{
    plat::FxSnd &snd = *shell::FR_R1().FXSnd1;
    snd.command(plat::MediaCmd::Stop);
    snd.command(plat::MediaCmd::Close);
}

void runDemo()
{
    script::SetIdleDemo(1);
    // A disc prompt during the demonstration ends the demonstration instead.
    shell::SetIdleDemoInterrupter([] {
        if (script::engine().IdleDemo == 0)
            return false;
        script::InterruptIdleDemo();
        return true;
    });
    reference::services().HideForIdleDemo();
    journal::services().HideForIdleDemo();
    if (FR_Menu().Visible())
        FR_Menu().Hide();
    script::EndLevelWait(); // the wait that called us ends afterwards
    ClearTextLabels();
    script::CallScript(QString::fromUtf16(kIdleDemoScript));
    // The demonstration counts as nothing heard.
    script::SetLevelResultAbove(0);
    script::SetIdleDemo(0);
}

} // namespace

IdleState &idleState() { return plat::program().part<IdleState>(); }

void CheckIdle()
{
    if (!withinAllowedHours() || reference::appMinimized())
        return;
    if (!idleClock().bannerOn) {
        setup::services().SetBannerTimer(true);
        idleClock().bannerOn = true;
    }
    const int minutes = std::abs(static_cast<int>(shell::state().IdleMinutes));
    if (idleState().IdleSince <= 0 || minutes == 0)
        return;
    const double idle = idleSeconds();
    if (idle <= minutes * 60.0)
        return;

    if (idleState().IdleSoundOn != 0) {
        if (idle > (minutes + 2) * 60.0) {
            stopCallSound();
            shell::FR_R1().FXSnd1->setProp(plat::SndProp::Loop, 0);
            idleState().IdleSoundOn = 0;
            idleState().IdleSince = 0; // counting starts again with the wait's next turn
        }
        return;
    }
    if (shell::state().IdleMinutes > 0) {
        plat::FxSnd &snd = *shell::FR_R1().FXSnd1;
        const QString file = shell::FindFile(QString::fromUtf16(kIdleCallSound));
        if (file.isEmpty())
            return; // no call sound on this course: nothing changes
        snd.setProp(plat::SndProp::FileName, file);
        snd.setProp(plat::SndProp::Loop, -1);
        snd.command(plat::MediaCmd::Open);
        idleState().IdleSoundOn = -1;
        snd.command(plat::MediaCmd::Play);
        return;
    }
    runDemo();
}

void StartIdleCount() { idleState().IdleSince = plat::runtime().secondsSinceMidnight(); }

void StartIdleCountIfStopped()
{
    if (idleState().IdleSince == 0)
        StartIdleCount();
}

void EndIdle()
{
    if (idleState().IdleSoundOn != 0)
        stopCallSound();
    shell::FR_R1().FXSnd1->setProp(plat::SndProp::Loop, 0);
    idleState().IdleSoundOn = 0;
    idleState().IdleSince = 0;
    setup::services().SetBannerTimer(false);
    setup::services().HideBanner();
    idleClock().bannerOn = false;
}

} // namespace lecture
