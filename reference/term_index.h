#pragma once
// The glossary's data: the term file "\ini\therm.ini" (lines "<number>,<key>,<term>,-<def>")
// and its binary index "\ini\therm.ndx" of fixed 1700-byte records sorted by term, loaded
// once per run into the shared term table. No widgets here: the glossary window fills its
// lists from the table (reference/fr_therm.h).
//
// Index file, little-endian: a signed 16-bit record count N (0 to 2600), then N records of
// 1700 bytes in Windows-1251: "<term>  ,-<definition>", blank-filled or cut at 1700, in
// ascending order of their UTF-16 codes. Written only into the work folder, atomically.

#include <QByteArray>
#include <QString>
#include <QSet>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace reference {

inline constexpr int kTermRecordLength = 1700;
inline constexpr int kMaxTerms = 2600;
// What separates a record's term from its definition.
inline const QString kTermSeparator = QStringLiteral("  ,-");

// The loaded table. Records 1..ThermCount (entry 0 unused) in index order; a term's
// position in the window's lists is its record number - 1. The count itself is
// ThermCount() (0 = not loaded), which the works editor clears (ForgetGlossary) after an
// outside edit so that the next glossary window loads again.
struct TermTableState {
    std::vector<QString> ThermTable = std::vector<QString>(1);
    // The last load stopped at a broken line: the table serves this opening but is not
    // current, so the next opening reads the term file again (and no index was written).
    bool Incomplete = false;
};
// The glossary counts as not loaded: the next glossary window reads it again.
void ForgetGlossary();

// One line of the term file taken apart.
struct TermLine {
    enum Kind {
        NotAnEntry,   // no ",-": headings, remarks, empty lines
        MissingComma, // only one comma before the ",-": reading stops here
        ExerciseOnly, // number above 100: for the paragraph tests only
        Entry,
    };
    Kind kind = NotAnEntry;
    int number = 0;
    QString term;
    QString record; // term, "  ,-", definition (not yet blank-filled)
};
TermLine ParseTermLine(const QString &line);

// The record as the index stores it: blank-filled or cut to 1700 characters.
QString FixedTermRecord(const QString &record);
// The term of a record: its text before the first "  ,-" (the whole record without one).
QString TermOfRecord(const QString &record);

// The index file's bytes for records[1..count].
QByteArray EncodeTermIndex(const std::vector<QString> &records, int count);

// Loads the table unless it is loaded (ThermCount not 0): from the index file when one is
// found that is no older than the term file, else by reading the term file and writing the
// index anew. Messages: "Пропущена запятая: <line>" (reading stops; the entries so far
// serve, nothing is written), "<term> введен повторно!" (unless the edition may repeat
// it), "Слишком много терминов" (critical; the program ends through QuitProgram). A missing
// term file leaves the table empty, silently.
void LoadTermTable();
// After a load that stopped at a broken line: forget the table, so that this opening
// reads the term file again (called by the glossary's opener).
void ForgetIncompleteTermTable();
// The part of a rebuild between reading and writing, line by line: entries are taken,
// repeats and exercise-only entries passed over, with the messages LoadTermTable names.
// A 2601st term ends the program.
class TermRecordBuilder {
public:
    explicit TermRecordBuilder(int16_t edition);
    // False when reading must stop here (a line with a missing comma, already reported).
    bool take(const QString &line);
    // Sorts the records taken (records()[1..count()]) by their UTF-16 codes.
    void sort();
    std::vector<QString> &records() { return m_records; }
    int count() const { return static_cast<int>(m_records.size()) - 1; }

private:
    QStringList m_repeatable;
    QSet<QString> m_taken;
    std::vector<QString> m_records = std::vector<QString>(1);
};

} // namespace reference
