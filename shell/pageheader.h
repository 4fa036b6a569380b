#pragma once
// The header that starts every printed page of the course's printouts.

#include <QString>
#include <cstdint>

namespace shell {

// Counts the page and prints, on the program's printer, the header in the Courier font
// at 10 points: the course title with "Стр. <page>" at the right edge, then the section
// text with the date at the right edge, then an empty line. Leaves the body font (Times,
// 13 points) set and CurrentX at the body's left margin, BodyMargin().
void PrintPageHeader(int16_t &pageCounter, const QString &sectionText);
// The left margin of body text: three times the text height of "W" in the current
// printer font. Printing callers set CurrentX to it after every body line.
double BodyMargin();

} // namespace shell
