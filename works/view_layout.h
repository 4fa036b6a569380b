#pragma once
// The layout of the lecture and album viewer (works/fr_view.h), free of widgets: the
// viewer's text (lines each after a CR, a final CR) broken into display lines,
// and the places that act (links, "§" and "#" headings, words of the last full-text
// search) found and measured as anchors for the viewer's labels. Scrolling never lays out
// again: it shifts the anchors arithmetically (ScrollViewLayout). The window applies the
// result to its text label FXText, its labels FXPod(0..80) and its scroll bar VScroll1.
//
// All places are twips; x, y and LineHeight are pixels (15 twips a pixel). whole() is the
// nearest integer with halves to even. Counters are 32-bit: a text of more than 32767
// display lines or anchors lays out like any other.

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

namespace works {

// Colours as the form run time numbers them (blue in the highest byte).
constexpr uint32_t kViewLinkBlue = 0xFF0000;
constexpr uint32_t kViewHeadingBlue = 0xC00000;
constexpr uint32_t kViewVisitedRed = 238;
constexpr int kViewLabels = 81; // FXPod(0..80)

// One place of the text that gets a label.
struct ViewAnchor {
    QString Caption;  // what the label shows
    QString Tag;      // the command a click runs and a drag carries; "GoLabel <n>"
                      // for a heading leading to album entry n; "" for a search hit
    int32_t Left = 0; // twips on the form
    int32_t Top = 0;  // follows the scrolling
    int32_t Width = 0;
    int16_t LabelProp9 = 0; // the label's link look: -1 on every anchor
    uint32_t BackColor = 0; // &HFFFFFF on every anchor
    uint32_t ForeColor = 0;
    int16_t LabelProp2 = 0; // 21 (a link's pointer) on links and headings that lead on
    // Where the joined word it covers lies in ViewLines: line, first character and length.
    // The label is placed over the word as the text is drawn, not as the rounded widths
    // add up, or a pixel or two of the word beneath shows beside it.
    int32_t Line = 0;
    int32_t Column = 0;
    int32_t Length = 0;
};

// A row the transfer of all links hands to the works editor, numbered from 0 in the
// order met: the list title of the shown album entry, then every link of the text.
struct ViewTransferRow {
    QString link;  // the anchor's Tag ("" for the title)
    QString text0; // the link's caption ("" for the title)
    QString text1; // the title line, or the words before the link on its line and the caption
};

// The text measure of the viewer's form, in its font: widths and the height of a line.
struct ViewMeasure {
    std::function<double(const QString &)> width; // twips
    double lineHeight = 0;                        // TextHeight("W"), twips
};

// What the layout needs besides the text.
struct ViewLayoutInput {
    double formWidth = 0;     // twips
    double formHeight = 0;    // twips
    double scrollWidth = 240; // VScroll1.Width
    double menuBarHeight = 0; // subtracted from the text area's height before it is cut into lines
    int32_t topLine = 0;      // the scroll position to keep
    int32_t albumEntry = 0;   // AlbumEntry
    bool lectureText = false; // the lecture text (not an album) is shown: search hits count
    // Whether a word matches the last full-text search (FindWord); unset = no search.
    std::function<bool(const QString &)> searchHit;
    bool transfer = false; // collect the transfer rows
};

struct ViewLayout {
    std::vector<QString> ViewLines; // 0..LineCount; the last one is empty
    int32_t LineCount = 0;
    std::vector<ViewAnchor> Anchors; // the complete anchors (AnchorCount of them)
    int32_t AnchorCount() const { return static_cast<int32_t>(Anchors.size()); }
    int32_t LineHeight = 0; // pixels
    int32_t TopLine = 0;
    int32_t VisibleLines = 0;
    // FXText's place.
    double TextLeft = 0, TextTop = 0, TextWidth = 0, TextHeight = 0;
    // The text area could be cut into lines (else nothing is shown and the scroll bar
    // keeps its place), and the scroll bar got its place.
    bool textShown = false;
    bool scrollPlaced = false;
    double ScrollTop = 0, ScrollLeft = 0, ScrollHeight = 0;
    int32_t ScrollMax = 1, LargeChange = 1, SmallChange = 1, ScrollValue = 0;
    std::vector<ViewTransferRow> transferRows;
    // How many widths were measured (each layout measures; scrolling never does).
    int64_t measured = 0;
};

// Lays `text` out anew.
ViewLayout LayOutViewText(const QString &text, const ViewLayoutInput &input, const ViewMeasure &measure);

// The scroll bar's change: TopLine := value, every anchor's Top shifted by the lines
// scrolled. Nothing is measured.
void ScrollViewLayout(ViewLayout &layout, int32_t value);

// The anchors that get a label now, in anchor order: those wholly inside the text area
// (a label `labelHeight` high), at most kViewLabels of them.
std::vector<int32_t> PlacedAnchors(const ViewLayout &layout, double labelHeight);

// FXText's caption: the visible display lines, each without trailing blanks and with a CR.
QString VisibleViewText(const ViewLayout &layout);

// The item number of the first album heading that is no link (a black label without a
// link pointer whose caption holds "."): the number its caption starts with; 0 when none.
int32_t FirstPP(const std::vector<ViewAnchor> &anchors);

// The viewer's caption read back: the paragraph number (from the 2nd character up to
// before the first "."), and for a lecture text the item number (the number the text
// after that "." starts with).
QString CaptionParagraph(const QString &caption);
int32_t CaptionItem(const QString &caption);

} // namespace works
