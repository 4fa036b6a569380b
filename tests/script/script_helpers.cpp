/*
 * Lets script tests run the engine without real windows, and records what it asks of them. The
 * Recording classes turn calls into lines of text in the list behind calls(), and the trace
 * observer set by ScriptTest adds level and wait events to that list, so the order between
 * subsystems can be compared. Scripts arrive in two ways: runLevel puts lines in memory under a
 * handle, while writeScript makes a real file for the engine to open by name. The fixture's
 * constructor connects all this before a test body starts, and its destructor takes the observer
 * out again.
 */
#include "tests/script/script_helpers.h"

#include "script/engine_state.h"
#include "script/line_filter.h"
#include "script/player_style.h"
#include "script/writable_state.h"
#include "shell/linereader.h"
#include "shell/state.h"
#include "platform/runtime/trace.h"
#include "platform/text/text.h"
#include "shell/writable_state.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

using namespace script;

namespace scripttest {

namespace {

// Commas inside an argument are not escaped, and an empty argument leaves just its comma, as in
// "ShowLegend(,0,0)".
QString joined(std::initializer_list<QString> parts) { return QStringList(parts).join(QLatin1Char(',')); }

// Takes any number or flag as a double, so true prints as 1. QString::number keeps six significant
// digits by default: 999999 prints in full, but 1000000 becomes "1e+06", which matters for 32-bit
// offsets.
QString n(double v) { return QString::number(v); }

void log(const QString &name, std::initializer_list<QString> parts = {})
{
    calls().append(name + QLatin1Char('(') + joined(parts) + QLatin1Char(')'));
}

} // namespace

QStringList &calls()
{
    // One list for the whole process, which outlives each fixture; that is why ScriptTest clears
    // it at both ends.
    static QStringList c;
    return c;
}

// Replaces any earlier text of the handle. The last line gets its CR LF too, which ReadTextLine
// relies on to find an end for each line; an empty list gives an empty text, whose first read
// already fails.
void MemoryScripts::setFile(int16_t handle, const QStringList &lines)
{
    QString text;
    for (const QString &l : lines)
        text += l + QStringLiteral("\r\n");
    m_files[handle] = text;
}

// Returns the line at offset and moves offset past its CR LF. With "ab" and "c" stored, the text
// is 7 characters long: offset 0 gives "ab" and moves to 4, then "c" moves it to 7, and the next
// call returns false with text and offset untouched. Offsets count characters, which equals bytes
// in a single-byte code page such as 1251.
bool MemoryScripts::ReadTextLine(int16_t handle, int32_t &offset, QString &text)
{
    if (!m_files.contains(handle))
        return shell::ReadTextLine(handle, offset, text);
    const QString file = m_files.value(handle);
    if (offset < 0 || offset >= file.size())
        return false;
    const qsizetype cr = file.indexOf(QLatin1Char('\r'), offset);
    text = file.mid(offset, cr - offset);
    offset = static_cast<int32_t>(cr + 2);
    return true;
}

void RecordingStage::ShowPicture(int16_t slot, const QString &file, const QString &caption, const QString &x,
                                 const QString &y, int16_t effect, int16_t speed, const QString &captionX,
                                 const QString &captionY)
{
    log(QStringLiteral("ShowPicture"), {n(slot), file, caption, x, y, n(effect), n(speed), captionX, captionY});
}
void RecordingStage::ClearPicturesWithEffect(int16_t slot, int16_t effect, int16_t speed)
{
    log(QStringLiteral("ClearPicturesWithEffect"), {n(slot), n(effect), n(speed)});
}
void RecordingStage::HideCaptions() { log(QStringLiteral("HideCaptions")); }
void RecordingStage::HideVideo() { log(QStringLiteral("HideVideo")); }
void RecordingStage::ShowLegend(const QString &text, int16_t x, int16_t y)
{
    log(QStringLiteral("ShowLegend"), {text, n(x), n(y)});
}
void RecordingStage::ShowMovingText(const QString &text, int16_t x, int16_t y, int16_t w, int16_t h)
{
    log(QStringLiteral("ShowMovingText"), {text, n(x), n(y), n(w), n(h)});
}
void RecordingStage::ShowTextPanel(const QString &text, int16_t x, int16_t y, int16_t w, int16_t h)
{
    log(QStringLiteral("ShowTextPanel"), {text, n(x), n(y), n(w), n(h)});
}
void RecordingStage::ClearTextLines() { log(QStringLiteral("ClearTextLines")); }
void RecordingStage::SetLabelsRunState(bool flag) { log(QStringLiteral("SetLabelsRunState"), {n(flag)}); }
void RecordingStage::ShowMinimizeLabel() { log(QStringLiteral("ShowMinimizeLabel")); }
// Hands the path back unchanged without looking for a file, so later calls show the path as the
// script gave it. The flag is not logged.
QString RecordingStage::ResolveMediaPath(const QString &path, bool)
{
    log(QStringLiteral("ResolveMediaPath"), {path});
    return path;
}
void RecordingStage::UnloadPictureViewer() { log(QStringLiteral("UnloadPictureViewer")); }
void RecordingStage::ResetMovingTextLines() { log(QStringLiteral("ResetMovingTextLines")); }
void RecordingStage::ResetPictureTransitions() { log(QStringLiteral("ResetPictureTransitions")); }

void RecordingReference::ShowTherm() { log(QStringLiteral("ShowTherm")); }
void RecordingReference::ShowPers() { log(QStringLiteral("ShowPers")); }
void RecordingReference::ShowDop() { log(QStringLiteral("ShowDop")); }
void RecordingReference::ShowDoc() { log(QStringLiteral("ShowDoc")); }
void RecordingReference::ShowHron() { log(QStringLiteral("ShowHron")); }
void RecordingReference::ShowFind() { log(QStringLiteral("ShowFind")); }
void RecordingReference::ShowList() { log(QStringLiteral("ShowList")); }
void RecordingReference::ShowKlass() { log(QStringLiteral("ShowKlass")); }
void RecordingReference::LoadAlbum(const QString &file) { log(QStringLiteral("LoadAlbum"), {file}); }
void RecordingReference::LoadParagraphText(const QString &prefix, int16_t section, int32_t offset)
{
    log(QStringLiteral("LoadParagraphText"), {prefix, n(section), n(offset)});
}
// Logs the same text as the journal's method of that name, so the log shows how many such calls
// came but not which service got them.
void RecordingReference::HideForIdleDemo() { log(QStringLiteral("HideForIdleDemo")); }

// Reports one question with one right answer through the reference parameters, so the caller has
// definite results to work with; they are not part of the log line.
int16_t RecordingExercises::RunParagraphCheck(int16_t paragraph, float &questions, float &right, const QString &name)
{
    log(QStringLiteral("RunParagraphCheck"), {n(paragraph), name});
    questions = right = 1;
    return -1;
}
void RecordingExercises::FinishTest(int16_t t) { log(QStringLiteral("FinishTest"), {n(t)}); }
void RecordingExercises::LoadHotspot(const QString &file) { log(QStringLiteral("LoadHotspot"), {file}); }
void RecordingExercises::CheckPictureAnswer(const QString &list) { log(QStringLiteral("CheckPictureAnswer"), {list}); }

void RecordingJournal::WriteProtocol(const QString &text) { log(QStringLiteral("WriteProtocol"), {text}); }
void RecordingJournal::EndUserSession() { log(QStringLiteral("EndUserSession")); }
void RecordingJournal::StoreLastWork() { log(QStringLiteral("StoreLastWork")); }
void RecordingJournal::ShowJorn() { log(QStringLiteral("ShowJorn")); }
void RecordingJournal::HideForIdleDemo() { log(QStringLiteral("HideForIdleDemo")); }
void RecordingWorks::ShowScript() { log(QStringLiteral("ShowScript")); }
// The content kind is logged as 1 for an album and 0 for anything else; the text itself is left
// out.
void RecordingWorks::SetViewerContent(const QString &caption, works::ViewerContent content, const QString &)
{
    log(QStringLiteral("SetViewerContent"), {caption, n(content == works::ViewerContent::Album)});
}
void RecordingWorks::ShowViewer() { log(QStringLiteral("ShowViewer")); }
void RecordingWorks::BringViewerToFront() { log(QStringLiteral("BringViewerToFront")); }
void RecordingWorks::OpenWork(const QString &path) { log(QStringLiteral("OpenWork"), {path}); }
void RecordingWorks::MaximizeEditor() { log(QStringLiteral("MaximizeEditor")); }
// Leaves cancel as the caller set it, so the double itself never refuses the unload.
void RecordingWorks::UnloadEditor(int16_t &) { log(QStringLiteral("UnloadEditor")); }
void RecordingWorks::SetFrameVisible(bool visible) { log(QStringLiteral("SetFrameVisible"), {n(visible)}); }
void RecordingWorks::ShowTraining() { log(QStringLiteral("ShowTraining")); }
// A query, answered with a fixed false and kept out of the log.
bool RecordingWorks::TrainingVisible() { return false; }
void RecordingWorks::UnloadTraining() { log(QStringLiteral("UnloadTraining")); }
void RecordingWorks::RunEditor(const QString &scriptFile, const QString &argument)
{
    log(QStringLiteral("RunEditor"), {scriptFile, argument});
}

// The order matters: the doubles must be in place before ResetPlayerDefaults, which calls the
// stage, and the log is cleared last because that reset has just written to it.
ScriptTest::ScriptTest()
{
    // A fixed seed makes the alternation repeat from run to run.
    SeedAlternation(12345);
    setLineSource(&scripts);
    stage::setServices(&stageDouble);
    reference::setServices(&referenceDouble);
    exercises::setServices(&exercisesDouble);
    journal::setServices(&journalDouble);
    works::setServices(&worksDouble);
    plat::setTraceObserver([this](plat::TraceTopic topic, const QString &text) {
        // Other topics, such as commands, would fill the log with lines the tests do not compare.
        if (topic != plat::TraceTopic::Levels && topic != plat::TraceTopic::Waits)
            return;
        // Logged before onLevel runs, so anything the callback causes appears after the level's
        // own line.
        calls().append(text);
        // "level <n> opened <name>" or "level <n> not opened <name>"
        static const QRegularExpression entered(QStringLiteral("^level \\d+ (?:not )?opened (.*)$"));
        // For "level 1 opened :Pic1 \x.pic" the callback gets ":Pic1 \x.pic", arguments included;
        // "closed" lines do not match. A test that sets no callback is skipped by the second
        // condition.
        if (const auto m = entered.match(text); m.hasMatch() && onLevel)
            onLevel(m.captured(1));
    });
    shell::writableState().ProgramFolder = env.folder(QStringLiteral("course"));
    // writeScript stores plain text, so files must not be read as scrambled.
    shell::writableState().ScrambledFiles = false;
    ResetPlayerDefaults();
    calls().clear();
}

ScriptTest::~ScriptTest()
{
    // The observer captured this fixture; left in place, it would be called on a destroyed object.
    plat::setTraceObserver(nullptr);
    calls().clear();
}

void ScriptTest::writeScript(const QString &name, const QStringList &lines)
{
    // Levels look in the work folder first.
    const QString folder =
        shell::state().WorkFolder.isEmpty() ? shell::state().ProgramFolder : shell::state().WorkFolder;
    // The name brings its own leading backslash as separator: "\P1\P1" ends up as P1/P1.SCR under
    // the folder.
    QString path = folder + name + QStringLiteral(".SCR");
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Opening a file for writing does not create missing folders, so P1 has to exist first.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    // Same shape as the scripts in memory, with CR LF after the last line, but encoded in code
    // page 1251. Writing the same name again replaces the file.
    f.write(plat::toCp1251(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
}

// Only prepares the level; no line is executed here, so the test starts the engine itself. The
// level is used as an index into CallLevelState and must lie within it.
void ScriptTest::runLevel(const QStringList &lines, int16_t level, int16_t handle)
{
    scripts.setFile(handle, lines);
    EngineState &e = writableEngine();
    e.CallLevel = level;
    e.CallLevelState[level].ScriptHandle = handle;
    RewindReader(handle);
}

} // namespace scripttest
