#pragma once
// The reference targets of the running paragraph ride in the Tags of the menu buttons
// Comm(3) to Comm(7) (engine().MenuButtonTag): "<target>~~<tooltip>". Therm, Pers, Dop and
// Doc remember the button they filled in LastTaggedButton; the next running text becomes
// that button's tooltip.

#include <QString>

namespace script {

// The running-text command's share: "" forgets the button; any other text is appended
// as "~~" and the text to the Tag of LastTaggedButton when that Tag has no tooltip yet,
// and the button is forgotten. The stage only shows the text.
void AttachRunningText(const QString &text);

} // namespace script
