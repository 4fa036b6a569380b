#include "setup/installer.h"

#include "setup/inst.h"
#include "setup/program_group.h"

void Installer::RunInstaller() { RunFirstInstallation(); }

void Installer::CreateProgramShortcuts() { ::CreateProgramShortcuts(); }

void Installer::ShowFullInstallation() { RunFullInstallation(); }

void InstallSetup()
{
    static Installer installer;
    setSetupServices(&installer);
}
