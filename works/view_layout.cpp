/*
 * Breaks the viewer's text into display lines in one pass and records each link, heading or search
 * hit as an anchor where its word is laid. A short-lived object carries the state: each source
 * line is eaten from the front, markup found there prepares an anchor, and the next word placed
 * completes it. After the last word the area is cut to whole lines and the kept scroll position is
 * applied. Later scrolling only moves the finished anchors, and the visible text and labels are
 * picked from the result without measuring.
 */
#include "works/view_layout.h"

#include "platform/forms/vb.h"
#include "platform/fx/fxpointer.h"
#include "platform/text/text.h"

#include <algorithm>

namespace works {

namespace {

using plat::kTwipsPerPixel;

// Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int32_t whole(double v) { return static_cast<int32_t>(plat::roundHalfEven(v)); }

QString trimTrailing(const QString &s)
{
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1) == u' ')
        --n;
    return s.left(n);
}

QString trimBoth(const QString &s)
{
    qsizetype a = 0;
    while (a < s.size() && s.at(a) == u' ')
        ++a;
    return trimTrailing(s.mid(a));
}

ViewAnchor emptyAnchor() { return ViewAnchor{}; }

// One layout: the state its steps share.
class Layouter {
public:
    Layouter(const ViewLayoutInput &input, const ViewMeasure &measure, ViewLayout &result)
        : in(input), m(measure), out(result)
    {
    }

    void run(const QString &text);

private:
    // An unset measure makes every word 0 wide; the call is counted all the same.
    double width(const QString &s)
    {
        ++out.measured;
        return m.width ? m.width(s) : 0;
    }
    // ViewLines and LineCount grow together here and in place(), so LineCount is always the index
    // of the last line. VisibleViewText relies on it.
    void closeLine()
    {
        y += out.LineHeight;
        ++out.LineCount;
        x = 0;
        out.ViewLines.emplace_back();
    }
    // The reference holds only until a line is added, since growing the vector can move its
    // strings.
    QString &currentLine() { return out.ViewLines.back(); }
    void heading(QString &chunk);
    void link(QString &chunk);
    void complete(const QString &word);
    void place(const QString &word);
    void fitLines();

    const ViewLayoutInput &in;
    const ViewMeasure &m;
    ViewLayout &out;
    int32_t x = 0, y = 0;
    // Set while record describes a word not yet placed; complete() clears it.
    bool pending = false;
    bool listFlag = false;
    int32_t headingNumber = 0;
    ViewAnchor record;
};

// Headings are numbered in the order met. After a "§" list the first "#" heading takes the shown
// entry's number: with albumEntry 3 it becomes 3 and gets no command, and the next becomes 4 and
// gets "GoLabel 4".
void Layouter::heading(QString &chunk)
{
    record = emptyAnchor();
    record.ForeColor = 0;
    record.BackColor = 0xFFFFFF;
    record.LabelProp9 = -1;
    ++headingNumber;
    if (chunk.startsWith(u'§')) {
        listFlag = true;
        record.Tag = QStringLiteral("GoLabel ") + QString::number(headingNumber);
        record.LabelProp2 = plat::kFxLinkPointer;
        record.ForeColor = kViewHeadingBlue;
        // The title row has to be row 0, so it is added only while there are no rows.
        if (in.transfer && headingNumber == in.albumEntry && out.transferRows.empty())
            out.transferRows.push_back({QString(), QString(), chunk});
    } else {
        if (listFlag) {
            headingNumber = in.albumEntry;
            listFlag = false;
        }
        if (headingNumber > in.albumEntry) {
            record.Tag = QStringLiteral("GoLabel ") + QString::number(headingNumber);
            record.LabelProp2 = plat::kFxLinkPointer;
        }
    }
    const qsizetype d = chunk.indexOf(u'.');
    if (d < 0) {
        // No number: laid out as plain words, no anchor.
        record = emptyAnchor();
        return;
    }
    // Only the first number goes: "#1.12.Light" leaves "12.Light", from which FirstPP can read 12.
    chunk = chunk.mid(d + 1);
    pending = true;
    record.Caption = chunk;
    // One unbreakable word up to a link that follows the title.
    for (qsizetype i = 0; i < chunk.size(); ++i) {
        if (chunk.at(i) != u' ')
            continue;
        if (i + 1 < chunk.size() && chunk.at(i + 1) == u'<') {
            record.Caption = record.Caption.left(i);
            break;
        }
        // The drawn word and the caption differ here: "Light and shade" is laid out as
        // "Light_and_shade" while Caption keeps its blanks.
        chunk[i] = u'_';
    }
}

