/*
 * Lays out chronology text and keeps a sliding window of its lines for scrolling.
 * ChronoView::open() finds the first lines and fill() must follow to lay them out. For a page
 * step, prepareUp() or prepareDown() fetches and drops lines at the ends of the window, then
 * scrollUp() or scrollDown() moves m_offset. That offset is in pixels and negative once text is
 * hidden above, so a change to the lines above the view needs correctOffset() to keep the view
 * still.
 */
#include "reference/chrono_layout.h"

#include "platform/text/text.h"
#include "reference/chronology.h"
#include "reference/linked_layout.h"
#include "shell/link_markup.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

namespace reference {

namespace {

// The held text stays short: page up trims the bottom above this length...
constexpr int kTrimLength = 2500;
// ...as long as more lines than this are held.
constexpr int kTrimKeepLines = 15;
// Lines kept above the view and laid-out lines held below it.
constexpr float kLinesAbove = 20;
constexpr int kLaidOutLines = 80;

int16_t clampOffset(double pixels) { return plat::toInt16(std::clamp(pixels, -32768.0, 32767.0)); }

} // namespace

ChronoLayout LayOutChronology(const QString &text, const ChronoFrame &frame, int16_t offsetPx,
                              const ChronoTextWidth &textWidth, const QString &userLevel, bool showAll)
{
    // Every piece between CRs is a held line (the one after the last CR too), trimmed.
    QString lines;
    for (const QString &piece : text.split(u'\r'))
        lines += piece.trimmed() + u'\r';
    LinkedLayoutParams p;
    p.width = frame.width;
    p.linePitch = frame.lineHeight;
    p.linkLabels = kChronoLinkLabels;
    p.reader = shell::links::kChronologyReader;
    p.breakLines = false; // the text label wraps its lines itself
    p.userLevel = userLevel;
    p.showAllLinks = showAll;
    const LinkedLayout laid = LayOutLinkedText(lines, p, textWidth);

    ChronoLayout out;
    out.caption = laid.caption;
    out.lineStarts = laid.paragraphLines;
    out.lineCount = static_cast<int16_t>(std::min<size_t>(laid.lines.size(), 32767));
    out.linkCount = static_cast<int16_t>(laid.linkCount);
    // The offset is in pixels and the frame in twips: -30 pixels at 15 twips each move the links
    // up by 450, along with the text.
    const double scrolled = offsetPx * frame.twipsPerPixelY;
    for (size_t k = 0; k < laid.links.size() && k < out.links.size(); ++k) {
        const LaidLink &l = laid.links[k];
        out.links[k] = {l.tag, l.caption, frame.left + l.x,
                        static_cast<int32_t>(plat::roundHalfEven(frame.top + l.y + scrolled)), l.width};
    }
    return out;
}

std::vector<ChronoView::Held> ChronoView::fetch(int32_t first, int16_t count)
{
    std::vector<Held> lines;
    // Line numbers are 16-bit, so a higher one would not survive the cast to start.
    if (first > 32767 || count <= 0)
        return lines;
    QString query = QStringLiteral("-1");
    auto start = static_cast<int16_t>(first);
    QString text;
    FindChronology(query, start, count, text);
    // The split leaves an empty piece after the last CR. An empty text gives just that one piece,
    // so nothing found becomes an empty list, which callers take as the end.
    QStringList parts = text.split(u'\r');
    parts.removeLast(); // every line ends with CR
    for (const QString &part : parts)
        lines.push_back({static_cast<int16_t>(first++), part});
    return lines;
}

// The held lines may jump from a year's heading line to a later hit. With a gap from 40 to 200,
// the line after 40 is 200, and the line after 41 is 42.
int32_t ChronoView::after(int32_t number) const
{
    return m_gapAfter > 0 && number == m_gapAfter ? m_gapEnd : number + 1;
}

std::vector<ChronoView::Held> ChronoView::fetchForward(int32_t from, int count) const
{
    std::vector<Held> out;
    while (count > 0 && from <= 32767) {
        int run = count;
        // A run must not cross the gap. With the gap after 40, four lines from 38 are cut to
        // 38..40, and the next round goes on at the gap's end.
        if (m_gapAfter > 0 && from <= m_gapAfter && from + run - 1 > m_gapAfter)
            run = m_gapAfter - from + 1;
        const std::vector<Held> lines = fetch(from, static_cast<int16_t>(run));
        out.insert(out.end(), lines.begin(), lines.end());
        if (static_cast<int>(lines.size()) < run)
            break; // the end of the chronology
        count -= run;
        from = after(lines.back().number);
    }
    return out;
}

std::vector<ChronoView::Held> ChronoView::fetchBackward(int32_t before, int count) const
{
    std::vector<Held> out;
    while (count > 0) {
        const int32_t last = m_gapAfter > 0 && before == m_gapEnd ? m_gapAfter : before - 1;
        if (last < 1)
            break;
        int32_t first = std::max<int32_t>(1, last - count + 1);
        // The same cut going backward. With a gap from 40 to 200, four lines before 202 come as
        // 200..201 first, then as 39..40.
        if (m_gapAfter > 0 && last >= m_gapEnd && first < m_gapEnd)
            first = m_gapEnd;
        const std::vector<Held> lines = fetch(first, static_cast<int16_t>(last - first + 1));
        if (lines.empty())
            break;
        // The blocks arrive nearest first, so each goes in front to keep the numbers ascending.
        out.insert(out.begin(), lines.begin(), lines.end());
        count -= static_cast<int>(lines.size());
        before = first;
    }
    return out;
}

void ChronoView::open(QString query, int16_t lines)
{
    int16_t start = m_emptyStart;
    int16_t heading = 0;
    QString found;
    FindChronology(query, start, lines, found, &heading);
    QStringList parts = found.split(u'\r');
    parts.removeLast();
    m_held.clear();
    m_emptyStart = start;
    // A heading with no line behind it opens no gap; its neighbour is then simply the next number.
    m_gapAfter = heading > 0 && parts.size() > 1 ? heading : int16_t(0);
    m_gapEnd = m_gapAfter > 0 ? static_cast<int16_t>(start + 1) : int16_t(0);
    // After a year + "*text" query the year line heads lines from the hit on; the
    // numbers say so, and the page steps go on from the real neighbours of each end.
    int32_t number = heading > 0 ? start + 1 : start;
    // With heading 40 and start 199 the held numbers become 40, 200, 201 and so on.
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i == 0 && heading > 0)
            m_held.push_back({heading, parts[i]});
        else
            m_held.push_back({static_cast<int16_t>(std::min(number++, int32_t(32767))), parts[i]});
    }
}

