#include "script/call_levels.h"

#include "lecture/fr_avi.h"
#include "lecture/fr_menu.h"
#include "lecture/seek.h"
#include "script/arguments.h"
#include "script/command_line.h"
#include "script/dispatcher.h"
#include "script/engine_state.h"
#include "script/fatal.h"
#include "script/line_source.h"
#include "script/player_style.h"
#include "script/replay.h"

#include "platform/files/handles.h"
#include "platform/files/paths.h"
#include "platform/media/fxsnd.h"
#include "platform/media/fxvid.h"
#include "platform/runtime/messages.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/trace.h"
#include "shell/course.h"
#include "shell/discs.h"
#include "shell/folders.h"
#include "shell/fr_r1.h"
#include "shell/linereader.h"
#include "shell/state.h"
#include "stage/fr_photo.h"
#include "stage/stage_services.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

// The video window's player; a window never loaded holds no clip.
plat::FxVid *clipPlayer()
{
    FR_AviForm *avi = FR_AviIfLoaded();
    return avi ? avi->Video : nullptr;
}

int32_t propLong(const QVariant &v) { return static_cast<int32_t>(std::llround(v.toDouble())); }

// A script is taken from the work folder, else from the program folder; -1 when neither
// holds it. Extra folders are not searched: a script there belongs to another disc.
int16_t openScript(const QString &name)
{
    const QString file = name + QStringLiteral(".SCR");
    int16_t handle = OpenTextFile(LocalPath(shell().WorkFolder + file), plat::OpenShareDenyNone);
    if (handle == -1)
        handle = OpenTextFile(LocalPath(shell().ProgramFolder + file), plat::OpenShareDenyNone);
    return handle;
}

// Characters 3 and 4 of a name read as a number: the paragraph of "\P12\P12" (a one-digit
// number ends at the backslash).
int16_t paragraphOf(const QString &name) { return plat::textToInt(name.mid(2, 2)); }

bool isParagraphPart(const QString &name)
{
    return name.left(2).compare(QLatin1String("\\P"), Qt::CaseInsensitive) == 0;
}

void closeScript(int16_t handle)
{
    if (handle >= 0 && handle != kSingleCommandHandle)
        plat::closeFile(handle);
}

// Step 2: the calling level keeps its narration, its clip and its lecture time.
void saveCallingLevel(CallLevelEntry &caller)
{
    EngineState &e = engine();
    plat::FxSnd &snd = *FR_R1().FXSnd1;
    if (!snd.prop(plat::SndProp::FileName).toString().isEmpty()) {
        const int32_t pos = std::max(propLong(snd.prop(plat::SndProp::Position)),
                                     propLong(snd.prop(plat::SndProp::StartPosition)));
        caller.LevelSoundPos = std::max(caller.LevelSoundPos, pos);
        snd.setProp(plat::SndProp::Command, static_cast<int>(plat::MediaCmd::Close));
        snd.setProp(plat::SndProp::FileName, QString());
    }
    if (plat::FxVid *video = clipPlayer()) {
        const int32_t start = propLong(video->prop(plat::VidProp::StartPosition));
        const int32_t pos = propLong(video->prop(plat::VidProp::Position));
        caller.VideoPosition = start < pos ? pos : start;
        caller.VideoFile = video->prop(plat::VidProp::FileName).toString();
    }
    caller.SavedTimeOffset = static_cast<int32_t>(std::lrint(e.LectureTimeOffset));
    e.LectureTimeOffset = 0;
}

