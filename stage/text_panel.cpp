#include "stage/text_panel.h"

#include "lecture/fr_photo.h"
#include "services/stage_services.h"

#include "lecture/lecture_clock.h"
#include "platform/forms/controls.h"
#include "platform/forms/screen.h"
#include "platform/forms/vb.h"
#include "platform/runtime/messages.h"
#include "platform/runtime/runtime.h"
#include "platform/text/text.h"
#include "script/dispatcher.h"
#include "script/engine_state.h"
#include "script/player_style.h"
#include "shell/fr_r1.h"
#include "shell/form_scaling.h"
#include "shell/state.h"

#include <cmath>

namespace stage {

namespace {
void StyleTextLine(int16_t x, int index);
} // namespace

using plat::FxProp;

namespace {

constexpr int kLines = 48;
constexpr int kLastEffect = 113;
constexpr int kCentred = 6;
constexpr int64_t kLineWaitMs = 16000;
const QString kContinuation = QStringLiteral("       "); // a choice item's wrapped lines

plat::FxLabel &line(int i) { return lecture::FR_Photo().TLine(i); }

plat::FxLabel &frame() { return lecture::FR_Photo().PicE(0); }

plat::Label &measure() { return *shell::FR_R1().Label1; }

double scale() { return shell::state().ScaleFactor; }

// Centred text: the line reaches the frame's right edge, so the text is centred between
// its place and that edge.
void widenToFrame(plat::FxLabel &t)
{
    if (script::playerStyle().TextCenter != kCentred)
        return;
    const double w = static_cast<double>(plat::roundHalfEven(frame().Width() + frame().Left() - t.Left()));
    if (w >= 0)
        t.setWidth(w);
}

void clearPanel()
{
    stage::services().SetLabelsRunState(true);
    for (int i = 1; i <= textLabelCount() && i <= kLines; ++i) {
        plat::FxLabel &t = line(i);
        t.setVisible(false);
        t.setProp(FxProp::CaptureState, 2);
        t.setProp(FxProp::Picture, QImage());
        t.setProp(FxProp::PicturePlacement, 9);
    }
    plat::DoEvents();
    stage::services().SetLabelsRunState(false);
    setTextLabelCount(0);
}

// Cuts the text into lines T(first..); returns the last line used, or 0 when the panel
// ran out of lines (the message is shown and End has run).
int layOutBlock(QString &text, int16_t x, int16_t y, int first)
{
    const script::PlayerStyle &ps = script::playerStyle();
    const double tppX = plat::Screen::TwipsPerPixelX();
    const double tppY = plat::Screen::TwipsPerPixelY();
    plat::Label &m = measure();
    m.setFontName(shell::MapFontName(ps.TextFontName));
    m.setFontSize(ps.TextFontSize * tppX * scale() / plat::kTwipsPerPixel);
    m.setFontBold(ps.TextFontBold != 0);
    m.setFontItalic(ps.TextFontItalic != 0);
    // A choice item is measured underlined, as it is drawn.
    m.setFontUnderline(line(first).flag(static_cast<int>(FxProp::LinkLook)));
    const bool choiceItem = line(first).propInt(FxProp::TextOffsetX) > 0;
    const double right = frame().Left() + shell::state().BasePicWidth;

    int i = first;
    StyleTextLine(x, i);
    line(i).setTop(frame().Top() + y * tppY * scale());
    line(i).setCaption(QString());
    m.setCaption(QString());
    QString word;
    // A "//" taken out shortens the text; nothing happens past its end.
    for (qsizetype p = 0; p < text.size(); ++p) {
        word += text.at(p);
        const bool forced = text.mid(p + 1, 2) == u"//";
        if (text.at(p) != u' ' && !forced && p != text.size() - 1)
            continue;
        m.setCaption(m.Caption() + word);
        const double w = m.Width();
        const double h = m.Height();
        if (forced || line(i).Left() + w + h > right) {
            if (forced) {
                // The word stays on this line; the break itself is not shown.
                text = text.left(p + 1) + text.mid(p + 3);
                line(i).setCaption(m.Caption());
                line(i).setWidth(h + w);
                widenToFrame(line(i));
                word.clear();
            } // else the word moves on to the next line
            if (++i > kLines) {
                plat::MsgBox(QStringLiteral("Слишком много строк ") + text);
                script::ExecCommand(QStringLiteral("End"));
                return 0;
            }
            StyleTextLine(x, i);
            line(i).setTop(line(i - 1).Top() + line(i - 1).Height());
            if (choiceItem)
                word = kContinuation + word;
            line(i).setCaption(word);
            m.setCaption(word);
            word.clear();
            plat::DoEvents();
        }
        plat::FxLabel &t = line(i);
        t.setCaption(t.Caption() + word);
        t.setWidth(t.propInt(FxProp::TextOffsetX) * tppY + m.Height() + m.Width());
        widenToFrame(t);
        word.clear();
        if (p >= text.size() - 1)
            StyleTextLine(x, i);
    }
    return i;
}

// Waits until the line's transition has been drawn: false when it did not end within
// 16 seconds or the line was hidden meanwhile (the block then stops showing lines).
bool waitForLine(lecture::FR_PhotoForm &photo, int j)
{
    plat::FxLabel &t = line(j);
    // The limit counts from the whole second the wait began in, as the clock showed it.
    const int64_t start = plat::roundHalfEven(plat::runtime().elapsedMs() / 1000.0) * 1000;
    while (t.flag(static_cast<int>(FxProp::Notify))) {
        plat::DoEvents();
        plat::Sleep(5);
        if (plat::runtime().elapsedMs() > start + kLineWaitMs || !t.Visible()) {
            photo.T_Notify(j);
            return false;
        }
    }
    return t.Visible();
}

// Places and styles the line T(index) from the player style: at x design pixels right of
// the frame's edge, one text line high plus room for the shadow and the underline, never
// lower than a choice item's mark picture.
void StyleTextLine(int16_t x, int index)
{
    const script::PlayerStyle &ps = script::playerStyle();
    const double tppX = plat::Screen::TwipsPerPixelX();
    plat::FxLabel &t = line(index);
    plat::Label &m = measure();
    t.setLeft(frame().Left() + x * tppX * scale());
    t.setFontName(m.FontName());
    t.setFontSize(ps.TextFontSize * tppX * scale() / plat::kTwipsPerPixel);
    t.setProp(FxProp::TextColor, ps.TextFontColor);
    t.setProp(FxProp::ShadowColor, ps.TextShadowColor);
    t.setFontBold(ps.TextFontBold != 0);
    t.setProp(FxProp::Alignment, ps.TextCenter);
    t.setFontItalic(ps.TextFontItalic != 0);
    t.setProp(FxProp::Text3D, ps.TextFont3D);
    t.setProp(FxProp::ShadowX, ps.TextFontDropX);
    t.setProp(FxProp::ShadowY, ps.TextFontDropY);
    t.setProp(FxProp::WandSwitch, ps.Wand);
    t.setProp(FxProp::WandColor, ps.WandColor);
    t.setProp(FxProp::WandWidth, ps.WandWidth);
    t.setProp(FxProp::BlockDepth, ps.TextFontBlockSize);
    // Room below the text for the shadow, twice for an underlined line. The room is a
    // whole number of twips at every step (halves to even), as the line heights of the
    // courses were laid out with.
    const auto whole = [](double v) { return static_cast<double>(plat::roundHalfEven(v)); };
    double extra = whole(scale() * 1.5 * tppX);
    double shadow = 0;
    if (ps.TextFont3D == 4 || ps.TextFont3D == 5)
        shadow = ps.TextFontDropX * tppX;
    else if (ps.TextFont3D == 6)
        shadow = ps.TextFontBlockSize * tppX;
    extra = whole(extra + shadow);
    if (t.flag(static_cast<int>(FxProp::LinkLook)))
        extra = whole(extra + shadow);
    double height = extra + m.Height();
    const plat::FxImage &mark = lecture::FR_Photo().POK(0);
    if (t.propInt(FxProp::TextOffsetX) > 0 && mark.Height() > height)
        height = mark.Height();
    t.setHeight(height);
}
} // namespace

void ShowTextPanel(QString text, int16_t x, int16_t y, int16_t effect, int16_t speed)
{
    if (text.isEmpty()) {
        clearPanel();
        return;
    }
    const int first = textLabelCount() + 1;
    if (first > kLines) {
        plat::MsgBox(QStringLiteral("Слишком много строк"));
        return;
    }
    const int last = layOutBlock(text, x, y, first);
    if (last == 0)
        return;
    setTextLabelCount(static_cast<int16_t>(last));

    const shell::ShellState &sh = shell::state();
    const script::EngineState &e = script::engine();
    lecture::FR_PhotoForm &photo = lecture::FR_Photo();
    // Choice items stay hidden until the whole list is shown.
    const bool choiceItem = line(first).propInt(FxProp::TextOffsetX) > 0;
    for (int j = first; j <= textLabelCount(); ++j) {
        plat::FxLabel &t = line(j);
        if (effect < 0 || effect > kLastEffect) {
            plat::MsgBox(QStringLiteral("Недопустимый номер спецэффекта: ") + QString::number(effect));
            effect = 0;
        }
        t.setProp(FxProp::Effect, e.SuppressInteractive != 0 ? 0 : effect);
        t.setProp(FxProp::Speed, speed);
        int step = (sh.EditionNumber == 20 ? 5 : script::playerStyle().Grain) * sh.ScaleFactor;
        if (sh.SoundVolume == 0) // silent mode: three times the step, at most 255
            step = 3 * step < 255 ? 3 * step : 255;
        t.setProp(FxProp::Step, step);
        if (e.LectureOnHold != 0) {
            t.setProp(FxProp::Speed, 0);
            t.setProp(FxProp::Effect, 0);
        }
        t.setProp(FxProp::Notify, true);
        t.ZOrder(0);
        if (!choiceItem) {
            t.setProp(FxProp::CaptureState, 1);
            t.setVisible(true);
            t.setProp(FxProp::DrawSwitch, true);
            if (plat::Form *clip = lecture::lectureNeighbours().clipWindow; clip && clip->Visible())
                clip->ZOrder(0);
            // The script goes on while the last line is still appearing.
            if (j < textLabelCount() && e.LectureOnHold == 0 && !waitForLine(photo, j))
                return;
        }
        plat::DoEvents();
    }
}

} // namespace stage
