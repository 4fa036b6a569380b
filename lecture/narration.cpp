#include "lecture/narration.h"

#include "lecture/fr_menu.h"
#include "lecture/lecture_clock.h"
#include "script/engine_state.h"
#include "script/player_style.h"

#include "platform/forms/screen.h"
#include "platform/forms/vb.h"
#include "platform/media/fxsnd.h"
#include "platform/runtime/messages.h"
#include "platform/runtime/trace.h"
#include "platform/runtime/runtime.h"
#include "platform/text/text.h"
#include "shell/fr_r1.h"
#include "shell/state.h"

#include <cmath>

namespace lecture {

namespace {
void FXSnd1_StatusChange();
void ResumeTimerTick();

using plat::MediaCmd;
using plat::SndProp;

// Whole milliseconds as the player's Long properties take them: halves to even.
int32_t wholeMs(double ms) { return plat::toInt32(ms); }

int32_t playerPosition() { return NarrationPlayer().prop(SndProp::Position).toInt(); }

} // namespace

void InstallNarrationHandlers()
{
    shell::FR_R1Form &r1 = shell::FR_R1();
    r1.FXSnd1->onStatusChange = FXSnd1_StatusChange;
    r1.Timer1->onTick = ResumeTimerTick;
}

namespace {

// The handlers belong to the hidden form that holds the player and the timer: a form made
// anew (after an unload, or in the next test) has none until they are set again.
shell::FR_R1Form &wiredR1()
{
    shell::FR_R1Form &r1 = shell::FR_R1();
    if (!r1.Timer1->onTick)
        InstallNarrationHandlers();
    return r1;
}

} // namespace

plat::FxSnd &NarrationPlayer() { return *wiredR1().FXSnd1; }

plat::Timer &ResumeTimer() { return *wiredR1().Timer1; }

double NarrationVolume(float scriptVolume, int16_t soundVolume)
{
    return static_cast<double>(scriptVolume) * 65535.0 * soundVolume / 10000.0;
}

bool NarrationPlaying() { return plat::isPlayingMode(NarrationPlayer().mode()); }

double LectureClockMs()
{
    // Single precision, as the waits compare it. While the narration is closed (a pause,
    // a clip) its saved position stands for it.
    const plat::FxSnd &p = NarrationPlayer();
    const float narration = p.mode() != plat::kModeNotReady
                                ? p.prop(plat::SndProp::Position).toFloat()
                                : static_cast<float>(script::engine().level().LevelSoundPos);
    const float clip = CurrentClipMode() == 0 ? static_cast<float>(ClipPositionMs()) : 0.0f;
    return script::engine().LectureTimeOffset + narration + clip;
}

void RaiseLevelSoundPos() { script::RaiseLevelSoundPos(playerPosition()); }

void FlushNarrationResume()
{
    // The timer is one-shot (its tick disables it), so this ends as soon as a pending
    // resume of the narration has happened.
    plat::Timer &t = ResumeTimer();
    while (t.enabled()) {
        t.setInterval(1);
        plat::DoEvents();
        plat::Sleep(5);
    }
}

void WaitSoundTime(float seconds)
{
    plat::trace(plat::TraceTopic::Waits, QStringLiteral("wait ") + QString::number(seconds));
    const script::EngineState &e = script::engine();
    plat::FxSnd &p = NarrationPlayer();

    if (shell::state().SoundVolume == 0) {
        // Silent mode waits for nothing: the narration start moves to the waited time.
        const script::CallLevelEntry &lv = e.level();
        const float target = seconds * 1000.0f - e.LectureTimeOffset;
        if (target > lv.LevelSoundPos)
            script::SetLevelSoundPos(wholeMs(target));
        p.setProp(SndProp::StartPosition, lv.LevelSoundPos);
        plat::DoEvents();
        return;
    }
    if (ResumeTimer().enabled())
        return; // a timed pause is pending

    RaiseLevelSoundPos();
    const float target = seconds * 1000.0f;
    for (;;) {
        // A wait for a time the narration never reaches ends when the sound stops,
        // unless the user holds the lecture at the panel.
        const bool go = NarrationPlaying() || (FR_Menu().Visible() && e.SuppressInteractive == 0);
        if (!go)
            return;
        const float clock = e.LectureTimeOffset + static_cast<float>(playerPosition());
        if (!(target > clock))
            break;
        plat::DoEvents();
        plat::Sleep(5);
    }
    RaiseLevelSoundPos();
}

namespace {
// Handler of FR_R1.Timer1: the timed pause has run out, the narration goes on.
void ResumeTimerTick()
{
    const script::EngineState &e = script::engine();
    plat::Timer &t = ResumeTimer();
    t.setInterval(0);
    t.setEnabled(false);
    if (e.LectureOnHold != 0 || e.SuppressInteractive != 0)
        return;
    const script::CallLevelEntry &lv = e.level();
    if (lv.LevelSoundPos <= 0)
        return;

    plat::FxSnd &p = NarrationPlayer();
    if (p.prop(SndProp::FileName).toString() != lv.LevelSoundFile) {
        p.setProp(SndProp::FileName, lv.LevelSoundFile);
        p.command(MediaCmd::Open);
        p.setProp(SndProp::StartPosition, lv.LevelSoundPos);
        p.command(MediaCmd::PlayFrom);
    } else if (!NarrationPlaying()) {
        p.command(MediaCmd::Open);
        p.setProp(SndProp::StartPosition, lv.LevelSoundPos);
        p.command(MediaCmd::PlayFrom);
        plat::DoEvents();
    }
    script::ReleaseLecture();
}

// Handler of the status event of FR_R1.FXSnd1: playing has stopped.
void FXSnd1_StatusChange()
{
    if (NarrationPlaying())
        return;
    plat::FxSnd &p = NarrationPlayer();
    plat::Timer &t = ResumeTimer();
    t.setInterval(0);
    t.setEnabled(false);
    RaiseLevelSoundPos();
    p.command(MediaCmd::Close);
    p.setProp(SndProp::FileName, QString());
}
} // namespace

void RestoreSoundVolume(int32_t volume) { NarrationPlayer().setProp(SndProp::Volume, static_cast<double>(volume)); }

} // namespace lecture