// Steps 7 to 10: opens the level's script; false when the level is not to run.
bool openLevel(CallLevelEntry &level, const QString &name)
{
    ShellState &s = shell();
    for (;;) {
        if (isParagraphPart(name)) {
            bool onDisc = true;
            if (s.FullInstall == 0 && !s.CurrentFolderMode) {
                if (s.PresentDisc == 0)
                    s.PresentDisc = GetDiscNumber();
                onDisc = DiscOfParagraph(paragraphOf(name)) == s.PresentDisc;
            }
            // Without the program folder (no disc in the drive) the lookup fails.
            if (onDisc && !s.FullInstall && !plat::pathExists(LocalPath(s.ProgramFolder)))
                onDisc = false;
            if (!onDisc) {
                if (AskForDisc(paragraphOf(name)) == 1)
                    continue;
                return false;
            }
        }
        if (name.startsWith(QLatin1Char(':'))) {
            level.ScriptHandle = kSingleCommandHandle;
            level.ScriptName.clear();
            return true;
        }
        const int16_t handle = openScript(name);
        if (handle != -1) {
            level.ScriptHandle = handle;
            level.ScriptName = name;
            return true;
        }
        level.ScriptHandle = -1;
        if (AskForDisc(paragraphOf(name)) != 1)
            return false;
    }
}

// A script that runs lines without ever waiting (a loop of "L:" and "Goto L") must not
// freeze the window: events are pumped after at most this much real time of lines, so F4
// and closing the window work as always. Real time: lines take it, not the lecture clock.
constexpr auto kLinePumpInterval = std::chrono::milliseconds(10);

// True when the idle banner runs outside its hours. Only the banner needs the time of
// day, which is dear to read on every line.
bool bannerOutOfHours(const EngineState &e, const ShellState &s)
{
    if (e.IdleDemo <= 0)
        return false;
    const double now = plat::runtime().secondsSinceMidnight();
    return now > s.BannerToHour * 3600.0 || now < s.BannerFromHour * 3600.0;
}

// Step 13: the level's lines, one after the other, until the level ends.
void runLines(CallLevelEntry &level)
{
    EngineState &e = engine();
    ShellState &s = shell();
    const int16_t handle = level.ScriptHandle;
    const int32_t startOffset = ReaderOffset(handle);
    int retries = 0;
    auto lastPump = std::chrono::steady_clock::now();
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        if (now - lastPump >= kLinePumpInterval) {
            plat::DoEvents();
            lastPump = now;
        }
        QString line;
        ReadScriptLine(line);
        if (ExecCommand(line)) {
            bool again = false;
            if (level.LinesRead == 1) {
                // A script stored in the other form (plain or scrambled) shows itself by
                // its first line; try the other form, then the current one once more.
                ++retries;
                if (retries <= 3)
                    s.ScrambledFiles = !s.ScrambledFiles;
                if (retries <= 2) {
                    level.LinesRead = 0;
                    ReaderOffset(handle) = startOffset;
                    again = true;
                }
            }
            if (!again)
                plat::MsgBox(QStringLiteral("Неверная команда: ") + line, plat::vbOKOnly);
            if (again)
                continue;
        }
        while (e.TextRunning != 0) {
            plat::DoEvents();
            plat::Sleep(5);
        }
        const bool ends = ReaderAtEnd(handle) || handle < 0 || e.ScriptJump != 0 || e.IdleDemo < 0 ||
                          bannerOutOfHours(e, s);
        if (ends) {
            e.SuppressInteractive = -1;
            e.ScriptJump = 0;
            closeScript(handle);
            return;
        }
        if (e.SeekTarget > 0) {
            MeasureLectureVideos();
            SeekLecture();
        }
    }
}

// Step 17: the calling level's script is opened again. A disc prompt answered with
// anything but OK ends the program in order rather than asking for ever.
void reopenCaller(CallLevelEntry &caller)
{
    if (caller.ScriptName.isEmpty())
        return;
    for (;;) {
        const int16_t handle = openScript(caller.ScriptName);
        if (handle != -1) {
            caller.ScriptHandle = handle;
            ReaderAtEnd(handle) = false;
            return;
        }
        if (AskForDisc(paragraphOf(caller.ScriptName)) != 1) {
            caller.ScriptHandle = -1;
            QuitProgram();
        }
    }
}

