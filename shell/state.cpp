#include "shell/state.h"

#include "platform/state/program_state.h"

namespace shell {

ShellState &state() { return plat::program().part<ShellState>(); }

void resetShellState() { shell::state() = ShellState(); }

void SetSoundVolume(int16_t percent) { state().SoundVolume = percent; }

void RememberPlayerVolume(int32_t volume) { state().SavedSoundVolume = volume; }

void SetStartupSeconds(double seconds) { state().StartupSeconds = (seconds > 2.0 || seconds < 0) ? 2.0 : seconds; }

} // namespace shell
