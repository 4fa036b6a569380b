#pragma once
// The setup services of the main program: the installer on the first run and the program
// group with the desktop shortcut, over the online part (updates, exchange, banner).

#include "setup/online_setup.h"

namespace setup {

class Installer : public OnlineSetup {
public:
    void RunInstaller() override;
    void CreateProgramShortcuts() override;
    void ShowFullInstallation() override;
};

// Installs the installation services behind setup::services().
void InstallSetup();

} // namespace setup
