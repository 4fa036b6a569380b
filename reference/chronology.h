#pragma once
// The course's chronology: the text "\ini\hronolog.txt" (dated lines: a year line, then
// "*" lines on the events of that year) held in memory as a table of fixed 30-character
// records, cached in the binary index "\ini\hronolog.ndx", and the page requests of the
// chronology window. The record count is referenceState().ChronoCount (0 = not loaded).
//
// Index file: a little-endian signed 16-bit record count N, then N records of 30 bytes
// (Windows-1251, blank-padded). It is read only when its size is exactly 2 + 30 x N and
// N is 1..32767; anything else is rebuilt from the text.

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace reference {

constexpr int kChronoRecordSize = 30;
// A record whose last character is this continues in the next record.
constexpr char kChronoContinued = '#';
// The most records the 16-bit count can hold.
constexpr int kChronoMaxRecords = 32767;
// The start FindChronology reports for a year it did not find.
constexpr int16_t kChronoYearNotFound = 32000;

// The records of one line, appended to `table`: while more than 30 characters remain,
// 29 of them and "#"; the last piece (possibly empty) padded with blanks to 30.
void AppendChronoRecords(QByteArray &table, const QString &line);

// The table in force, 30 bytes a record, record k at (k - 1) x 30. Only the first
// ChronoCount records count.
const QByteArray &ChronoRecords();

// Reads an index file into `table`; false (table untouched) when the file cannot be read
// or its size and count do not agree.
bool ReadChronoIndex(const QString &path, QByteArray &table);

// Fills the table from the index when it is at least as new as the text (or the text is
// gone), else rebuilds it from the text through the filtered line reader and writes the
// index to WorkFolder + "\ini\hronolog.ndx". Neither file readable: ChronoCount stays.
void LoadChronologyIndex();
// Releases the table (ChronoCount 0); nothing when none is loaded.
void FreeChronology();

// The page requests. `query` loses everything from its first "~~" (the caller's text
// changes too). By the query's leading number:
// - a year Y, no "*": start = the first line whose year (first four characters) is at
//   least Y, text = that line and the next count - 1 lines; start 32000 and no text when
//   there is none;
// - a year Y with a search string (the query from its first "*" on): text = the year
//   line, then the first later line holding the string and those after it, count lines
//   in all; start = that line's number - 1 (32000 and only the year line when nothing
//   matches). headingLine (when given) receives the year line's number, so that a caller
//   knows the text is not one run of lines;
// - 0 (empty query, "*text", other text): start 1, the first count lines;
// - negative ("-1"): lines start .. start + count - 1, as far as they exist.
// Every line of text is followed by CR. Loads the table first when ChronoCount is 0.
void FindChronology(QString &query, int16_t &start, int16_t count, QString &text, int16_t *headingLine = nullptr);

} // namespace reference
