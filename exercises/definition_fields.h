#pragma once
// Cutting the key lines of the exercise definition files into a key and its values, and
// the glossary entries that term questions offer.

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstdint>
#include <vector>

namespace exercises {

// How many characters of text are any of the characters of separators.
int CountSeparators(const QString &text, const QString &separators);
// How many times find occurs in text (each search goes on one character after the start
// of the occurrence found).
int CountOccurrences(const QString &text, const QString &find);
// The pieces of text cut at every character of separators, in order: CountSeparators + 1
// pieces; adjacent separators give an empty piece, a trailing one an empty last piece.
// Nothing is trimmed.
QStringList SplitFields(const QString &text, const QString &separators);

// A glossary entry as a term question offers it.
struct TermEntry {
    QString Field2;     // the key's second field
    QString Term;       // the third field
    QString Definition; // after the third comma, links stripped (begins with "-")
};

struct TermEntriesResult {
    QList<TermEntry> entries; // in the order of the glossary file
    QString formatError;      // a line that matched but is not a whole entry, or a
                              // line with one comma; reading stops there
    bool fileMissing = false; // "Couldn't open Therm's file" was shown
};

// Reads the course glossary \ini\therm.ini (looked up with FindFile) through the
// definition reader and returns the entries whose key (the line's first two
// comma-separated fields as written) equals one of the names, each trimmed; a line gives
// at most one entry, and reading stops when every name has been found.
TermEntriesResult LoadTermEntries(const QStringList &names);

// The course glossary's content lines as LoadTermEntries reads them, read once. A test
// file asks for entries at every INCLUDE and ADDFALSE; the conditions that choose the
// glossary's lines cannot change while one test file is read, so its reader keeps one.
class TermGlossary {
public:
    TermGlossary(); // reads \ini\therm.ini (looked up with FindFile)
    // What LoadTermEntries(names) gives, from the lines read.
    TermEntriesResult find(const QStringList &names) const;

private:
    struct Line {
        QString text;
        qsizetype keyLength = 0; // the key: the first two fields as written
        bool error = false;      // a condition line or a line with one comma: the reading stopped
    };
    std::vector<Line> m_lines; // entries (lines with two commas or more), in file order
    // Each key's entries in file order: the first one's index + 1, then a chain.
    QHash<QStringView, qsizetype> m_firstOfKey; // views into m_lines' texts
    std::vector<qsizetype> m_nextOfKey;         // -1 after a key's last entry
    bool m_missing = false;
};

} // namespace exercises
