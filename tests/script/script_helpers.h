#pragma once
// Test doubles for the script engine: every subsystem the commands call records
// "Name(arg,arg,...)" into one log, and so does every call level the engine opens and
// closes ("level 1 opened \P1\P1"), every wait for the lecture clock ("wait 3.1") and
// every pause ("pause 0"), from its trace; scripts are fed from memory by
// handle. The engine's own routines (narration, clips, pauses, choice items) run for real,
// on the fake media back end and the virtual clock.

#include "script/line_source.h"
#include "platform/media/fakemedia.h"
#include "tests/tools/testenv.h"

#include "services/exercise_services.h"
#include "services/journal_services.h"
#include "services/reference_services.h"
#include "services/stage_services.h"
#include "services/works_services.h"

#include <QHash>
#include <QStringList>
#include <functional>

#include <ostream>

// Readable QStrings in GoogleTest's failure messages.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace scripttest {

// The calls recorded since the fixture started.
QStringList &calls();

// Scripts in memory: the lines of each handle are read back with their byte offsets as a
// CR LF file would give them. Other handles (a script file a level opened) are read by
// the shell's reader.
class MemoryScripts : public script::LineSource {
public:
    void setFile(int16_t handle, const QStringList &lines);
    bool ReadTextLine(int16_t handle, int32_t &offset, QString &text) override;

private:
    QHash<int16_t, QString> m_files;
};

class RecordingStage : public stage::StageServices {
public:
    void ShowPicture(int16_t slot, const QString &file, const QString &caption, const QString &x, const QString &y,
                     int16_t effect, int16_t speed, const QString &captionX, const QString &captionY) override;
    void ClearPicturesWithEffect(int16_t slot, int16_t effect, int16_t speed) override;
    void HideCaptions() override;
    void HideVideo() override;
    void ShowLegend(const QString &text, int16_t x, int16_t y) override;
    void ShowMovingText(const QString &text, int16_t x, int16_t y, int16_t w, int16_t h) override;
    void ShowTextPanel(const QString &text, int16_t x, int16_t y, int16_t w, int16_t h) override;
    void ClearTextLines() override;
    void SetLabelsRunState(bool flag) override;
    void ShowMinimizeLabel() override;
    QString ResolveMediaPath(const QString &path, bool forced) override;
    void UnloadPictureViewer() override;
    void ResetMovingTextLines() override;
    void ResetPictureTransitions() override;
};

class RecordingReference : public reference::ReferenceServices {
public:
    void ShowTherm() override;
    void ShowPers() override;
    void ShowDop() override;
    void ShowDoc() override;
    void ShowHron() override;
    void ShowFind() override;
    void ShowList() override;
    void ShowKlass() override;
    void LoadAlbum(const QString &file) override;
    void LoadParagraphText(const QString &prefix, int16_t section, int32_t offset) override;
    void HideForIdleDemo() override;
};

class RecordingExercises : public exercises::ExerciseServices {
public:
    int16_t RunParagraphCheck(int16_t paragraph, float &questions, float &right, const QString &name) override;
    void FinishTest(int16_t n) override;
    void LoadHotspot(const QString &file) override;
    void CheckPictureAnswer(const QString &list) override;
};

class RecordingJournal : public journal::JournalServices {
public:
    void WriteProtocol(const QString &text) override;
    void EndUserSession() override;
    void StoreLastWork() override;
    void ShowJorn() override;
    void HideForIdleDemo() override;
};

class RecordingWorks : public works::WorksServices {
public:
    void ShowScript() override;
    void SetViewerContent(const QString &caption, works::ViewerContent content, const QString &text) override;
    void ShowViewer() override;
    void BringViewerToFront() override;
    void OpenWork(const QString &path) override;
    void MaximizeEditor() override;
    void UnloadEditor(int16_t &cancel) override;
    void SetFrameVisible(bool visible) override;
    void ShowTraining() override;
    bool TrainingVisible() override;
    void UnloadTraining() override;
    void RunEditor(const QString &scriptFile, const QString &argument) override;
};

// On the test environment's fresh program state: every double installed, the fake media
// back end, a fixed alternation seed and the defaults of the player style; the log starts
// empty. Script files that levels open are looked up in env's "course" folder.
class ScriptTest : public testenv::Test {
protected:
    ScriptTest();
    ~ScriptTest() override;
    // Makes `lines` the script of a running level (CallLevel 0, handle 5).
    void runLevel(const QStringList &lines, int16_t level = 0, int16_t handle = 5);
    // Writes a script file that a level can open, e.g. "\P1\P1" (P1/P1.SCR in the work
    // folder, or in the program folder while there is no work folder).
    void writeScript(const QString &name, const QStringList &lines);

    MemoryScripts scripts;
    RecordingStage stageDouble;
    RecordingReference referenceDouble;
    RecordingExercises exercisesDouble;
    RecordingJournal journalDouble;
    RecordingWorks worksDouble;
    plat::FakeMedia media;
    // Runs inside CallScript, as soon as the called level is entered (opened or not), with
    // the name it was called by.
    std::function<void(const QString &)> onLevel;
};

} // namespace scripttest
