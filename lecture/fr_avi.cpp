#include "lecture/fr_avi.h"

#include "lecture/lecture_clock.h"
#include "lecture/writable_state.h"
#include "platform/forms/screen.h"
#include "platform/media/fxsnd.h"
#include "platform/media/mediacore.h"
#include "platform/runtime/messages.h"
#include "script/dispatcher.h"
#include "script/engine_state.h"
#include "script/player_style.h"
#include "shell/state.h"
#include "lecture/fr_photo.h"

#include <QPointer>

namespace lecture {

using plat::FxProp;
using plat::MediaCmd;
using plat::VidProp;

namespace {
plat::FormSlot<FR_AviForm> g_avi;
constexpr int kPollMs = 30;
constexpr int kMaxLectureClips = 60;
} // namespace

std::function<void(int)> FR_AviForm::LectureClick = [](int button) { PassLectureClick(button); };
std::function<void(int)> FR_AviForm::LectureKeyDown = [](int keyCode) { PassLectureKey(keyCode); };

FR_AviForm &FR_Avi() { return g_avi.get(); }

FR_AviForm *FR_AviIfLoaded() { return g_avi.peek(); }

void UnloadVideoWindow() { g_avi.unload(); }

bool IsPlaying(const plat::FxVid *player) { return player && plat::isPlayingMode(player->mode()); }

bool IsPlaying(const plat::FxSnd *player) { return player && plat::isPlayingMode(player->mode()); }

void SetVideoInterval()
{
    FR_Avi().Video->setProp(VidProp::NotifyInterval, shell::state().SoundVolume != 0 ? 1000 : 3000);
}

FR_AviForm::FR_AviForm() : plat::Form(plat::Form::Hosted)
{
    setName(QStringLiteral("FR_Avi"));
    setBackColor(0);
    setVisible(false);
    setKeyPreview(true);
    setFontName(QStringLiteral("MS Sans Serif"));
    setFontSize(7.8);
    setFontBold(true);
    Move(2748, 3360, 7212, 6168);

    // The label first: the player lies above it.
    FXLabel1 = new plat::FxLabel(this);
    FXLabel1->setName(QStringLiteral("FXLabel1"));
    FXLabel1->Move(0, 0, 5835, 4065);
    Video = new plat::FxVid(this);
    Video->setObjectName(QStringLiteral("Video"));
    Video->Move(300, 300, 4725, 3195);
    Timer1 = new plat::Timer(this);
    Timer1->setInterval(kPollMs);
    Timer1->setEnabled(false);

    Video->onNotify = [this] {
        // A notification that comes late, after its clip was closed and the next one
        // opened, must not close the new clip before it plays: only the running lecture
        // clip (switch on) or a clip that has just ended by itself is the player's news.
        if (Video->prop(VidProp::NotifySwitch).toBool() || Video->prop(VidProp::NotifyValue).toInt() == 1)
            Video_Notify();
    };
    Video->onMouseDown = [this](int button, int shift, double x, double y) { ClipClick(button, shift, x, y); };
    Video->onActivated = [this] { ZOrder(0); };
    Timer1->onTick = [this] { ClipEndPoll(); };
    FXLabel1->onMouseDown = [](int button, int, double, double) {
        if (LectureClick)
            LectureClick(button);
    };
    onKeyDown = [](int &keyCode, int) {
        if (LectureKeyDown)
            LectureKeyDown(keyCode);
    };

    // The pauses, the lecture clock and the control panel reach the clip through these.
    LectureNeighbours &n = writableNeighbours();
    n.clipWindow = this;
    n.clipPlayer = Video;
    n.clipFrame = FXLabel1;
    n.clipMode = [] { return script::engine().ClipMode; };
    n.setVideoInterval = [] { SetVideoInterval(); };
}

FR_AviForm::~FR_AviForm()
{
    LectureNeighbours &n = writableNeighbours();
    if (n.clipWindow == this) {
        n.clipWindow = nullptr;
        n.clipPlayer = nullptr;
        n.clipFrame = nullptr;
    }
}

void FR_AviForm::Video_Notify()
{
    if (IsPlaying(Video))
        return;
    Timer1->setEnabled(false);
    if (Video->prop(VidProp::NotifySwitch).toBool()) {
        // The switch goes off before the count, so the poll and the notification,
        // whichever comes second, find nothing left to count.
        Video->setProp(VidProp::NotifySwitch, false);
        const script::CallLevelEntry &level = script::engine().level();
        if (Video->prop(VidProp::NotifyValue).toInt() == 1 && !level.LevelSoundFile.isEmpty()) {
            script::CountLectureClip();
            if (level.LevelClipIndex > kMaxLectureClips) {
                plat::MsgBox(QStringLiteral("Слишком много видео в одной лекции!"), plat::vbCritical);
                // Through the orderly way out, so the session end and a changed work are
                // not lost.
                script::QuitProgram();
            }
            const int index = level.LevelClipIndex - 1;
            if (index >= 0 && index < script::CallLevelEntry::kMaxClips)
                script::AddLectureTime(level.VideoTimeline[static_cast<size_t>(index)].length);
        }
    }
    Video->command(MediaCmd::Close);
    Video->setProp(VidProp::FileName, QString());
    FXLabel1->setProp(FxProp::CaptureState, 2);
}

void FR_AviForm::ClipEndPoll()
{
    if (IsPlaying(Video)) {
        WasPlaying = true;
        return;
    }
    const QPointer<FR_AviForm> self(this);
    plat::DoEvents();
    if (!self)
        return; // the pump unloaded the window
    if (Video->prop(VidProp::NotifySwitch).toBool() && WasPlaying)
        Video_Notify();
    WasPlaying = false;
}

namespace {
// Whether a clip counts as small, so that a click enlarges it to the picture frame:
// heightTwips is the player's height, frameOn whether it draws its frame (property 24),
// borderWidth the frame width in screen pixels, tppX the screen's twips per pixel.
bool ClipIsSmall(double heightTwips, bool frameOn, int borderWidth, int scale, double tppX, int16_t clipMode)
{
    const float h = static_cast<float>(heightTwips);
    const float p = static_cast<float>(tppX);
    const float b = static_cast<float>(borderWidth);
    const float s = static_cast<float>(scale);
    if (frameOn)
        return h - 2.0f * b * p == 240.0f * s * p;
    return (h == 240.0f * s * p || h == 260.0f * s * p) && clipMode == 0;
}
} // namespace

void FR_AviForm::ClipClick(int button, int, double, double)
{
    const script::EngineState &e = script::engine();
    const bool small = e.ClickMode != 2
                       && ClipIsSmall(Video->Height(), Video->prop(VidProp::FrameStyle2).toInt() != 0,
                                      script::playerStyle().BorderWidth, shell::state().ScaleFactor,
                                      plat::Screen::TwipsPerPixelX(), e.ClipMode);
    if (!small) {
        if (LectureClick)
            LectureClick(button);
        return;
    }
    Video->setProp(VidProp::SizeMode, 2);
    Video->setProp(VidProp::FrameStyle2, 0);
    Video->setProp(VidProp::FrameStyle, 0);
    Video->setTop(0);
    Video->setLeft(0);
    const plat::FxLabel &frame = FR_Photo().PicE(0);
    setHeight(frame.Height());
    Video->setHeight(Height());
    setWidth(frame.Width());
    Video->setWidth(Width());
    setTop(frame.Top());
    setLeft(frame.Left());
}

} // namespace lecture