// Has to run after every change to m_held, because the layout's line starts are matched to the
// held lines by index.
void ChronoView::fill() { m_layout = LayOutChronology(text(), frame, m_offset, textWidth, userLevel, showAll); }

float ChronoView::offsetLines() const { return static_cast<float>(m_offset * frame.twipsPerPixelY / frame.lineHeight); }

// Call it after fill(), with the line count from before the change. If three lines came in above,
// at 240 twips a line and 15 a pixel, the offset falls by 48 pixels and the visible text stays
// where it was.
void ChronoView::correctOffset(int16_t keptLineCount)
{
    const int32_t change = (int32_t(keptLineCount) - m_layout.lineCount) * int32_t(frame.lineHeight);
    m_offset = clampOffset(static_cast<float>(m_offset + change / frame.twipsPerPixelY));
}

void ChronoView::prepareUp()
{
    const int16_t before = heldCount();
    // Lines dropped at the bottom do not move those above, so the offset needs no correction here.
    while (text().size() > kTrimLength && heldCount() > kTrimKeepLines)
        m_held.resize(m_held.size() - std::min<size_t>(2, m_held.size()));
    if (heldCount() != before)
        fill();
    while (offsetLines() > -kLinesAbove) {
        const std::vector<Held> lines = fetchBackward(start(), 2);
        if (lines.empty())
            break;
        m_held.insert(m_held.begin(), lines.begin(), lines.end());
        const int16_t kept = m_layout.lineCount;
        fill();
        correctOffset(kept);
    }
}

