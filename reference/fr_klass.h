#pragma once
// The classroom main screen: one full-screen drawing of a classroom ("main.pic") with
// thirteen invisible click zones over the things it shows. The window decides nothing: a
// click on a zone writes its command line into LExit's Tag (mostly "Call \ini\<name>",
// so the course's own scripts say what each choice opens), and ShowKlass runs it once the
// window is gone. Hovering a zone shows a one-line tip after one second. Editions below
// 20 have another drawing, so the zones lie elsewhere and the guide character is absent.
// Esc is the exit zone's click, F4 quits, FXMin minimises (AppMinimized while it is).

#include "shell/textutil.h" // BareFileName, for the common file's values
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/fx/fxlabel.h"

#include <QString>
#include <vector>

namespace reference {

class FR_KlassForm : public plat::Form {
    Q_OBJECT
public:
    FR_KlassForm();

    plat::FxLabel *Help = nullptr;    // the tip
    plat::Timer *TimerHelp = nullptr; // the tip's one-second delay
    plat::FxLabel *FXPhon = nullptr;  // the background with its entrance transition
    plat::Image *ImagePhon = nullptr; // the plain background under the zones
    plat::Image *FXTelvo = nullptr;   // guide character (Tag armed by the opener)
    plat::Image *FXMin = nullptr;
    plat::Image *FXList = nullptr;
    plat::Image *FXSun = nullptr;
    plat::Image *FXCalend = nullptr;
    plat::Image *FXTerm = nullptr;
    plat::Image *FXFind = nullptr;
    plat::Image *Jornal = nullptr;
    plat::Image *FXMap = nullptr;
    plat::Image *FXPriz = nullptr; // prize (Tag armed by the opener)
    plat::Image *LExit = nullptr;  // leaving the program; its Tag is the window's result
    plat::Image *FXPers = nullptr;
    plat::Image *FXDoc = nullptr;

    // The thirteen zones in their stacking order.
    std::vector<plat::Image *> zones() const;

    // The zone's click: its command into LExit's Tag (FXMin minimises instead).
    void Zone_Click(plat::Image &zone);
    // The zone's tip, pending for one second.
    void Zone_MouseMove(plat::Image &zone);
    void ImagePhon_MouseMove();
    void TimerHelp_Timer();
    void Form_KeyDown(int &keyCode);

    // The custom pointer on the zone when on, else the default arrow.
    static void setZonePointer(plat::Image &zone, bool custom);

protected:
    // The pointer left the classroom (onto the strip under it, or out of the window): no
    // move over the background would take the tip away, so it goes here.
    void leaveEvent(QEvent *event) override;

private:
    void Form_Load();
    void Form_Resize();
};

// The window while ShowKlass shows it, else nullptr.
FR_KlassForm *FR_KlassIfOpen();

// Shows the classroom screen once and runs the command chosen there.
void ShowKlass();

} // namespace reference
