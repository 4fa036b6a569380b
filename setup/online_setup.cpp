#include "setup/online_setup.h"

#include "setup/fr_banner.h"
#include "setup/journal_exchange.h"
#include "setup/update.h"

namespace setup {

void OnlineSetup::CheckForUpdate() { setup::CheckForUpdate(); }

void OnlineSetup::SetBannerTimer(bool on)
{
    // Switching off needs no window; switching on loads it (parked off screen).
    if (!on && !FR_BannerIfLoaded())
        return;
    FR_Banner().TimerBanner->setEnabled(on);
}

void OnlineSetup::HideBanner()
{
    if (FR_BannerForm *banner = FR_BannerIfLoaded())
        banner->Hide();
}

void OnlineSetup::UploadJournal() { setup::UploadJournal(); }

void OnlineSetup::FetchJournal(const QString &password) { setup::FetchJournal(password); }

} // namespace setup
