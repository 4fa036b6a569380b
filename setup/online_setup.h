#pragma once
// The online part of the setup subsystem behind the start-up's and the idle handler's
// interface: the update check, the web banner and the journal exchange. What is not
// built yet (the installer, the shortcuts) stays with the placeholder.

#include "services/setup_services.h"

class OnlineSetup : public PlaceholderSetup {
public:
    void CheckForUpdate() override;
    void SetBannerTimer(bool on) override;
    void HideBanner() override;
    void UploadJournal() override;
    void FetchJournal(const QString &password) override;
};

// Installs OnlineSetup as the program's setup services (the start-up, before the check).
void InstallOnlineSetup();
