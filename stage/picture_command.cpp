#include "stage/picture_command.h"

#include "services/exercise_services.h"
#include "platform/fx/fxeffects.h"
#include "platform/media/fxsnd.h"
#include "platform/runtime/runtime.h"
#include "platform/text/text.h"
#include "script/engine_state.h"
#include "lecture/narration.h"
#include "script/player_style.h"
#include "shell/state.h"
#include "stage/background.h"
#include "stage/captions.h"
#include "stage/clearing.h"
#include "stage/framed_picture.h"
#include "lecture/fr_photo.h"
#include "stage/picture_helpers.h"
#include "stage/picture_steps.h"
#include "services/stage_services.h"
#include "stage/stage_state.h"
#include "stage/writable_state.h"

#include <cstdlib>

namespace stage {

namespace {

bool aborted() { return pictureAborted(); }

int16_t placeNumber(const QString &text, int16_t empty) { return text.isEmpty() ? empty : plat::textToInt(text); }

// Effect, speed, step, wand and update area of the slot, in the order the label takes them.
void setTransition(plat::FxLabel &label, const PictureCommand &c)
{
    const script::EngineState &e = script::engine();
    const shell::ShellState &sh = shell::state();
    const script::PlayerStyle &st = script::playerStyle();
    using plat::FxProp;
    label.setProp(FxProp::Effect, c.effect);
    if (e.SuppressInteractive != 0)
        label.setProp(FxProp::Effect, 0);
    label.setProp(FxProp::Speed, std::abs(static_cast<int>(c.speed)));
    if (sh.EditionNumber == 20 && label.prop(FxProp::Speed).toDouble() > 80)
        label.setProp(FxProp::Speed, (label.prop(FxProp::Speed).toDouble() - 80) / 2 + 80); // 100 -> 90
    label.setProp(FxProp::Step, st.Grain * sh.ScaleFactor);
    if (sh.SoundVolume == 0) {
        // Silent mode: transitions finish sooner.
        label.setProp(FxProp::Step, label.prop(FxProp::Step).toDouble() * 2);
        if (label.prop(FxProp::Speed).toDouble() >= 2)
            label.setProp(FxProp::Speed, label.prop(FxProp::Speed).toDouble() / 2);
    }
    label.setProp(FxProp::WandSwitch, st.Wand);
    label.setProp(FxProp::WandColor, st.WandColor);
    label.setProp(FxProp::WandWidth, st.WandWidth * sh.ScaleFactor);
    label.setProp(FxProp::UpdateArea, st.UpdateArea);
    if (st.UpdateArea != 0) {
        label.setProp(FxProp::UpdateX, st.UpdateX * sh.ScaleFactor);
        label.setProp(FxProp::UpdateY, st.UpdateY * sh.ScaleFactor);
        label.setProp(FxProp::UpdateHeight, st.UpdateH * sh.ScaleFactor);
        label.setProp(FxProp::UpdateWidth, st.UpdateW * sh.ScaleFactor);
    }
}

// Brings the prepared slot into view (unless the command defers it) and takes a freeze
// layer away.
void reveal(const PictureCommand &c)
{
    StageState &s = stageState();
    lecture::FR_PhotoForm &photo = lecture::FR_Photo();
    plat::FxLabel &label = photo.PicE(c.slot);
    label.setProp(plat::FxProp::Notify, true);
    label.setProp(plat::FxProp::DrawSwitch, true);
    while (script::engine().TextRunning != 0) { // running text finishes its line first
        plat::DoEvents();
        plat::Sleep(5);
    }
    if (c.speed < 0) {
        s.LastPictureDeferred = true;
        return;
    }
    photo.raisePicture(label);
    if (!s.LastPictureDeferred) {
        label.setProp(plat::FxProp::CaptureState, 2);
        // The screen as it is now becomes the old image of the slot's next transition. A
        // slot that drew at once and still draws gets its Notify at the event pump below,
        // which switches the draw off and drops that grab unused: a grab the size of the
        // frame (the whole stage composed) is not taken for nothing then. The ground of
        // back style 5 is a grab that stays.
        const bool dropped = label.propInt(plat::FxProp::DrawSwitch) != 0 && !label.transitionRunning()
                             && label.propInt(plat::FxProp::BackStyle) != 5;
        if (!dropped)
            label.setProp(plat::FxProp::CaptureState, 1);
        label.setProp(plat::FxProp::CaptureMode, 1);
    }
    label.setVisible(true);
    label.Refresh();
    plat::DoEvents();
    // Slot 9 doubles as the freeze layer of a deferred background; a picture this command
    // has just shown in slot 9 is not a freeze layer and stays.
    plat::FxLabel &freeze = photo.PicE(9);
    if (c.slot != 9 && freeze.Visible()) {
        // The background laid under the freeze comes up with this picture, in its own slot
        // again (so that the next pictures do not take it over once more and cover this
        // one), and with this picture's transition from the frozen page: the old page
        // goes the way the new picture comes.
        plat::FxLabel &back = photo.PicE(0);
        if (c.slot != 0 && !back.Visible() && !back.Picture().isNull()) {
            using plat::FxProp;
            for (FxProp id : {FxProp::Effect, FxProp::Speed, FxProp::Step, FxProp::WandSwitch, FxProp::WandColor,
                              FxProp::WandWidth})
                back.setProp(id, label.prop(id));
            back.setProp(FxProp::UpdateArea, 0);
            back.setProp(FxProp::Notify, true);
            back.setProp(FxProp::DrawSwitch, false);
            back.setVisible(true);
            back.takeScreenAsOldImage(); // the frozen page, still over it
            back.setProp(FxProp::DrawSwitch, true);
        }
        freeze.setVisible(false);
        freeze.setProp(plat::FxProp::Picture, QImage());
    }
    s.LastPictureDeferred = false;
}

// A picture that comes with a transition: the transition's frame buffers are made and first
// written on a helper thread while the picture loads. The first transition of the process paid for their new pages
// before its clock started, and the page jumped.
void prepareTransitionBuffers(int16_t slot, int16_t effect, int16_t speed)
{
    if (speed != 0 && script::engine().SuppressInteractive == 0)
        plat::fxPrepareTransition(effect, lecture::FR_Photo().PicE(slot).size());
}

} // namespace

void ShowPicture(int16_t slot, const QString &file, const QString &caption, const QString &x, const QString &y,
                 int16_t effect, int16_t speed, const QString &captionX, const QString &captionY)
{
    if (slot < 0 || slot > 9)
        return;
    StageState &s = stageState();
    const script::EngineState &e = script::engine();
    setPictureAborted(false);

    PictureCommand c;
    c.slot = slot;
    c.file = file;
    c.caption = caption;
    c.xText = x;
    c.yText = y;
    c.x = plat::textToInt(x);
    c.y = plat::textToInt(y);
    c.effect = effect;
    c.speed = speed;
    c.captionX = placeNumber(captionX, -1);
    c.captionY = placeNumber(captionY, -1);

    // The due time starts at the lecture time of the command.
    const double position = lecture::NarrationPlayer().prop(plat::SndProp::Position).toDouble();
    if (position > 0 && e.SuppressInteractive == 0)
        s.PictureDueTime = static_cast<float>(e.LectureTimeOffset + position) / 1000;
    else
        s.PictureDueTime = 0;

    exercises::services().HideRegionShapes();
    HideVideo();

    if (file.isEmpty() && slot >= 1) {
        ClearPicturesWithEffect(slot, e.SuppressInteractive != 0 ? int16_t(0) : effect, speed);
        return;
    }
    if (!file.isEmpty()) {
        prepareTransitionBuffers(slot, effect, speed);
        plat::DoEvents();
        if (!LoadPicture(file, c.picture))
            return;
    }

    lecture::FR_PhotoForm &photo = lecture::FR_Photo();
    photo.raiseScreen();
    // A timed picture starts its preparation early: slower machines, which took longer
    // to start, begin earlier.
    if (e.TimeMark > 0)
        lecture::WaitSoundTime(static_cast<float>(e.TimeMark - 1 - 7 * shell::state().StartupSeconds));
    if (aborted())
        return;

    setTransition(photo.PicE(slot), c);
    plat::DoEvents();
    if (aborted())
        return;

    if (slot >= 1)
        PlaceFrame(c);
    if (!photo.Visible())
        photo.Show();
    plat::DoEvents();
    if (aborted())
        return;

    const bool shown = slot == 0 ? ShowBackground(c) : ShowFramedPicture(c);
    if (!shown)
        return;
    reveal(c);
    if (slot >= 1)
        SetCaption(c.caption, slot, speed, c.captionX, c.captionY);
    plat::DoEvents();
}

} // namespace stage
