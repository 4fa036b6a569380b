/*
 * Looks up the ExerciseServices in force through plat on each call, keeping no pointer here.
 */
#include "services/exercise_services.h"

#include "platform/state/program_state.h"

namespace exercises {

ExerciseServices &services() { return plat::service<ExerciseServices>(); }

void setServices(ExerciseServices *implementation) { plat::installService(implementation); }

} // namespace exercises
