/*
 * Looks up the LectureServices in force through plat on each call, keeping no pointer here.
 */
#include "services/lecture_services.h"

#include "platform/state/program_state.h"

namespace lecture {

LectureServices &services() { return plat::service<LectureServices>(); }

void setServices(LectureServices *implementation) { plat::installService(implementation); }

} // namespace lecture
