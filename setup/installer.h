#pragma once
// The installation services of the main program: the installer on the first run and the
// program group with the desktop shortcut. The rest of the subsystem (updates, exchange,
// banner) is still the placeholder's.

#include "setup/setup_services.h"

class Installer : public PlaceholderSetup {
public:
    void RunInstaller() override;
    void CreateProgramShortcuts() override;
    void ShowFullInstallation() override;
};

// Installs the installation services behind setup().
void InstallSetup();
