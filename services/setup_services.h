#pragma once
// What the start-up and the idle handler ask of installation, updates and online
// exchange: the installer on the first run, the program group and shortcuts, the update
// check and the web banner. The subsystem installs its implementation with
// setup::setServices(); until then its own serves (registered as the library loads; test
// programs register stand-ins instead).

#include <QString>

namespace setup {

class SetupServices {
public:
    virtual ~SetupServices() = default;
    // Shows the installer Inst and returns when it has installed; leaving it without
    // installing ends the program inside the installer.
    virtual void RunInstaller() = 0;
    virtual void CreateProgramShortcuts() = 0;
    // Asks about a newer version when one is online; may end the program after starting it.
    virtual void CheckForUpdate() = 0;
    // The banner window's timer (the idle handler switches it on within the allowed hours).
    virtual void SetBannerTimer(bool on) = 0;
    virtual void HideBanner() = 0;
    // Sends the journal and protocol of the pupil CurrentUser names to the maker's server.
    virtual void UploadJournal() = 0;
    // Fetches a newer journal of CurrentUser from the server before the pupil's work starts;
    // `password` is the one just given at this entry ("" when none was asked).
    virtual void FetchJournal(const QString &password) = 0;
    // The teacher panel's full installation: shows the installer (minimal installation
    // disabled, full installation chosen) without modality and returns at once.
    virtual void ShowFullInstallation() = 0;
};

SetupServices &services();
// Installs an implementation (not owned); nullptr restores the subsystem's own.
void setServices(SetupServices *implementation);

} // namespace setup
