#include "lecture/narration.h"

#include "lecture/fr_menu.h"
#include "lecture/lecture_clock.h"
#include "lecture/seek.h"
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
#include "lecture/fr_photo.h"

#include <cmath>

namespace lecture {

namespace {
void FXSnd1_StatusChange();
void ResumeTimerTick();

using plat::MediaCmd;
using plat::SndProp;

// Whole milliseconds as the player's Long properties take them: halves to even.
int32_t wholeMs(double ms) { return plat::toInt32(ms); }

// The lecture screen takes no clicks while the narration is being restarted.
void setLectureScreenEnabled(bool on)
{
    if (FR_PhotoLoaded())
        FR_Photo().setEnabled(on);
}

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

void RaiseLevelSoundPos() { script::RaiseLevelSoundPos(playerPosition()); }

void PlayWav(const QString &path, float start, int16_t flags)
{
    const script::EngineState &e = script::engine();
    plat::FxSnd &p = NarrationPlayer();

    setLectureScreenEnabled(false);
    plat::Screen::setMousePointer(plat::vbDefault);
    if (shell::state().SoundVolume == 0)
        script::SetLevelResult(0);

    if (!p.prop(SndProp::FileName).toString().isEmpty()) {
        p.setProp(SndProp::StatusNotify, false);
        p.command(MediaCmd::Stop);
        p.command(MediaCmd::Close);
        if (!path.isEmpty())
            p.setProp(SndProp::FileName, QString());
        plat::DoEvents();
    }

    if (start == 0) {
        // A narration from its beginning starts the level's clock afresh.
        script::SetLevelClipIndex(0);
        script::ClearLectureClips();
        script::SetLectureTimeOffset(0);
        MeasureLectureVideos();
    }
    if (start < 0.01f)
        script::SetLectureTimeOffset(0);
    plat::Screen::setMousePointer(plat::vbDefault);

    if (p.prop(SndProp::VolumeAvailable).toBool())
        p.setProp(SndProp::Volume, NarrationVolume(script::playerSettings().ScriptVolume, shell::state().SoundVolume));
    p.setProp(SndProp::Loop, flags);
    if (!path.isEmpty())
        p.setProp(SndProp::FileName, path);

    // A file that cannot be opened, positioned or played: the message, and the lecture
    // goes on with the level's saved narration as it was.
    bool ok = p.command(MediaCmd::Open);
    if (ok) {
        p.setProp(SndProp::StartPosition, wholeMs(start * 1000.0f - e.LectureTimeOffset));
        if (e.level().LevelSoundFile.isEmpty())
            script::SetLevelSoundFile(p.prop(SndProp::FileName).toString());
        const int32_t from = p.prop(SndProp::StartPosition).toInt();
        if (from > 0)
            script::SetLevelSoundPos(from);
        plat::DoEvents();
        if (e.level().LectureLength == 0)
            MeasureLectureVideos();
        ok = p.command(MediaCmd::PlayFrom);
        if (ok && flags != -1)
            p.setProp(SndProp::StatusNotify, true);
    }
    if (!ok) {
        plat::MsgBox(QStringLiteral("Ошибка проигрывателя звука."), plat::vbOKOnly);
        setLectureScreenEnabled(true);
        return;
    }
    plat::DoEvents();
    plat::DoEvents();
    script::ReleaseLecture();
    setLectureScreenEnabled(true);
}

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