void Layouter::link(QString &chunk)
{
    // The opening tag ends at the first ">" outside an inner link.
    qsizetype g = chunk.indexOf(u'>', 0);
    // In "<a X <a Y>b</a> Z>c</a>" the first ">" belongs to the inner link, so the search resumes
    // after its "</a>" and stops at the ">" behind Z. The command then holds the inner link whole.
    qsizetype a = chunk.indexOf(QLatin1String("<a"), 2);
    while (g >= 0 && a >= 0 && a < g) {
        const qsizetype e = chunk.indexOf(QLatin1String("</a>"), g);
        if (e < 0) {
            g = -1;
            break;
        }
        g = chunk.indexOf(u'>', e + 4);
        a = chunk.indexOf(QLatin1String("<a"), e + 4);
    }
    if (g < 0)
        return;
    const qsizetype e = chunk.indexOf(QLatin1String("</a>"), g);
    if (e < 0)
        return; // unclosed markup stays plain words
    record = emptyAnchor();
    // For "<a>" g is 2, and a length of -1 would make mid() return the whole rest; the lower bound
    // gives an empty command instead.
    const QString command = chunk.mid(3, std::max<qsizetype>(0, g - 3));
    // A link without a command (or only blanks after the level digit) gets its caption
    // and no link look: it leads nowhere and cannot be dragged.
    if (!command.trimmed().isEmpty()) {
        record.Tag = command;
        record.ForeColor = kViewLinkBlue;
        record.BackColor = 0xFFFFFF;
        record.LabelProp9 = -1;
        record.LabelProp2 = plat::kFxLinkPointer;
    } else {
        record.BackColor = 0xFFFFFF;
        record.LabelProp9 = -1;
    }
    record.Caption = chunk.mid(g + 1, e - g - 1);
    // Done before the word is placed, while the current line still holds just the words in front
    // of the link.
    if (in.transfer)
        out.transferRows.push_back({record.Tag, record.Caption, trimBoth(currentLine()) + u' ' + record.Caption});
    // Dots for blanks keep the caption one word of unchanged length, which complete() needs to
    // measure it. Text directly behind "</a>", such as a comma, joins that word but stays outside
    // the anchor.
    QString dotted = record.Caption;
    dotted.replace(u' ', u'.');
    chunk = dotted + chunk.mid(e + 4);
    pending = true;
}

// Has to run before the word is appended and x advanced: Left, Line and Column all describe where
// the word is about to start.
void Layouter::complete(const QString &word)
{
    const QString c = trimTrailing(record.Caption);
    const double px =
        std::min<double>(whole(width(word.left(c.size())) / kTwipsPerPixel), whole(32000 / kTwipsPerPixel));
    record.Left = whole(out.TextLeft + x * kTwipsPerPixel);
    record.Top = whole(out.TextTop + y * kTwipsPerPixel);
    record.Width = whole(px * kTwipsPerPixel);
    record.Line = static_cast<int32_t>(out.ViewLines.size()) - 1;
    record.Column = static_cast<int32_t>(currentLine().size());
    record.Length = static_cast<int32_t>(c.size());
    out.Anchors.push_back(record);
    record = emptyAnchor();
    pending = false;
}

