#include "setup/installer.h"

#include "setup/inst.h"
#include "setup/program_group.h"

#include "platform/state/program_state.h"

namespace setup {

void Installer::RunInstaller() { RunFirstInstallation(); }

void Installer::CreateProgramShortcuts() { setup::CreateProgramShortcuts(); }

void Installer::ShowFullInstallation() { RunFullInstallation(); }

namespace {

Installer &installer()
{
    static Installer services;
    return services;
}

// setup::services() serves the installer while nothing is installed (the start-up installs it too).
const bool g_registered =
    (plat::registerDefaultService<SetupServices>([]() -> SetupServices & { return installer(); }), true);

} // namespace

void InstallSetup() { setup::setServices(&installer()); }

} // namespace setup
