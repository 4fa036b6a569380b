/*
 * Restarts the level's narration at a given lecture time on the shared sound player. The old sound
 * is closed first, then the lecture clock is reset if needed, and only then is the file opened,
 * positioned and played, because the position depends on the clock's offset. Success releases the
 * lecture; failure shows a message instead.
 */
#include "lecture/narration_start.h"

#include "lecture/narration.h"
#include "lecture/seek.h"
#include "script/engine_state.h"
#include "script/player_style.h"

#include "platform/forms/screen.h"
#include "platform/forms/vb.h"
#include "platform/media/fxsnd.h"
#include "platform/runtime/messages.h"
#include "platform/runtime/runtime.h"
#include "platform/text/text.h"
#include "shell/state.h"
#include "lecture/fr_photo.h"

namespace lecture {

using plat::MediaCmd;
using plat::SndProp;

namespace {

// The lecture screen takes no clicks while the narration is being restarted.
void setLectureScreenEnabled(bool on)
{
    if (FR_PhotoLoaded())
        FR_Photo().setEnabled(on);
}

} // namespace

void PlayWav(const QString &path, float start, int16_t flags)
{
    const script::EngineState &e = script::engine();
    plat::FxSnd &p = NarrationPlayer();

    setLectureScreenEnabled(false);
    plat::Screen::setMousePointer(plat::vbDefault);
    if (shell::state().SoundVolume == 0)
        script::SetLevelResult(0);

    if (!p.prop(SndProp::FileName).toString().isEmpty()) {
        // Notification goes off before Stop, otherwise the status handler could take this stop for
        // the narration's end and raise the saved position.
        p.setProp(SndProp::StatusNotify, false);
        p.command(MediaCmd::Stop);
        p.command(MediaCmd::Close);
        // An empty path replays the loaded file, so its name must survive.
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
    // A start such as 0.005 clears the offset but keeps the clips.
    if (start < 0.01f)
        script::SetLectureTimeOffset(0);
    plat::Screen::setMousePointer(plat::vbDefault);

    // For example, script volume 50 and user volume 80 give 26214.
    if (p.prop(SndProp::VolumeAvailable).toBool())
        p.setProp(SndProp::Volume, NarrationVolume(script::playerSettings().ScriptVolume, shell::state().SoundVolume));
    p.setProp(SndProp::Loop, flags);
    if (!path.isEmpty())
        p.setProp(SndProp::FileName, path);

    // A file that cannot be opened, positioned or played: the message, and the lecture
    // goes on with the level's saved narration as it was.
    bool ok = p.command(MediaCmd::Open);
    if (ok) {
        // Lecture time becomes a position in the file: start 12.5 with offset 4000 gives 8500 ms.
        p.setProp(SndProp::StartPosition, plat::toInt32(start * 1000.0f - e.LectureTimeOffset));
        if (e.level().LevelSoundFile.isEmpty())
            script::SetLevelSoundFile(p.prop(SndProp::FileName).toString());
        const int32_t from = p.prop(SndProp::StartPosition).toInt();
        if (from > 0)
            script::SetLevelSoundPos(from);
        plat::DoEvents();
        // Measuring reads the narration's length from the player, hence after Open.
        if (e.level().LectureLength == 0)
            MeasureLectureVideos();
        ok = p.command(MediaCmd::PlayFrom);
        // With flags -1 the end-of-playing notice is not switched on.
        if (ok && flags != -1)
            p.setProp(SndProp::StatusNotify, true);
    }
    if (!ok) {
        plat::MsgBox(QStringLiteral("Ошибка проигрывателя звука."), plat::vbOKOnly);
        // This early return must enable the screen itself, or it would stay deaf to clicks.
        setLectureScreenEnabled(true);
        return;
    }
    plat::DoEvents();
    plat::DoEvents();
    script::ReleaseLecture();
    setLectureScreenEnabled(true);
}

} // namespace lecture