// Steps 18 to 20: the level now current gets its narration, clip, time and screen back.
void restoreLevel()
{
    EngineState &e = engine();
    CallLevelEntry &level = e.level();
    plat::FxSnd &snd = *FR_R1().FXSnd1;

    level.LectureLength = 0;
    snd.setProp(plat::SndProp::Command, static_cast<int>(plat::MediaCmd::Close));
    snd.setProp(plat::SndProp::FileName, QString());

    if (e.CallLevel >= 1) {
        FR_PhotoForm &photo = FR_Photo();
        for (int i = 1; i <= 48; ++i)
            photo.T[static_cast<size_t>(i)]->setProp(plat::FxProp::PicturePlacement, 9);
    } else {
        stage().ClearTextLines();
    }

    FR_Photo().setEnabled(false);
    snd.setProp(plat::SndProp::FileName, level.LevelSoundFile);
    snd.setProp(plat::SndProp::StartPosition, level.LevelSoundPos);
    if (!level.LevelSoundFile.isEmpty()) {
        snd.setProp(plat::SndProp::Command, static_cast<int>(plat::MediaCmd::Open));
        // In silent mode a level with narration that was left counts as not heard out.
        if (shell().SoundVolume == 0)
            level.LevelResult = 0;
    }
    double clipStart = 0;
    plat::FxVid *video = level.VideoFile.isEmpty() ? clipPlayer() : FR_Avi().Video;
    if (video) {
        video->setProp(plat::VidProp::FileName, level.VideoFile);
        video->setProp(plat::VidProp::StartPosition, level.VideoPosition);
        clipStart = video->prop(plat::VidProp::StartPosition).toDouble();
    }
    e.LectureTimeOffset = static_cast<float>(level.SavedTimeOffset);
    const auto lectureTime = [&] { return (clipStart + level.LevelSoundPos + e.LectureTimeOffset) / 1000.0; };
    e.PanelStartTime = lectureTime();
    e.SliderTime = e.PanelStartTime;
    FR_Menu().setTag(QStringLiteral("-1"));
    e.SuppressInteractive = -1;

    MeasureLectureVideos();
    ReplayScreenState();

    e.PanelStartTime = lectureTime();
    FR_Photo().setEnabled(true);
    e.LectureOnHold = -1;
}

} // namespace

void CallScript(const QString &called)
{
    EngineState &e = engine();
    QString name = called;
    const qsizetype comment = name.indexOf(QLatin1String("~~"));
    if (comment >= 1)
        name.truncate(comment);

    if (e.CallLevel >= 0)
        saveCallingLevel(e.level());
    e.ClickMode = 0;
    if (e.CallLevel >= 0)
        closeScript(e.level().ScriptHandle);

    if (e.CallLevel >= EngineState::kLevels - 1)
        EndWithMessage(QStringLiteral("Ошибка. Слишком глубокая вложенность вызовов."), plat::vbOKOnly);

    ++e.CallLevel;
    CallLevelEntry &level = e.level();
    level.ChosenItem = -1;
    level.LevelContinue = 0;
    level.LectureLength = 0;

    const bool opened = openLevel(level, name);
    plat::trace(plat::TraceTopic::Levels, QStringLiteral("level %1 %2 %3")
                                              .arg(e.CallLevel)
                                              .arg(opened ? QStringLiteral("opened") : QStringLiteral("not opened"), name));
    if (opened) {
        ReaderOffset(level.ScriptHandle) = 0;
        ReaderAtEnd(level.ScriptHandle) = false;
        level.LevelResult = 1;
        level.LinesRead = 0;
        ResetPlayerDefaults();
        e.SuppressInteractive = 0;
        e.LectureOnHold = 0;
        if (level.ScriptHandle == kSingleCommandHandle) {
            QString line = name.mid(1);
            ExecCommandLine(line);
        } else {
            runLines(level);
        }
    }

    // The level has ended.
    plat::trace(plat::TraceTopic::Levels, QStringLiteral("level %1 closed %2").arg(e.CallLevel).arg(name));
    level.LevelContinue = -1;
    plat::DoEvents();
    level.LevelSoundFile.clear();
    level.LevelSoundPos = 0;

    if (e.CallLevel > 0) {
        reopenCaller(e.CallLevelState[static_cast<size_t>(e.CallLevel - 1)]);
        --e.CallLevel;
    }
    restoreLevel();
}
