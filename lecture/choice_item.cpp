#include "lecture/choice_item.h"

#include <algorithm>

namespace lecture {

ChoiceItemLook DecideChoiceItem(const ChoiceItemFacts &f)
{
    ChoiceItemLook look;
    look.tag = f.command;
    look.textOffsetX = 24 * f.scaleFactor;
    const int m = f.illustrationMode ? -1 : f.mark;
    if (m >= 0) {
        look.markPicture = std::min(m, 6);
        look.placement = m + 10;
    } else if (f.numbered && f.boldItems) {
        look.leavesUnfinished = true;
    }
    // While an item is unfinished, a test item is shown but cannot be chosen when it has a
    // mark already, or when the pupil's level is below 2 (unless set from outside).
    const bool unfinished = f.unfinishedBefore || look.leavesUnfinished;
    if (f.command.startsWith(QStringLiteral("Test")) && unfinished
        && (m > 0 || (f.pupilLevel < 2 && f.externSetting != 1))) {
        look.clickable = false;
        look.tag.clear();
    }
    return look;
}

} // namespace lecture
