/*
 * Shows and hides the lecture's control panel and stops the lecture. The menu's tag records the
 * outcome for other code: kPanelShown, kPanelLeft or kPanelStopped.
 */
#include "script/panel.h"

#include "platform/forms/screen.h"
#include "platform/runtime/runtime.h"
#include "script/dispatcher.h"
#include "script/engine_state.h"
#include "script/fr_menu.h"
#include "stage/stage_services.h"

PanelWindows &panelWindows()
{
    static PanelWindows windows;
    return windows;
}

void ShowControlPanel()
{
    FR_MenuForm &menu = FR_Menu();
    menu.setEnabled(true);
    menu.setTop(plat::Screen::Height() - menu.Height());
    menu.setWidth(plat::Screen::Width());
    EngineState &e = engine();
    // The callback may be unset, which counts as position 0. The sum is in milliseconds: 60000 +
    // 1500 + 500 gives 62.0 seconds.
    const double clip = panelWindows().clipPositionMs ? panelWindows().clipPositionMs() : 0.0;
    e.PanelStartTime = (double(e.LectureTimeOffset) + clip + e.level().LevelSoundPos) / 1000.0;
    e.SliderTime = e.PanelStartTime;
    menu.Show();
    menu.Refresh();
    menu.setTag(kPanelShown);
}

void HideMenu()
{
    FR_MenuForm &menu = FR_Menu();
    stage().SetLabelsRunState(true);
    if (panelWindows().legendVisible && panelWindows().legendVisible() && panelWindows().hideLegend)
        panelWindows().hideLegend();
    // Moves the panel down by its own height, from the screen's bottom edge to just below it.
    // ShowControlPanel computes the top anew, so the shifts do not add up.
    menu.setTop(menu.Top() + menu.Height());
    menu.Refresh();
    plat::DoEvents();
    menu.Hide();
    plat::DoEvents();
    stage().SetLabelsRunState(false);
    menu.setTag(kPanelLeft);
}

void StopLecture()
{
    FR_MenuForm &menu = FR_Menu();
    plat::Screen::setMousePointer(11);
    menu.Hide();
    // Cleared before DoEvents, so handlers that run there already see length 0; the tag likewise
    // changes before "End" is issued.
    engine().level().LectureLength = 0;
    plat::DoEvents();
    menu.setTag(kPanelStopped);
    ExecCommand(QStringLiteral("End"));
}
