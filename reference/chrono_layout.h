#pragma once
// What the chronology window shows, decided without widgets: the word-wrapped layout of
// the held chronology lines with the places of their link labels, and the sliding window
// of held lines that the page steps move. The window (fr_hron.*) applies the results to
// its labels; text widths come from an injected measure, so tests run on fake metrics.
//
// The view holds a few dozen chronology lines around what is shown: page down drops
// lines at the top while more than 20 lie above the view and adds four at a time below
// while fewer than 80 are laid out; page up trims the bottom while the held text is
// longer than 2500 characters and adds two at a time at the top while fewer than 20 lie
// above. The pixel offset is corrected by every change above the view, so what is shown
// stays put while lines come and go.

#include "platform/forms/vb.h"

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace reference {

// The text label's place and the measures of its font. Lengths in twips.
struct ChronoFrame {
    double left = 0, top = 0, width = 0, height = 0;
    int16_t lineHeight = 240;
    int16_t scale = 1;
    double twipsPerPixelY = plat::kTwipsPerPixel;
};

// The width of a text in the text label's font, in twips.
using ChronoTextWidth = std::function<double(const QString &)>;

struct ChronoLink {
    QString tag;     // the link's command
    QString caption; // as written in the markup (one trailing blank dropped)
    double left = 0; // twips, as the labels are placed
    int32_t top = 0; // laid-out top, scroll offset included
    double width = 0;
};

// The label that the links after the thirtieth all write into; it is never shown.
constexpr int kChronoLinkLabels = 31;

struct ChronoLayout {
    QString caption;       // for the text label: CR only at the ends of held lines
    int16_t lineCount = 0; // laid-out lines, the empty one after the last CR included
    std::array<ChronoLink, kChronoLinkLabels> links{};
    int16_t linkCount = 0; // links[0 .. linkCount - 1] are in use (at most 30)
    // Laid-out line on which each held line begins (one entry per held line and one for
    // the empty line after the last CR).
    std::vector<int> lineStarts;
};

// Lays out the held text (lines each ended by CR): words wrap at the frame's width; a
// link "<aL command>caption</a>" where a word begins becomes one word, its blanks turned
// into ".", with a link record over it when its level is active (shell/link_markup.h). offsetPx
// is the text label's scroll offset (pixels, negative = scrolled up).
ChronoLayout LayOutChronology(const QString &text, const ChronoFrame &frame, int16_t offsetPx,
                              const ChronoTextWidth &textWidth, const QString &userLevel, bool showAll);

// The window state: which chronology lines are held, their layout and the scroll offset.
class ChronoView {
public:
    ChronoFrame frame;
    ChronoTextWidth textWidth;
    QString userLevel = QStringLiteral("3");
    bool showAll = false;

    // A new view from a query (FindChronology): `lines` lines, the offset kept as it is
    // (the window sets it). After a year + "*text" query the year line stands directly
    // above the hit; the lines between them are left out of this view in both directions
    // (the ruler shows the whole year), so paging keeps the order the view opened with.
    void open(QString query, int16_t lines = 30);
    // Lays the held text out again (FillChronology).
    void fill();

    // Page up: trim the bottom, fill the top (the offset corrected), then scroll: `step`
    // is called after each change of the offset.
    void prepareUp();
    void scrollUp(const std::function<void()> &step);
    // Page down: drop at the top, fill the bottom, then scroll, never past the end.
    void prepareDown();
    void scrollDown(const std::function<void()> &step);

    int16_t offset() const { return m_offset; }
    void setOffset(int16_t pixels) { m_offset = pixels; }
    // The offset in laid-out lines (negative: lines above the view).
    float offsetLines() const;
    const ChronoLayout &layout() const { return m_layout; }

    // Number of the first held line (ChronoStart) and of held lines (ChronoLines).
    int16_t start() const;
    int16_t heldCount() const { return static_cast<int16_t>(m_held.size()); }
    // Chronology numbers of the held lines, top to bottom.
    std::vector<int16_t> heldNumbers() const;
    // The held lines, each followed by CR (ChronoText).
    QString text() const;
    // Chronology number of the held line at the top of the view; 0 when none is.
    int16_t firstVisibleLine() const;
    // The lowest offset: the end of the held text at the bottom of the view.
    int16_t lowestOffset() const;

private:
    struct Held {
        int16_t number;
        QString text;
    };
    // Lines first .. first + count - 1 of the chronology (fewer at its end).
    static std::vector<Held> fetch(int32_t first, int16_t count);
    // Up to `count` lines of this view after the line `from` - 1 (from `from` on), and the
    // `count` lines before `before`, in order.
    std::vector<Held> fetchForward(int32_t from, int count) const;
    std::vector<Held> fetchBackward(int32_t before, int count) const;
    // The number of the line that follows `number` in this view.
    int32_t after(int32_t number) const;
    // Moves the offset by a change in laid-out lines above the view.
    void correctOffset(int16_t keptLineCount);

    std::vector<Held> m_held;
    int16_t m_emptyStart = 1; // the view's start while it holds nothing
    int16_t m_gapAfter = 0;   // a hit's year line, followed in this view by...
    int16_t m_gapEnd = 0;     // ...the hit's line; 0 = no lines left out
    int16_t m_offset = 0;
    ChronoLayout m_layout;
};

} // namespace reference
