#pragma once
// The course's literature list: the plain texts "\ini\liter1.TXT", "liter2.TXT" and
// "liter3.TXT", read through the filtered line reader in that order up to the first file
// that cannot be opened, and wrapped once into display lines of the book's page width.
// No widgets here: the window measures with its page font and shows two pages a spread.

#include "reference/linked_layout.h"

#include <QString>
#include <vector>

namespace reference {

// A display line keeps at most this many characters.
constexpr int kLiteratureLineLength = 50;

// Wraps one line of a file: a display line is begun (an empty line gives an empty display
// line); words are cut at blanks, each keeping its trailing blank; before a word is added,
// a new display line is begun when the line so far plus the word, to the nearest twip, is
// at least pageWidth wide (also when the line begun is still empty, so a word wider than
// the page stands after an empty display line). Lines longer than 50 characters keep the
// first 50.
void WrapLiteratureLine(const QString &line, double pageWidth, const TextMeasure &width,
                        std::vector<QString> &displayLines);

// Reads and wraps every literature file. Each file ends with one empty display line (the
// end of the file reads as one more, empty line), which parts it from the next.
std::vector<QString> ReadLiterature(double pageWidth, const TextMeasure &width);

// Two pages a spread: spread n shows lines 2 n p + 1 .. 2 n p + p on the left page and the
// next p on the right (p lines a page, lines counted from 1).
struct LiteratureBook {
    std::vector<QString> lines;
    int linesPerPage = 1;
    int spread = 0;

    // True when a line lies beyond the spread shown.
    bool canTurnForward() const;
    // The page's lines of the spread shown, each without trailing blanks and followed by
    // lineEnd.
    QString leftPage(const QString &lineEnd) const;
    QString rightPage(const QString &lineEnd) const;

private:
    QString page(int first, const QString &lineEnd) const;
};

} // namespace reference
