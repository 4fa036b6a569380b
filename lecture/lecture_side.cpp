// The lecture's share of the interpreter's call levels and replay: the players and screens
// that script/lecture_side.h names, driven as the interpreter decided.
#include "script/lecture_side.h"

#include "lecture/fr_avi.h"
#include "lecture/fr_menu.h"
#include "lecture/panel.h"

#include "platform/forms/screen.h"
#include "platform/media/fxsnd.h"
#include "platform/media/fxvid.h"
#include "shell/fr_r1.h"
#include "lecture/fr_photo.h"
#include "services/stage_services.h"

#include <algorithm>
#include <cmath>

namespace {

// The video window's player; a window never loaded holds no clip.
plat::FxVid *clipPlayer()
{
    FR_AviForm *avi = FR_AviIfLoaded();
    return avi ? avi->Video : nullptr;
}

int32_t propLong(const QVariant &v) { return static_cast<int32_t>(std::llround(v.toDouble())); }

void closeNarration(plat::FxSnd &snd)
{
    snd.setProp(plat::SndProp::Command, static_cast<int>(plat::MediaCmd::Close));
    snd.setProp(plat::SndProp::FileName, QString());
}

} // namespace

void ShowBusyPointer(bool busy) { plat::Screen::setMousePointer(busy ? 11 : 0); }

void SaveLevelMedia(CallLevelEntry &caller)
{
    plat::FxSnd &snd = *FR_R1().FXSnd1;
    if (!snd.prop(plat::SndProp::FileName).toString().isEmpty()) {
        const int32_t pos = std::max(propLong(snd.prop(plat::SndProp::Position)),
                                     propLong(snd.prop(plat::SndProp::StartPosition)));
        caller.LevelSoundPos = std::max(caller.LevelSoundPos, pos);
        closeNarration(snd);
    }
    if (plat::FxVid *video = clipPlayer()) {
        const int32_t start = propLong(video->prop(plat::VidProp::StartPosition));
        const int32_t pos = propLong(video->prop(plat::VidProp::Position));
        caller.VideoPosition = start < pos ? pos : start;
        caller.VideoFile = video->prop(plat::VidProp::FileName).toString();
    }
}

double RestoreLevelMedia(const LevelReturn &r)
{
    plat::FxSnd &snd = *FR_R1().FXSnd1;
    closeNarration(snd);

    if (r.calledLevel) {
        FR_PhotoForm &photo = FR_Photo();
        for (int i = 1; i <= 48; ++i)
            photo.T[static_cast<size_t>(i)]->setProp(plat::FxProp::PicturePlacement, 9);
    } else {
        stage().ClearTextLines();
    }

    FR_Photo().setEnabled(false);
    snd.setProp(plat::SndProp::FileName, r.narrationFile);
    snd.setProp(plat::SndProp::StartPosition, r.narrationStart);
    if (!r.narrationFile.isEmpty())
        snd.setProp(plat::SndProp::Command, static_cast<int>(plat::MediaCmd::Open));

    plat::FxVid *video = r.clipFile.isEmpty() ? clipPlayer() : FR_Avi().Video;
    if (!video)
        return 0;
    video->setProp(plat::VidProp::FileName, r.clipFile);
    video->setProp(plat::VidProp::StartPosition, r.clipStart);
    return video->prop(plat::VidProp::StartPosition).toDouble();
}

void MarkPanelShown() { FR_Menu().setTag(kPanelShown); }

void EnableLectureScreen() { FR_Photo().setEnabled(true); }

void LectureBeep() { plat::Beep(); }
