#pragma once
// Running text on the program's printer, as the course's printouts lay it out: the page
// header (PrintPageHeader) on every page, every line from the body margin, words wrapped
// at 0.9 of the page width, a new page when the next line would pass 0.95 of its height.

#include <QString>
#include <cstdint>

namespace shell {

enum class RunningText {
    LectureText, // link markup removed, a word that begins with "#" printed with "§"
    AsWritten,   // printed as it stands (documents, window texts without their markup)
};

// The message of a printout the printer did not take: "<what> не удалось напечатать:
// принтер недоступен." (exclamation icon).
void ReportPrintFailure(const QString &what);

// Prints text from the printer's current position on an open document and consumes it
// (empty afterwards). Every paragraph ends with a line break; a paragraph ends at CR, at
// LF, or at CR LF (one break). A word (up to and including its blank) that would pass 0.9
// of the page width goes to the next line, even when it alone is wider; a line that would
// pass 0.95 of the height begins a new page headed PrintPageHeader(page, headerText).
// Stops early when the printer has failed.
void PrintRunningParagraphs(QString &text, int16_t &page, const QString &headerText, RunningText kind);

// Prints body as a whole document: the first page header, the paragraphs as above, and
// the end of the document. When the printer fails, the document is dropped and
// ReportPrintFailure(what) speaks; false then. The current folder is the program folder
// afterwards.
bool PrintRunningText(const QString &body, const QString &headerText, const QString &what,
                      RunningText kind = RunningText::LectureText);

} // namespace shell
