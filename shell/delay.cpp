/*
 * Waits by polling elapsed time; event handlers run inside the loop, so other code can run before
 * it returns.
 */
#include "shell/delay.h"

#include "platform/runtime/runtime.h"

namespace shell {

void Delay(float seconds)
{
    plat::Runtime &rt = plat::runtime();
    const int64_t start = rt.elapsedMs();
    while (static_cast<float>(rt.elapsedMs() - start) / 1000.0f <= seconds) {
        rt.sleep(1);
        rt.doEvents();
    }
}

} // namespace shell
