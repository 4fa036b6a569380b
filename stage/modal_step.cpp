#include "stage/modal_step.h"

#include "platform/forms/screen.h"
#include "platform/fx/fxlabel.h"
#include "script/player_style.h"
#include "stage/fr_photo.h"
#include "stage/stage_services.h"

void WaitFormExit(plat::Form &window, plat::ControlBase &exitLabel, const plat::FxLabel &background)
{
    const QPointer<QWidget> form(&window);
    const QPointer<QWidget> exit(exitLabel.widget());
    exitLabel.setTag(QString());
    plat::Screen::setMousePointer(0); // the opener showed the hourglass while preparing
    const int64_t t0 = plat::runtime().elapsedMs();
    while (exit && exitLabel.Tag().isEmpty()) {
        plat::DoEvents();
        plat::Sleep(10);
        if (!form || !exit)
            break;
        // Unattended runs close a window left open too long; a hidden one waits on.
        if (window.Visible() && playerSettings().NonStopMode == 1
            && plat::runtime().elapsedMs() - t0 > kUnattendedWindowMs)
            break;
    }

    stage().SetLabelsRunState(true);
    FR_PhotoForm &photo = FR_Photo();
    photo.ZOrder(0);
    if (form) {
        photo.PicE[0]->setProp(plat::FxProp::Picture, background.Picture());
        photo.PicE[0]->setVisible(true);
    }
    photo.setVisible(true);
    plat::DoEvents();
    // Hidden only now, with the lecture screen already on top: the desktop never shows.
    if (form)
        window.setVisible(false);
}
