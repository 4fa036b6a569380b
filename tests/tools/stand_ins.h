#pragma once
// Stand-ins for the subsystems behind the interfaces of services/: a test program that
// installs nothing gets these instead of the real subsystems (registerStandIns, which the
// common test main calls), and tests derive their doubles from them. Each call that lands
// on one is traced under the "stand-ins" topic.

#include "services/exercise_services.h"
#include "services/journal_services.h"
#include "services/reference_services.h"
#include "services/setup_services.h"
#include "services/works_services.h"
#include "setup/online_setup.h"

// A test is done at once with no questions.
class PlaceholderExercises : public exercises::ExerciseServices {
public:
    int16_t RunParagraphCheck(int16_t, float &questions, float &right, const QString &) override
    {
        questions = 0;
        right = 0;
        return -1;
    }
    void FinishTest(int16_t) override {}
    void LoadHotspot(const QString &) override {}
    void CheckPictureAnswer(const QString &) override {}
};

// Writes nothing; the end of a session only forgets the pupil.
class PlaceholderJournal : public journal::JournalServices {
public:
    void WriteProtocol(const QString &) override {}
    void EndUserSession() override { journal::setCurrentUser(QString()); }
    void StoreLastWork() override {}
    void ShowJorn() override {}
};

// Every window closes at once.
class PlaceholderReference : public reference::ReferenceServices {
public:
    void ShowTherm() override {}
    void ShowPers() override {}
    void ShowDop() override {}
    void ShowDoc() override {}
    void ShowHron() override {}
    void ShowFind() override {}
    void ShowList() override {}
    void ShowKlass() override {}
    void LoadAlbum(const QString &) override {}
    void LoadParagraphText(const QString &, int16_t, int32_t) override {}
};

// The course counts as installed, no update is ever found, there is no banner and no
// exchange of journals.
class PlaceholderSetup : public setup::SetupServices {
public:
    void RunInstaller() override {}
    void CreateProgramShortcuts() override {}
    void CheckForUpdate() override {}
    void SetBannerTimer(bool) override {}
    void HideBanner() override {}
    void UploadJournal() override {}
    void FetchJournal(const QString &) override {}
    void ShowFullInstallation() override {}
};

// The online part of the setup (updates, banner, exchange of journals) without the
// installer: the course counts as installed.
class OnlineSetupWithoutInstaller : public setup::OnlineSetup {
public:
    void RunInstaller() override {}
    void CreateProgramShortcuts() override {}
    void ShowFullInstallation() override {}
};

// No editor window opens. The viewer is a plain read-only window that shows the text a
// loader handed it under its caption; Esc or its exit label closes it and clears
// viewerOpen() (tests/tools/viewer_standin.h).
class PlaceholderWorks : public works::WorksServices {
public:
    void ShowScript() override {}
    void SetViewerContent(const QString &caption, works::ViewerContent content, const QString &text) override;
    void ShowViewer() override;
    void BringViewerToFront() override;
    void OpenWork(const QString &) override {}
    void MaximizeEditor() override {}
    void UnloadEditor(int16_t &) override {}
    void SetFrameVisible(bool) override {}
    void ShowTraining() override {}
    bool TrainingVisible() override { return false; }
    void UnloadTraining() override {}
    void RunEditor(const QString &, const QString &) override {}
};

// Makes the stand-ins above serve every interface while nothing is installed (the stage
// keeps the lecture stage).
void registerStandIns();
