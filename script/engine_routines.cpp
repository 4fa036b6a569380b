#include "script/engine_routines.h"

namespace {
EngineRoutines *g_installed = nullptr;
} // namespace

EngineRoutines &routines() { return g_installed ? *g_installed : productRoutines(); }

void setEngineRoutines(EngineRoutines *r) { g_installed = r; }
