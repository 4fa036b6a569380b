/*
 * Prints the calls the engine makes on its neighbouring subsystems as lines of text, and decides
 * who answers them. installRecorders checks the requested names, sets the real flags and points
 * each service at a double or at the real implementation; a trace observer adds the engine's own
 * events to the same output. A recording override logs through rec, which passes by record and
 * oneLine to emitLine, and only then forwards the call if it has somewhere to go. So a call made
 * while another is being carried out is printed after the one that caused it.
 */
#include "tests/tools/runner/recorders.h"

#include "services/exercise_services.h"
#include "exercises/check_para.h"
#include "exercises/test_runner.h"
#include "services/journal_services.h"
#include "journal/fr_jorn.h"
#include "journal/fr_prof.h"
#include "journal/journal_store.h"
#include "reference/reference_library.h"
#include "services/reference_services.h"
#include "platform/runtime/trace.h"
#include "setup/online_setup.h"
#include "services/setup_services.h"
#include "shell/folders.h"
#include "stage/lecture_stage.h"
#include "works/works_editor.h"
#include "services/works_services.h"
#include "tests/tools/stand_ins.h"

#include <cstdio>

namespace runner {

// The newline goes out in the same write as the text, and the flush hands the line over at once,
// so a reader on a pipe gets what was printed even if the process is killed right after.
void emitLine(const QString &line)
{
    const QByteArray bytes = (line + QLatin1Char('\n')).toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

// Flags and integers widen to double, so true prints as 1. QString::number keeps six significant
// digits by default: 1234567 comes out as 1.23457e+06, which matters when comparing large offsets.
QString num(double value) { return QString::number(value); }

QString oneLine(QString text)
{
    // The pair has to go first: handled singly, the two characters of one Windows line end would
    // give two "\n" marks. A backslash already in the text is not escaped, so a literal "\n" looks
    // the same as a line end.
    text.replace(QLatin1String("\r\n"), QLatin1String("\\n"));
    text.replace(QLatin1Char('\r'), QLatin1String("\\n"));
    text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return text;
}

void record(const QString &category, const QString &name, std::initializer_list<QString> args)
{
    // Arguments are joined without quoting, so a comma inside one reads like a separator: {"a,b",
    // "1"} prints as (a,b,1). Only the arguments pass through oneLine; category and name must be
    // free of line ends.
    emitLine(category + QLatin1Char(' ') + name + QLatin1Char('(') + oneLine(QStringList(args).join(QLatin1Char(',')))
             + QLatin1Char(')'));
}

namespace {

// The names are read as Latin-1, which is enough for the ASCII literals used here; Cyrillic text
// must travel in args.
void rec(const char *category, const char *name, std::initializer_list<QString> args = {})
{
    record(QString::fromLatin1(category), QString::fromLatin1(name), args);
}

// Every call is printed; with the real stage it is then drawn as well.
class Stage : public stage::LectureStage {
public:
    // Read anew on every call, so installRecorders can switch an installed stage between printing
    // alone and printing with drawing.
    bool real = false;
    void ShowPicture(int16_t slot, const QString &file, const QString &caption, const QString &x, const QString &y,
                     int16_t effect, int16_t speed, const QString &cx, const QString &cy) override
    {
        // The forwarded calls in this class name the base class explicitly. An unqualified call
        // would be dispatched back to this override and recurse without end.
        rec("stage", "ShowPicture", {num(slot), file, caption, x, y, num(effect), num(speed), cx, cy});
        if (real)
            stage::LectureStage::ShowPicture(slot, file, caption, x, y, effect, speed, cx, cy);
    }
    void ClearPicturesWithEffect(int16_t slot, int16_t effect, int16_t speed) override
    {
        rec("stage", "ClearPicturesWithEffect", {num(slot), num(effect), num(speed)});
        if (real)
            stage::LectureStage::ClearPicturesWithEffect(slot, effect, speed);
    }
    void HideCaptions() override
    {
        rec("stage", "HideCaptions");
        if (real)
            stage::LectureStage::HideCaptions();
    }
    void HideVideo() override
    {
        rec("stage", "HideVideo");
        if (real)
            stage::LectureStage::HideVideo();
    }
    void ShowLegend(const QString &text, int16_t x, int16_t y) override
    {
        rec("stage", "ShowLegend", {text, num(x), num(y)});
        if (real)
            stage::LectureStage::ShowLegend(text, x, y);
    }
    void ShowMovingText(const QString &text, int16_t x, int16_t y, int16_t w, int16_t h) override
    {
        rec("stage", "ShowMovingText", {text, num(x), num(y), num(w), num(h)});
        if (real)
            stage::LectureStage::ShowMovingText(text, x, y, w, h);
    }
    void ShowTextPanel(const QString &text, int16_t x, int16_t y, int16_t w, int16_t h) override
    {
        // Unlike the other overrides here, this one reaches the base class whatever real says.
        rec("stage", "ShowTextPanel", {text, num(x), num(y), num(w), num(h)});
        stage::LectureStage::ShowTextPanel(text, x, y, w, h); // the lines exist to be clicked
    }
    void ClearTextLines() override
    {
        rec("stage", "ClearTextLines");
        if (real)
            stage::LectureStage::ClearTextLines();
    }
    void SetLabelsRunState(bool flag) override
    {
        rec("stage", "SetLabelsRunState", {num(flag)});
        if (real)
            stage::LectureStage::SetLabelsRunState(flag);
    }
    void ShowMinimizeLabel() override
    {
        rec("stage", "ShowMinimizeLabel");
        if (real)
            stage::LectureStage::ShowMinimizeLabel();
    }
    // Without the real stage, media files are looked up along the folders alone.
    QString ResolveMediaPath(const QString &path, bool keepLarge) override
    {
        // The caller needs a path back in either mode, so this override has to answer even when
        // nothing is drawn. With real off, keepLarge appears in the record but does not affect the
        // search.
        rec("stage", "ResolveMediaPath", {path, num(keepLarge)});
        return real ? stage::LectureStage::ResolveMediaPath(path, keepLarge) : shell::FindFile(path);
    }
};

// Has no real flag: installRecorders installs either this object or the reference library, so with
// the real library these lines are not printed.
class Reference : public PlaceholderReference {
public:
    void ShowTherm() override { rec("reference", "ShowTherm"); }
    void ShowPers() override { rec("reference", "ShowPers"); }
    void ShowDop() override { rec("reference", "ShowDop"); }
    void ShowDoc() override { rec("reference", "ShowDoc"); }
    void ShowHron() override { rec("reference", "ShowHron"); }
    void ShowFind() override { rec("reference", "ShowFind"); }
    void ShowList() override { rec("reference", "ShowList"); }
    void ShowKlass() override { rec("reference", "ShowKlass"); }
    void LoadAlbum(const QString &file) override { rec("reference", "LoadAlbum", {file}); }
    void LoadParagraphText(const QString &prefix, int16_t section, int32_t offset) override
    {
        rec("reference", "LoadParagraphText", {prefix, num(section), num(offset)});
    }
};

class Exercises : public PlaceholderExercises {
public:
    int16_t RunParagraphCheck(int16_t paragraph, float &questions, float &right, const QString &name) override
    {
        // questions and right are left out of the record because they are results. The placeholder
        // then sets both to 0 and returns -1, so the caller never reads values nobody wrote.
        rec("exercises", "RunParagraphCheck", {num(paragraph), name});
        return PlaceholderExercises::RunParagraphCheck(paragraph, questions, right, name);
    }
    void FinishTest(int16_t n) override { rec("exercises", "FinishTest", {num(n)}); }
    void LoadHotspot(const QString &file) override { rec("exercises", "LoadHotspot", {file}); }
    void CheckPictureAnswer(const QString &list) override { rec("exercises", "CheckPictureAnswer", {list}); }
};

// Prints every record; with the real journal the pupil files and protocols are written and
// the journal screen shows too.
class Journal : public PlaceholderJournal {
public:
    void WriteProtocol(const QString &text) override
    {
        // Protocol lines have their own form, without a name or parentheses, and are printed
        // whether or not the store then writes the text.
        emitLine(QStringLiteral("protocol ") + oneLine(text));
        if (real)
            store.WriteProtocol(text);
    }
    void EndUserSession() override
    {
        rec("journal", "EndUserSession");
        // This goes straight to emitLine and not through WriteProtocol, so it prints a line
        // without adding an entry to the store. It must stay ahead of the code that ends the
        // session, while the current user can still be asked for; with no user the line is left
        // out.
        if (real && !journal::currentUser().isEmpty())
            emitLine(QStringLiteral("protocol Конец работы"));
        // Even without the real journal the session has to end: the placeholder clears the current
        // user, so code that asks afterwards finds nobody signed in.
        if (real)
            store.EndUserSession();
        else
            PlaceholderJournal::EndUserSession();
    }
    void StoreLastWork() override
    {
        rec("journal", "StoreLastWork");
        if (real)
            store.StoreLastWork();
    }
    void ShowJorn() override
    {
        rec("journal", "ShowJorn");
        if (real)
            store.ShowJorn();
    }
    void HideForIdleDemo() override
    {
        // Passed on without a record, so this call does not show in the output.
        if (real)
            store.HideForIdleDemo();
    }
    bool real = false;
    // Built along with the double in both modes; with real off no call is forwarded to it.
    journal::JournalStore store;
};

class Works : public PlaceholderWorks {
public:
    void ShowScript() override
    {
        rec("works", "ShowScript");
        if (real)
            editor.ShowScript();
    }
    void SetViewerContent(const QString &caption, works::ViewerContent content, const QString &text) override
    {
        // The text itself is not recorded, only the caption and 1 for an album or 0 for other
        // content. With real off nothing is stored either, because the placeholder's version,
        // which fills the works state, is not called.
        rec("works", "SetViewerContent", {caption, num(content == works::ViewerContent::Album)});
        if (real)
            editor.SetViewerContent(caption, content, text);
    }
    void ShowViewer() override
    {
        // With real off the placeholder's viewer window is not opened, so a run does not depend on
        // anyone closing it.
        rec("works", "ShowViewer");
        if (real)
            editor.ShowViewer();
    }
    void BringViewerToFront() override
    {
        rec("works", "BringViewerToFront");
        if (real)
            editor.BringViewerToFront();
    }
    void OpenWork(const QString &path) override
    {
        rec("works", "OpenWork", {path});
        if (real)
            editor.OpenWork(path);
    }
    void MaximizeEditor() override
    {
        rec("works", "MaximizeEditor");
        if (real)
            editor.MaximizeEditor();
    }
    void UnloadEditor(int16_t &cancel) override
    {
        // cancel is the caller's own variable and goes by reference to whoever answers: the editor
        // may change it, while the placeholder leaves it as it was.
        rec("works", "UnloadEditor");
        if (real)
            editor.UnloadEditor(cancel);
        else
            PlaceholderWorks::UnloadEditor(cancel);
    }
    void SetFrameVisible(bool visible) override
    {
        rec("works", "SetFrameVisible", {num(visible)});
        if (real)
            editor.SetFrameVisible(visible);
    }
    void ShowTraining() override
    {
        rec("works", "ShowTraining");
        if (real)
            editor.ShowTraining();
    }
    // A query, answered without a record, so asking it repeatedly does not change the output.
    bool TrainingVisible() override { return real ? editor.TrainingVisible() : PlaceholderWorks::TrainingVisible(); }
    void UnloadTraining() override
    {
        rec("works", "UnloadTraining");
        if (real)
            editor.UnloadTraining();
    }
    void RunEditor(const QString &scriptFile, const QString &argument) override
    {
        rec("works", "RunEditor", {scriptFile, argument});
        if (real)
            editor.RunEditor(scriptFile, argument);
    }
    bool real = false;
    works::WorksEditor editor; // the editor, its frame and the creative tasks; the viewer stays the stand-in
};

// UploadJournal and FetchJournal are not overridden, so they fall through to the placeholder's
// empty bodies and leave no line.
class Setup : public PlaceholderSetup {
public:
    void RunInstaller() override { rec("setup", "RunInstaller"); }
    void CreateProgramShortcuts() override { rec("setup", "CreateProgramShortcuts"); }
    void CheckForUpdate() override { rec("setup", "CheckForUpdate"); }
    void SetBannerTimer(bool on) override { rec("setup", "SetBannerTimer", {num(on)}); }
    void HideBanner() override { rec("setup", "HideBanner"); }
    void ShowFullInstallation() override { rec("setup", "ShowFullInstallation"); }
};

} // namespace

// Names are all checked before anything is installed: {"stage", "foo"} returns "no real subsystem
// foo" and leaves the services as they were. A later call reuses the same static objects, sets
// their flags again and replaces the earlier choice.
QString installRecorders(const QStringList &real)
{
    // Matching is case-sensitive. A name added here also needs code below that acts on it, or it
    // would be accepted and change nothing.
    static const QStringList known = {"stage", "reference", "exercises", "journal", "works", "setup"};
    for (const QString &name : real)
        if (!known.contains(name))
            return QStringLiteral("no real subsystem ") + name;
    // The doubles are static because the services keep their addresses after this function
    // returns.
    static Stage stageDouble;
    // The flag is set before the stage is installed, so no call can arrive in the wrong mode.
    stageDouble.real = real.contains(QStringLiteral("stage"));
    static Reference referenceDouble;
    static Exercises exercisesDouble;
    static Journal journalDouble;
    journalDouble.real = real.contains(QStringLiteral("journal"));
    static Works worksDouble;
    worksDouble.real = real.contains(QStringLiteral("works"));
    static Setup setupDouble;
    static OnlineSetupWithoutInstaller onlineSetup;
    stage::setServices(&stageDouble);
    // Here the real library takes the double's place, whereas stage, journal and works keep their
    // double installed in both modes and forward from inside it.
    if (real.contains(QStringLiteral("reference")))
        reference::setServices(&reference::referenceLibrary());
    else
        reference::setServices(&referenceDouble);
    if (real.contains(QStringLiteral("exercises")))
        exercises::InstallExercises();
    else
        exercises::setServices(&exercisesDouble);
    journal::setServices(&journalDouble);
    // The real journal window's teacher row opens the real panel.
    journal::setTeacherPanelHook(journalDouble.real ? std::function<void()>(journal::OpenTeacherPanel)
                                                    : std::function<void()>());
    works::setServices(&worksDouble);
    if (real.contains(QStringLiteral("setup")))
        setup::setServices(&onlineSetup); // the update check, the banner and the journal exchange
    else
        setup::setServices(&setupDouble);
    // What the engine ran, in order with the calls above: every command line, every call
    // level opened and closed, every wait and pause, as the trace tells them.
    plat::setTraceObserver([](plat::TraceTopic topic, const QString &text) {
        // Command texts get their prefix here; level and wait texts are printed as the trace words
        // them, so a change of wording there changes this output. Other topics, such as StandIns,
        // are dropped.
        if (topic == plat::TraceTopic::Commands)
            emitLine(QStringLiteral("command ") + oneLine(text));
        else if (topic == plat::TraceTopic::Levels || topic == plat::TraceTopic::Waits)
            emitLine(oneLine(text));
    });
    return QString();
}

} // namespace runner
