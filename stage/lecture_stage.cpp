/*
 * Connects the script engine's stage commands to the free functions that draw on the lecture
 * screen. One shared object is registered as the default StageServices while the program loads,
 * and callers reach it through stage::services(). Its methods keep no state and pass their
 * arguments on; only the reset of the picture transitions is done here.
 */
#include "stage/lecture_stage.h"

#include "stage/clearing.h"
#include "stage/fr_pic.h"
#include "lecture/fr_photo.h"
#include "stage/legend.h"
#include "stage/picture_command.h"
#include "stage/picture_helpers.h"
#include "stage/running_text.h"
#include "stage/text_panel.h"

#include "platform/state/program_state.h"

namespace stage {

namespace {

// The program's one lecture stage.
LectureStage &lectureStage()
{
    // Made on the first call, so the registration below needs no order between source files.
    static LectureStage s;
    return s;
}

// stage::services() is the lecture stage unless a test installs its own.
const bool g_registered =
    (plat::registerDefaultService<StageServices>([]() -> StageServices & { return lectureStage(); }), true);

} // namespace

void LectureStage::ShowPicture(int16_t slot, const QString &file, const QString &caption, const QString &x,
                               const QString &y, int16_t effect, int16_t speed, const QString &captionX,
                               const QString &captionY)
{
    // The stage:: prefix is needed: without it the name finds this method again and recurses
    // without end.
    stage::ShowPicture(slot, file, caption, x, y, effect, speed, captionX, captionY);
}

void LectureStage::ClearPicturesWithEffect(int16_t slot, int16_t effect, int16_t speed)
{
    stage::ClearPicturesWithEffect(slot, effect, speed);
}

void LectureStage::HideCaptions() { stage::HideCaptions(); }

void LectureStage::HideVideo() { stage::HideVideo(); }

void LectureStage::ShowLegend(const QString &text, int16_t x, int16_t y) { stage::ShowLegend(text, x, y); }

// The fourth argument belongs to the interface and is dropped here.
void LectureStage::ShowMovingText(const QString &text, int16_t x, int16_t y, int16_t, int16_t speed)
{
    stage::ShowMovingText(text, x, y, speed);
}

void LectureStage::ShowTextPanel(const QString &text, int16_t x, int16_t y, int16_t effect, int16_t speed)
{
    stage::ShowTextPanel(text, x, y, effect, speed);
}

void LectureStage::ClearTextLines() { stage::ClearTextLines(); }

void LectureStage::SetLabelsRunState(bool flag) { stage::SetLabelsRunState(flag); }

void LectureStage::ShowMinimizeLabel() { stage::ShowMinimizeLabel(); }

QString LectureStage::ResolveMediaPath(const QString &path, bool keepLarge)
{
    return stage::ResolveMediaPath(path, keepLarge);
}

void LectureStage::UnloadPictureViewer() { UnloadFR_Pic(); }

void LectureStage::ResetMovingTextLines() { ResetTickerLineCount(); }

void LectureStage::ResetPictureTransitions()
{
    if (!lecture::FR_PhotoLoaded())
        return;
    for (int i = 1; i <= 9; ++i) {
        // Both values hold until the next picture command, whose setTransition writes them again
        // for its slot. Slot 0, the background, is left alone.
        plat::FxLabel &slot = lecture::FR_Photo().PicE(i);
        slot.setProp(plat::FxProp::Effect, 0);
        slot.setProp(plat::FxProp::Step, 10);
    }
}

} // namespace stage
