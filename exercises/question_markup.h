#pragma once
// The fill-in blanks and links of a question text. "<a>answers</a>" at the start of a word
// is a blank: the text shows round(2.2 x length of the first answer) dots there and a text
// box lies over them. "<aX command>caption</a>" is a link: the text shows the caption with
// its blanks made dots, and a link label showing the caption lies over it. The layout
// repeats the question label's word wrap with the window's metrics to know where each
// placeholder falls. Pure: measuring comes in through MarkupMetrics.

#include <QString>
#include <functional>
#include <vector>

namespace exercises {

// Measuring in twips with the question's font.
struct MarkupMetrics {
    std::function<double(const QString &)> textWidth;
    double lineHeight = 0; // the height of "W"
};

struct MarkupPlace {
    QString tag;     // a blank's answers, a link's command
    QString caption; // a link's caption (a trailing blank dropped)
    double left = 0, top = 0, width = 0;
};

constexpr int kMaxBlanks = 12; // boxes in view; later blanks keep only their dots
constexpr int kMaxLinks = 10;  // link labels; later links stay plain caption text

struct MarkupLayout {
    QString display;                 // the text the question label shows
    std::vector<MarkupPlace> blanks; // at most kMaxBlanks
    std::vector<MarkupPlace> links;  // at most kMaxLinks
    QString overflowTag;             // the answers of the last blank past the twelfth
};

// Lays out `text` (paragraphs separated by CR) in a label at (left, top) of `width` twips
// whose text starts `textOffsetTwips` below its top. Positions are in twips.
MarkupLayout LayoutQuestionMarkup(const QString &text, double left, double top, double width, double textOffsetTwips,
                                  double twipsPerPixelX, const MarkupMetrics &metrics);

// The number of dots that stand for a blank with these answers.
int BlankDots(const QString &answers);

} // namespace exercises
