#pragma once
// The widget side of the one hypertext layout (linked_layout.h): the measure of a text
// label's own font, the placing of the link labels over their dotted words, the
// visibility pass that keeps them over their words while the text scrolls, and the run
// of a clicked link label.

#include "reference/linked_layout.h"

#include <QFont>
#include <functional>

namespace plat {
class Form;
class FxLabel;
} // namespace plat

namespace lecture {
struct LinkRunOptions;
} // namespace lecture

namespace reference {

// The link label i of a window (its own numbering, e.g. a pane's labels).
using LinkLabelAt = std::function<plat::FxLabel *(int)>;

// Widths in twips in exactly the font the text label paints with.
TextMeasure MeasureIn(const QFont &font);
// The step from one line to the next as the text label paints them (whole pixels), in
// twips.
double LinePitchOf(const QFont &font);

// Gives the link labels 0 .. labelCount - 1 the text label's font and the height
// `labelHeight`, hides them, and gives the active ones (0 .. layout.linkCount - 1) their
// Tag, caption and place over the text label (its scroll offset, property 42, counted).
// RepositionLinks shows them.
void PlaceLinkLabels(const LinkedLayout &layout, const plat::FxLabel &text, const LinkLabelAt &label, int labelCount,
                     double labelHeight);

// The visibility pass after the text label's offset (property 42) changed from
// `previousOffset` pixels: the labels 0 .. count - 1 move with the text, and a label shows
// only while it lies wholly inside the text label. A hidden text label is shown first.
void RepositionLinks(plat::FxLabel &text, const LinkLabelAt &label, int count, int previousOffset);

// A click on a link label: its Tag runs (lecture/link_run.h), the label takes the visited
// colour (&HEEEEEE becomes &HBBBBBB) and the window comes to the front afterwards.
void ActivateLink(plat::Form &window, plat::FxLabel &link, const lecture::LinkRunOptions &options);

// The window comes to the front after a link's command (which may have opened and closed
// other windows, leaving the lecture screen on top) and takes the keyboard back, so Esc
// reaches it and nothing under it.
void ComeToFront(plat::Form &window);

// Scrolls the text label to `offsetPixels` (property 42; 0 = first line at the top,
// negative = moved up), bounded to the 16-bit range -32768 .. 0 instead of wrapping
// round, and runs the visibility pass for the labels 0 .. count - 1.
void ScrollLinkedText(plat::FxLabel &text, const LinkLabelAt &label, int count, double offsetPixels);

// Prints the text a reading window laid out, its own paragraphs (ended by CR) wrapped to
// the page and links as their captions, as running text with the page header `header` on
// every page (shell/text_printing.h), after the window's title when it has one. The
// screen's line breaks are not the paper's. A printer that fails is reported. Returns
// true when it was printed.
bool PrintWindowText(const LinkedLayout &laid, const QString &header, const QString &title = QString());

} // namespace reference