void Layouter::run(const QString &text)
{
    out.ViewLines.assign(1, QString());
    out.TopLine = 0;
    out.TextLeft = 4 * kTwipsPerPixel;
    out.TextTop = 2 * kTwipsPerPixel;
    out.TextWidth = in.formWidth - out.TextLeft - 8 * kTwipsPerPixel - in.scrollWidth;
    out.TextHeight = in.formHeight - out.TextTop - 3375 / kTwipsPerPixel;
    out.LineHeight = whole(m.lineHeight / kTwipsPerPixel);

    qsizetype p = 1; // the text's first character, a CR, is skipped
    while (p >= 0) {
        QString chunk;
        const qsizetype k = p < text.size() ? text.indexOf(u'\r', p) : -1;
        if (k >= 0) {
            chunk = text.mid(p, k - p);
            p = k + 1;
        } else {
            p = -1; // what follows the last CR is not laid out
        }
        // An empty source line takes a display line, and so does the last turn after the final CR:
        // CR A CR B CR gives A, B and two empty lines, LineCount 3.
        if (chunk.isEmpty())
            closeLine();
        // A heading such as "§3." leaves no word to place; without this reset its anchor would go
        // to the first word of the next line.
        pending = false;
        while (!chunk.isEmpty()) {
            // Markup counts only at the front of what is left, so at a line's start or after a
            // blank: "see<a" stays plain text.
            if (chunk.startsWith(u'§') || chunk.startsWith(u'#'))
                heading(chunk);
            else if (chunk.startsWith(QLatin1String("<a")))
                link(chunk);
            QString word;
            // The blank stays with the word before it. Every turn takes at least one character
            // unless the chunk is already empty, so the loop ends.
            const qsizetype blank = chunk.indexOf(u' ');
            if (blank >= 0) {
                word = chunk.left(blank + 1);
                chunk = chunk.mid(blank + 1);
            } else {
                word = chunk;
                chunk.clear();
            }
            place(word);
            if (chunk.isEmpty())
                closeLine();
        }
    }

    fitLines();
}

// A word at the end of the current line, or of a new one when it does not fit; a word the
// search found becomes an anchor of its own.
void Layouter::place(const QString &word)
{
    // Blanks around the word do not count, so a trailing blank alone never causes a break.
    if (x * kTwipsPerPixel + width(trimBoth(word)) > out.TextWidth) {
        ++out.LineCount;
        x = 0;
        y += out.LineHeight;
        out.ViewLines.emplace_back();
    }
    if (!word.isEmpty()) {
        // Each word advances x by whole pixels: 100 twips are 6.67 pixels and count as 7.
        const int32_t w = whole(width(word) / kTwipsPerPixel);
        // A pending link or heading keeps its own anchor and command even when its word would
        // match the search.
        if (!pending && in.lectureText && in.searchHit && in.searchHit(word)) {
            record = emptyAnchor();
            record.Caption = trimTrailing(word);
            record.ForeColor = kViewLinkBlue;
            record.BackColor = 0xFFFFFF;
            record.LabelProp9 = -1;
            pending = true;
        }
        if (pending)
            complete(word);
        currentLine() += word;
        x += w;
    }
}

