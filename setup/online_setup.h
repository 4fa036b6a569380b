#pragma once
// The online part of the setup subsystem behind the start-up's and the idle handler's
// interface: the update check, the web banner and the journal exchange. The installer and
// the shortcuts come with Installer (setup/installer.h).

#include "services/setup_services.h"

namespace setup {

class OnlineSetup : public SetupServices {
public:
    void CheckForUpdate() override;
    void SetBannerTimer(bool on) override;
    void HideBanner() override;
    void UploadJournal() override;
    void FetchJournal(const QString &password) override;
};

} // namespace setup
