/*
 * Gives callers the installed exercise services, or placeholders while the pointer is null; only
 * the pointer is kept, never owned.
 */
#include "exercises/exercise_services.h"

namespace {
PlaceholderExercises g_placeholder;
ExerciseServices *g_installed = nullptr;
} // namespace

ExerciseServices &exercises() { return g_installed ? *g_installed : g_placeholder; }

void setExerciseServices(ExerciseServices *services) { g_installed = services; }
