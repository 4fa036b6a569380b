/*
 * Builds the control panel form hidden and, on loading, fits it to the bottom edge of the screen
 * at full width.
 */
#include "script/fr_menu.h"

#include "platform/forms/screen.h"

namespace {
plat::FormSlot<FR_MenuForm> g_menu;
constexpr double kPanelDesignHeight = 285; // twips at 15 twips per pixel
} // namespace

FR_MenuForm &FR_Menu() { return g_menu.get(); }

FR_MenuForm::FR_MenuForm() : plat::Form(plat::Form::Hosted)
{
    setName(QStringLiteral("FR_Menu"));
    setVisible(false);
    setKeyPreview(true);
    setFontName(QStringLiteral("MS Sans Serif"));
    setFontSize(7.8);
    setFontBold(true);
    Panel = new plat::FxLabel(this);
    Panel->setName(QStringLiteral("Panel"));
    onLoad = [this] { load(); };
}

// A screen 1280 pixels wide gives s = 2 and a panel 570 twips high. The panel is sized first
// because the form takes its height and top from it.
void FR_MenuForm::load()
{
    const double screenWidth = plat::Screen::Width();
    const double s = screenWidth / plat::Screen::TwipsPerPixelX() / 640.0;
    Panel->Move(0, 0, screenWidth, kPanelDesignHeight * s);
    Move(0, plat::Screen::Height() - Panel->Height(), screenWidth, Panel->Height());
}
