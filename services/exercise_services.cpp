#include "services/exercise_services.h"

#include "platform/runtime/program_state.h"

ExerciseServices &exercises() { return plat::service<ExerciseServices>(); }

void setExerciseServices(ExerciseServices *services) { plat::installService(services); }
