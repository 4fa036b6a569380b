#pragma once
// Contents items: the lines of a Select list on the lecture screen (T(1..48)), each with
// the command of its choice in its Tag. The caption says what an item is; a click on one
// ends the list's wait: it records which paragraph or final test the pupil enters, writes
// the protocol, hides the list and runs the item's command. A right click on a paragraph
// or numbered item only offers to print that part of the lecture text.

#include "script/contents_item.h"

namespace stage {

// A mouse press on text line T(index) (button 1 left, 2 right; shift 1 = Shift): Shift
// looks the caption up in the dictionary; a line without a command goes to the lecture as
// a click (unless the list was opened from a window); otherwise the item is taken, except
// that a right click on a paragraph or numbered item asks about printing and changes
// nothing else.
void T_MouseDown(int index, int button, int shift);

} // namespace stage
