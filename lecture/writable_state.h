#pragma once
// The lecture's state to change: only lecture/ includes this header (the build defines
// KRON_FOLDER_LECTURE for lecture/'s sources, KRON_WRITES_ALL_STATES for tests and
// benchmarks). Other folders read it and change it through the lecture's named functions,
// so a write from elsewhere does not compile.
// The types are only declared here: a source includes the state's own header too, so this
// header includes none of its folder's and closes no include loop.

#if !defined(KRON_FOLDER_LECTURE) && !defined(KRON_WRITES_ALL_STATES)
#error "lecture/writable_state.h compiles in lecture/ only: read the state, change it through the lecture's functions"
#endif

namespace lecture {

struct LectureNeighbours;
struct ChoiceState;
struct IdleState;

// The neighbours' entries, to plug in and out (lectureNeighbours() reads them).
LectureNeighbours &writableNeighbours();
// The choice items' and the current paragraph's state (choiceState() reads it).
ChoiceState &writableChoiceState();

IdleState &idleState();

} // namespace lecture
