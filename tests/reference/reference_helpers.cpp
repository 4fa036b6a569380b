// Every test of this folder runs on a 1024 x 768 offscreen screen.
#include "platform/forms/screen.h"

KRON_FIXED_TEST_SCREEN(1024, 768);
