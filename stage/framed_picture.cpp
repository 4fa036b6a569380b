/*
 * Puts a picture into a slot of the lecture screen with the border, shadow and shape of the player
 * style. PlaceFrame sizes and places the work label PicW; the later steps read the frame from it,
 * so it has to run before ShowFramedPicture. That method takes one of two routes: a plain picture
 * is composed in PicW, a shadowed or shaped one in FXShape1, and the result is then copied to the
 * slot and its zone recorded. The form is fetched again after steps that let events run, rather
 * than keeping an old reference.
 */
#include "stage/framed_picture.h"

#include "platform/forms/screen.h"
#include "platform/runtime/runtime.h"
#include "platform/text/text.h"
#include "lecture/fr_menu.h"
#include "script/player_style.h"
#include "shell/state.h"
#include "stage/clearing.h"
#include "lecture/fr_photo.h"
#include "stage/picture_steps.h"
#include "services/stage_services.h"
#include "stage/stage_state.h"
#include "stage/writable_state.h"

namespace stage {

using plat::FxProp;
using plat::FxShapeProp;

namespace {

// The same place test: a visible slot whose frame had another size or place is cleared
// first.
bool samePlace(int slot)
{
    lecture::FR_PhotoForm &photo = lecture::FR_Photo();
    const plat::FxLabel &w = *photo.PicW;
    const plat::FxLabel &label = photo.PicE(slot);
    // The size is checked against the zone of the picture shown before, rounded the way recordZone
    // rounds it. The test must therefore come before recordZone and before the slot's place is
    // changed.
    const PictureZone &z = pictureZone(slot);
    // The slot keeps its place as it was stored (a centred frame may sit on a half pixel),
    // so it is compared unrounded: a rounded place would never match and the same
    // picture shown again would blink.
    return plat::toInt16(w.Width()) == z.Width && plat::toInt16(w.Height()) == z.Height
           && label.prop(FxProp::PictureY).toDouble() == w.Top() / plat::Screen::TwipsPerPixelY()
           && label.prop(FxProp::PictureX).toDouble() == w.Left() / plat::Screen::TwipsPerPixelX();
}

// Takes the frame from PicW, in twips, so it describes the whole frame with border and shadow and
// not the bare picture.
void recordZone(const PictureCommand &c)
{
    const plat::FxLabel &w = *lecture::FR_Photo().PicW;
    PictureZone z;
    z.Width = plat::toInt16(w.Width());
    z.Height = plat::toInt16(w.Height());
    z.Left = plat::toInt16(w.Left());
    z.Top = plat::toInt16(w.Top());
    z.File = c.file;
    setPictureZone(c.slot, z);
}

// Pictures that a lower slot still holds while hidden come up into this slot first.
void handOverFromLowerSlots(int slot)
{
    // Goes upwards, so when several hidden slots hold pictures the highest one is left in this
    // slot: for slot 3, the picture of 1 is replaced by that of 2.
    for (int i = 0; i < slot; ++i) {
        lecture::FR_PhotoForm &photo = lecture::FR_Photo();
        plat::FxLabel &lower = photo.PicE(i);
        plat::FxLabel &label = photo.PicE(slot);
        if (lower.Visible() || lower.Picture().isNull())
            continue;
        label.setProp(FxProp::PictureY, lower.prop(FxProp::PictureY));
        label.setProp(FxProp::PictureX, lower.prop(FxProp::PictureX));
        label.setProp(FxProp::Picture, lower.Picture());
        if (label.prop(FxProp::CaptureMode).toInt() != 1)
            label.setProp(FxProp::CaptureMode, 1);
        label.setProp(FxProp::CaptureState, 3);
        plat::DoEvents();
        // Emptied so that the next call does not hand the same picture over again; slot 0 keeps
        // its own.
        if (i >= 1)
            lecture::FR_Photo().PicE(i).setProp(FxProp::Picture, QImage());
    }
}

bool plainPicture(const PictureCommand &c)
{
    const script::PlayerStyle &st = script::playerStyle();
    const double tppX = plat::Screen::TwipsPerPixelX();
    const double tppY = plat::Screen::TwipsPerPixelY();
    lecture::FR_PhotoForm &photo = lecture::FR_Photo();
    plat::FxLabel &w = *photo.PicW;
    // Moves the picture inside the border: with a border of 4 it starts 4 pixels from the frame's
    // left and top, in the room PlaceFrame added.
    w.setProp(FxProp::PictureY, st.BorderWidth);
    w.setProp(FxProp::PictureX, st.BorderWidth);
    w.setProp(FxProp::Picture, TakeHolderPicture(c.picture));
    w.setProp(FxProp::CaptureState, 3);
    w.setProp(FxProp::CaptureState, 4);
    w.setProp(FxProp::CaptureState, 2);
    plat::FxLabel &label = photo.PicE(c.slot);
    // A picture of another size or place would leave its old area behind, so the slot is cleared
    // first, without an effect, and the due time moves on by 0.2.
    if (label.Visible() && !samePlace(c.slot)) {
        ClearPicturesWithEffect(c.slot, 0, c.speed);
        stageState().PictureDueTime += 0.2f;
    }
    lecture::FR_PhotoForm &now = lecture::FR_Photo();
    plat::FxLabel &slot = now.PicE(c.slot);
    // A negative colour means that the style has no transparent colour.
    if (st.TransparentColor < 0) {
        slot.setProp(FxProp::Transparent, false);
    } else {
        slot.setProp(FxProp::Transparent, true);
        slot.setProp(FxProp::TransparentColor, st.TransparentColor);
    }
    // PicW is placed in twips and the slot's picture in pixels: 3000 twips at 15 per pixel become
    // 200.
    slot.setProp(FxProp::PictureY, now.PicW->Top() / tppY);
    slot.setProp(FxProp::PictureX, now.PicW->Left() / tppX);
    recordZone(c);
    // When the wait fails, the new picture stays in PicW and the slot does not get it, although
    // its place and zone are already set.
    if (!WaitForPictureTime(0.2f))
        return false;
    lecture::FR_PhotoForm &after = lecture::FR_Photo();
    plat::FxLabel &target = after.PicE(c.slot);
    target.setProp(FxProp::Picture, after.PicW->Picture());
    after.PicW->setProp(FxProp::Picture, QImage());
    target.setProp(FxProp::Notify, true);
    target.setProp(FxProp::DrawSwitch, true);
    return true;
}

// Unlike plainPicture, this gives the slot its picture before the wait, so a False result here
// does not mean that the picture is missing.
bool shadowedPicture(const PictureCommand &c)
{
    const script::PlayerStyle &st = script::playerStyle();
    const shell::ShellState &sh = shell::state();
    const double tppX = plat::Screen::TwipsPerPixelX();
    const double tppY = plat::Screen::TwipsPerPixelY();
    lecture::FR_PhotoForm &photo = lecture::FR_Photo();
    plat::FxShape &shape = *photo.FXShape1;
    const plat::FxLabel &w = *photo.PicW;
    shape.setProp(FxShapeProp::Shape, st.Shape);
    shape.setProp(FxShapeProp::ShadowColor, st.ShadowColor);
    shape.setProp(FxShapeProp::ShadowX, st.ShadowDropX);
    shape.setProp(FxShapeProp::ShadowY, st.ShadowDropY);
    // PicW's place is relative to the background, so the offset of PicE(0) is added. The size is
    // the bare picture's, because border and shadow go to the shape as properties of their own.
    shape.Move(photo.PicE(0).Left() + w.Left(), photo.PicE(0).Top() + w.Top(), c.picture.sizes.W, c.picture.sizes.H);
    shape.setProp(FxShapeProp::HalfBorderX, st.BorderWidth / 2.0);
    shape.setProp(FxShapeProp::HalfBorderY, st.BorderWidth / 2.0);
    if (st.BorderWidth > sh.ScaleFactor) {
        shape.setProp(FxShapeProp::Border2Color1, st.BorderColor1);
        shape.setProp(FxShapeProp::Border2Color2, st.BorderColor2);
        shape.setProp(FxShapeProp::Border1Color1, st.BorderColor1);
        shape.setProp(FxShapeProp::Border1Color2, st.BorderColor2);
        shape.setProp(FxShapeProp::Border1Width, st.BorderWidth / 2.0);
        // Taken from the stored first width, so that both bands add up to the full border: 4 gives
        // 2 and 2.
        shape.setProp(FxShapeProp::Border2Width, st.BorderWidth - shape.prop(FxShapeProp::Border1Width).toDouble());
        shape.setProp(FxShapeProp::Border2Style, 1);
        shape.setProp(FxShapeProp::Border1Style, 2);
    } else {
        shape.setProp(FxShapeProp::Border2Style, 0);
        shape.setProp(FxShapeProp::Border1Style, 0);
    }
    shape.setProp(FxShapeProp::Picture, TakeHolderPicture(c.picture));
    // The states must be run through in this order before the finished picture is read back from
    // the shape. Events run before each one, so the form is fetched anew each time.
    for (int state : {3, 4, 2}) {
        plat::DoEvents();
        lecture::FR_Photo().FXShape1->setProp(FxShapeProp::CaptureState, state);
    }
    plat::DoEvents();
    lecture::FR_PhotoForm &now = lecture::FR_Photo();
    plat::FxLabel &slot = now.PicE(c.slot);
    // The background is set to draw again and the old picture dropped before the place changes, or
    // the old picture would turn up at the new place.
    if (slot.Visible() && !samePlace(c.slot)) {
        now.PicE(0).setProp(FxProp::Notify, true);
        now.PicE(0).setProp(FxProp::DrawSwitch, true);
        slot.setProp(FxProp::Picture, QImage());
    }
    slot.setProp(FxProp::Notify, true);
    slot.setProp(FxProp::DrawSwitch, true);
    // The place is set before the picture, since the slot is already switched to draw and would
    // otherwise show it at the old place.
    slot.setProp(FxProp::PictureY, now.PicW->Top() / tppY);
    slot.setProp(FxProp::PictureX, now.PicW->Left() / tppX);
    slot.setProp(FxProp::Picture, now.FXShape1->prop(FxShapeProp::Picture).value<QImage>());
    recordZone(c);
    now.FXShape1->setProp(FxShapeProp::Picture, QImage());
    plat::DoEvents();
    return WaitForPictureTime(1.5f);
}

} // namespace

void PlaceFrame(const PictureCommand &c)
{
    const script::PlayerStyle &st = script::playerStyle();
    const shell::ShellState &sh = shell::state();
    const double tppX = plat::Screen::TwipsPerPixelX();
    const double tppY = plat::Screen::TwipsPerPixelY();
    lecture::FR_PhotoForm &photo = lecture::FR_Photo();
    plat::FxLabel &w = *photo.PicW;
    // The picture's size is in twips, the style's widths in pixels. A height of 3000 with border 4
    // and shadow 6 at 15 twips per pixel gives 3000 + 14 * 15 = 3210.
    w.setHeight(c.picture.sizes.H + (2 * st.BorderWidth + st.ShadowDropY) * tppY);
    w.setWidth(c.picture.sizes.W + (2 * st.BorderWidth + st.ShadowDropX) * tppX);
    const double panel = lecture::FR_Menu().Height();
    if (c.centred()) {
        // With a background height of 9000 and a panel of 600, a frame of 6000 is centred above
        // the panel at 1200. One of 8600 no longer fits there and is centred over the full height
        // at 200; one of 9600 would start at -300 and is held at 0.
        if (w.Height() < sh.BasePicHeight - panel)
            w.setTop((photo.PicE(0).Height() - w.Height() - panel) / 2); // above the control panel
        else
            w.setTop(std::max(0.0, (sh.BasePicHeight - w.Height()) / 2));
    } else {
        w.setTop(c.y * tppY * sh.ScaleFactor);
    }
    // A centred picture that is not narrower than the background takes the command's x instead.
    if (c.centred() && w.Width() < sh.BasePicWidth)
        w.setLeft((sh.BasePicWidth - w.Width()) / 2);
    else
        w.setLeft(c.x * tppX * sh.ScaleFactor);
    // Has to match the border test in shadowedPicture. A border no wider than the scale factor
    // gets no two-band frame: at scale 2, a width of 2 sets both styles to 0.
    if (st.BorderWidth > sh.ScaleFactor) {
        w.setProp(FxProp::Border2Color1, st.BorderColor1);
        w.setProp(FxProp::Border2Color2, st.BorderColor2);
        w.setProp(FxProp::Border1Color1, st.BorderColor1);
        w.setProp(FxProp::Border1Color2, st.BorderColor2);
        w.setProp(FxProp::Border1Width, st.BorderWidth / 2.0);
        w.setProp(FxProp::Border2Width, st.BorderWidth - w.prop(FxProp::Border1Width).toDouble());
        w.setProp(FxProp::Border2Style, 1);
        w.setProp(FxProp::Border1Style, 2);
    } else {
        w.setProp(FxProp::Border2Style, 0);
        w.setProp(FxProp::Border1Style, 0);
    }
}

bool ShowFramedPicture(const PictureCommand &c)
{
    // A negative speed leaves pictures held by hidden lower slots where they are.
    if (c.speed >= 0)
        handOverFromLowerSlots(c.slot);
    const script::PlayerStyle &st = script::playerStyle();
    // One non-zero value is enough for the shape route; a style with no drop and shape 0 takes the
    // plain one.
    const bool shadowed = st.ShadowDropX != 0 || st.ShadowDropY != 0 || st.Shape != 0;
    return shadowed ? shadowedPicture(c) : plainPicture(c);
}

} // namespace stage
