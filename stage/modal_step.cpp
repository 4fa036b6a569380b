#include "stage/modal_step.h"

#include "platform/forms/screen.h"
#include "platform/forms/vb.h"
#include "script/player_style.h"
#include "lecture/fr_photo.h"
#include "services/stage_services.h"

namespace stage {

namespace {

// The hosted forms that stand over the lecture screen besides the window: the control
// panel, the legend, the clip window, an outer window whose link opened this one.
QVector<QPointer<plat::Form>> formsOverLectureScreen(const plat::Form &photo, const plat::Form &window)
{
    QVector<QPointer<plat::Form>> over;
    bool above = false;
    for (plat::Form *f : plat::host().forms()) {
        if (above && f != &window)
            over << f;
        above = above || f == &photo;
    }
    return over;
}

} // namespace

void WaitFormExit(plat::Form &window, plat::ControlBase &exitLabel)
{
    const QPointer<QWidget> form(&window);
    const QPointer<QWidget> exit(exitLabel.widget());
    lecture::FR_PhotoForm &photo = lecture::FR_Photo();
    const QVector<QPointer<plat::Form>> over = formsOverLectureScreen(photo, window);
    exitLabel.setTag(QString());
    plat::Screen::setMousePointer(plat::vbDefault); // the opener showed the hourglass while preparing
    const int64_t t0 = plat::runtime().elapsedMs();
    while (exit && exitLabel.Tag().isEmpty()) {
        plat::DoEvents();
        plat::Sleep(10);
        if (!form || !exit)
            break;
        // Unattended runs close a window left open too long; a hidden one waits on.
        if (window.Visible() && script::playerSettings().NonStopMode == 1
            && plat::runtime().elapsedMs() - t0 > kUnattendedWindowMs)
            break;
    }

    stage::services().SetLabelsRunState(true);
    // The lecture screen comes back as the pupil left it: its own background stays, and
    // what stood over it stands there again (handing it the window's background left the
    // glossary's wood or the search's magnifier behind the lecture's pictures until the
    // next page; raising it alone buried the control panel and an outer window).
    photo.ZOrder(0);
    for (const QPointer<plat::Form> &f : over)
        if (f)
            f->raise();
    photo.setVisible(true);
    plat::DoEvents();
    // Hidden only now, with the lecture screen already on top: the desktop never shows.
    if (form)
        window.setVisible(false);
}

} // namespace stage
