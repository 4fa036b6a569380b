#include "lecture/video.h"

#include "lecture/fr_avi.h"
#include "lecture/fr_menu.h"
#include "platform/files/paths.h"
#include "platform/forms/screen.h"
#include "platform/forms/vb.h"
#include "platform/media/fxsnd.h"
#include "platform/media/fxvid.h"
#include "platform/runtime/messages.h"
#include "platform/text/text.h"
#include "lecture/narration.h"
#include "script/engine_state.h"
#include "script/player_style.h"
#include "shell/folders.h"
#include "shell/fr_r1.h"
#include "shell/state.h"
#include "lecture/fr_photo.h"
#include "services/stage_services.h"

#include <cmath>

namespace lecture {

using plat::FxProp;
using plat::MediaCmd;
using plat::SndProp;
using plat::VidProp;

namespace {

bool hasFile(const plat::FxVid &v) { return !v.prop(VidProp::FileName).toString().isEmpty(); }

// Stops the poll and closes the player's clip, dropping the window's snapshot.
void closeClip(FR_AviForm &avi)
{
    avi.Video->setProp(VidProp::NotifySwitch, false);
    avi.Timer1->setEnabled(false);
    avi.Video->command(MediaCmd::Close);
    avi.Video->setProp(VidProp::FileName, QString());
    avi.FXLabel1->setProp(FxProp::CaptureState, 2);
}

// A step of the clip that failed is reported once per Video, and the clip goes on: a
// clip that cannot be opened still gets its window, and its end still comes. A step cut
// short because the clip was closed meanwhile (a click on the test window as its
// reaction clip starts, a stop key) is no failure of the clip.
class StepErrors {
public:
    StepErrors(const QString &file, const plat::FxVid &video) : m_file(file), m_video(video) {}
    void check(bool ok)
    {
        if (ok || m_shown || !hasFile(m_video))
            return;
        m_shown = true;
        plat::MsgBox(QStringLiteral("Error Video ") + plat::shownPath(m_file), plat::vbOKOnly);
    }

private:
    QString m_file;
    const plat::FxVid &m_video;
    bool m_shown = false;
};

// A clip whose place lies above or left of the screen comes down or right onto it: the
// reaction clips of the tests stand 20 design pixels above the picture frame, which on
// most screens starts at the screen's top, and a part of the clip was lost.
void keepOnScreen(FR_AviForm &avi)
{
    if (avi.Top() < 0)
        avi.setTop(0);
    if (avi.Left() < 0)
        avi.setLeft(0);
}

// An empty file name closes the clip and its window.
void closeVideo(FR_AviForm &avi)
{
    plat::FxVid &video = *avi.Video;
    video.setProp(VidProp::NotifySwitch, false);
    avi.Hide();
    avi.Timer1->setEnabled(false);
    if (hasFile(video)) {
        video.command(MediaCmd::Close);
        video.setProp(VidProp::FileName, QString());
    }
    avi.FXLabel1->setProp(FxProp::CaptureState, 2);
}

// The previous clip: a finished one takes its window along; a side clip that still
// plays keeps the window up until it is replaced here. The lecture time (seconds) at
// which the new clip starts.
float closePreviousClip(FR_AviForm &avi, const plat::FxSnd &narration)
{
    const plat::FxVid &video = *avi.Video;
    if (avi.Visible() && !IsPlaying(&video)) {
        avi.Hide();
        avi.FXLabel1->setProp(FxProp::CaptureState, 2);
    }
    if (hasFile(video))
        closeClip(avi);

    float clipStart = 0; // seconds of lecture time
    if (narration.prop(SndProp::Position).toInt() > 0)
        clipStart = (script::engine().LectureTimeOffset + video.prop(VidProp::Position).toFloat()
                     + narration.prop(SndProp::Position).toFloat())
                    / 1000.0f;
    return clipStart;
}

// The clip's file, its opening effect and its frame.
void prepareClip(plat::FxVid &video, const QString &path, int16_t effect, int16_t speed)
{
    const script::PlayerStyle &style = script::playerStyle();
    const int scale = shell::state().ScaleFactor;
    video.setProp(VidProp::Prepare, 0);
    video.setProp(VidProp::FileName, path);
    video.setProp(VidProp::Effect, effect);
    video.setProp(VidProp::EffectSpeed, speed);
    video.setProp(VidProp::EffectGrain, style.Grain * scale);
    video.setProp(VidProp::Wand, style.Wand);
    video.setProp(VidProp::WandColor, style.WandColor);
    video.setProp(VidProp::WandWidth, style.WandWidth);
    const int b = style.BorderWidth;
    if (b > scale) {
        video.setProp(VidProp::FrameLight2, style.BorderColor1);
        video.setProp(VidProp::FrameShadow2, style.BorderColor2);
        video.setProp(VidProp::FrameLight, style.BorderColor1);
        video.setProp(VidProp::FrameShadow, style.BorderColor2);
        video.setProp(VidProp::FrameWidth, b / 2.0);
        video.setProp(VidProp::FrameWidth2, b / 2.0);
        video.setProp(VidProp::FrameStyle2, 1);
        video.setProp(VidProp::FrameStyle, 2);
    } else {
        video.setProp(VidProp::FrameStyle2, 0);
        video.setProp(VidProp::FrameStyle, 0);
    }
}

// Size: the clip enlarged k times, the frame keeping its width b. A clip stretched over
// the picture frame forgets its place (x and y cleared).
void sizeClip(FR_AviForm &avi, int k, QString &x, QString &y)
{
    const shell::ShellState &s = shell::state();
    plat::FxVid &video = *avi.Video;
    const int scale = s.ScaleFactor;
    const int b = script::playerStyle().BorderWidth;
    const double tpx = plat::Screen::TwipsPerPixelX();
    const double tpy = plat::Screen::TwipsPerPixelY();
    const int h = video.prop(VidProp::ClipHeight).toInt();
    const int w = video.prop(VidProp::ClipWidth).toInt();
    video.setHeight(tpy * (k * h - (2 * k - 2) * b));
    video.setWidth(tpx * (k * w - (2 * k - 2) * b));

    const plat::FxLabel &frame = FR_Photo().PicE(0);
    const bool frameOn = video.prop(VidProp::FrameStyle2).toInt() != 0;
    const bool stretch =
        s.DoubleVideo != 0
        && (frameOn ? static_cast<float>((video.Height() / tpy - 2.0 * b) / scale) == 240.0f : (h == 240 || h == 480));
    if (stretch) {
        video.setProp(VidProp::SizeMode, 2);
        video.setProp(VidProp::FrameStyle2, 0);
        video.setProp(VidProp::FrameStyle, 0);
        video.setTop(0);
        video.setLeft(0);
        avi.setHeight(frame.Height());
        video.setHeight(frame.Height());
        avi.setWidth(frame.Width());
        video.setWidth(frame.Width());
        avi.setTop(frame.Top());
        avi.setLeft(frame.Left());
        x.clear();
        y.clear();
    } else if ((h == 480 && w == 640) || (h == 960 && w == 1280)) {
        video.setTop(0);
        video.setLeft(0);
        avi.setHeight(tpy * h * k);
        avi.setWidth(tpx * w * k);
        stage::services().HideCaptions();
    } else {
        // The clip fills its window: a margin around it would show as a black band, since
        // the window lies over the stage without a frame of its own.
        video.setTop(0);
        video.setLeft(0);
        avi.setHeight(video.Height());
        avi.setWidth(video.Width());
    }
    video.setProp(VidProp::SizeMode, scale > 1 || s.DoubleVideo != 0 ? 2 : 0);
}

// The window at the place given in design pixels from the picture frame's corner, or centred.
void placeClip(FR_AviForm &avi, const QString &x, const QString &y, int16_t xi, int16_t yi)
{
    const plat::FxVid &video = *avi.Video;
    const plat::FxLabel &frame = FR_Photo().PicE(0);
    const int scale = shell::state().ScaleFactor;
    const double tpx = plat::Screen::TwipsPerPixelX();
    const double tpy = plat::Screen::TwipsPerPixelY();
    if (x.isEmpty() && y.isEmpty()) {
        avi.setTop(frame.Top() + (frame.Height() - video.Height()) / 2);
        avi.setLeft(frame.Left() + (frame.Width() - video.Width()) / 2);
    } else {
        avi.setTop(frame.Top() + yi * tpy * scale);
        avi.setLeft(frame.Left() + xi * tpx * scale);
    }
    // The clip itself, not the window, lands on the place computed.
    avi.setTop(avi.Top() - video.Top());
    avi.setLeft(avi.Left() - video.Left());
    keepOnScreen(avi);
}

// A clip that holds the lecture: the narration runs on to the clip's start, then stops
// and keeps its place. False when the clip was closed meanwhile.
bool takeOverFromNarration(plat::FxVid &video, plat::FxSnd &narration, float clipStart)
{
    const script::EngineState &e = script::engine();
    plat::Timer &resume = *shell::FR_R1().Timer1;
    if (resume.enabled()) {
        resume.setEnabled(false);
        resume.setInterval(1);
    }
    if (e.TimeMark > 0) {
        WaitSoundTime(e.TimeMark);
        script::ClearTimeMark();
    } else {
        // The narration runs on until the lecture clock is just past the clip's start.
        WaitSoundTime(clipStart + 0.1f);
    }
    if (!hasFile(video))
        return false; // closed meanwhile
    narration.setProp(SndProp::StatusNotify, false);
    narration.command(MediaCmd::Pause);
    script::RaiseLevelSoundPos(narration.prop(SndProp::Position).toInt());
    plat::DoEvents();
    narration.command(MediaCmd::Stop);
    narration.command(MediaCmd::Close);
    narration.setProp(SndProp::FileName, QString());
    video.setProp(VidProp::SideClip, false);
    plat::DoEvents();
    return true;
}

// The wait ends only when the clip is closed: by its end (Video_Notify), a stop key,
// the user's pause, a seek, another Video run by a link or an exercise window.
void waitForClipEnd(FR_AviForm &avi)
{
    const plat::FxVid &video = *avi.Video;
    avi.Timer1->setEnabled(true);
    while (hasFile(video)) {
        plat::DoEvents();
        if (FR_Menu().Visible() && plat::Screen::MousePointer() != plat::vbDefault)
            plat::Screen::setMousePointer(plat::vbDefault);
        plat::DoEvents();
        plat::Sleep(5);
    }
}

// The lecture's narration goes on where the clip took over.
void resumeNarration(const FR_AviForm &avi, plat::FxSnd &narration)
{
    const script::EngineState &e = script::engine();
    const script::CallLevelEntry &level = e.level();
    if (level.LevelSoundFile.isEmpty() || !avi.Visible() || e.SuppressInteractive != 0)
        return;
    if (narration.prop(SndProp::VolumeAvailable).toBool())
        narration.setProp(SndProp::Volume, narration.prop(SndProp::Volume));
    narration.setProp(SndProp::FileName, level.LevelSoundFile);
    narration.command(MediaCmd::Open);
    narration.setProp(SndProp::StartPosition, level.LevelSoundPos);
    FR_Photo().ZOrder(0);
    narration.setProp(SndProp::StatusNotify, true);
    narration.command(MediaCmd::PlayFrom);
    script::ReleaseLecture();
}

// The scale a clip is sized at: a clip of an "\X4\" folder, with the pictures' first
// variant, takes half the screen's scale, halved to even (3 gives 2).
int clipScale(const QString &file, int scale)
{
    if (plat::upperCase(file).contains(QStringLiteral("\\X4\\")) && scale > 1 && stage::pictureVariant() == 1)
        return static_cast<int>(std::nearbyint(scale / 2.0));
    return scale;
}

// Lays the clip's window over the lecture, the picture under it caught first; false when
// the clip was closed meanwhile.
bool showClipWindow(FR_AviForm &avi)
{
    plat::FxVid &video = *avi.Video;
    stage::services().SetLabelsRunState(true);
    avi.FXLabel1->setWidth(avi.Width());
    avi.FXLabel1->setHeight(avi.Height());
    avi.FXLabel1->setProp(FxProp::CaptureState, 1);
    plat::DoEvents();
    if (!hasFile(video))
        return false;

    video.setProp(VidProp::NotifySwitch, false);
    avi.ZOrder(0);
    video.ZOrder(0);
    avi.Show();
    stage::services().SetLabelsRunState(false);
    return true;
}

} // namespace

void PlayVideo(const QString &file, const QString &x, const QString &y, int16_t effect, int16_t speed, int16_t mode,
               float start)
{
    QString xx = x;
    QString yy = y;
    PlayVideo(file, xx, yy, effect, speed, mode, start);
}

void PlayVideo(const QString &file, QString &x, QString &y, int16_t effect, int16_t speed, int16_t mode, float start)
{
    const script::EngineState &e = script::engine();
    const shell::ShellState &s = shell::state();

    plat::Screen::setMousePointer(plat::vbDefault);
    // Both empty: centred. One of them given: the other counts 0.
    const int16_t xi = plat::textToInt(x);
    const int16_t yi = plat::textToInt(y);
    script::SetClipMode(mode);

    FR_AviForm &avi = FR_Avi();
    plat::FxVid &video = *avi.Video;
    plat::FxSnd &narration = *shell::FR_R1().FXSnd1;

    if (file.isEmpty()) {
        closeVideo(avi);
        return;
    }
    StepErrors errors(file, video);

    const float clipStart = closePreviousClip(avi, narration);

    video.setProp(VidProp::SizeMode, 1);
    SetVideoInterval();
    video.setProp(VidProp::Mute, script::playerSettings().VideoMuted == 1);

    const QString path = stage::services().ResolveMediaPath(file, false);
    if (path.isEmpty() || !shell::FileExists(path)) {
        plat::MsgBox(QStringLiteral("Файл ") + plat::shownPath(file) + QStringLiteral(" не найден!"), plat::vbOKOnly);
        return;
    }
    prepareClip(video, path, effect, speed);
    errors.check(video.command(MediaCmd::Open));
    if (!hasFile(video))
        return; // closed while it opened: nothing left to show or to wait for

    sizeClip(avi, clipScale(file, s.ScaleFactor), x, y);
    placeClip(avi, x, y, xi, yi);

    bool notify = false;
    if (mode == 0) {
        if (!takeOverFromNarration(video, narration, clipStart))
            return;
        notify = true;
    } else {
        video.setProp(VidProp::SideClip, mode >= 2);
        if (e.TimeMark > 0) {
            WaitSoundTime(e.TimeMark);
            script::ClearTimeMark();
        }
    }
    if (narration.prop(SndProp::VolumeAvailable).toBool())
        video.setProp(VidProp::Volume,
                      static_cast<double>(script::playerSettings().ScriptVolume) * 65535.0 * s.SoundVolume / 10000.0);

    if (!showClipWindow(avi))
        return;
    if (start > 0) {
        video.setProp(VidProp::SeekPosition, static_cast<double>(start) * 1000.0);
        errors.check(video.command(MediaCmd::SeekTo));
    } else {
        video.setProp(VidProp::SeekPosition, 0);
    }
    errors.check(video.command(MediaCmd::Play));
    plat::DoEvents();
    video.setProp(VidProp::NotifySwitch, notify);
    if (mode != 0)
        return;

    waitForClipEnd(avi);
    resumeNarration(avi, narration);
}

} // namespace lecture
