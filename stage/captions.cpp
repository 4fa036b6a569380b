#include "stage/captions.h"

#include "lecture/fr_menu.h"
#include "lecture/fr_photo.h"
#include "shell/form_scaling.h"

#include "lecture/keys.h"
#include "lecture/link_run.h"
#include "platform/forms/form.h"
#include "platform/fx/fxlabel.h"
#include "platform/runtime/runtime.h"
#include "platform/forms/vb.h"
#include "platform/fx/fxpointer.h"
#include "script/engine_state.h"
#include "script/player_style.h"
#include "shell/link_markup.h"
#include "shell/links.h"
#include "shell/state.h"

namespace stage {

namespace {

using plat::kTwipsPerPixel;

CaptionLabels g_labels;

plat::FxLabel &caption(int i) { return *g_labels.Podpis[static_cast<size_t>(i)]; }

// The caption style's font, colours and 3-D look, at the screen's scale.
void applyCaptionStyle(plat::FxLabel &label, double points, double scale)
{
    const script::PlayerStyle &s = script::playerStyle();
    label.setFontName(shell::MapFontName(s.PFontName));
    label.setFontSize(points);
    label.setFontBold(s.PFontBold != 0);
    label.setProp(plat::FxProp::TextColor, s.PFontColor);
    if (s.PBackColor == -1) {
        label.setProp(plat::FxProp::BackStyle, 0);
    } else {
        label.setProp(plat::FxProp::BackColor, s.PBackColor);
        label.setProp(plat::FxProp::BackStyle, 1);
    }
    label.setProp(plat::FxProp::Text3D, s.PFont3D);
    // The caption style has no shadow settings of its own: a drop shadow takes the text
    // panel's colour and drops one pixel a scale, so that a white caption stays readable
    // on a light picture (a drop of 0 hid the shadow under the letters). One pixel a
    // scale stays inside the 30 twips the caption's height leaves under its line.
    label.setProp(plat::FxProp::ShadowColor, s.TextShadowColor);
    label.setProp(plat::FxProp::ShadowX, scale);
    label.setProp(plat::FxProp::ShadowY, scale);
    label.setProp(plat::FxProp::BlockDepth, scale);
}

// The captions of the lower slots come up together with this one.
void showCaptionsUpTo(int16_t slot)
{
    for (int i = 1; i <= slot; ++i) {
        plat::FxLabel &c = caption(i);
        if (c.Caption().isEmpty())
            continue;
        c.setProp(plat::FxProp::Notify, true);
        c.ZOrder(0);
        c.setProp(plat::FxProp::DrawSwitch, true);
        c.setVisible(true);
    }
}

} // namespace

void setCaptionLabels(const CaptionLabels &labels) { g_labels = labels; }

void SetCaption(QString &text, int16_t slot, int16_t speed, int16_t capx, int16_t capy)
{
    if (!g_labels.frame || slot < 1 || slot > 9)
        return;
    const shell::ShellState &sh = shell::state();
    const script::PlayerStyle &s = script::playerStyle();
    const plat::FxLabel &frame = *g_labels.frame;
    const plat::FxLabel &work = *g_labels.workFrame;
    plat::FxLabel &label = caption(slot);
    const double scale = sh.ScaleFactor;

    const double points = s.PFontSize * scale;
    applyCaptionStyle(label, points, scale);
    const double under = work.Top() + work.Height() + frame.Top();
    double top = under;
    double left = work.Left() + frame.Left();

    const shell::links::CaptionLink link = shell::links::readCaptionLink(text);
    label.setTag(link.tag);
    label.setProp(plat::FxProp::LinkLook, link.isLink);
    label.setProp(plat::FxProp::MousePointer, link.isLink ? plat::kFxLinkPointer : plat::vbDefault);
    text = link.text;

    QString rest;
    const qsizetype plus = text.indexOf(QLatin1Char('+'));
    if (plus == 0) {
        text = text.mid(1);
        rest = QStringLiteral("+");
    } else if (plus > 0) {
        rest = text.mid(plus + 1);
        text = text.left(plus);
    }
    int lines = 1;
    text = shell::links::convertLineBreaks(text, lines);
    label.setCaption(text);
    const double height = points / 9.75 * (240.0 * lines + 30.0);

    // Too near the frame's bottom: the caption moves up into the picture.
    if (top + height > frame.Top() + frame.Height() - 175 * scale)
        top = under - height - (s.BorderWidth + s.ShadowDropX) * kTwipsPerPixel;
    top += s.ZazorPodpis * scale * kTwipsPerPixel;
    if (capy >= 0)
        top = frame.Top() + capy * kTwipsPerPixel * scale;
    if (capx < 0) {
        label.setProp(plat::FxProp::Alignment, 6);
    } else {
        left = frame.Left() + capx * kTwipsPerPixel * scale;
        label.setProp(plat::FxProp::Alignment, 0);
    }
    label.Move(left, top, work.Width(), height);

    if (!text.isEmpty() && !rest.isEmpty() && speed >= 0) {
        plat::DoEvents();
        showCaptionsUpTo(slot);
        plat::DoEvents();
    }
    if (rest.isEmpty() || rest == u"+")
        return;
    // The rest waits in the caption until the label draws again.
    label.setProp(plat::FxProp::DrawSwitch, false);
    int restLines = 1;
    label.setCaption(text + shell::links::convertLineBreaks(rest, restLines));
}

void Podpis_MouseDown(int index, int button, int shift)
{
    if (index < 1 || index > 9 || !g_labels.Podpis[static_cast<size_t>(index)])
        return;
    plat::FxLabel &label = caption(index);
    if (shift == 1) {
        shell::LookUpInDictionary(label.Caption());
        return;
    }
    if (label.Tag().isEmpty() || script::engine().LectureOnHold == 0) {
        lecture::LectureClick(static_cast<int16_t>(button));
        return;
    }
    // The window the link opens stands over the paused lecture as the panel's own do.
    const QString tag = label.Tag();
    const auto run = [&tag] { lecture::RunLink(tag, lecture::kCaptionLinkRun); };
    if (lecture::FR_MenuLoaded())
        lecture::FR_Menu().RunOverPanel(run);
    else
        run();
    if (g_labels.screen)
        lecture::FR_Photo().raiseScreen();
}

} // namespace stage
