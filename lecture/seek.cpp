#include "lecture/seek.h"

#include "lecture/fr_avi.h"
#include "lecture/fr_menu.h"
#include "lecture/narration.h"
#include "platform/files/paths.h"
#include "script/arguments.h"
#include "script/call_levels.h"
#include "script/command_line.h"
#include "script/dispatcher.h"
#include "lecture/video.h"
#include "script/engine_state.h"
#include "script/line_filter.h"
#include "script/line_source.h"
#include "script/replay.h"

#include "platform/forms/screen.h"
#include "platform/forms/vb.h"
#include "platform/media/fxsnd.h"
#include "platform/media/fxvid.h"
#include "platform/runtime/messages.h"
#include "platform/runtime/runtime.h"
#include "platform/text/text.h"
#include "services/stage_services.h"

#include <cmath>

namespace lecture {

namespace {

using plat::MediaCmd;
using plat::SndProp;
using plat::VidProp;

// Lecture clips the scans count at most; one more is a fatal script error.
constexpr int kMaxLectureClips = 60;
// Goto lines one seek follows before it gives up and lands at the start.
constexpr int kMaxGotos = 50;
// A target in a clip's last second starts the clip this much before its end, so that the
// clip shows its last picture and ends at once (a seek to the very end is refused by
// some players).
constexpr float kClipTailMs = 20;

// A whole number of milliseconds, halves to even; beyond the 32-bit range (a 300-digit
// "Time") it is clamped, never undefined.
int32_t whole(double v) { return plat::toInt32(v); }

enum class LineKind { Other, Video, Mark, Goto };

LineKind kindOf(const QString &line)
{
    if (line.startsWith(QLatin1String("Video ")))
        return LineKind::Video;
    if (line.startsWith(QLatin1String("Time ")) || line.startsWith(QLatin1String("Wait ")))
        return LineKind::Mark;
    if (line.startsWith(QLatin1String("Goto ")))
        return LineKind::Goto;
    return LineKind::Other;
}

// The lecture time of a Time or Wait line in whole ms.
int32_t markMs(const QString &line) { return whole(script::argNumber(line.mid(5)) * 1000.0); }

bool hasScript(const script::CallLevelEntry &level)
{
    return script::engine().CallLevel >= 0 && level.ScriptHandle >= 0
           && level.ScriptHandle != script::kSingleCommandHandle;
}

// The running level's script reads again from its first line.
void rewind() { script::SetLevelReadPlace(0, 0); }

// The clips are measured on a player of their own: the video window's player may hold
// the clip on screen (a pause inside a clip), which the time slider still has to show.
plat::FxVid &measuringPlayer()
{
    static plat::FxVid *player = [] {
        auto *v = new plat::FxVid; // never shown, lives as long as the program
        v->setObjectName(QStringLiteral("MeasuringVideo"));
        v->setProp(VidProp::SizeMode, 0);
        return v;
    }();
    return *player;
}

// The narration's length for the measurement, opening the level's narration when the
// player stands closed.
double narrationLength(const script::CallLevelEntry &level)
{
    plat::FxSnd &p = NarrationPlayer();
    double length = p.prop(SndProp::Length).toDouble();
    if (p.prop(SndProp::FileName).toString().isEmpty()) {
        p.setProp(SndProp::FileName, level.LevelSoundFile);
        if (!level.LevelSoundFile.isEmpty()) {
            p.command(MediaCmd::Open);
            p.command(MediaCmd::Close);
        }
    }
    if (!p.prop(SndProp::FileName).toString().isEmpty()
        && p.prop(SndProp::Command).toInt() == static_cast<int>(MediaCmd::Close)) {
        p.command(MediaCmd::Open);
        length = p.prop(SndProp::Length).toDouble();
        p.command(MediaCmd::Close);
    }
    return length;
}

} // namespace

void MeasureLectureVideos()
{
    const script::CallLevelEntry &level = script::engine().level();
    if (!hasScript(level))
        return;
    const int16_t handle = level.ScriptHandle;
    const int32_t savedOffset = script::ReaderOffset(handle);
    const int32_t savedLines = level.LinesRead;
    rewind();
    script::SetLectureLength(0);
    int clipCount = 0;
    int32_t clipTotal = 0;
    bool complete = true;

    for (;;) {
        QString line;
        script::ReadScriptLine(line);
        if (script::ReaderAtEnd(handle))
            break;
        const LineKind kind = kindOf(line);
        if (kind == LineKind::Mark) {
            script::SetLectureLength(std::max(level.LectureLength, markMs(line)));
            continue;
        }
        if (kind != LineKind::Video)
            continue;
        const script::CommandArgs args = script::SplitCommand(line).args;
        if (script::argNumber(args[6]) != 0)
            continue; // a side clip plays beside the narration, off the lecture clock
        const QString path = stage::services().ResolveMediaPath(args[1], false);
        if (path.isEmpty()) {
            plat::MsgBox(QStringLiteral("Файл ") + plat::shownPath(args[1]) + QStringLiteral(" не найден!"),
                         plat::vbOKOnly);
            complete = false;
            break;
        }
        if (clipCount >= kMaxLectureClips)
            continue;
        plat::FxVid &v = measuringPlayer();
        v.setProp(VidProp::FileName, path);
        const script::VideoClipRecord &rec = level.VideoTimeline[static_cast<size_t>(clipCount)];
        script::SetLectureClipStart(clipCount, level.LectureLength);
        v.command(MediaCmd::Open);
        plat::DoEvents();
        script::SetLectureClipLength(
            clipCount, static_cast<float>(v.prop(VidProp::Length).toDouble() - script::argNumber(args[7]) * 1000.0));
        script::SetLectureLength(whole(rec.length + static_cast<float>(level.LectureLength)));
        clipTotal = whole(rec.length + static_cast<float>(clipTotal));
        v.command(MediaCmd::Close);
        v.setProp(VidProp::FileName, QString());
        ++clipCount;
    }

    if (complete) {
        // Marks beyond the end of the narration do not lengthen the lecture.
        const double narration = narrationLength(level);
        if (level.LectureLength - clipTotal > narration)
            script::SetLectureLength(whole(clipTotal + narration));
    }
    script::SetLevelReadPlace(savedOffset, savedLines);

    // A lecture that is one clip and nothing else lasts as long as that clip.
    const FR_AviForm *avi = FR_AviIfLoaded();
    if (level.LectureLength == 0 && avi && !avi->Video->prop(VidProp::FileName).toString().isEmpty()) {
        script::SetLectureLength(whole(avi->Video->prop(VidProp::Length).toDouble()));
        script::SetLectureClipStart(0, 0);
        script::SetLectureClipLength(0, static_cast<float>(level.LectureLength));
    }
}

namespace {

// Where the scan stopped: the lecture time and, when it stopped at a Video line in or
// before that clip, the line's arguments.
struct SeekLanding {
    int32_t T = 0;
    script::CommandArgs clipArgs;
    bool atClipLine = false;
};

// The scan starts again from the script's first line, before every clip.
void restartScan()
{
    rewind();
    script::SetLevelClipIndex(0);
    script::SetLectureTimeOffset(0);
}

enum class ScanEnd { Landed, Again };
enum class ClipLine { Beside, Reached, Passed };

// A Video line on the scan's way: Beside for a side clip (off the lecture clock), Reached
// when the target t lies in or before the clip (the landing at the line), else Passed,
// the clip's length added to the lecture time T and the time before it in P.
ClipLine passClipLine(const script::CallLevelEntry &level, const QString &line, float t, int32_t &P,
                      SeekLanding &landing)
{
    const script::CommandArgs args = script::SplitCommand(line).args;
    if (level.LevelClipIndex >= kMaxLectureClips) {
        // Ends through the quitting steps, as the Goto scan does.
        plat::MsgBox(QStringLiteral("Слишком много видео в одной лекции!"), plat::vbCritical);
        script::QuitProgram();
    }
    if (script::argNumber(args[6]) != 0)
        return ClipLine::Beside;
    const script::VideoClipRecord &rec = level.VideoTimeline[static_cast<size_t>(level.LevelClipIndex)];
    if (t < static_cast<float>(rec.start) + rec.length) {
        landing.T = whole(t); // in or before this clip
        landing.clipArgs = args;
        landing.atClipLine = true;
        return ClipLine::Reached;
    }
    script::AddLectureTime(rec.length);
    P = landing.T;
    landing.T = whole(rec.length + static_cast<float>(landing.T));
    script::CountLectureClip();
    return ClipLine::Passed;
}

// A Time or Wait line on the scan's way: the lecture time T moves on to its mark, the time
// before it kept in P.
void passMark(const script::CallLevelEntry &level, const QString &line, float t, int32_t &P, int32_t &T)
{
    const int32_t m = markMs(line);
    if (m > level.LectureLength) {
        // A mark beyond the measured lecture: stop here and run it again.
        T = whole(t);
        script::StepBackOneLine();
    } else if (m > T) {
        P = T;
        T = m;
    }
}

// The scan has reached or passed the target t at T: it lands there, or, between two marks,
// goes back to the earlier one P, which becomes the target of another scan.
ScanEnd settleAtTarget(int32_t P, float &t, int32_t &T)
{
    const script::EngineState &e = script::engine();
    if (std::fabs(static_cast<float>(T) - t) > 1) {
        // Between two marks: snap back to the earlier one and scan again.
        script::SetSeekTarget(static_cast<float>(P) / 1000.0f);
        if (e.SeekTarget > 0) {
            t = e.SeekTarget * 1000.0f;
            return ScanEnd::Again;
        }
        T = P;
        restartScan();
    } else if (T == 0) {
        restartScan();
    }
    return ScanEnd::Landed;
}

// One scan from the script's start towards the target t (in ms).
ScanEnd scanOnce(const script::CallLevelEntry &level, int16_t handle, float &t, SeekLanding &landing)
{
    restartScan();
    int32_t P = 0; // the lecture time before the last step of the scan
    landing.T = 0;
    landing.atClipLine = false;
    int gotos = 0;
    for (;;) {
        QString line;
        script::ReadScriptLine(line);
        if (script::ReaderAtEnd(handle) || gotos > kMaxGotos) {
            // Nothing more to find: land at 0 where the reader stands.
            landing.T = 0;
            return ScanEnd::Landed;
        }
        const LineKind kind = kindOf(line);
        if (kind == LineKind::Other)
            continue;
        if (kind == LineKind::Goto) {
            script::GotoLabel(line.mid(5));
            ++gotos;
            continue;
        }
        if (kind == LineKind::Video) {
            const ClipLine clip = passClipLine(level, line, t, P, landing);
            if (clip == ClipLine::Reached)
                return ScanEnd::Landed;
            if (clip == ClipLine::Beside)
                continue;
        } else {
            passMark(level, line, t, P, landing.T);
        }
        if (t - static_cast<float>(landing.T) > 1)
            continue;
        return settleAtTarget(P, t, landing.T);
    }
}

// Reads the script from its start to the line at the seek target (or the mark before it).
SeekLanding scanToTarget(const script::CallLevelEntry &level, int16_t handle)
{
    float t = script::engine().SeekTarget * 1000.0f;
    SeekLanding landing;
    while (scanOnce(level, handle, t, landing) == ScanEnd::Again) {
    }
    return landing;
}

// Landing at T: the screen as the script left it there, the narration from its place,
// the clip from its offset.
void landAt(const script::CallLevelEntry &level, const SeekLanding &landing)
{
    const script::EngineState &e = script::engine();
    const int32_t T = landing.T;
    if (e.PanelStartTime * 1000.0 < T)
        script::SetLevelResult(0); // a seek forward past the pause: not heard out
    script::SetPanelStartTime(0);
    script::ReplayScreenState();

    plat::Screen::setMousePointer(plat::vbHourglass);
    script::SetSuppressInteractive(true);
    const script::VideoClipRecord clip = level.VideoTimeline[static_cast<size_t>(level.LevelClipIndex)];
    const bool insideClip = clip.start<T &&static_cast<float>(clip.start) + clip.length> static_cast<float>(T);
    const int32_t soundPos = whole(static_cast<float>(insideClip ? clip.start : T) - e.LectureTimeOffset);
    script::SetLevelSoundPos(std::max(soundPos, 0));

    plat::DoEvents();
    if (FR_MenuLoaded() && FR_Menu().Visible())
        FR_Menu().Hide();
    plat::FxSnd &p = NarrationPlayer();
    p.setProp(SndProp::FileName, level.LevelSoundFile);
    p.setProp(SndProp::StartPosition, level.LevelSoundPos);
    plat::DoEvents();
    plat::Screen::setMousePointer(plat::vbDefault);
    p.setProp(SndProp::StatusNotify, true);
    if (!level.LevelSoundFile.isEmpty()) {
        p.command(MediaCmd::Open);
        p.command(MediaCmd::PlayFrom);
    }
    script::SetSuppressInteractive(false);
    script::ReleaseLecture();

    if (insideClip && landing.atClipLine) {
        float offset = static_cast<float>(T - clip.start);
        if (clip.length - offset <= 1000)
            offset = clip.length - kClipTailMs;
        PlayVideo(landing.clipArgs[1], landing.clipArgs[2], landing.clipArgs[3], script::argInt(landing.clipArgs[4]),
                  script::argInt(landing.clipArgs[5]), script::argInt(landing.clipArgs[6]), offset / 1000.0f);
    }
}

} // namespace

void SeekLecture()
{
    const script::CallLevelEntry &level = script::engine().level();
    if (!hasScript(level))
        return;
    const int16_t handle = level.ScriptHandle;

    plat::Screen::setMousePointer(plat::vbHourglass);
    script::SetSuppressInteractive(true);
    stage::services().ShowTextPanel(QString(), 0, 0, 0, 0);
    PlayVideo(QString(), QStringLiteral("0"), QStringLiteral("0"), 0, 0, 0, 0);

    const SeekLanding landing = scanToTarget(level, handle);

    landAt(level, landing);
    plat::DoEvents();
}

} // namespace lecture
