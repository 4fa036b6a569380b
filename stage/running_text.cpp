#include "stage/running_text.h"

#include "services/stage_services.h"
#include "stage/writable_state.h"

#include "platform/forms/form.h"
#include "platform/fx/fxlabel.h"
#include "platform/state/program_state.h"
#include "platform/runtime/runtime.h"
#include "platform/text/text.h"
#include "platform/forms/vb.h"
#include "script/engine_state.h"
#include "script/player_style.h"
#include "shell/form_scaling.h"
#include "shell/state.h"

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

namespace stage {

namespace {
void TickerTimerTick();

constexpr int kLastLine = 8;
using plat::kTwipsPerPixel;

TickerLines g_lines; // the lecture screen's labels, wired once when it loads

int32_t clamp16(double v) { return static_cast<int32_t>(std::clamp<int64_t>(plat::roundHalfEven(v), -32768, 32767)); }

plat::FxLabel &line(int i) { return *g_lines.F[static_cast<size_t>(i)]; }

// The running line stops where it is: the lecture is on hold, or its level ends (Esc,
// End), which must not wait for a slow line to cross the whole frame.
bool onHold() { return script::engine().LectureOnHold != 0 || script::engine().ScriptJump; }

double textWidthTwips(const plat::FxLabel &label, const QString &text)
{
    return QFontMetricsF(label.font()).horizontalAdvance(text) * kTwipsPerPixel;
}

double lineHeightTwips(const plat::FxLabel &label) { return QFontMetricsF(label.font()).height() * kTwipsPerPixel; }

// Places and styles F(index) for a text that starts x design pixels right of the frame.
void styleTickerLine(int16_t x, int index)
{
    const shell::ShellState &sh = shell::state();
    const script::PlayerStyle &s = script::playerStyle();
    plat::FxLabel &f = line(index);
    const double frameLeft = g_lines.frame->Left();
    const double left = frameLeft + x * sh.ScaleFactor * kTwipsPerPixel;
    tickerState().TickerStays[static_cast<size_t>(index)] = frameLeft != left ? -1 : 0;
    f.setFontName(shell::MapFontName(s.TextFontName));
    f.setFontSize(s.TextFontSize * sh.ScaleFactor);
    f.setFontBold(s.TextFontBold != 0);
    f.setFontItalic(s.TextFontItalic != 0);
    // The label reaches from its place to the frame's right edge.
    const double width = std::max(0.0, frameLeft - left + sh.BasePicWidth);
    f.Move(left, f.Top(), width, (s.TextFontDropX + 3) * kTwipsPerPixel + lineHeightTwips(f));
    f.setProp(plat::FxProp::TextColor, s.TextFontColor);
    f.setProp(plat::FxProp::ShadowColor, s.TextShadowColor);
    f.setProp(plat::FxProp::Text3D, s.TextFont3D);
    f.setProp(plat::FxProp::ShadowX, s.TextFontDropX);
    f.setProp(plat::FxProp::ShadowY, s.TextFontDropY);
    f.setProp(plat::FxProp::BlockDepth, s.TextFontBlockSize);
    if (s.TextBackColor == -1) {
        f.setProp(plat::FxProp::BackStyle, 0);
    } else {
        f.setProp(plat::FxProp::BackColor, s.TextBackColor);
        f.setProp(plat::FxProp::BackStyle, 1);
    }
}

// Cuts the text into words (a blank stays at its word's end) and lays them onto F(first)
// and the lines below it; a line breaks where the next word would come within three line
// heights of the frame's right edge. Returns the last line used.
int wrapText(const QString &text, int16_t x, int first)
{
    const shell::ShellState &sh = shell::state();
    const double frameLeft = g_lines.frame->Left();
    const double measureLeft = frameLeft + x * kTwipsPerPixel * sh.ScaleFactor;
    const double right = frameLeft + sh.BasePicWidth;
    int i = first;
    QString measured;
    QString word;
    for (qsizetype p = 0; p < text.size(); ++p) {
        word += text.at(p);
        const bool last = p == text.size() - 1;
        if (text.at(p) != u' ' && !last)
            continue;
        styleTickerLine(x, i);
        measured += word;
        const double w = textWidthTwips(line(i), measured);
        const double h = lineHeightTwips(line(i));
        if (measureLeft + w + 3 * h > right && frameLeft < measureLeft) {
            // Only F(1..8) exist: a text that needs more lines shows its first eight.
            if (i == kLastLine)
                break;
            ++i;
            line(i).setTop(line(i - 1).Top() + line(i - 1).Height());
            line(i).setCaption(word);
            measured = word;
            word.clear();
        }
        line(i).setCaption(line(i).Caption() + word);
        if (last)
            styleTickerLine(x, i);
        word.clear();
    }
    return i;
}

void finishLine()
{
    TickerTimer().setEnabled(false);
    script::SetTextRunning(false);
    const int j = tickerState().TickerLine;
    if (tickerState().TickerStays[static_cast<size_t>(j)] != 0)
        return;
    line(j).setVisible(false);
    stage::services().SetLabelsRunState(true);
    if (g_lines.screen)
        g_lines.screen->Refresh();
    plat::DoEvents();
}

} // namespace

int32_t TickerPixelsPerSecond(int scaleFactor, int grain, int16_t &speed, bool silent)
{
    speed = static_cast<int16_t>(std::clamp<int>(speed, 1, 255));
    int32_t pixels = clamp16(scaleFactor * 1000.0 * grain / speed);
    if (silent)
        pixels = std::min<int32_t>(3 * pixels, 32767);
    return pixels;
}

int32_t TickerMotion::offsetAt(double elapsedMs) const
{
    if (speed <= 0)
        return endPos; // a line that would never move is at its end at once
    double d = startPos - elapsedMs / 1000.0 * speed;
    if (stays && d < endPos)
        d = endPos;
    return static_cast<int32_t>(plat::roundHalfEven(std::max(d, -2147483648.0)));
}

bool TickerMotion::finishedAt(double elapsedMs) const
{
    const int32_t d = offsetAt(elapsedMs);
    return d <= endPos || d < -31999;
}

void setTickerLines(const TickerLines &lines)
{
    g_lines = lines;
    for (plat::FxLabel *f : g_lines.F) {
        if (!f)
            continue;
        // The end of a line's drawing: it stops drawing, and a running line goes on.
        f->onNotify = [f] {
            f->setProp(plat::FxProp::Notify, false);
            if (script::engine().TextRunning != 0)
                TickerTimer().setEnabled(true);
        };
    }
}

TickerState &tickerState() { return plat::program().part<TickerState>(); }

plat::Timer &TickerTimer()
{
    static plat::Timer *timer = [] {
        auto *t = new plat::Timer;
        t->setInterval(1);
        t->onTick = TickerTimerTick;
        return t;
    }();
    return *timer;
}

void ClearTickerLines()
{
    if (g_lines.frame) {
        for (plat::FxLabel *f : g_lines.F) {
            f->setProp(plat::FxProp::DrawSwitch, true);
            f->setVisible(false);
            f->setCaption(QString());
        }
    }
    // Hidden lines are free again, so running text goes on working for the whole lecture.
    tickerState().TickerLineCount = 0;
}

void ResetTickerLineCount() { tickerState().TickerLineCount = 0; }

void ShowMovingText(const QString &text, int16_t x, int16_t y, int16_t speed)
{
    if (text.isEmpty()) {
        ClearTickerLines();
        plat::DoEvents();
        return;
    }
    const script::EngineState &e = script::engine();
    if (e.SuppressInteractive != 0 || !g_lines.frame)
        return;
    if (tickerState().TickerLineCount >= kLastLine)
        return;
    const shell::ShellState &sh = shell::state();
    const int first = tickerState().TickerLineCount + 1;
    line(first).setTop(g_lines.frame->Top() + y * kTwipsPerPixel * sh.ScaleFactor);
    line(first).setCaption(QString());
    tickerState().TickerLineCount = static_cast<int16_t>(wrapText(text, x, first));

    for (int j = first; j <= tickerState().TickerLineCount; ++j) {
        if (onHold())
            break;
        plat::FxLabel &f = line(j);
        f.setProp(plat::FxProp::DrawSwitch, true);
        TickerMotion &m = tickerState().motion;
        m.startPos = clamp16(g_lines.frame->Width() / kTwipsPerPixel);
        m.speed = TickerPixelsPerSecond(sh.ScaleFactor, script::playerStyle().Grain, speed, sh.SoundVolume == 0);
        m.stays = tickerState().TickerStays[static_cast<size_t>(j)] != 0;
        m.endPos = m.stays ? 0 : -clamp16(textWidthTwips(f, f.Caption()) / kTwipsPerPixel);
        f.setProp(plat::FxProp::TextOffsetX, m.startPos);
        tickerState().startMs = plat::runtime().elapsedMs();
        f.setVisible(false);
        f.setProp(plat::FxProp::CaptureState, 2);
        f.setProp(plat::FxProp::CaptureMode, 0);
        f.setProp(plat::FxProp::CaptureState, 3);
        f.setProp(plat::FxProp::CaptureMode, 1);
        f.setVisible(true);
        tickerState().TickerLine = static_cast<int16_t>(j);
        script::SetTextRunning(true);
        TickerTimer().setEnabled(true);
        while (e.TextRunning != 0) {
            plat::DoEvents();
            plat::Sleep(5);
        }
    }
}

namespace {
// One tick of the running text's timer.
void TickerTimerTick()
{
    TickerTimer().setEnabled(false);
    if (!g_lines.frame || tickerState().TickerLine < 1) {
        script::SetTextRunning(false);
        return;
    }
    plat::FxLabel &f = line(tickerState().TickerLine);
    const TickerMotion &m = tickerState().motion;
    const int32_t shown = f.propInt(plat::FxProp::TextOffsetX);
    if (m.endPos < shown) {
        const int32_t d = m.offsetAt(static_cast<double>(plat::runtime().elapsedMs() - tickerState().startMs));
        if (d >= -31999) {
            if (d != shown && d < 10000) {
                f.setProp(plat::FxProp::TextOffsetX, d);
                f.setProp(plat::FxProp::Notify, true);
                f.Refresh();
            }
            if (!onHold()) {
                TickerTimer().setEnabled(true);
                return;
            }
        }
    }
    finishLine();
}
} // namespace

} // namespace stage
