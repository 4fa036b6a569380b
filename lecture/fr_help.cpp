#include "lecture/fr_help.h"

#include "platform/forms/screen.h"
#include "shell/layout.h"

namespace {
plat::FormSlot<FR_HelpForm> g_help;
constexpr double kMarginPx = 3; // room around the text, each side
} // namespace

FR_HelpForm &FR_Help() { return g_help.get(); }

FR_HelpForm::FR_HelpForm() : plat::Form(plat::Form::Hosted)
{
    setName(QStringLiteral("FR_Help"));
    setVisible(false);
    setBackColor(0xE1FFFF); // the pale yellow of tooltips
    Help = new plat::Label(this);
    Help->setName(QStringLiteral("Help"));
    Help->setFontName(QStringLiteral("MS Sans Serif"));
    Help->setFontSize(8);
    Help->setBackStyle(0);
    Help->setForeColor(0);
    Help->setBorderStyle(1);
    TimerHelp = new plat::Timer(this);
    TimerHelp->setInterval(kShowDelayMs);
    TimerHelp->onTick = [this] { timerTick(); };
}

void FR_HelpForm::setHelpCaption(const QString &text)
{
    Help->setCaption(text);
    const double tppX = plat::Screen::TwipsPerPixelX();
    const double tppY = plat::Screen::TwipsPerPixelY();
    const double width = GetCaptionWidth(*Help) + 2 * kMarginPx * tppX;
    const double height = (GetTextHeight(*Help) + 2 * kMarginPx) * tppY;
    Help->Move(0, 0, width, height);
    setWidth(width);
    setHeight(height);
}

void FR_HelpForm::timerTick()
{
    if (!Visible()) {
        Show();
        ZOrder(0);
        TimerHelp->setInterval(kShowTimeMs);
    } else {
        HideHelp();
        Help->setCaption(QString());
    }
}

void HideHelp()
{
    FR_HelpForm &help = FR_Help();
    help.TimerHelp->setEnabled(false);
    help.TimerHelp->setInterval(FR_HelpForm::kShowDelayMs);
    help.Hide();
}
