/*
 * Appends a running text to the tag of the button filled last; a successful append clears
 * LastTaggedButton, so the next text cannot reach the same button.
 */
#include "script/reference_tags.h"

#include "script/engine_state.h"
#include "script/writable_state.h"

namespace script {

void AttachRunningText(const QString &text)
{
    EngineState &e = writableEngine();
    if (text.isEmpty()) {
        e.LastTaggedButton = 0;
        return;
    }
    const int button = e.LastTaggedButton;
    // 0 means no button is waiting.
    if (button <= 0 || button >= static_cast<int>(e.MenuButtonTag.size()))
        return;
    QString &tag = e.MenuButtonTag[static_cast<size_t>(button)];
    if (!tag.contains(QLatin1String("~~"))) {
        tag += QStringLiteral("~~") + text;
        e.LastTaggedButton = 0;
    }
}

} // namespace script
