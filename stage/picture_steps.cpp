/*
 * Holds a picture until its time in the narration, then reports whether a pause came.
 */
#include "stage/picture_steps.h"

#include "lecture/narration.h"
#include "script/engine_state.h"
#include "services/stage_services.h"
#include "stage/stage_state.h"
#include "stage/writable_state.h"

namespace stage {

bool WaitForPictureTime(float margin)
{
    const script::EngineState &e = script::engine();
    if (e.TimeMark > 0) {
        lecture::WaitSoundTime(e.TimeMark);
        // A mark serves one wait; left set, it would override the next picture's due time.
        script::ClearTimeMark();
    } else {
        lecture::WaitSoundTime(stageState().PictureDueTime + margin);
    }
    return !pictureAborted();
}

} // namespace stage
