#pragma once
// The crossword file \ini\cross.ini: a [DEFAULT] section of layout keys shared by every
// crossword, then one section per crossword, headed by its name ("[CROSSWRD...]"), with
// its own layout keys, the grid offsets (OFFSX, OFFSY), the headings [HORIZ] and [VERT]
// and the word lines "column;row;WORD;clue". Lines come through the definition reader, so
// the condition lines apply. This file knows no widgets: a section is read and checked
// whole, and only a sound one is handed to the window as steps in the order of its lines.

#include "exercises/check_schemes.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace exercises {

// The layout of one crossword. Layout holds the keys a crossword shares with the check
// schemes (FORMPICTURE, HIDEBOX, CAPTION and the CAP.../TEXT... font keys), with the same
// meaning; its question fields stay empty.
struct CrosswordEntry {
    QString Name; // the section header, trimmed and upper-cased
    TestFragment Layout;
    PlaceRect VertRect;  // the vertical heading and its clue list (RECTVERT)
    PlaceRect HorizRect; // the horizontal heading and its clue list (RECTHORIZ)
};

// The defaults every crossword section starts from: filled from [DEFAULT] each time the
// crossword window loads, never cleared in between (only the keys met change).
struct CrosswordFileState {
    CrosswordEntry DefaultCrosswordEntry;
};

// The window's limits: 130 letter cells and the word numbers 1 to 19.
constexpr int kMaxCrosswordCells = 130;
constexpr int kMaxCrosswordWords = 19;
// The squares that fit the 640 x 480 picture at any scale: a square is 20 pixels, its
// neighbour starts 19 further (they share a border), so columns 0 to 32 and rows 0 to 24.
constexpr int kCrosswordColumns = 33;
constexpr int kCrosswordRows = 25;
// Headings a section may hold: a real crossword has one of each kind; each keeps a copy of
// the layout, so a file of a million headings would take gigabytes.
constexpr int kMaxCrosswordHeadings = 100;

// The separators of a crossword key line: "=" and ","; a TAB is an ordinary character.
inline const QString kCrosswordKeySeparators = QStringLiteral("=,");

// Reads [DEFAULT] of the file at the full path into crosswordFile(). A file that cannot
// be opened shows "Couldn't open CrossWord's file." and leaves the defaults as they were.
// A key line in error is passed over.
void ReadCrosswordDefaults(const QString &path);

// One step of a crossword section, in the order of its lines.
struct CrosswordStep {
    enum Kind { Heading, Word } kind = Word;
    int16_t Direction = 0; // 0 vertical, 1 horizontal
    // Heading: the entry as the lines before the heading left it (its rectangle and text
    // style place the heading).
    CrosswordEntry Before;
    // Word: the upper-cased word, its first square (offsets added) and its clue as written.
    QString Text;
    int Column = 0;
    int Row = 0;
    QString Clue;
};

struct CrosswordSection {
    // -1 read to its end and sound; 0 the file could not be opened (after its message),
    // the header is missing, or the section cannot be built (see Fault).
    int16_t Result = 0;
    CrosswordEntry Entry; // the defaults with the section's keys applied
    std::vector<CrosswordStep> Steps;
    int Words = 0;
    int Letters = 0;
    QString Fault; // why a section was refused ("" when it was not)
};

// Reads the section whose header, trimmed and upper-cased, is `name`, up to the next line
// beginning "[CROSS". A section is refused whole (Result 0, no step) when it has no word,
// more than 19 words or more than 130 letters, a word with a square outside the picture,
// more than kMaxCrosswordHeadings headings, a word line with fewer than four fields, an
// empty word, a column, row or offset that is no whole number, or a key line in error.
CrosswordSection ReadCrosswordSection(const QString &path, const QString &name);

} // namespace exercises
