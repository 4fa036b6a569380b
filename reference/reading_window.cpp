/*
 * Builds hidden labels for the reading windows and turns key codes into page callbacks or a
 * request to close. Closing is only signalled through the exit label's Tag; the window is not
 * unloaded here, so the code that waits on that Tag must end it.
 */
#include "reference/reading_window.h"

#include "lecture/keys.h"
#include "platform/forms/form.h"
#include "platform/forms/vb.h"
#include "platform/fx/fxlabel.h"
#include "script/dispatcher.h"
#include "services/works_services.h"

namespace reference {

plat::FxLabel *ReadingLabel(QWidget *parent, const QString &name, double left, double top, double width, double height)
{
    auto *l = new plat::FxLabel(parent);
    l->setName(name);
    l->Move(left, top, width, height);
    l->setVisible(false);
    l->setProp(plat::FxProp::BackStyle, 0);
    return l;
}

void ReadingWindowKeyDown(plat::Form &window, plat::ControlBase &exitLabel, int keyCode, const ReadingKeys &keys)
{
    switch (keyCode) {
    case plat::vbKeyEscape:
        exitLabel.setTag(QStringLiteral("1"));
        break;
    case plat::vbKeyPageUp:
        // Called without a test, as forward is below: both must be set, since calling an empty
        // std::function throws. Only home may be left unset.
        keys.back();
        break;
    case plat::vbKeyPageDown:
    case plat::vbKeyEnd:
        keys.forward();
        break;
    case plat::vbKeyHome:
        if (keys.home)
            keys.home();
        break;
    case plat::vbKeyF3:
        // The window closes afterwards, so the edited file shows at the next opening.
        window.setEnabled(false);
        // The window stays disabled for the length of this call, so it takes no user input until
        // the call returns.
        works::services().RunEditor(keys.editorFile, QString());
        window.setEnabled(true);
        exitLabel.setTag(QStringLiteral("1"));
        window.ZOrder(0);
        break;
    default:
        lecture::QuitOnF4(keyCode);
        break;
    }
}

} // namespace reference
