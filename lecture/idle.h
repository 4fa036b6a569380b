#pragma once
// What the program does when the pupil leaves it alone while it waits for them: after
// WAIT minutes a looping call sound for two minutes, or (WAIT negative) the demonstration
// script "\Demo"; within the allowed hours the web banner's timer runs too. Waits for the
// user call CheckIdle once per turn and EndIdle when they end; user actions elsewhere set
// IdleSince to 0 or call EndIdle.

#include <cstdint>

namespace lecture {

struct IdleState {
    // Time of day (seconds) of the last user activity; 0 = not counting. Whoever writes it
    // writes the time of day; the idle time itself is measured on the monotonic clock.
    double IdleSince = 0;
    int16_t IdleSoundOn = 0; // -1 while the call sound plays
};

// Counts the pupil's idle time from now (they acted, or a wait for them begins).
void StartIdleCount();
// Counts from now where counting had stopped (a turn of a wait after an action).
void StartIdleCountIfStopped();
// One turn of a user wait: banner timer, call sound, demonstration.
void CheckIdle();
// Ends the idle state: the call sound stops, counting stops, the banner goes.
void EndIdle();

// The file of the call sound, looked up along the folders.
extern const char16_t *const kIdleCallSound; // "\Zast\Hrap.Wav"
// The demonstration script.
extern const char16_t *const kIdleDemoScript; // "\Demo"

} // namespace lecture
