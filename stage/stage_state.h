#pragma once
// The stage's own globals, one part of the program state; what it shares with other
// floors is behind the functions of services/stage_services.h.

#include <cstdint>

namespace stage {

struct StageState {
    float PictureDueTime = 0;         // lecture seconds at which the picture shown last is in view
    bool LastPictureDeferred = false; // the last picture was prepared but not revealed
};

} // namespace stage
