/*
 * Removes pictures, captions and text lines from the lecture screen, either one slot with a
 * transition or the whole page at once. For one slot, ClearPicturesWithEffect measures the area to
 * uncover, lets the other visible pictures redraw it with the chosen effect, and then takeAwaySlot
 * empties the slot itself. ClearPage skips transitions and returns how many pictures went, which
 * ShowBackground turns into waiting time. Slot and caption share an index, and PicE(0) is the
 * background, which has no caption. The remaining functions switch drawing on or off, reset line
 * tags and place the minimize label.
 */
#include "stage/clearing.h"

#include "platform/forms/screen.h"
#include "platform/runtime/runtime.h"
#include "platform/text/text.h"
#include "lecture/narration.h"
#include "script/engine_state.h"
#include "lecture/lecture_clock.h"
#include "script/player_style.h"
#include "shell/state.h"
#include "lecture/fr_photo.h"
#include "services/stage_services.h"
#include "stage/running_text.h"
#include "stage/stage_state.h"
#include "stage/writable_state.h"

#include <cmath>
#include <cstdlib>

namespace stage {

using plat::FxProp;

void SetLabelsRunState(bool flag)
{
    lecture::FR_PhotoForm &photo = lecture::FR_Photo();
    for (int n = 9; n >= 0; --n) {
        plat::FxLabel &slot = photo.PicE(n);
        if (slot.Visible()) {
            // Effect and speed are zeroed before the switch so that the label changes without a
            // transition. They are not restored, so a later transition has to set them again, as
            // setTransition does.
            slot.setProp(FxProp::Effect, 0);
            slot.setProp(FxProp::Speed, 0);
            slot.setProp(FxProp::DrawSwitch, flag);
        }
        if (n > 0 && photo.Podpis(n).Visible())
            photo.Podpis(n).setProp(FxProp::DrawSwitch, flag);
    }
    const lecture::LectureNeighbours &nb = lecture::lectureNeighbours();
    // Window and frame are separate pointers and either may be null, so both are tested before
    // use.
    if (nb.clipWindow && nb.clipWindow->Visible() && nb.clipFrame)
        nb.clipFrame->setProp(FxProp::DrawSwitch, flag);
    for (plat::FxLabel *line : photo.TextLines()) {
        if (line->Visible()) {
            line->setProp(FxProp::Effect, 0);
            line->setProp(FxProp::Speed, 0);
            line->setProp(FxProp::DrawSwitch, flag);
        }
    }
}

namespace {

struct PixelRect {
    double left, top, width, height;
};

// The rectangle of the slot's picture in pixels, widened to take in its caption.
PixelRect clearedArea(const lecture::FR_PhotoForm &photo, int16_t slot)
{
    const double tppX = plat::Screen::TwipsPerPixelX();
    const double tppY = plat::Screen::TwipsPerPixelY();
    const plat::FxLabel &own = photo.PicE(slot);
    // The position is taken as pixels, but the size is reported in twips and has to be divided:
    // 4800 twips at 15 per pixel make 320 pixels.
    double left = std::round(own.prop(FxProp::PictureX).toDouble());
    double top = std::round(own.prop(FxProp::PictureY).toDouble());
    double width = std::round(own.prop(FxProp::PictureWidth).toDouble() / tppX);
    double height = std::round(own.prop(FxProp::PictureHeight).toDouble() / tppY);
    if (slot > 0 && photo.Podpis(slot).Visible()) {
        const plat::FxLabel &cap = photo.Podpis(slot);
        const plat::FxLabel &frame = photo.PicE(0);
        // The caption is placed in twips on the form, so the frame's corner is subtracted first to
        // get the same origin as the picture.
        const double cl = (cap.Left() - frame.Left()) / tppX, cw = cap.Width() / tppX;
        const double ct = (cap.Top() - frame.Top()) / tppY, ch = cap.Height() / tppY;
        // With a picture at 100, 200 wide, and a caption at 80, 260 wide, the area first becomes
        // 80 and 220 wide; the caption's right edge at 340 then widens it to 260.
        if (cl < left) {
            width = left - cl + width;
            left = cl;
        }
        // Clamped before the right edge is compared, so that the width below is counted from the
        // final left edge. The top edge follows the same order.
        left = std::max(0.0, left);
        if (cl + cw > left + width)
            width = cl + cw - left;
        if (ct < top) {
            height = top - ct + height;
            top = ct;
        }
        top = std::max(0.0, top);
        if (ct + ch > top + height)
            height = ct + ch - top;
    }
    return {left, top, width, height};
}

// The transition a picture makes as another goes: the effect at the script's speed, faster
// at a larger scale, and faster still without sound.
void setTransition(plat::FxLabel &other, int16_t effect, int16_t speed)
{
    const shell::ShellState &sh = shell::state();
    const int grain = script::playerStyle().Grain;
    other.setProp(FxProp::Effect, effect);
    other.setProp(FxProp::Speed, std::abs(static_cast<int>(speed)));
    const double v = plat::roundHalfEven(other.prop(FxProp::Speed).toDouble());
    // Speed 6 at scale 2 becomes 3, but speed 2 stays 2, because a quotient of 1 or less is not
    // used.
    if (v / sh.ScaleFactor > 1)
        other.setProp(FxProp::Speed, v / sh.ScaleFactor);
    other.setProp(FxProp::Step, grain * sh.ScaleFactor);
    // Without sound the step doubles and the speed value is halved from 2 upwards: 3 becomes 1.5,
    // while 1 stays.
    if (sh.SoundVolume == 0) {
        other.setProp(FxProp::Step, other.prop(FxProp::Step).toDouble() * 2);
        const double w = plat::roundHalfEven(other.prop(FxProp::Speed).toDouble());
        if (w >= 2)
            other.setProp(FxProp::Speed, w / 2);
    }
}

// The slot's picture and caption go, drawn away over the slot's own rectangle.
void takeAwaySlot(lecture::FR_PhotoForm &photo, int16_t slot)
{
    const double tppX = plat::Screen::TwipsPerPixelX();
    const double tppY = plat::Screen::TwipsPerPixelY();
    plat::FxLabel &own = photo.PicE(slot);
    // The slot's own rectangle in the same unit as the others' (the picture's pixels, as
    // the label reports its size in twips of the screen): multiplying it by the scale
    // factor as well would let the slot's last redraw spill over its neighbours at scale 2.
    if (own.prop(FxProp::PictureHeight).toDouble() > 0) {
        // The rectangle is filled in before UpdateArea turns it on, and both precede the
        // DrawSwitch below that starts the last redraw. A slot without a picture height has no
        // rectangle to set.
        own.setProp(FxProp::UpdateX, own.prop(FxProp::PictureX));
        own.setProp(FxProp::UpdateY, own.prop(FxProp::PictureY));
        own.setProp(FxProp::UpdateHeight, own.prop(FxProp::PictureHeight).toDouble() / tppY);
        own.setProp(FxProp::UpdateWidth, own.prop(FxProp::PictureWidth).toDouble() / tppX);
        own.setProp(FxProp::UpdateArea, 1);
    }
    plat::FxLabel &cap = photo.Podpis(slot);
    cap.setVisible(false);
    own.setProp(FxProp::DrawSwitch, true);
    own.setVisible(false);
    // Lets the redraw happen while the picture is still there; it is emptied afterwards. The
    // reference passed in must not be used beyond this call.
    plat::DoEvents();
    // The form may be gone after the events ran (never while the program runs, but a
    // test may unload it); look it up again.
    lecture::FR_PhotoForm &after = lecture::FR_Photo();
    after.PicE(slot).setProp(FxProp::Picture, QImage());
    after.Podpis(slot).setCaption(QString());
    // Turns the area limit off again, so that the next picture in this slot is not confined to the
    // old rectangle.
    after.PicE(slot).setProp(FxProp::UpdateArea, 0);
}

} // namespace

void ClearPicturesWithEffect(int16_t slot, int16_t effect, int16_t speed)
{
    const script::EngineState &e = script::engine();
    StageState &s = stageState();
    if (slot < 0 || slot > 9)
        return;
    // A pending time mark is waited for once and then cleared, and the picture's due time is
    // dropped because the wait has replaced it.
    if (e.TimeMark > 0) {
        lecture::WaitSoundTime(e.TimeMark);
        script::ClearTimeMark();
        s.PictureDueTime = 0;
    }
    // Tested after the wait, during which the user may have paused; nothing on the screen has been
    // changed yet.
    if (pictureAborted())
        return;

    lecture::FR_PhotoForm &photo = lecture::FR_Photo();
    const plat::FxLabel &own = photo.PicE(slot);
    // Measured before the loop, while the slot's picture and caption are still in place.
    const PixelRect area = clearedArea(photo, slot);

    for (int i = 0; i <= 9; ++i) {
        plat::FxLabel &other = photo.PicE(i);
        if (i == slot || !other.Visible())
            continue;
        other.setProp(FxProp::Notify, true);
        setTransition(other, effect, speed);
        // An empty slot gives no area, so the others are redrawn without one being set here.
        if (own.prop(FxProp::PictureHeight).toDouble() > 0) {
            other.setProp(FxProp::UpdateArea, 1);
            other.setProp(FxProp::UpdateX, area.left);
            other.setProp(FxProp::UpdateY, area.top);
            other.setProp(FxProp::UpdateHeight, area.height);
            other.setProp(FxProp::UpdateWidth, area.width);
        }
        // The transition starts from what the screen shows over the rectangle, the
        // picture that goes included: it is wiped away rather than gone at once.
        if (effect != 0)
            other.takeScreenAsOldImage();
        // Comes last for each picture, because the redraw uses the effect, the area and the old
        // image set above.
        other.setProp(FxProp::DrawSwitch, true);
        if (i >= 1) {
            plat::FxLabel &cap = photo.Podpis(i);
            if (cap.Visible()) {
                cap.setProp(FxProp::DrawSwitch, true);
                if (slot == 0)
                    cap.setVisible(false);
            }
            // The text is emptied even when the caption was hidden, so that a prepared caption
            // cannot come up later.
            if (slot == 0)
                cap.setCaption(QString());
            forgetPictureZone(i); // no longer opens enlarged
        }
    }
    for (plat::FxLabel *line : photo.TextLines()) {
        if (line->Visible()) {
            line->setProp(FxProp::Effect, 0);
            line->setProp(FxProp::Speed, 0);
            line->setProp(FxProp::DrawSwitch, true);
        }
    }
    // The background label itself is not taken away; for slot 0 the work ends with the other
    // pictures, captions and text lines.
    if (slot == 0)
        return;

    takeAwaySlot(photo, slot);
}

int ClearPage(bool keepFrozenScreen)
{
    lecture::FR_PhotoForm &photo = lecture::FR_Photo();
    int taken = 0;
    for (int i = 1; i <= 9; ++i) {
        plat::FxLabel &slot = photo.PicE(i);
        // With slots 2, 5 and 9 visible, keeping the frozen screen takes two pictures and returns
        // 2; otherwise the result is 3. Hidden slots are neither emptied nor counted.
        if (slot.Visible() && (!keepFrozenScreen || i < 9)) {
            slot.setVisible(false);
            slot.setProp(FxProp::Picture, QImage());
            slot.setProp(FxProp::CaptureState, 2);
            ++taken;
        }
        // Captions are cleared for all nine slots, slot 9 included, whether or not their picture
        // was visible.
        plat::FxLabel &cap = photo.Podpis(i);
        cap.setProp(FxProp::DrawSwitch, true);
        cap.setVisible(false);
        cap.setCaption(QString());
        forgetPictureZone(i);
    }
    for (int i = 1; i <= textLabelCount() && i <= 48; ++i) {
        plat::FxLabel &line = photo.TLine(i);
        line.setVisible(false);
        line.setProp(FxProp::CaptureState, 2);
        line.setProp(FxProp::Picture, QImage());
        line.setProp(FxProp::PicturePlacement, 9);
    }
    // Reset after the loop, whose bound reads this count; doing it earlier would leave the lines
    // on the screen.
    setTextLabelCount(0);
    ClearTickerLines();
    return taken;
}

void ClearTextLines()
{
    lecture::FR_PhotoForm &photo = lecture::FR_Photo();
    // Goes through all 48 labels regardless of the current count, but resets only tag and
    // placement: visibility and pictures are left as they are.
    for (int i = 1; i <= 48; ++i) {
        photo.TLine(i).setTag(QString());
        photo.TLine(i).setProp(FxProp::PicturePlacement, 9);
    }
    // A negative level means there is no level whose result could be reset.
    if (script::engine().CallLevel >= 0)
        script::SetLevelResult(0);
}

void ShowMinimizeLabel()
{
    lecture::FR_PhotoForm &photo = lecture::FR_Photo();
    plat::FxLabel &m = *photo.Minim;
    m.setProp(FxProp::TextColor, script::playerStyle().TextFontColor);
    m.setProp(FxProp::ShadowColor, script::playerStyle().TextShadowColor);
    m.setTop(0);
    // Form width minus label width puts the label flush with the right edge, in the top corner.
    m.setLeft(photo.Width() - m.Width());
    m.ZOrder(0);
    m.setVisible(true);
}

} // namespace stage
