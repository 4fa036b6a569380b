#pragma once
// The one hypertext layout of the reference windows: a course text with link markup
// ("<aL command>caption</a>", shell/link_markup.h) laid into the lines of a text label,
// with the place of a link label over every active link. Each link's caption becomes one
// unbreakable word with its blanks made dots; the link label over it shows the caption
// with its blanks. The document, glossary, chronology, person and additional-text windows
// (and the question texts later) differ only in LinkedLayoutParams; widths come from a
// measure the window hands in (the text label's own font), so what is measured is what
// is drawn, and tests run on fake metrics.
//
// No widgets here: the windows place their labels from the result (linked_text.h).

#include "shell/link_markup.h"

#include <QString>
#include <functional>
#include <vector>

namespace reference {

// The width of a text in the text label's font, in twips.
using TextMeasure = std::function<double(const QString &)>;

struct LinkedLayoutParams {
    // When a word goes onto the next line.
    enum class Wrap {
        WordPastEdge, // x + the word without its blanks > width (the reading windows)
        LinePastEdge, // the line with the word, made whole, >= width (document pages)
    };

    double width = 0;     // of the text label, twips
    double linePitch = 0; // height of one line, twips
    int linkLabels = 21;  // labels N: at most N - 1 links become active; every further
                          // admitted link is written into the last one, never shown
    shell::links::LinkReaderRules reader = shell::links::kLinkedTextReader;
    Wrap wrap = Wrap::WordPastEdge;
    // WordPastEdge: how far (twips) a word may pass the edge and still stay on its line
    // (the person window keeps a word that overflows by half a pixel or less).
    double edgeTolerance = 0;
    // The caption carries a line end at every wrap, so the label shows exactly the lines
    // laid out here (and a word too wide for a whole line starts its line instead of
    // leaving an empty one). Without it the caption has line ends only where the text
    // has them and the label wraps by itself.
    bool breakLines = true;
    // A plain word wider than the whole line is cut over as many lines as it needs
    // (document pages: nothing is lost at the page's edge). Links are never cut.
    bool splitLongWords = false;
    QString lineEnd = QStringLiteral("\r");  // ends the paragraphs of the text
    QString userLevel = QStringLiteral("3"); // CurrentLevel
    bool showAllLinks = false;
};

struct LaidLink {
    QString tag;      // the link's command
    QString caption;  // as the label shows it (one trailing blank dropped)
    double x = 0;     // left edge, twips from the text label's left
    double y = 0;     // top, twips from the text label's top (unscrolled)
    int line = 0;     // display line, 0-based
    double width = 0; // of the dotted caption, made whole
};

struct LinkedLayout {
    QString text;                    // what was laid out, markup and all (printing
                                     // wraps its own paragraphs, not the screen's lines)
    QString caption;                 // for the text label
    std::vector<QString> lines;      // the display lines, without line ends
    std::vector<int> paragraphLines; // the display line each paragraph starts on
    std::vector<LaidLink> links;     // the placed links; links[linkLabels - 1], when it
                                     // exists, is the one that is never shown
    int linkCount = 0;               // links[0 .. linkCount - 1] are active (< linkLabels)
    double height = 0;               // lines x linePitch, twips
};

// Lays out `text`, whose paragraphs are each ended by params.lineEnd (a last paragraph
// without one counts too). An empty paragraph is one empty line. Markup that is no whole
// link is shown as the reader's rules say and never fails.
LinkedLayout LayOutLinkedText(const QString &text, const LinkedLayoutParams &params, const TextMeasure &measure);

} // namespace reference
