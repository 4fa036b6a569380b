#include "services/lecture_services.h"

#include "platform/runtime/program_state.h"

LectureServices &lecture() { return plat::service<LectureServices>(); }

void setLectureServices(LectureServices *services) { plat::installService(services); }
