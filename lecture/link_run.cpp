/*
 * Runs the command in a clicked link's tag, or opens the web address it holds. What a "Call "
 * command may disturb is copied beforehand and put back afterwards; other commands keep their
 * effects. Both paths end by resetting the pointer and the launched-from-window flag.
 */
#include "lecture/link_run.h"

#include "lecture/choice.h"
#include "lecture/fr_menu.h"
#include "script/dispatcher.h"
#include "script/engine_state.h"
#include "script/player_style.h"

#include "platform/forms/screen.h"
#include "platform/forms/vb.h"
#include "platform/runtime/runtime.h"
#include "platform/text/text.h"
#include "shell/links.h"
#include "services/stage_services.h"

namespace lecture {

void RunLink(const QString &tag, const LinkRunOptions &options)
{
    if (tag.isEmpty())
        return;
    // The search uses a lower-cased copy but the cut is made in the tag itself, so the address
    // keeps its case. This return comes before the flag and pointer are touched.
    if (options.webAddresses) {
        const qsizetype web = plat::lowerCase(tag).indexOf(QLatin1String("http://"));
        if (web >= 0) {
            shell::ExecuteLink(tag.mid(web));
            return;
        }
    }
    const bool launched = stage::launchedFromWindow();
    if (tag.contains(QLatin1String("Select"))
        || (options.legendaAsFromWindow && tag.contains(QLatin1String("Legenda"))))
        stage::setLaunchedFromWindow(true);
    plat::Screen::setMousePointer(plat::vbHourglass);
    plat::DoEvents();

    const script::EngineState &e = script::engine();
    if (tag.startsWith(QLatin1String("Call "))) {
        const script::PlayerStyle &style = script::playerStyle();
        // Halves round to even: 12.5 is kept as 12, 13.5 as 14.
        const double position = plat::roundHalfEven(e.SliderTime);
        const int16_t bold = style.TextFontBold;
        const QString font = style.TextFontName;
        script::SetTextFontBold(1);
        // A panel that was already hidden stays hidden afterwards.
        const bool panel = options.hidePanelDuringCall && FR_Menu().Visible();
        if (panel)
            FR_Menu().Hide();
        script::ExecCommand(tag);
        if (panel)
            FR_Menu().Show();
        script::SetTextFont(font, bold);
        script::SetSliderTime(position);
        ClearPictures();
    } else {
        if (options.clearSuppression)
            script::SetSuppressInteractive(false);
        QString line = tag;
        script::ExecCommandLine(line);
    }
    plat::Screen::setMousePointer(plat::vbDefault);
    // Without restoreLaunchedFlag the flag ends false, whatever it was before.
    stage::setLaunchedFromWindow(options.restoreLaunchedFlag && launched);
}

} // namespace lecture
