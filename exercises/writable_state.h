#pragma once
// exercises/'s state to change: only exercises/ includes this header (the build defines
// KRON_FOLDER_EXERCISES for exercises/'s sources, KRON_WRITES_ALL_STATES for tests and benchmarks,
// which set states up). Other folders do not reach this state, so a write from elsewhere
// does not compile.
// The types are only declared here: a source includes the state's own header too, so this
// header includes none of its folder's and closes no include loop.

#if !defined(KRON_FOLDER_EXERCISES) && !defined(KRON_WRITES_ALL_STATES)
#error "exercises/writable_state.h compiles in exercises/ only: change its state through exercises/'s functions"
#endif

#include <cstdint>

namespace exercises {

struct PictureRegionState;
struct CrosswordFileState;
struct TableFileState;
struct CheckSchemeState;
struct AnswerReportState;
struct TestState;

PictureRegionState &pictureRegions();
CrosswordFileState &crosswordFile();
TableFileState &tableFile();
// The reader's own memory of its last alternation decision (apart from the script
// reader's), for the "P *" lines that follow a decided block.
int16_t &LastDefinitionAlternation();
CheckSchemeState &checkSchemes();
AnswerReportState &answerReport();
TestState &testState();

} // namespace exercises
