#include "script/call_levels.h"

#include "script/arguments.h"
#include "script/command_line.h"
#include "script/dispatcher.h"
#include "script/engine_state.h"
#include "script/fatal.h"
#include "script/writable_state.h"
#include "services/lecture_services.h"
#include "script/line_filter.h"
#include "script/line_source.h"
#include "script/player_style.h"
#include "script/replay.h"

#include "platform/files/handles.h"
#include "platform/files/paths.h"
#include "platform/runtime/messages.h"
#include "platform/state/program_state.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/trace.h"
#include "platform/text/text.h"
#include "shell/course.h"
#include "shell/discs.h"
#include "shell/folders.h"
#include "shell/relative_path.h"
#include "shell/linereader.h"
#include "shell/scramble.h"
#include "shell/state.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <array>
#include <chrono>
#include <cmath>

namespace script {

namespace {

// A script is taken from the work folder, else from the program folder; -1 when neither
// holds it. Extra folders are not searched: a script there belongs to another disc.
int16_t openScript(const QString &name)
{
    const QString file = name + QStringLiteral(".SCR");
    if (shell::LeavesItsFolder(file))
        return -1; // "Call \..\x" would run a script from outside the course
    int16_t handle = shell::OpenTextFile(shell::LocalPath(shell::state().WorkFolder + file), plat::OpenShareDenyNone);
    if (handle == -1)
        handle = shell::OpenTextFile(shell::LocalPath(shell::state().ProgramFolder + file), plat::OpenShareDenyNone);
    return handle;
}

// The path of the script's file in the work or the program folder when one is there but
// cannot be opened (another account's closed file, a folder at its name): no disc brings
// that one back. `error` tells why.
QString unopenableScript(const QString &name, int &error)
{
    const QString file = name + QStringLiteral(".SCR");
    if (shell::LeavesItsFolder(file))
        return {};
    for (const QString &folder : {shell::state().WorkFolder, shell::state().ProgramFolder}) {
        const QByteArray path = QFile::encodeName(shell::LocalPath(folder + file));
        struct stat info;
        if (::stat(path.constData(), &info) != 0)
            continue;
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        error = fd < 0 ? errno : EINVAL;
        if (fd >= 0)
            ::close(fd);
        return QFile::decodeName(path);
    }
    return {};
}

// True when the script's file starts with a byte-order mark: an editor saved it as
// "Unicode" (UTF-16 or UTF-8). No script starts so in either form: a command word's first
// two letters, a capital and a small one, never scramble into such a mark.
bool savedAsUnicode(int16_t handle)
{
    char head[3] = {};
    const int64_t got = plat::seekFile(handle, 0, 0) == 0 ? plat::readFile(handle, head, 3) : 0;
    plat::seekFile(handle, 0, 0);
    return plat::storedTextForm(QByteArray(head, int(std::max<int64_t>(got, 0)))) != plat::TextFileForm::Cp1251;
}

// Where a closed level's script had got to, so that it reopens there.
struct ClosedScript {
    int32_t offset = 0;
    bool atEnd = false;
};
struct ClosedScripts {
    std::array<ClosedScript, EngineState::kLevels> level;
};
std::array<ClosedScript, EngineState::kLevels> &closedScripts() { return plat::program().part<ClosedScripts>().level; }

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

// The calling level keeps its narration, its clip and its lecture time.
void saveCallingLevel(CallLevelEntry &caller)
{
    EngineState &e = writableEngine();
    lecture::services().SaveLevelMedia(caller.LevelSoundPos, caller.VideoFile, caller.VideoPosition);
    caller.SavedTimeOffset = static_cast<int32_t>(std::lrint(e.LectureTimeOffset));
    e.LectureTimeOffset = 0;
}

// Opens the level's script, asking for the disc a paragraph part is on; false when the
// level is not to run.
bool openLevel(CallLevelEntry &level, const QString &name)
{
    const shell::ShellState &s = shell::state();
    for (;;) {
        if (isParagraphPart(name)) {
            bool onDisc = true;
            if (s.FullInstall == 0 && !s.CurrentFolderMode) {
                const int16_t present = shell::PresentDiscNumber();
                onDisc = shell::DiscOfParagraph(paragraphOf(name)) == present;
            }
            // Without the program folder (no disc in the drive) the lookup fails.
            if (onDisc && !s.FullInstall && !plat::pathExists(shell::LocalPath(s.ProgramFolder)))
                onDisc = false;
            if (!onDisc) {
                if (shell::AskForDisc(paragraphOf(name)) == 1)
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
        if (handle != -1 && savedAsUnicode(handle)) {
            // Read as the code page, every line would be one box of garbage.
            closeScript(handle);
            level.ScriptHandle = -1;
            plat::MsgBox(QStringLiteral("Сценарий ") + plat::shownPath(name + QStringLiteral(".SCR"))
                             + QStringLiteral(" сохранён в Юникоде, а сценарии читаются в кодировке Windows-1251."),
                         plat::vbOKOnly);
            return false;
        }
        if (handle != -1) {
            level.ScriptHandle = handle;
            level.ScriptName = name;
            return true;
        }
        level.ScriptHandle = -1;
        int error = 0;
        if (const QString unreadable = unopenableScript(name, error); !unreadable.isEmpty()) {
            errno = error;
            plat::MsgBox(plat::readFailureText(unreadable), plat::vbOKOnly);
            return false;
        }
        if (shell::AskForDisc(paragraphOf(name)) != 1)
            return false;
    }
}

// A script that runs lines without ever waiting (a loop of "L:" and "Goto L") must not
// freeze the window: events are pumped after at most this much real time of lines, so F4
// and closing the window work as always. Real time: lines take it, not the lecture clock.
constexpr auto kLinePumpInterval = std::chrono::milliseconds(10);

// True when the idle banner runs outside its hours. Only the banner needs the time of
// day, which is dear to read on every line.
bool bannerOutOfHours(const EngineState &e, const shell::ShellState &s)
{
    if (e.IdleDemo <= 0)
        return false;
    const double now = plat::runtime().secondsSinceMidnight();
    return now > s.BannerToHour * 3600.0 || now < s.BannerFromHour * 3600.0;
}

// The level's lines, one after the other, until the level ends.
void runLines(CallLevelEntry &level)
{
    EngineState &e = writableEngine();
    const shell::ShellState &s = shell::state();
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
        // A script stored in the other form (plain or scrambled) shows itself by its first
        // line, which is then no command: it is read again in the other form, and the trace
        // says so in one line instead of showing the garbled text as an unknown word.
        if (level.LinesRead == 1 && retries < 2 && IsUnknownCommand(line)) {
            ++retries;
            shell::SetScrambledFiles(!s.ScrambledFiles);
            plat::trace(plat::TraceTopic::Commands,
                        level.ScriptName
                            + (s.ScrambledFiles
                                   ? QStringLiteral(" read as plain text is no script: read again scrambled")
                                   : QStringLiteral(" read scrambled is no script: read again as plain text")));
            level.LinesRead = 0;
            SetReaderOffset(handle, startOffset);
            continue;
        }
        if (ExecCommand(line)) {
            bool again = false;
            if (level.LinesRead == 1) {
                // Both forms were tried above: the form the level started with gets one
                // more reading, then the line is reported.
                ++retries;
                if (retries <= 3)
                    shell::SetScrambledFiles(!s.ScrambledFiles);
                if (retries <= 2) {
                    level.LinesRead = 0;
                    SetReaderOffset(handle, startOffset);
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
        const bool ends = ReaderAtEnd(handle) || handle < 0 || e.ScriptJump || e.IdleDemo < 0 || bannerOutOfHours(e, s);
        if (ends) {
            e.SuppressInteractive = -1;
            e.ScriptJump = false;
            closeScript(handle);
            return;
        }
        if (e.SeekTarget > 0) {
            lecture::services().MeasureLectureVideos();
            lecture::services().SeekLecture();
        }
    }
}

// The calling level's script is opened again. A disc prompt answered with
// anything but OK ends the program in order rather than asking for ever.
void reopenCaller(CallLevelEntry &caller)
{
    if (caller.ScriptName.isEmpty())
        return;
    for (;;) {
        const int16_t handle = openScript(caller.ScriptName);
        if (handle != -1) {
            caller.ScriptHandle = handle;
            SetReaderAtEnd(handle, false);
            return;
        }
        if (shell::AskForDisc(paragraphOf(caller.ScriptName)) != 1) {
            caller.ScriptHandle = -1;
            QuitProgram();
        }
    }
}

// The level now current gets its narration, clip, time and screen back.
void restoreLevel()
{
    EngineState &e = writableEngine();
    CallLevelEntry &level = e.level();
    level.LectureLength = 0;
    const lecture::LevelReturn back = PlanLevelReturn(e, shell::state().SoundVolume);
    if (back.narrationNotHeard)
        level.LevelResult = 0;
    const double clipStart = lecture::services().RestoreLevelMedia(back);

    e.LectureTimeOffset = static_cast<float>(level.SavedTimeOffset);
    const auto lectureTime = [&] { return (clipStart + level.LevelSoundPos + e.LectureTimeOffset) / 1000.0; };
    e.PanelStartTime = lectureTime();
    e.SliderTime = e.PanelStartTime;
    lecture::services().MarkPanelShown();
    e.SuppressInteractive = -1;

    lecture::services().MeasureLectureVideos();
    ReplayScreenState();

    e.PanelStartTime = lectureTime();
    lecture::services().EnableLectureScreen();
    e.LectureOnHold = -1;
}

} // namespace

lecture::LevelReturn PlanLevelReturn(const EngineState &e, int16_t soundVolume)
{
    const CallLevelEntry &level = e.CallLevelState[static_cast<size_t>(e.CallLevel < 0 ? 0 : e.CallLevel)];
    lecture::LevelReturn r;
    r.calledLevel = e.CallLevel >= 1;
    r.narrationFile = level.LevelSoundFile;
    r.narrationStart = level.LevelSoundPos;
    r.narrationNotHeard = !level.LevelSoundFile.isEmpty() && soundVolume == 0;
    r.clipFile = level.VideoFile;
    r.clipStart = level.VideoPosition;
    return r;
}

void CallScript(const QString &called)
{
    EngineState &e = writableEngine();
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
    level.LevelContinue = false;
    level.LectureLength = 0;

    const bool opened = openLevel(level, name);
    plat::trace(plat::TraceTopic::Levels,
                QStringLiteral("level %1 %2 %3")
                    .arg(e.CallLevel)
                    .arg(opened ? QStringLiteral("opened") : QStringLiteral("not opened"), name));
    if (opened) {
        RewindReader(level.ScriptHandle);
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
    level.LevelContinue = true;
    plat::DoEvents();
    level.LevelSoundFile.clear();
    level.LevelSoundPos = 0;

    if (e.CallLevel > 0) {
        reopenCaller(e.CallLevelState[static_cast<size_t>(e.CallLevel - 1)]);
        --e.CallLevel;
    }
    restoreLevel();
}

void GotoLabel(const QString &label)
{
    EngineState &e = writableEngine();
    if (e.CallLevel < 0)
        return; // no script runs: there is no reading position to move
    const QString target = (label.isEmpty() ? e.LastCallLabel : label) + QLatin1Char(':');
    CallLevelEntry &level = e.level();
    SetLevelReadPlace(0, 0);
    e.LectureTimeOffset = 0;
    level.LevelClipIndex = 0;

    QString line;
    while (!ReaderAtEnd(level.ScriptHandle)) {
        ReadScriptLine(line);
        if (line.contains(target))
            return;
        if (!line.startsWith(QLatin1String("Video ")))
            continue;
        const CommandArgs args = SplitCommand(line).args;
        if (level.LevelClipIndex >= 60) {
            // Ends through the quitting steps, so the pupil's session and a changed work
            // are not lost.
            plat::MsgBox(QStringLiteral("Слишком много видео в одной лекции!"), plat::vbCritical);
            QuitProgram();
        }
        // Only clips the lecture waits for (mode 0) are on the lecture clock.
        if (argInt(args[6]) == 0) {
            e.LectureTimeOffset += level.VideoTimeline[level.LevelClipIndex].length;
            ++level.LevelClipIndex;
        }
    }
    plat::MsgBox(QStringLiteral("Не найдена метка: ") + (label.isEmpty() ? e.LastCallLabel : label), plat::vbOKOnly);
    e.ScriptJump = true;
}

void CloseLevelScript()
{
    const EngineState &e = engine();
    const CallLevelEntry &level = e.level();
    if (e.CallLevel < 0 || level.ScriptHandle < 0 || level.ScriptHandle == kSingleCommandHandle)
        return;
    const size_t index = static_cast<size_t>(e.CallLevel);
    if (index < closedScripts().size())
        closedScripts()[index] = {ReaderOffset(level.ScriptHandle), ReaderAtEnd(level.ScriptHandle)};
    closeScript(level.ScriptHandle);
}

void ReopenLevelScript()
{
    EngineState &e = writableEngine();
    CallLevelEntry &level = e.level();
    if (e.CallLevel < 0 || level.ScriptHandle == kSingleCommandHandle || level.ScriptName.isEmpty())
        return;
    level.ScriptHandle = openScript(level.ScriptName);
    const size_t index = static_cast<size_t>(e.CallLevel);
    if (level.ScriptHandle >= 0 && index < closedScripts().size()) {
        SetReaderOffset(level.ScriptHandle, closedScripts()[index].offset);
        SetReaderAtEnd(level.ScriptHandle, closedScripts()[index].atEnd);
    }
}

} // namespace script
