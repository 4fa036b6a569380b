#pragma once
// The text panel: a block of text written onto the lecture screen as one-line labels
// T(1..48), word-wrapped against the right edge of the picture frame, "//" forcing a
// break, in the text style of the player, each line appearing with its transition after
// the one before it has been drawn. Several blocks stand at once, each on the lines after
// those in use, until the panel is cleared. The choice items of a Select list are laid
// out here too: their lines stay hidden until the list is shown.
//
// Words are measured with the start-up form's measuring label FR_R1.Label1 in the text
// font, so a line breaks where the next word would leave less than one line height free
// before the frame's right edge.

#include <QString>
#include <cstdint>

namespace stage {

// Lays out and shows one block at x, y (design pixels of the 640 x 480 frame) with the
// transition effect (0..113; another number is reported once and gives none) and speed.
// "" clears the panel. A block that needs more than the lines left reports "Слишком много
// строк " with its text and runs the script command End; the lines wait for their
// transitions at most 16 seconds each, the last one not at all.
void ShowTextPanel(QString text, int16_t x, int16_t y, int16_t effect, int16_t speed);

} // namespace stage
