#pragma once
// A plain stand-in for the text panel until it is built: each text goes on one text line.

#include <QString>
#include <cstdint>

// Each text goes on the next text line T(TextLabelCount + 1) (at x, y design pixels on the
// picture frame, or below the line before it when y is 0) and TextLabelCount grows by one;
// "" hides the lines in use and sets TextLabelCount to 0.
void StandInTextPanel(const QString &text, int16_t x, int16_t y, int16_t width, int16_t height);
