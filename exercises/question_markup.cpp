/*
 * Finds where the blanks and links of a question fall by repeating the label's word wrap.
 * LayoutQuestionMarkup goes through the paragraphs word by word with a pen position x, y relative
 * to the label. At a "<a" takeMarkup swaps the markup for its placeholder, and the word that
 * follows is recorded at the pen as a blank or link. The metrics must match the label's font, or
 * the boxes drift away from their dots.
 */
#include "exercises/question_markup.h"

#include <cmath>

namespace exercises {

namespace {

int16_t round16(double v) { return static_cast<int16_t>(std::lround(v)); }

enum Marked { None, Blank, Link };

// A blank "<a>answers</a>" or a link "<a tag>caption</a>" at the line's start gives way to
// its placeholder (dots as wide as the answer, the caption with dots for blanks; the plain
// caption once every link label is taken): marked, place and width (the placeholder's) say
// what stood there. A line without both ends of the markup is left as it is.
void takeMarkup(QString &line, Marked &marked, MarkupPlace &place, double &width, bool linkLabelLeft,
                const MarkupMetrics &m)
{
    const qsizetype p = line.indexOf(u'>');
    const qsizetype q = line.indexOf(u"</a>");
    if (p < 0 || q < 0)
        return;
    QString placeholder;
    // In "<a>" the ">" stands at index 2; further right means a command precedes it. "<a go>see
    // map</a>" has it at 5, which gives the tag "go", the caption "see map" and the placeholder
    // "see.map".
    if (p == 2) {
        place.tag = line.mid(3, q - 3);
        placeholder = QString(BlankDots(place.tag), u'.');
        marked = Blank;
    } else {
        place.tag = line.mid(3, p - 3);
        place.caption = line.mid(p + 1, q - p - 1);
        placeholder = place.caption;
        // Without blanks the caption counts as one word, so the wrap cannot split it and one label
        // can cover it.
        placeholder.replace(u' ', u'.');
        marked = linkLabelLeft ? Link : None;
        if (marked == None)
            placeholder = place.caption; // no label left: plain caption text
    }
    // Only the placeholder is measured, so punctuation right after "</a>" wraps with it but does
    // not widen the box.
    width = std::round(m.textWidth(placeholder));
    line = placeholder + line.mid(q + 4);
}

} // namespace

int BlankDots(const QString &answers)
{
    const qsizetype comma = answers.indexOf(u',');
    // Only the first answer sets the length: "cat,dog" has 3 letters, 2.2 x 3 = 6.6, so 7 dots.
    const qsizetype d = comma > 0 ? comma : answers.size();
    return static_cast<int>(std::lround(2.2 * static_cast<double>(d)));
}

MarkupLayout LayoutQuestionMarkup(const QString &text, double left, double top, double width, double textOffsetTwips,
                                  double twipsPerPixelX, const MarkupMetrics &m)
{
    MarkupLayout out;
    // The added CR ends the last paragraph too, so the search for one in the loop always succeeds.
    QString rest = text + u'\r';
    int16_t x = 0, y = 0;
    const auto nextLine = [&] {
        y = round16(y + m.lineHeight);
        x = 0;
    };
    while (!rest.isEmpty()) {
        const qsizetype cr = rest.indexOf(u'\r');
        QString line = rest.left(cr);
        rest = rest.mid(cr + 1);
        if (line.isEmpty()) {
            y = round16(y + m.lineHeight);
            out.display += u'\r';
            continue;
        }
        Marked marked = None;
        MarkupPlace place;
        double c = 0;
        while (!line.isEmpty()) {
            // The line begins at a word on each pass, so markup inside a word is not seen.
            if (line.startsWith(u"<a"))
                takeMarkup(line, marked, place, c, out.links.size() < kMaxLinks, m);
            QString word;
            const qsizetype blank = line.indexOf(u' ');
            if (blank < 0) {
                word = line;
                line.clear();
            } else {
                word = line.left(blank + 1);
                line = line.mid(blank + 1);
            }
            // The trailing blank is left out when testing the fit, but it does move the pen
            // further down.
            const double w = m.textWidth(word.trimmed());
            if (x + w >= width)
                nextLine();
            if (!word.isEmpty()) {
                const double placeTop = top + y + textOffsetTwips;
                if (marked == Blank) {
                    // The box starts one pixel left of its dots and is one pixel wider, so both
                    // end at the same place.
                    if (static_cast<int>(out.blanks.size()) < kMaxBlanks)
                        out.blanks.push_back(
                            {place.tag, QString(), left + x - twipsPerPixelX, placeTop, c + twipsPerPixelX});
                    else
                        out.overflowTag = place.tag;
                } else if (marked == Link) {
                    QString caption = place.caption;
                    if (caption.endsWith(u' '))
                        caption.chop(1);
                    out.links.push_back({place.tag, caption, left + x, placeTop, c});
                }
                // The mark belongs to the one word that begins with the placeholder; the words
                // after it are plain.
                marked = None;
                out.display += word;
                x = round16(x + std::round(m.textWidth(word)));
            }
            if (line.isEmpty()) {
                y = round16(y + m.lineHeight);
                out.display += u'\r';
                x = 0;
            }
        }
    }
    return out;
}

} // namespace exercises
