/*
 * Sets up the black cover as a disabled frameless window sized to the primary screen, with one
 * slot behind its access functions.
 */
#include "startprog/fr_black.h"

#include <QGuiApplication>
#include <QScreen>

namespace startprog {

namespace {
plat::FormSlot<FR_BlackForm> g_black;
} // namespace

FR_BlackForm::FR_BlackForm() : plat::Form(plat::Form::Windowed)
{
    setName(QStringLiteral("FR_Black"));
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setBackColor(0);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        setGeometry(screen->geometry()); // without a window manager "maximised" alone sizes nothing
    setWindowState(2);
    // A disabled window takes no mouse or key input, so clicks on the cover do nothing.
    setEnabled(false);
}

FR_BlackForm &FR_Black() { return g_black.get(); }
FR_BlackForm *FR_BlackIfLoaded() { return g_black.peek(); }
void UnloadFR_Black() { g_black.unload(); }

} // namespace startprog
