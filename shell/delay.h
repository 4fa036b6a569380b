#pragma once

namespace shell {

// Returns when more than `seconds` have passed, pumping events every millisecond. Measured
// on the monotonic clock, so a delay never hangs across midnight.
void Delay(float seconds);

} // namespace shell
