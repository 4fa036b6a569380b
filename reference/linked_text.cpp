/*
 * Puts a laid-out text's links on screen as labels, keeps them in step with the text as it
 * scrolls, runs a clicked one and prints the text. Placing leaves every label hidden;
 * RepositionLinks then decides which ones show, and ScrollLinkedText calls it after each change of
 * offset. The text label holds the shared state: its offset is in pixels, while positions and
 * sizes are in twips and are converted here.
 */
#include "reference/linked_text.h"

#include "lecture/link_run.h"
#include "platform/forms/form.h"
#include "platform/forms/keyboard.h"
#include "platform/forms/screen.h"
#include "platform/fx/fxlabel.h"
#include "shell/text_printing.h"
#include "shell/state.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPointer>
#include <algorithm>
#include <cmath>

namespace reference {

namespace {
constexpr int32_t kLinkColour = 0xEEEEEE;
constexpr int32_t kVisitedColour = 0xBBBBBB;
} // namespace

TextMeasure MeasureIn(const QFont &font)
{
    // The metrics are held by value, so the measure stays usable after the caller's font is gone.
    // Widths come back unrounded.
    return [metrics = QFontMetricsF(font)](const QString &text) {
        return metrics.horizontalAdvance(text) * plat::Screen::TwipsPerPixelX();
    };
}

double LinePitchOf(const QFont &font)
{
    // The step between two lines as a label paints them, which is the font's line
    // spacing rounded by the text layout, not its height.
    const QFontMetrics m(font);
    const QRect room(0, 0, 100000, 100000);
    // Subtracting the one-line height from the two-line height leaves just the step: 35 and 17
    // pixels give 18. The room is far larger than the sample, so only the written line break
    // counts.
    const int pitch = m.boundingRect(room, Qt::TextWordWrap, QStringLiteral("W\nW")).height()
                      - m.boundingRect(room, Qt::TextWordWrap, QStringLiteral("W")).height();
    return pitch * plat::Screen::TwipsPerPixelY();
}

void PlaceLinkLabels(const LinkedLayout &layout, const plat::FxLabel &text, const LinkLabelAt &label, int labelCount,
                     double labelHeight)
{
    // Every label is hidden first, not just those about to be used, so links of an earlier, longer
    // text cannot linger.
    for (int i = 0; i < labelCount; ++i) {
        if (plat::FxLabel *l = label(i)) {
            l->setVisible(false);
            l->setFontName(text.FontName());
            l->setFontSize(text.FontSize());
            l->setFontBold(text.FontBold());
            l->setHeight(labelHeight);
        }
    }
    const double scrolled = text.propInt(plat::FxProp::TextOffsetY) * plat::Screen::TwipsPerPixelY();
    for (int i = 0; i < std::min(layout.linkCount, labelCount); ++i) {
        plat::FxLabel *l = label(i);
        if (!l)
            continue;
        const LaidLink &k = layout.links[static_cast<size_t>(i)];
        l->setTag(k.tag);
        l->setCaption(k.caption);
        // As wide as the dotted word it covers, no wider: a full stop or a comma that
        // follows the link in the text stays in sight beside it. Its caption shows whole
        // all the same: where the blanks make it wider than the dots did, they are drawn
        // that much narrower.
        l->Move(text.Left() + k.x, text.Top() + k.y + scrolled, k.width, labelHeight);
        QFont font = l->widget()->font();
        // Labels are reused, so spacing narrowed for an earlier caption must be cleared before
        // this one is measured.
        font.setWordSpacing(0);
        const qsizetype blanks = k.caption.count(u' ');
        // Half a pixel is kept spare. A caption of 103.5 pixels with two blanks in a label 100
        // wide is 4 over, so each blank loses 2.
        const double over = QFontMetricsF(font).horizontalAdvance(k.caption) - (l->widget()->width() - 0.5);
        if (blanks > 0 && over > 0)
            font.setWordSpacing(-over / static_cast<double>(blanks));
        l->widget()->setFont(font);
    }
}

void RepositionLinks(plat::FxLabel &text, const LinkLabelAt &label, int count, int previousOffset)
{
    if (!text.Visible()) {
        text.setProp(plat::FxProp::CaptureState, 1);
        text.setVisible(true);
    }
    // The shift is relative to where the labels stand now: going from 0 to -40 moves them up 40
    // pixels. Right after PlaceLinkLabels, which already counts the offset, previousOffset must
    // equal the current one, or the shift is applied twice.
    const double moved = (previousOffset - text.propInt(plat::FxProp::TextOffsetY)) * plat::Screen::TwipsPerPixelY();
    for (int i = 0; i < count; ++i) {
        plat::FxLabel *l = label(i);
        if (!l)
            continue;
        l->setTop(l->Top() - moved);
        const bool inside = l->Top() >= text.Top() && l->Top() + l->Height() <= text.Top() + text.Height();
        if (inside)
            l->ZOrder(0);
        l->setVisible(inside);
    }
}

void ActivateLink(plat::Form &window, plat::FxLabel &link, const lecture::LinkRunOptions &options)
{
    // Taken before the run, because the command may destroy the window and this label with it.
    const QString tag = link.Tag();
    if (tag.isEmpty())
        return;
    if (link.propInt(plat::FxProp::TextColor) == kLinkColour)
        link.setProp(plat::FxProp::TextColor, kVisitedColour);
    // Becomes null if the command destroys the window, which is then left alone.
    const QPointer<plat::Form> alive(&window);
    lecture::RunLink(tag, options);
    if (alive)
        ComeToFront(window);
}

void ComeToFront(plat::Form &window)
{
    window.ZOrder(0);
    // The command may have left the window hidden, and then the keyboard is not claimed.
    if (window.isVisible())
        plat::giveKeyboardToActiveForm();
}

void ScrollLinkedText(plat::FxLabel &text, const LinkLabelAt &label, int count, double offsetPixels)
{
    // Must be read before the new offset is set, otherwise the labels would see no movement.
    const int previous = text.propInt(plat::FxProp::TextOffsetY);
    text.setProp(plat::FxProp::TextOffsetY, static_cast<int>(std::clamp(std::round(offsetPixels), -32768.0, 0.0)));
    RepositionLinks(text, label, count, previous);
}

bool PrintWindowText(const LinkedLayout &laid, const QString &header, const QString &title)
{
    const QString &cr = shell::state().LineEndCR;
    QString body = (title.isEmpty() ? QString() : title + cr) + shell::links::stripMarkup(laid.text);
    if (!body.endsWith(cr))
        body += cr; // the last paragraph is ended too
    return shell::PrintRunningText(body, header, QStringLiteral("Текст"), shell::RunningText::AsWritten);
}

} // namespace reference
