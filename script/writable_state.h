#pragma once
// The interpreter's state to change: only script/ includes this header (the build defines
// KRON_FOLDER_SCRIPT for script/'s sources, KRON_WRITES_ALL_STATES for tests and
// benchmarks). Other folders read engine(), playerStyle(), playerSettings() and lineFilter()
// and change them through the script's named functions, so a write from elsewhere does not
// compile.
// The types are only declared here: a source includes the state's own header too, so this
// header includes none of its folder's and closes no include loop.

#if !defined(KRON_FOLDER_SCRIPT) && !defined(KRON_WRITES_ALL_STATES)
#error "script/writable_state.h compiles in script/ only: read the state, change it through the script's functions"
#endif

namespace script {

struct EngineState;
struct PlayerStyle;
struct PlayerSettings;
struct LineFilterState;

EngineState &writableEngine();
PlayerStyle &writablePlayerStyle();
PlayerSettings &writablePlayerSettings();
LineFilterState &writableLineFilter();

} // namespace script
