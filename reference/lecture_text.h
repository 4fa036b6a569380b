#pragma once
// The lecture texts "\ini\R1.TXT" .. "\ini\R9.TXT", one file a course section: heading
// lines, each followed by its text. A line that begins with "§" heads a paragraph ("§12.
// Title"), one that begins with "#" an item of a paragraph ("#12.3 Title"; the paragraph
// may be a range, "#5-7.3."). A heading's text runs up to the next "§" line, or the next
// line that begins like the heading looked for, or the end of the file; wherever a text is
// shown or printed a "#" that opens a line becomes "§". Files are read through the
// filtered line reader (condition lines apply, scrambled files are descrambled).

#include <QString>
#include <cstdint>

namespace reference {

// Finds the first heading that begins with prefix (exact, case-sensitive: callers end a
// paragraph prefix with "." so that "§1" cannot match "§12.") in the file of section 1 to
// 9, or in R1, R2, ... R9 in turn for section 0, reading from byte offset start; hands its
// text (CR before every line, one more at the end; the heading line left out) to the
// lecture viewer, captioned "<heading> (текст лекции)", and shows it with viewerOpen()
// set. A section or start given limits the search to one file.
// Not found, or a file missing on the way: "Ошибка в оглавлении <prefix> не найден",
// and neither the text nor the viewer changes.
void LoadParagraphText(const QString &prefix, int16_t section, int32_t start);

// Leaves out a paragraph range of an item heading for comparing: when the first "-" comes
// before the first "." and among the first nine characters, the characters from it up to
// the "." go ("#5-7.3. Title" -> "#5.3. Title"); anything else stays.
void TrimParagraphRange(QString &text);

// Prints a lecture text as running text (page header with the title and page number on
// every page, link markup removed, "#" printed as "§"). A text given is printed as it is;
// with an empty text the heading that begins with title is looked up in R1 .. R9 (an
// item heading compared without its paragraph range) and printed from its heading line
// on. A title found nowhere prints nothing and says so; a printer that fails says so.
void PrintParagraphText(const QString &title, const QString &text);

} // namespace reference