void ChronoView::scrollUp(const std::function<void()> &step)
{
    // Makes a page ten lines high at whatever scale, apart from rounding: 240 twips at 15 a pixel
    // give 16 steps of 10 pixels, or 8 steps of 20 at scale 2.
    const int steps = static_cast<int>(plat::roundHalfEven(frame.lineHeight / frame.twipsPerPixelY / frame.scale));
    for (int i = 0; i < steps; ++i) {
        // Stop at the top rather than a few pixels below it.
        if (m_offset < 0)
            m_offset = static_cast<int16_t>(std::min(0, m_offset + 10 * frame.scale));
        // Called even when the text has stopped at its limit, so the number of calls stays the
        // same.
        if (step)
            step();
    }
}

void ChronoView::prepareDown()
{
    while (offsetLines() < -kLinesAbove && !m_held.empty()) {
        const size_t dropped = std::min<size_t>(2, m_held.size());
        // When nothing stays held, this number is what start() and the next fetch go on from.
        if (dropped == m_held.size())
            m_emptyStart = static_cast<int16_t>(std::min(32767, m_held.back().number + 1));
        m_held.erase(m_held.begin(), m_held.begin() + dropped);
        const int16_t kept = m_layout.lineCount;
        fill();
        correctOffset(kept);
    }
    // Lines added below leave the offset valid, so only fill() follows. The loop ends early where
    // the chronology does.
    while (m_layout.lineCount < kLaidOutLines) {
        const int32_t last = m_held.empty() ? m_emptyStart - 1 : m_held.back().number;
        const std::vector<Held> lines = fetchForward(after(last), 4);
        if (lines.empty())
            break;
        m_held.insert(m_held.end(), lines.begin(), lines.end());
        fill();
    }
}

void ChronoView::scrollDown(const std::function<void()> &step)
{
    const int steps = static_cast<int>(plat::roundHalfEven(frame.lineHeight / frame.twipsPerPixelY / frame.scale));
    const int16_t lowest = lowestOffset();
    for (int i = 0; i < steps; ++i) {
        // Past the end of the chronology the text stays where its end is in view.
        if (m_offset > lowest)
            m_offset = static_cast<int16_t>(std::max<int>(lowest, m_offset - 10 * frame.scale));
        if (step)
            step();
    }
}

int16_t ChronoView::lowestOffset() const
{
    // With 80 lines of 240 twips in a frame 4800 high, 14400 are hidden, which is -960 at 15 twips
    // a pixel. Text shorter than the frame gives 0, so it cannot scroll down.
    const double hidden = double(m_layout.lineCount) * frame.lineHeight - frame.height;
    return clampOffset(std::min(0.0, -hidden / frame.twipsPerPixelY));
}

int16_t ChronoView::start() const { return m_held.empty() ? m_emptyStart : m_held.front().number; }

std::vector<int16_t> ChronoView::heldNumbers() const
{
    std::vector<int16_t> numbers;
    for (const Held &h : m_held)
        numbers.push_back(h.number);
    return numbers;
}

QString ChronoView::text() const
{
    QString all;
    for (const Held &h : m_held)
        all += h.text + u'\r';
    return all;
}

int16_t ChronoView::firstVisibleLine() const
{
    // Rounds to the nearest laid-out line: 2.6 lines hidden give 3. With held lines starting at 0,
    // 2 and 5, the second is returned, since its wrapped text still reaches the top. With nothing
    // held the result is 0.
    const int top = static_cast<int>(std::floor(-offsetLines() + 0.5));
    int16_t number = 0;
    for (size_t i = 0; i < m_held.size() && i < m_layout.lineStarts.size(); ++i) {
        if (m_layout.lineStarts[i] > top)
            break;
        number = m_held[i].number;
    }
    return number;
}

} // namespace reference
