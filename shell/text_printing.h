#pragma once
// Running text on the program's printer, as the course's printouts lay it out: the page
// header (PrintPageHeader) on every page, every line from the body margin, words wrapped
// at 0.9 of the page width, a new page when the next line would pass 0.95 of its height.

#include <QString>

enum class RunningText {
    LectureText, // link markup removed, a word that begins with "#" printed with "§"
    AsWritten,   // printed as it stands (documents, window texts without their markup)
};

// Prints body, whose paragraphs end with CR (an LF after the CR is a part of the line
// end), and ends the document. When the printer fails, the document is dropped and
// "<what> не удалось напечатать: принтер недоступен." is shown; false then. The current
// folder is the program folder afterwards.
bool PrintRunningText(const QString &body, const QString &headerText, const QString &what,
                      RunningText kind = RunningText::LectureText);
