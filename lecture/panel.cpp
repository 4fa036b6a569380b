#include "lecture/panel.h"

#include "controls/tovrelbutton/tovrelbutton.h"
#include "lecture/fr_help.h"
#include "lecture/fr_menu.h"
#include "lecture/lecture_clock.h"
#include "platform/forms/screen.h"
#include "platform/forms/vb.h"
#include "platform/runtime/runtime.h"
#include "services/reference_services.h"
#include "script/dispatcher.h"
#include "script/engine_state.h"
#include "script/player_style.h"
#include "shell/state.h"
#include "services/stage_services.h"

#include <cmath>

namespace lecture {

namespace {

// An open slider closes with its value taken, however the panel goes: left, stopped (the
// Esc key too), or a panel that comes up for a new pause, say in the next paragraph
// started from this pause, never keeps the last pause's slider over its buttons.
void closeSlider(FR_MenuForm &menu)
{
    if (menu.Cursor1->Visible())
        menu.Cursor1_Save();
}

} // namespace

void ShowControlPanel()
{
    FR_MenuForm &menu = FR_Menu();
    const script::EngineState &e = script::engine();
    const script::PlayerStyle &style = script::playerStyle();
    closeSlider(menu);
    menu.setEnabled(true);
    menu.setTop(plat::Screen::Height() - menu.Height());
    menu.setWidth(plat::Screen::Width());
    script::SetPanelStartTime(PanelClockSeconds());
    menu.Comment->setProp(plat::FxProp::BackColor, style.MenuBackColor);
    menu.Comment->setProp(plat::FxProp::TextColor, style.MenuFontColor);
    for (int i = 0; i < FR_MenuForm::kButtons; ++i) {
        menu.Comm(i)->setForeColor(uint32_t(style.MenuFontColor));
        menu.Comm(i)->setBackColor(uint32_t(style.MenuBackColor));
    }
    script::SetSliderTime(e.PanelStartTime);
    menu.Comm(9)->setEnabled(!reference::findOpen());
    menu.Comm(5)->setVisible(!menu.CommTag(5).isEmpty());
    menu.Panel->setProp(plat::FxProp::TextColor, style.MenuFontColor);
    menu.Panel->setProp(plat::FxProp::BackColor, style.MenuBackColor);
    menu.Panel->setProp(plat::FxProp::Border2Color2, style.MenuInnerColor2);
    menu.Panel->setProp(plat::FxProp::Border2Color1, style.MenuInnerColor1);
    menu.Comm(11)->setCaption(QString::number(std::nearbyint(e.SliderTime), 'f', 0) + QStringLiteral(" c"));
    menu.Comm(10)->setCaption(QString::number(shell::state().SoundVolume) + QStringLiteral("%"));
    menu.Show();
    menu.Refresh();
    menu.setTag(kPanelShown);
}

void HideMenu()
{
    FR_MenuForm &menu = FR_Menu();
    stage::services().SetLabelsRunState(true);
    closeSlider(menu);
    HideHelp();
    if (plat::Form *legend = lectureNeighbours().legendWindow; legend && legend->Visible())
        legend->Hide();
    // Slides out of sight first, so the strip leaves downwards.
    menu.setTop(menu.Top() + menu.Height());
    menu.Refresh();
    plat::DoEvents();
    menu.Hide();
    plat::DoEvents();
    stage::services().SetLabelsRunState(false);
    menu.setTag(kPanelLeft);
}

void StopLecture()
{
    FR_MenuForm &menu = FR_Menu();
    plat::Screen::setMousePointer(plat::vbHourglass);
    closeSlider(menu);
    menu.Hide();
    script::SetLectureLength(0);
    plat::DoEvents();
    menu.setTag(kPanelStopped);
    script::ExecCommand(QStringLiteral("End"));
}

} // namespace lecture
