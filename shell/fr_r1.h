#pragma once
// The start-up form: a black full-screen backdrop that stays behind every other form for
// the whole session. Its load handler is the whole start-up; it lends its sound player,
// its timer, the sorted person list and the measuring label to the rest of the program.

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/fx/fxlabel.h"
#include "platform/media/fxsnd.h"
#include "platform/runtime/runtime.h"

#include <QString>

namespace shell {

class FR_R1Form : public plat::Form {
    Q_OBJECT
public:
    FR_R1Form();
    plat::FxLabel *Message = nullptr; // status line of the start-up
    plat::FxSnd *FXSnd1 = nullptr;    // the one background-sound player
    plat::Timer *Timer1 = nullptr;    // one-shot resume of the background sound
    plat::Label *Label1 = nullptr;    // measuring label

    // The sorted person list (hidden), made when the persons first ask for it: the
    // start-up's first screen has no use for it.
    plat::ListBox *ListPers();

    // Shows a text in the status line and lets it be seen.
    void showMessage(const QString &text);

private:
    plat::ListBox *m_listPers = nullptr;
};

FR_R1Form &FR_R1();

} // namespace shell
