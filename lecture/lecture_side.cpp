// The lecture's share of the interpreter's call levels and replay: the players and screens
// that lecture/lecture_side.h names, driven as the interpreter decided; and the lecture
// behind lecture::services(), registered as the library loads.
#include "lecture/lecture_side.h"

#include "lecture/choice.h"
#include "lecture/fr_avi.h"
#include "lecture/fr_menu.h"
#include "lecture/narration.h"
#include "lecture/narration_start.h"
#include "lecture/panel.h"
#include "lecture/pause.h"
#include "lecture/seek.h"
#include "lecture/video.h"

#include "platform/forms/screen.h"
#include "platform/forms/vb.h"
#include "platform/media/fxsnd.h"
#include "platform/media/fxvid.h"
#include "shell/fr_r1.h"
#include "lecture/fr_photo.h"
#include "platform/state/program_state.h"
#include "services/stage_services.h"

#include <algorithm>
#include <cmath>

namespace lecture {

namespace {

// The video window's player; a window never loaded holds no clip.
plat::FxVid *clipPlayer()
{
    FR_AviForm *avi = FR_AviIfLoaded();
    return avi ? avi->Video : nullptr;
}

// Rounds to the nearest whole number, halves away from zero: 1234.5 gives 1235.
int32_t propLong(const QVariant &v) { return static_cast<int32_t>(std::llround(v.toDouble())); }

void closeNarration(plat::FxSnd &snd)
{
    snd.setProp(plat::SndProp::Command, static_cast<int>(plat::MediaCmd::Close));
    snd.setProp(plat::SndProp::FileName, QString());
}

} // namespace

void ShowBusyPointer(bool busy) { plat::Screen::setMousePointer(busy ? plat::vbHourglass : plat::vbDefault); }

// The arguments keep the caller's values where there is nothing to save: soundPos is only ever
// raised, and the two video values are overwritten only when the video window is loaded. The
// narration is closed on the way, while the clip is only read and stays as it is.
void SaveLevelMedia(int32_t &soundPos, QString &videoFile, int32_t &videoPosition)
{
    plat::FxSnd &snd = *shell::FR_R1().FXSnd1;
    if (!snd.prop(plat::SndProp::FileName).toString().isEmpty()) {
        // The larger of the two counts, so a narration set to start at 30000 whose Position still
        // reads 0 is saved as 30000, not as 0. A soundPos of 12000 then becomes 30000, but one of
        // 45000 stays.
        const int32_t pos =
            std::max(propLong(snd.prop(plat::SndProp::Position)), propLong(snd.prop(plat::SndProp::StartPosition)));
        soundPos = std::max(soundPos, pos);
        // This empties the file name as well, so a second save in a row skips the block and keeps
        // the soundPos it was given.
        closeNarration(snd);
    }
    if (plat::FxVid *video = clipPlayer()) {
        const int32_t start = propLong(video->prop(plat::VidProp::StartPosition));
        const int32_t pos = propLong(video->prop(plat::VidProp::Position));
        videoPosition = start < pos ? pos : start;
        videoFile = video->prop(plat::VidProp::FileName).toString();
    }
}

// Puts the saved narration and clip back into their players without playing either: the narration
// is at most opened, the clip gets only its file name and start position. Returns the clip's start
// position, or 0 when there is no video window. The lecture screen is left disabled;
// EnableLectureScreen turns it on again.
double RestoreLevelMedia(const LevelReturn &r)
{
    plat::FxSnd &snd = *shell::FR_R1().FXSnd1;
    closeNarration(snd);

    // After a called level the text lines keep their contents and only their picture placement is
    // set; otherwise the stage clears them. T(0) is left out of the loop.
    if (r.calledLevel) {
        FR_PhotoForm &photo = FR_Photo();
        for (int i = 1; i <= 48; ++i)
            photo.TLine(i).setProp(plat::FxProp::PicturePlacement, 9);
    } else {
        stage::services().ClearTextLines();
    }

    FR_Photo().setEnabled(false);
    snd.setProp(plat::SndProp::FileName, r.narrationFile);
    snd.setProp(plat::SndProp::StartPosition, r.narrationStart);
    // With no narration to restore, the player stays closed with an empty name, though its start
    // position is still written.
    if (!r.narrationFile.isEmpty())
        snd.setProp(plat::SndProp::Command, static_cast<int>(plat::MediaCmd::Open));

    // FR_Avi() is asked for only when there is a clip to restore. Without one, a window already
    // loaded still gets the empty name, which drops its old clip from the clock, and a window not
    // loaded is left so.
    plat::FxVid *video = r.clipFile.isEmpty() ? clipPlayer() : FR_Avi().Video;
    if (!video)
        return 0;
    video->setProp(plat::VidProp::FileName, r.clipFile);
    video->setProp(plat::VidProp::StartPosition, r.clipStart);
    // Read back from the player rather than taken from r, so the caller gets the value the player
    // really holds.
    return video->prop(plat::VidProp::StartPosition).toDouble();
}

// Only the panel's tag changes; this call neither shows nor raises the panel.
void MarkPanelShown() { FR_Menu().setTag(kPanelShown); }

void EnableLectureScreen() { FR_Photo().setEnabled(true); }

void LectureBeep() { plat::Beep(); }

namespace {

// The lecture as the interpreter reaches it: each call goes to the function of the same name.
class LectureSide : public LectureServices {
public:
    // The lecture:: prefix is needed here and in the calls below: without it the name would find
    // the member itself, which would call itself without end.
    void ShowBusyPointer(bool busy) override { lecture::ShowBusyPointer(busy); }
    void SaveLevelMedia(int32_t &soundPos, QString &videoFile, int32_t &videoPosition) override
    {
        lecture::SaveLevelMedia(soundPos, videoFile, videoPosition);
    }
    double RestoreLevelMedia(const LevelReturn &r) override { return lecture::RestoreLevelMedia(r); }
    void MarkPanelShown() override { lecture::MarkPanelShown(); }
    void EnableLectureScreen() override { lecture::EnableLectureScreen(); }
    void PlayVideo(const QString &file, const QString &x, const QString &y, int16_t effect, int16_t speed, int16_t mode,
                   float start) override
    {
        lecture::PlayVideo(file, x, y, effect, speed, mode, start);
    }
    void PlayWav(const QString &path, float start, int16_t flags) override { lecture::PlayWav(path, start, flags); }
    void FlushNarrationResume() override { lecture::FlushNarrationResume(); }
    void WaitSoundTime(float seconds) override { lecture::WaitSoundTime(seconds); }
    void PauseLecture(float seconds) override { lecture::PauseLecture(seconds); }
    void AddSelectItem(const script::CommandArgs &args) override { lecture::AddSelectItem(args); }
    void RunTest(const script::CommandArgs &args) override { lecture::RunTest(args); }
    void RunQuestion(const script::CommandArgs &args) override { lecture::RunQuestion(args); }
    void ViewParagraph(const script::CommandArgs &args) override { lecture::ViewParagraph(args); }
    void RunTraining() override { lecture::RunTraining(); }
    void ShowAlbum(const script::CommandArgs &args) override { lecture::ShowAlbum(args); }
    void LectureBeep() override { lecture::LectureBeep(); }
    void RestoreSoundVolume(int32_t volume) override { lecture::RestoreSoundVolume(volume); }
    void UnloadVideoWindow() override { lecture::UnloadVideoWindow(); }
    void MeasureLectureVideos() override { lecture::MeasureLectureVideos(); }
    void SeekLecture() override { lecture::SeekLecture(); }
};

// The object holds no state and is made at the first call; every caller shares it.
LectureServices &lectureSide()
{
    static LectureSide side;
    return side;
}

// The comma expression exists to run the registration during static initialisation; the bool's
// value is always true and tells nothing about the outcome.
const bool g_registered = (plat::registerDefaultService<LectureServices>(lectureSide), true);

} // namespace

} // namespace lecture