// The text area cut into whole lines, and the scroll bar when the lines need one.
void Layouter::fitLines()
{
    const double lineTwips = out.LineHeight * kTwipsPerPixel;
    // Rounded to the nearest count, not down: with 240-twip lines, 1000 twips give 4 lines and an
    // area of 960, while 1100 give 5 and 1200.
    out.VisibleLines = lineTwips > 0 ? whole((out.TextHeight - in.menuBarHeight) / lineTwips) : 0;
    const int32_t h = whole(out.LineHeight * out.VisibleLines * kTwipsPerPixel);
    if (h < 1)
        return;
    out.TextHeight = h;
    out.ScrollTop = out.TextTop + 3 * kTwipsPerPixel;
    // An area of 12 pixels or less gets no bar, and textShown stays false too.
    if (out.TextHeight - 6 * kTwipsPerPixel <= 6 * kTwipsPerPixel)
        return;
    out.scrollPlaced = true;
    out.ScrollHeight = out.TextHeight - 3 * kTwipsPerPixel;
    out.ScrollLeft = out.TextLeft + out.TextWidth;

    if (out.VisibleLines < out.LineCount) {
        out.ScrollMax = out.LineCount - out.VisibleLines + 1;
        out.LargeChange = out.ScrollMax / 10.0 > 1 ? whole(out.ScrollMax / 10.0) : 1;
        out.SmallChange = out.ScrollMax / 40.0 > 1 ? whole(out.ScrollMax / 40.0) : 1;
    } else {
        out.ScrollMax = 1;
    }
    if (out.ScrollMax > 1) {
        // A position beyond the new end is cut to it. TopLine is still 0 and the anchors
        // unscrolled, so the one call below shifts them by the full distance.
        out.ScrollValue = in.topLine < out.ScrollMax ? in.topLine : out.ScrollMax;
        ScrollViewLayout(out, out.ScrollValue);
    }
    out.textShown = true;
}

} // namespace

ViewLayout LayOutViewText(const QString &text, const ViewLayoutInput &input, const ViewMeasure &measure)
{
    ViewLayout layout;
    Layouter(input, measure, layout).run(text);
    return layout;
}

void ScrollViewLayout(ViewLayout &layout, int32_t value)
{
    const int32_t old = layout.TopLine;
    layout.TopLine = value;
    const double shift = static_cast<double>(value - old) * layout.LineHeight * kTwipsPerPixel;
    for (ViewAnchor &a : layout.Anchors)
        a.Top = whole(a.Top - shift);
}

// The results are indexes into Anchors and hold for the current scroll position only.
std::vector<int32_t> PlacedAnchors(const ViewLayout &layout, double labelHeight)
{
    std::vector<int32_t> placed;
    for (int32_t i = 0; i < layout.AnchorCount(); ++i) {
        const ViewAnchor &a = layout.Anchors[static_cast<size_t>(i)];
        if (a.Top < layout.TextTop || a.Top + labelHeight > layout.TextTop + layout.TextHeight
            || placed.size() >= static_cast<size_t>(kViewLabels))
            continue;
        placed.push_back(i);
    }
    return placed;
}

QString VisibleViewText(const ViewLayout &layout)
{
    if (layout.ViewLines.empty())
        return QString();
    const auto line = [&](int32_t i) { return trimTrailing(layout.ViewLines[static_cast<size_t>(i)]) + u'\r'; };
    const int32_t top = std::clamp<int32_t>(layout.TopLine, 0, layout.LineCount);
    QString text = line(top);
    for (int32_t i = 1; i <= layout.VisibleLines && top + i <= layout.LineCount; ++i)
        text += line(top + i);
    return text;
}

int32_t FirstPP(const std::vector<ViewAnchor> &anchors)
{
    for (const ViewAnchor &a : anchors) {
        // Search hits drop out by their colour, headings that lead on by their pointer.
        if (a.ForeColor != 0 || a.LabelProp2 != 0)
            continue;
        const qsizetype q = a.Caption.indexOf(u'.');
        if (q < 0)
            continue;
        const int32_t item = whole(plat::leadingNumber(a.Caption.left(q)));
        if (item > 0)
            return item;
    }
    return 0;
}

// "§12.3 Light" gives "12". A dot at position 0 would ask mid() for length -1, the whole rest,
// hence the test for less than 1.
QString CaptionParagraph(const QString &caption)
{
    const qsizetype dot = caption.indexOf(u'.');
    return dot < 1 ? QString() : caption.mid(1, dot - 1);
}

// "§12.3 Light" gives 3.
int32_t CaptionItem(const QString &caption)
{
    const qsizetype dot = caption.indexOf(u'.');
    return dot < 0 ? 0 : whole(plat::leadingNumber(caption.mid(dot + 1)));
}

} // namespace works
