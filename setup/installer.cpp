#include "setup/installer.h"

#include "setup/inst.h"
#include "setup/program_group.h"

#include "platform/runtime/program_state.h"

void Installer::RunInstaller() { RunFirstInstallation(); }

void Installer::CreateProgramShortcuts() { ::CreateProgramShortcuts(); }

void Installer::ShowFullInstallation() { RunFullInstallation(); }

namespace {

Installer &installer()
{
    static Installer services;
    return services;
}

// setup() serves the installer while nothing is installed (the start-up installs it too).
const bool g_registered =
    (plat::registerDefaultService<SetupServices>([]() -> SetupServices & { return installer(); }), true);

} // namespace

void InstallSetup() { setSetupServices(&installer()); }
