#pragma once
// The crossword's grid as the pupil fills it, without widgets: the letter cells in the
// order they were placed (a word's cells one after another), their places in twips, the
// word numbers and the clue lists; what a typed text becomes, which cells show the same
// square, where the focus goes next and whether the crossword is solved. The window
// (crosswrd.h) puts one text box on each cell and applies what this decides.

#include "platform/forms/vb.h"

#include <QString>
#include <array>
#include <vector>

namespace exercises {

// The screen's twips per pixel and the scale factor; the sizes follow from them.
struct CrosswordGeometry {
    double Px = plat::kTwipsPerPixel; // horizontal twips per pixel
    double Py = plat::kTwipsPerPixel; // vertical twips per pixel
    int Scale = 1;                    // ScaleFactor
    double NumberHeight = 0;          // height of a word number label, twips

    double cellWidth() const { return 20 * Px * Scale; }
    double cellHeight() const { return 20 * Py * Scale; }
    // Neighbouring cells share their border pixel.
    double stepX() const { return cellWidth() - Px; }
    double stepY() const { return cellHeight() - Py; }
};

struct CrosswordCell {
    double Left = 0, Top = 0; // twips from the window's top left corner
    QChar Tag;                // the letter the cell wants
    QString Text;             // what the cell shows ("" or one capital)
};

struct CrosswordNumber {
    int Number = 0;    // 1 .. 19
    int Direction = 0; // 0 vertical, 1 horizontal
    int FirstCell = 0; // index of the word's first cell
    double Left = 0, Top = 0;
};

class CrosswordGrid {
public:
    explicit CrosswordGrid(CrosswordGeometry geometry = {}) : m_g(geometry) {}
    const CrosswordGeometry &geometry() const { return m_g; }

    // A word of upper-cased letters from the square (column, row), to the right
    // (direction 1) or downwards (0): its cells, its number and its clue, appended to the
    // clue list of the direction as " <number>.<clue>".
    void placeWord(const QString &word, int direction, int column, int row, const QString &clue);

    const std::vector<CrosswordCell> &cells() const { return m_cells; }
    int cellCount() const { return static_cast<int>(m_cells.size()); }
    const std::vector<CrosswordNumber> &numbers() const { return m_numbers; }
    const QString &clues(int direction) const { return m_clues[direction == 1 ? 1 : 0]; }

    // The other cells on cell i's square (the twin of a crossing).
    std::vector<int> twinsOf(int i) const;

    // What happens when cell i's text becomes `typed`.
    struct Input {
        bool rejected = false; // not one Russian capital: beep and message, the cell emptied
        QString text;          // what the cell and its twins now show
        int focus = -1;        // the cell that gets the focus next, -1: the focus stays
    };
    // Upper-cases, turns "Ё" into "Е", accepts "" or one of "А".."Я", writes the result
    // into cell i and its twins and chooses the next focus.
    Input enter(int i, const QString &typed);

    // The cell the focus goes to after cell i got a letter: where cell i ends its word on
    // a crossing, the twin whose word goes on; else the next cell in order that touches
    // cell i in its row or column (less than one and a half cells away), or else the next
    // empty one; failing both, the first empty cell up to i; -1: it stays.
    int nextFocus(int i) const;
    // Cell i is the last of its word.
    bool endsWord(int i) const;

    // Every cell holds its letter. A wanted "Ё" is met by "Е", the only letter the input
    // can give for it.
    bool solved() const;

    // The text a typed text becomes before it is judged: upper case, "Ё" as "Е".
    static QString normalised(const QString &typed);
    // One of the 32 capitals "А" to "Я".
    static bool acceptable(const QString &text);

private:
    CrosswordGeometry m_g;
    std::vector<CrosswordCell> m_cells;
    std::vector<CrosswordNumber> m_numbers;
    std::array<QString, 2> m_clues;
};

} // namespace exercises
