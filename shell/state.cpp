/*
 * The functions here all reach ShellState through writableState, so state() shows a change at
 * once.
 */
#include "shell/state.h"

#include "platform/state/program_state.h"
#include "shell/writable_state.h"

namespace shell {

ShellState &writableState() { return plat::program().part<ShellState>(); }

const ShellState &state() { return writableState(); }

// Assigns in place, so references already handed out stay valid and see the defaults.
void resetShellState() { writableState() = ShellState(); }

void SetSoundVolume(int16_t percent) { writableState().SoundVolume = percent; }

void RememberPlayerVolume(int32_t volume) { writableState().SavedSoundVolume = volume; }

void SetStartupSeconds(double seconds)
{
    writableState().StartupSeconds = (seconds > 2.0 || seconds < 0) ? 2.0 : seconds;
}

} // namespace shell
