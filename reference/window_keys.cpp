/*
 * Answers true when a key is used up here and false when the caller should go on handling it.
 */
#include "reference/window_keys.h"

#include "lecture/keys.h"
#include "platform/forms/form.h"
#include "platform/forms/vb.h"
#include "platform/runtime/runtime.h"
#include "script/dispatcher.h"
#include "shell/state.h"
#include "services/works_services.h"

#include <QPointer>

namespace reference {

bool HandleReferenceWindowKey(int keyCode, plat::Form &window, plat::ControlBase &exitLabel,
                              const std::function<void()> &exitClick, const QString &dataFile)
{
    switch (keyCode) {
    case plat::vbKeyEscape:
        exitClick();
        return true;
    case plat::vbKeyF3: {
        // The window may be destroyed during the editor call or DoEvents, so this guard is tested
        // after each, before window or exitLabel is touched.
        const QPointer<plat::Form> alive(&window);
        window.setEnabled(false);
        works::services().RunEditor(shell::state().WorkFolder + dataFile, QString());
        if (!alive)
            return true;
        window.setEnabled(true);
        plat::DoEvents();
        if (alive)
            exitLabel.setTag(QStringLiteral("1"));
        return true;
    }
    default:
        // F4 also yields false if this call returns.
        lecture::QuitOnF4(keyCode);
        return false;
    }
}

} // namespace reference
