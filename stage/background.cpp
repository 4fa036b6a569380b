/*
 * Puts a new picture into PicE(0) and ends the page shown before it. ShowBackground first keeps or
 * freezes the old screen, then clears the page, loads and captures the new picture, and waits for
 * its time to come. The picture arrives in a holder on the FR_Pic form and is moved out of it,
 * fitted to the frame if needed. PictureDueTime in the stage state links the clearing to the wait,
 * and an abort or a failed wait ends the sequence early with false.
 */
#include "stage/background.h"

#include "platform/forms/screen.h"
#include "platform/forms/vb.h"
#include "platform/text/text.h"
#include "lecture/lecture_clock.h"
#include "script/player_style.h"
#include "shell/state.h"
#include "lecture/fr_photo.h"
#include "stage/clearing.h"
#include "stage/fr_pic.h"
#include "stage/picture_steps.h"
#include "services/stage_services.h"
#include "stage/stage_state.h"
#include "stage/writable_state.h"

#include <cmath>

namespace stage {

using plat::FxProp;

namespace {

// The old screen: frozen into PicE(9) for a deferred background, else kept as it is shown.
void keepOldScreen(const PictureCommand &c)
{
    lecture::FR_PhotoForm &photo = lecture::FR_Photo();
    plat::FxLabel &back = photo.PicE(0);
    plat::FxLabel &freeze = photo.PicE(9);
    if (c.speed < 0) {
        // The frozen copy takes over the background's picture position before it is captured, so
        // that it lies where the old picture lay.
        freeze.setProp(FxProp::PictureY, back.prop(FxProp::PictureY));
        freeze.setProp(FxProp::PictureX, back.prop(FxProp::PictureX));
        freeze.setProp(FxProp::CaptureState, 2);
        freeze.setProp(FxProp::Picture, QImage());
        freeze.setProp(FxProp::CaptureMode, 1);
        freeze.setProp(FxProp::CaptureState, 3);
        freeze.setProp(FxProp::CaptureState, 4);
        freeze.setVisible(true);
        // Drawing is off on both labels while they change places, so the steps between are not
        // shown. The frozen label is switched on again below; the background stays off, hidden and
        // empty.
        back.setProp(FxProp::DrawSwitch, false);
        freeze.setProp(FxProp::DrawSwitch, false);
        freeze.ZOrder(0);
        back.setVisible(false);
        back.setProp(FxProp::Picture, QImage());
        freeze.setProp(FxProp::DrawSwitch, true);
    } else if (back.Visible()) {
        back.setProp(FxProp::CaptureState, 2);
        back.setProp(FxProp::CaptureState, 1);
        back.setProp(FxProp::CaptureState, 4);
        back.setProp(FxProp::DrawSwitch, false);
        back.setVisible(true);
    }
}

// The holder's picture, fitted to the whole frame where its size is a whole multiple of
// the design frame but not the frame itself.
QImage fittedPicture(const PictureCommand &c)
{
    const shell::ShellState &sh = shell::state();
    const double tppX = plat::Screen::TwipsPerPixelX();
    const double tppY = plat::Screen::TwipsPerPixelY();
    // Where the screen's twips per pixel equal kTwipsPerPixel, the frame is 7200 high and 9600
    // wide.
    const int32_t frameH = plat::toInt32(tppY * 7200 / plat::kTwipsPerPixel);
    const int32_t frameW = plat::toInt32(tppX * 9600 / plat::kTwipsPerPixel);
    const PictureSizes &z = c.picture.sizes;
    const int var = c.picture.variant;
    // The zero tests come first because they guard the remainders against division by zero. A
    // picture of 14400 by 19200 passes for a frame of 7200 by 9600, and so does one of the frame's
    // own size.
    const bool multiple = frameH != 0 && frameW != 0 && z.h % frameH == 0 && z.w % frameW == 0;
    // At scale 2 a picture 14400 high and 19200 wide already fills the scaled frame and does not
    // differ; one of 7200 by 9600 does and is stretched.
    const bool differs = float(frameH * sh.ScaleFactor) != z.h || float(frameW * sh.ScaleFactor) != z.w;
    FR_PicForm &viewer = FR_Pic();
    QImage picture;
    if (c.picture.picHolder) {
        plat::FxPic &holder = *viewer.FXPic1;
        if (multiple && sh.ScaleFactor != 1 && differs) {
            holder.setProp(plat::FxPicProp::AutoSize, 2);
            // In this holder the variant multiplies the target size. The other holder leaves it
            // out of the size and instead refits variant 2 even when the size already matches.
            holder.setHeight(tppY * 7200 / plat::kTwipsPerPixel * sh.ScaleFactor * var);
            holder.setWidth(tppX * 9600 / plat::kTwipsPerPixel * sh.ScaleFactor * var);
            holder.setProp(plat::FxPicProp::Capture, 5);
        }
        picture = holder.Picture();
        // QImage shares its pixels, so the local picture survives the emptying of the holder. A
        // second call for the same command would find the holder empty.
        holder.setProp(plat::FxPicProp::Picture, QImage());
    } else {
        plat::FxImage &holder = *viewer.Pic99;
        if (multiple && sh.ScaleFactor != 1 && (var == 2 || differs)) {
            holder.setProp(plat::FxImageProp::SizeMode, 2);
            holder.setHeight(tppY * 7200 / plat::kTwipsPerPixel * sh.ScaleFactor);
            holder.setWidth(tppX * 9600 / plat::kTwipsPerPixel * sh.ScaleFactor);
            holder.setProp(plat::FxImageProp::CaptureMode, 5);
        }
        picture = holder.Picture();
        holder.setProp(plat::FxImageProp::Picture, QImage());
    }
    return picture;
}

} // namespace

bool ShowBackground(const PictureCommand &c)
{
    StageState &s = stageState();
    const shell::ShellState &sh = shell::state();
    const script::PlayerStyle &st = script::playerStyle();
    // Must come before ClearPage, which hides the pictures that the freeze is to keep. The same
    // negative speed then tells ClearPage to spare slot 9, where the frozen screen now stands.
    keepOldScreen(c);
    // Each picture taken away costs the page a moment.
    s.PictureDueTime += 0.07f * static_cast<float>(ClearPage(c.speed < 0));

    lecture::FR_PhotoForm &photo = lecture::FR_Photo();
    plat::FxLabel &back = photo.PicE(0);
    back.setProp(FxProp::DrawSwitch, false);
    back.setProp(FxProp::CaptureMode, 0);
    back.setProp(FxProp::BackStyle, 5);
    // An empty file name also drops the time just added: three pictures taken away would have
    // added 0.21, and the due time still becomes 0. The holder is read in the last branch alone.
    if (c.file.isEmpty())
        s.PictureDueTime = 0; // the background keeps its picture
    else if (c.picture.none)
        back.setProp(FxProp::Picture, QImage());
    else
        back.setProp(FxProp::Picture, fittedPicture(c));

    // A negative value means no transparent colour; 0 is a colour like the others.
    if (st.TransparentColor < 0) {
        back.setProp(FxProp::Transparent, false);
    } else {
        back.setProp(FxProp::Transparent, true);
        back.setProp(FxProp::TransparentColor, st.TransparentColor);
    }
    back.setProp(FxProp::CaptureState, 2);
    // The old page is already gone at this point, so stopping here leaves the new picture set but
    // skips its final capture steps.
    if (pictureAborted())
        return false;
    if (st.TransparentColor >= 0) {
        back.setProp(FxProp::CaptureState, 1);
        back.setProp(FxProp::CaptureMode, 1);
        back.setProp(FxProp::BackStyle, 0);
        back.setProp(FxProp::CaptureState, 3);
        back.setProp(FxProp::CaptureState, 4);
        back.setProp(FxProp::BackStyle, 1);
    } else {
        back.setProp(FxProp::CaptureMode, 1);
        const double tppX = plat::Screen::TwipsPerPixelX();
        const double tppY = plat::Screen::TwipsPerPixelY();
        // Compares with the frame at scale 1, not at the current scale, so it finds a picture that
        // still has the design size on a scaled screen.
        const bool frameSized = c.picture.sizes.h == float(tppY * 7200 / plat::kTwipsPerPixel)
                                && c.picture.sizes.w == float(tppX * 9600 / plat::kTwipsPerPixel);
        back.setProp(FxProp::BackStyle, sh.ScaleFactor != 1 && frameSized ? 1 : 5);
    }
    if (!WaitForPictureTime(0.6f))
        return false;
    // The legend window may be absent, hence the null test. This step is reached only after a wait
    // that was not interrupted.
    plat::Form *legend = lecture::lectureNeighbours().legendWindow;
    if (sh.EditionNumber == 20 && legend && legend->Tag() == u"-1")
        stage::services().ShowLegend(QString(), 0, 0);
    return true;
}

} // namespace stage
