#pragma once
// The Legenda command. A text with "." is a legend picture, shown in the legend window
// FR_Leg at x, y design pixels without stopping the lecture (while narration plays it
// waits for the next pause); "" takes the picture away. Any other text is the continue
// label Exit on the window FR_Exit, at x, y or (x <= 0) in the screen's lower right
// corner, and the command waits until it is clicked; then the text lines T(1..48) are
// reset.

#include <QString>
#include <cstdint>

namespace stage {

void ShowLegend(const QString &text, int16_t x, int16_t y);

} // namespace stage
