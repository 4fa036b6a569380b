#include "lecture/pause.h"

#include "lecture/fr_menu.h"
#include "lecture/idle.h"
#include "lecture/lecture_clock.h"
#include "lecture/narration.h"
#include "lecture/panel.h"
#include "lecture/writable_state.h"
#include "script/dispatcher.h"
#include "lecture/video.h"
#include "script/engine_state.h"

#include "platform/forms/screen.h"
#include "platform/forms/vb.h"
#include "platform/fx/fxlabel.h"
#include "platform/media/fxsnd.h"
#include "platform/media/fxvid.h"
#include "platform/runtime/messages.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/trace.h"
#include "shell/delay.h"
#include "shell/state.h"
#include "lecture/fr_photo.h"
#include "services/stage_services.h"

#include <cmath>

namespace lecture {

namespace {
QString LongPauseMessage(float seconds);

using plat::MediaCmd;
using plat::SndProp;
using plat::VidProp;

constexpr float kLongestPause = 65; // seconds one Pause command may hold

void call(const std::function<void()> &f)
{
    if (f)
        f();
}

// Idle counting starts afresh: the time of day of the last user activity is now.
void restartIdle() { idleState().IdleSince = plat::runtime().secondsSinceMidnight(); }

bool legendBelongsOnScreen()
{
    const plat::Form *leg = lectureNeighbours().legendWindow;
    return leg && leg->Tag() == QLatin1String("-1");
}

void showLegendInFront()
{
    plat::Form *leg = lectureNeighbours().legendWindow;
    leg->Show();
    leg->ZOrder(0);
}

bool clipWindowVisible()
{
    const plat::Form *w = lectureNeighbours().clipWindow;
    return w && w->Visible();
}

void bringPhotoToFront()
{
    if (FR_PhotoLoaded())
        FR_Photo().ZOrder(0);
}

// Pause, then stop and close the narration, keeping the furthest position reached.
void holdNarration()
{
    plat::FxSnd &p = NarrationPlayer();
    p.command(MediaCmd::Pause);
    RaiseLevelSoundPos();
    p.command(MediaCmd::Stop);
    p.command(MediaCmd::Close);
}

// Step of a timed pause: the narration goes silent and the resume timer is armed.
void timedPause(float seconds)
{
    const script::EngineState &e = script::engine();
    plat::FxSnd &p = NarrationPlayer();
    p.setProp(SndProp::StatusNotify, false);
    if (NarrationPlaying()) {
        p.command(MediaCmd::Pause);
        plat::DoEvents();
        const int32_t pos = p.prop(SndProp::Position).toInt();
        if (pos > e.level().LevelSoundPos)
            script::SetLevelSoundPos(pos);
        else if (pos == 0)
            script::SetLevelSoundPos(1); // something to resume from
        p.command(MediaCmd::Stop);
        p.command(MediaCmd::Close);
    }
    if (e.level().LevelSoundPos <= 0) {
        shell::Delay(seconds); // no narration at this level: a plain wait
        return;
    }
    plat::DoEvents();
    script::HoldLecture();
    if (seconds > kLongestPause) {
        plat::MsgBox(LongPauseMessage(seconds), plat::vbOKOnly);
        seconds = kLongestPause;
    }
    plat::Timer &t = ResumeTimer();
    t.setInterval(static_cast<int>(std::nearbyint(seconds * 1000.0f)));
    t.setEnabled(true);
    script::ReleaseLecture();
    p.setProp(SndProp::StatusNotify, true);
}

// Stops what plays before the panel shows. False: nothing to pause (a seek is pending or
// the lecture already waits for the user).
bool stopForUser()
{
    const script::EngineState &e = script::engine();
    plat::FxVid *clip = lectureNeighbours().clipPlayer;
    if (NarrationPlaying()) {
        holdNarration();
        if (ClipLoaded()) {
            CloseClip();
            HideClipWindow();
        }
    } else if (ClipPlaying()) {
        if (clip->prop(VidProp::NotifySwitch).toBool()) {
            clip->setProp(VidProp::NotifySwitch, false);
            clip->command(MediaCmd::Stop); // stays loaded: the lecture clip goes on later
        } else {
            clip->command(MediaCmd::Stop);
            clip->command(MediaCmd::Close);
        }
    } else {
        if (e.SeekTarget > 0 || e.LectureOnHold != 0)
            return false;
        if (ClipLoaded())
            CloseClip();
    }
    return true;
}

// Waits at the panel until the user leaves it (its Tag is no longer "-1").
void waitAtPanel()
{
    const script::EngineState &e = script::engine();
    const LectureNeighbours &n = lectureNeighbours();
    NarrationPlayer().setProp(SndProp::StatusNotify, false);
    script::HoldLecture();
    ShowControlPanel();

    // The captions prepared since the last pause come into view with their effects.
    if (FR_PhotoLoaded()) {
        for (size_t i = 1; i <= 9; ++i) {
            plat::FxLabel &caption = FR_Photo().Podpis(i);
            if (caption.Caption().isEmpty())
                continue;
            caption.setProp(plat::FxProp::DrawSwitch, false);
            caption.setVisible(false);
            caption.ZOrder(0);
            caption.setProp(plat::FxProp::DrawSwitch, true);
            caption.setProp(plat::FxProp::Notify, true);
            caption.setVisible(true);
            plat::DoEvents();
        }
    }

    stage::services().SetLabelsRunState(true);
    bringPhotoToFront();
    FR_Menu().ZOrder(0);
    if (legendBelongsOnScreen())
        showLegendInFront();
    if (clipWindowVisible()) {
        if (ClipLoaded())
            n.clipWindow->ZOrder(0);
        else
            n.clipWindow->Hide();
    }

    stage::setPictureAborted(true);
    stage::services().UnloadPictureViewer();
    plat::DoEvents();
    restartIdle();
    plat::Screen::setMousePointer(plat::vbDefault);

    FR_MenuForm &menu = FR_Menu();
    while (menu.Tag() == QLatin1String("-1")) {
        plat::DoEvents();
        if (menu.Visible()) {
            if (plat::Screen::MousePointer() != plat::vbDefault)
                plat::Screen::setMousePointer(plat::vbDefault);
            if (idleState().IdleSince == 0)
                restartIdle();
            CheckIdle();
        } else {
            // Minimised by the user: the panel comes back unless the demo runs.
            restartIdle();
            if (menu.Enabled() && e.IdleDemo == 0)
                menu.Show();
        }
        plat::DoEvents();
        plat::Sleep(5);
    }
    EndIdle();
}

// The end of a lecture in place of a pause: everything stops, the level ends.
void endLecture()
{
    plat::FxVid *clip = lectureNeighbours().clipPlayer;
    if (clip)
        clip->setProp(VidProp::Effect, 0);
    plat::FxSnd &p = NarrationPlayer();
    p.command(MediaCmd::Stop);
    p.command(MediaCmd::Close);
    p.setProp(SndProp::FileName, QString());
    if (ClipLoaded())
        CloseClip();
    script::ExecCommand(QStringLiteral("End"));
}

void leavePause()
{
    bringPhotoToFront();
    plat::DoEvents();
    stage::services().SetLabelsRunState(false);
    plat::Form *leg = lectureNeighbours().legendWindow;
    if (leg && leg->Visible())
        leg->Hide();
    FR_Menu().Hide();
}

void stopped()
{
    plat::FxVid *clip = lectureNeighbours().clipPlayer;
    if (ClipLoaded()) {
        clip->command(MediaCmd::Close);
        clip->setProp(VidProp::FileName, QString());
        clip->setProp(VidProp::NotifySwitch, false);
    }
    plat::FxSnd &p = NarrationPlayer();
    if (!p.prop(SndProp::FileName).toString().isEmpty()) {
        p.command(MediaCmd::Close);
        p.setProp(SndProp::FileName, QString());
    }
    HideClipWindow();
    script::SetLevelResult(0);
    plat::DoEvents();
}

// Shows the lecture clip again and lets it play on.
void resumeClip(MediaCmd how)
{
    const LectureNeighbours &n = lectureNeighbours();
    if (n.clipWindow) {
        n.clipWindow->Show();
        n.clipWindow->ZOrder(0);
    }
    call(n.setVideoInterval);
    plat::DoEvents();
    n.clipPlayer->command(how);
    plat::DoEvents();
    n.clipPlayer->setProp(VidProp::NotifySwitch, true);
    script::ReleaseLecture();
}

void requestSeek()
{
    script::SetSuppressInteractive(true);
    plat::Screen::setMousePointer(plat::vbHourglass);
    if (script::engine().SeekTarget <= 0)
        script::SetSeekTarget(0.0001f);
    if (clipWindowVisible())
        PlayVideo(QString(), QStringLiteral("0"), QStringLiteral("0"), 0, 0, 0, 0);
    plat::DoEvents();
}

// Continue from the panel: resume where the lecture stood, or ask for a seek.
void continueLecture()
{
    const script::EngineState &e = script::engine();
    const script::CallLevelEntry &lv = e.level();
    plat::FxSnd &p = NarrationPlayer();
    if (shell::state().SoundVolume == 0)
        script::SetLevelResult(0);
    p.setProp(SndProp::FileName, lv.LevelSoundFile);
    if (!lv.LevelSoundFile.isEmpty()) {
        p.command(MediaCmd::Open);
        p.setProp(SndProp::StartPosition, lv.LevelSoundPos);
    }
    const bool lectureClip = ClipLoaded() && CurrentClipMode() == 0;
    if (e.SliderTime != e.PanelStartTime) {
        script::SetSeekTarget(static_cast<float>(e.SliderTime));
        if (e.ZeroPauseActive || lectureClip) {
            const int idx = std::clamp<int>(lv.LevelClipIndex, 0, script::CallLevelEntry::kMaxClips - 1);
            const script::VideoClipRecord &rec = lv.VideoTimeline[idx];
            const double offset = std::nearbyint(e.SeekTarget * 1000.0 - rec.start);
            if (lectureNeighbours().clipPlayer && offset >= 0 && offset < rec.length) {
                // The target lies inside the current clip: it restarts there.
                lectureNeighbours().clipPlayer->setProp(VidProp::StartPosition, offset);
                if (e.SliderTime > e.PanelStartTime)
                    script::SetLevelResult(0);
                resumeClip(MediaCmd::PlayFrom);
                script::SetSeekTarget(0);
                return;
            }
        }
    } else if (e.ZeroPauseActive || lectureClip) {
        if (lectureClip) {
            resumeClip(MediaCmd::Play);
            return;
        }
        if (!lv.LevelSoundFile.isEmpty()) {
            p.command(MediaCmd::PlayFrom);
            plat::DoEvents();
            p.setProp(SndProp::StatusNotify, true);
            script::ReleaseLecture();
            return;
        }
    } else {
        // A click pause re-enters the lecture one second before where it stood.
        script::SetSeekTarget(static_cast<float>(e.SliderTime - 1));
    }
    requestSeek();
}

// The message of a timed pause beyond 65 seconds.
QString LongPauseMessage(float seconds)
{
    return QStringLiteral("Слишком большая пауза (") + QString::number(seconds)
           + QStringLiteral(") Паузы большие 65 секунд надо набирать несколькими командами Pause.");
}
} // namespace

void PauseLecture(float seconds)
{
    plat::trace(plat::TraceTopic::Waits, QStringLiteral("pause ") + QString::number(seconds));
    const script::EngineState &e = script::engine();
    const LectureNeighbours &n = lectureNeighbours();
    if ((seconds == 0 && e.ClickMode == 1) || e.SuppressInteractive != 0)
        return;
    EndIdle();

    // A pending resume: with a Time mark it is let run out, else it is dropped.
    plat::Timer &t = ResumeTimer();
    if (t.enabled()) {
        if (e.TimeMark != 0) {
            while (t.enabled()) {
                plat::DoEvents();
                plat::Sleep(5);
            }
            script::ClearTimeMark();
        } else {
            t.setEnabled(false);
        }
    }

    const bool ending = seconds == 0 && (e.ClickMode == 2 || e.IdleDemo > 0);
    if (ending) {
        endLecture();
    } else {
        if (e.TimeMark > 0) {
            WaitSoundTime(e.TimeMark);
            script::ClearTimeMark();
            if (e.LectureOnHold != 0)
                return;
        }
        FR_MenuForm &menu = FR_Menu();
        if (menu.Visible()) {
            if (legendBelongsOnScreen())
                showLegendInFront();
            if (clipWindowVisible())
                n.clipWindow->ZOrder(0);
            menu.ZOrder(0);
        }
        if (seconds > 0) {
            timedPause(seconds);
            return;
        }
        if (seconds < 0)
            return; // a negative gap is no pause at all, and not one for the user either
        if (!stopForUser())
            return;
        waitAtPanel();
    }

    leavePause();
    if (FR_Menu().Tag() == QLatin1String("99"))
        stopped();
    else
        continueLecture();
    script::ReleaseLecture();
    plat::DoEvents();
}

} // namespace lecture
