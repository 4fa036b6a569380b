/*
 * Shows a legend picture or a continue label over the lecture screen, chosen by the text alone.
 * The picture path lays out its window and returns at once, while the label path holds the lecture
 * and blocks until a choice is made. Both place their window from the corner of PicE(0), with
 * design pixels multiplied by the scale factor.
 */
#include "stage/legend.h"

#include "stage/fr_leg.h"
#include "lecture/fr_photo.h"
#include "services/stage_services.h"

#include "lecture/choice.h"
#include "lecture/fr_exit.h"
#include "platform/forms/screen.h"
#include "platform/forms/vb.h"
#include "platform/runtime/messages.h"
#include "platform/runtime/runtime.h"
#include "platform/text/text.h"
#include "script/engine_state.h"
#include "script/player_style.h"
#include "shell/fr_r1.h"
#include "shell/state.h"

#include <cmath>

namespace stage {

namespace {

using plat::kTwipsPerPixel;

void showPicture(const QString &text, int16_t x, int16_t y)
{
    FR_LegForm &leg = FR_Leg();
    plat::FxImage &pic = *leg.Pic;
    pic.setProp(plat::FxImageProp::FileName, stage::services().ResolveMediaPath(text, false));
    // The control's own FileName is read back: empty means nothing was loaded, and the legend
    // window then stays as it was.
    if (pic.prop(plat::FxImageProp::FileName).toString().isEmpty()) {
        // A file that could not be read; a missing one gives no message.
        if (const int code = pic.prop(plat::FxImageProp::Error).toInt(); code != 0)
            plat::MsgBox(QStringLiteral("Error ") + (code >= 0 ? QStringLiteral(" ") : QString())
                         + QString::number(code));
        return;
    }
    const int scale = shell::state().ScaleFactor;
    int k = scale;
    // A picture drawn at double size for the large screens.
    if (scale > 1 && pictureVariant() == 1 && plat::upperCase(text).contains(QStringLiteral("\\X4\\")))
        k = static_cast<int>(plat::roundHalfEven(scale / 2.0));
    const double picHeight = pic.prop(plat::FxImageProp::ImageHeight).toDouble() * k;
    const double picWidth = pic.prop(plat::FxImageProp::ImageWidth).toDouble() * k;
    pic.Move(0, 0, picWidth, picHeight);
    const plat::FxLabel &frame = lecture::FR_Photo().PicE(0);
    // The window is one caption bar taller than the picture, so the bar takes nothing from it.
    leg.Move(frame.Left() + x * kTwipsPerPixel * scale, frame.Top() + y * kTwipsPerPixel * scale, picWidth,
             picHeight + plat::Form::kCaptionBarTwips);
    pic.setVisible(true);
    // Set even when the window stays hidden below; the empty legend text clears it again.
    leg.setTag(QStringLiteral("-1"));
    const bool narration = !shell::FR_R1().FXSnd1->prop(plat::SndProp::FileName).toString().isEmpty();
    // With a narration file loaded and the lecture not on hold, the window is only prepared, not
    // shown.
    if (script::engine().LectureOnHold != 0 || !narration) {
        leg.setVisible(true);
        leg.ZOrder(0);
        plat::DoEvents();
    }
}

void showLabel(const QString &text, int16_t x, int16_t y)
{
    const shell::ShellState &sh = shell::state();
    const script::PlayerStyle &s = script::playerStyle();
    const int scale = sh.ScaleFactor;
    lecture::FR_ExitForm &win = lecture::FR_Exit();
    plat::Label &exit = *win.Exit;
    const double points = s.PFontSize * scale;
    // The window needs the label's font too, because its TextWidth and TextHeight measure the text
    // the label draws.
    for (plat::ControlBase *c : {static_cast<plat::ControlBase *>(&win), static_cast<plat::ControlBase *>(&exit)}) {
        c->setFontSize(points);
        c->setFontName(s.PFontName);
        c->setFontBold(s.PFontBold != 0);
    }
    exit.setForeColor(s.PFontColor);
    exit.setBackColor(s.PBackColor == -1 ? script::ParseColor(QStringLiteral("Черный")) : s.PBackColor);
    // One average character wider than the text.
    const double width = win.TextWidth(text) * (1.0 + 1.0 / text.size());
    const double height = scale * kTwipsPerPixel * 6 + win.TextHeight(text);
    exit.setCaption(text);
    win.ZOrder(0);
    exit.setVisible(true);
    win.setCaption(QString());
    exit.Move(0, 0, width, height);
    win.Move(win.Left(), win.Top(), width, height);

    const plat::FxLabel &frame = lecture::FR_Photo().PicE(0);
    // Only x decides: with x = 0 the window goes to the corner whatever y is.
    if (x > 0) {
        // The caption bar goes above the label, which keeps its whole height below it
        // (inside the old height the bar covered the label's lower part).
        win.setCaption(QStringLiteral(" "));
        win.Move(frame.Left() + x * kTwipsPerPixel * scale, frame.Top() + y * kTwipsPerPixel * scale, win.Width(),
                 win.Height() + plat::Form::kCaptionBarTwips);
    } else {
        win.Move(plat::Screen::Width() - win.Width(), plat::Screen::Height() - win.Height());
        // Over the picture frame: a caption bar, and the window moves up to keep the label.
        if (frame.Top() + frame.Height() > win.Top() && frame.Left() + frame.Width() > win.Left()) {
            win.setCaption(QStringLiteral(" "));
            // Moved up by as much as it grows, so its lower edge stays on the screen's edge.
            win.Move(win.Left(), win.Top() - plat::Form::kCaptionBarTwips, win.Width(),
                     win.Height() + plat::Form::kCaptionBarTwips);
        }
    }
    lecture::ShowTextLabels();
    win.setVisible(true);
    win.ZOrder(0);
    stage::services().SetLabelsRunState(true);
    // The lecture must be on hold before the wait begins, and the label already visible, or there
    // would be nothing to click.
    script::HoldLecture();
    lecture::WaitForChoice();
    // Looked up again, because the window may have been unloaded during the wait; the reference
    // win must not be used from here on.
    if (lecture::FR_ExitForm *w = lecture::FR_ExitIfLoaded())
        w->setVisible(false);
    lecture::ClearTextLabels();
}

} // namespace

void ShowLegend(const QString &text, int16_t x, int16_t y)
{
    if (text.isEmpty()) {
        FR_LegForm &leg = FR_Leg();
        leg.setTag(QString());
        leg.setVisible(false);
        return;
    }
    // A full stop anywhere makes the text a file name, so a label's text must not contain one.
    if (text.contains(QLatin1Char('.')))
        showPicture(text, x, y);
    else
        showLabel(text, x, y);
}

} // namespace stage
