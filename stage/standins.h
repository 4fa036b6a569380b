#pragma once
// Plain stand-ins for the stage's captions and text panel until those are built: a caption
// is one plain line under its picture, and each text goes on one text line.

#include <QString>
#include <cstdint>

// The caption of framed slot `slot` (link markup shown as its plain text) under the
// picture's frame, or at captionX, captionY design pixels when they are not -1.
void SetCaption(const QString &caption, int16_t slot, int16_t speed, int16_t captionX, int16_t captionY);

// Each text goes on the next text line T(TextLabelCount + 1) (at x, y design pixels on the
// picture frame, or below the line before it when y is 0) and TextLabelCount grows by one;
// "" hides the lines in use and sets TextLabelCount to 0.
void StandInTextPanel(const QString &text, int16_t x, int16_t y, int16_t width, int16_t height);
