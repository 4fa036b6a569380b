/*
 * Sizes a one-line tip window to its text and drives it with a single timer. Whoever wants a tip
 * sets the caption and starts the timer; the first tick shows the window, the second hides it
 * through HideHelp, which also restores the short delay. No state is stored: state() derives it
 * from visibility and the timer.
 */
#include "lecture/fr_help.h"

#include "platform/forms/screen.h"
#include "platform/forms/vb.h"
#include "shell/layout.h"
#include "shell/state.h"

#include <QGuiApplication>
#include <QPalette>
#include <algorithm>

namespace lecture {

namespace {
plat::FormSlot<FR_HelpForm> g_help;
constexpr int32_t kYellow = 0x00FFFF; // RGB 255, 255, 0
} // namespace

FR_HelpForm &FR_Help() { return g_help.get(); }

FR_HelpForm::FR_HelpForm() : plat::Form(plat::Form::Hosted)
{
    setName(QStringLiteral("FR_Help"));
    setVisible(false);
    Help = new plat::Label(this);
    Help->setName(QStringLiteral("Help"));
    Help->setFontName(QStringLiteral("Arial Cyr"));
    Help->setFontBold(true);
    Help->setBackStyle(1);
    Help->setBackColor(kYellow);
    // The system's window-text colour.
    Help->setForeColor(plat::vbColorValue(QGuiApplication::palette().color(QPalette::WindowText)));
    TimerHelp = new plat::Timer(this);
    TimerHelp->setInterval(kShowDelayMs);
    TimerHelp->onTick = [this] { timerTick(); };
    onLoad = [this] { load(); };
}

void FR_HelpForm::load()
{
    // Where the screen's twips per pixel equal kTwipsPerPixel, a ScaleFactor of 2 gives 16.5
    // points.
    Help->setFontSize(plat::Screen::TwipsPerPixelX() * 8.25 * shell::state().ScaleFactor / plat::kTwipsPerPixel);
}

void FR_HelpForm::setHelpCaption(const QString &text)
{
    // The caption goes in first, because the height and one of the two widths are measured from
    // the label itself.
    Help->setCaption(text);
    const double height = plat::Screen::TwipsPerPixelY() * shell::GetTextHeight(*Help);
    // Whole pixels rounded up, or the last word wraps out of the one-line tip.
    const double width = std::max<double>(shell::GetCaptionWidth(*Help), shell::OneLineLabelSize(*Help, text).width());
    Help->Move(0, 0, width, height);
    setWidth(width);
    setHeight(height);
}

FR_HelpForm::State FR_HelpForm::state() const
{
    if (Visible())
        return State::Shown;
    return TimerHelp->enabled() ? State::Pending : State::Idle;
}

void FR_HelpForm::timerTick()
{
    if (!Visible()) {
        ZOrder(0);
        Show();
        Refresh();
        TimerHelp->setInterval(kShowTimeMs);
    } else {
        HideHelp();
        Help->setCaption(QString());
    }
}

// The caption stays as it was; callers that want the same text to count as new empty it
// themselves, as timerTick does.
void HideHelp()
{
    FR_HelpForm &help = FR_Help();
    help.TimerHelp->setEnabled(false);
    help.TimerHelp->setInterval(FR_HelpForm::kShowDelayMs);
    help.Hide();
}

} // namespace lecture
