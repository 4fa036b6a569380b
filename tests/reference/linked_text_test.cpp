// The widget side of linked texts on a real window: link labels placed over their dotted
// words, kept there while the text scrolls (shown only wholly inside the text label), the
// scroll offset bounded to 16 bits, a clicked link with its visited colour, and printing
// the text a window laid out.

#include "reference/linked_text.h"
#include "shell/writable_state.h"
#include "tests/reference/reference_helpers.h"

#include "lecture/link_run.h"
#include "platform/forms/form.h"
#include "platform/forms/screen.h"
#include "platform/fx/fxlabel.h"
#include "platform/print/printer.h"
#include "shell/state.h"
#include "tests/tools/stand_ins.h"

#include <QFontMetricsF>
#include <QTest>
#include <algorithm>
#include <array>
#include <memory>

using namespace reference;

namespace {

class Journal : public PlaceholderJournal {
public:
    void ShowJorn() override { ++opened; }
    int opened = 0;
};

class LinkedTextTest : public reftest::ReferenceTest {
protected:
    void SetUp() override
    {
        ReferenceTest::SetUp();
        plat::setPrintToPdfOnly(true); // the tests' printer, whatever this computer has
        plat::host().showHost();
        window = new plat::Form(plat::Form::Hosted);
        window->Move(0, 0, 9600, 7200);
        text = new plat::FxLabel(window);
        text->Move(600, 600, 3000, 1500); // 200 x 100 pixels
        text->setFontName(QStringLiteral("Arial"));
        text->setFontSize(9.75);
        for (size_t i = 0; i < links.size(); ++i)
            links[i] = new plat::FxLabel(window);
        window->setVisible(true);
    }
    void TearDown() override
    {
        plat::destroyHost();
        reference::setServices(nullptr);
        ReferenceTest::TearDown();
    }
    LinkLabelAt at() const
    {
        return [this](int i) { return i < static_cast<int>(links.size()) ? links[static_cast<size_t>(i)] : nullptr; };
    }
    // Lays `body` out into the text label with the three link labels.
    LinkedLayout layOut(const QString &body)
    {
        LinkedLayoutParams p;
        p.width = text->Width();
        p.linePitch = LinePitchOf(text->font());
        p.linkLabels = static_cast<int>(links.size()) + 1;
        const LinkedLayout laid = LayOutLinkedText(body, p, MeasureIn(text->font()));
        PlaceLinkLabels(laid, *text, at(), static_cast<int>(links.size()), p.linePitch);
        text->setCaption(laid.caption);
        RepositionLinks(*text, at(), laid.linkCount, 0);
        return laid;
    }

    plat::Form *window = nullptr;
    plat::FxLabel *text = nullptr;
    std::array<plat::FxLabel *, 3> links{};
};

TEST_F(LinkedTextTest, ALinkShowsOnlyWhileWhollyInsideTheTextAndFollowsTheScroll)
{
    // Two links: one on the first line, one well below the label's five or six lines.
    QString body = QStringLiteral("<a1Jorn>первая ссылка</a> текст\r");
    for (int i = 0; i < 8; ++i)
        body += QStringLiteral("строка\r");
    body += QStringLiteral("<a1Jorn>вторая</a>\r");
    const LinkedLayout laid = layOut(body);
    ASSERT_EQ(laid.linkCount, 2);
    const double pitch = LinePitchOf(text->font());
    EXPECT_EQ(links[0]->Caption(), QStringLiteral("первая ссылка"));
    EXPECT_DOUBLE_EQ(links[0]->Top(), text->Top());
    EXPECT_DOUBLE_EQ(links[1]->Top(), text->Top() + 9 * pitch);
    EXPECT_TRUE(links[0]->Visible());
    EXPECT_FALSE(links[1]->Visible()) << "below the text label";

    const int linePx = static_cast<int>(pitch / plat::Screen::TwipsPerPixelY());
    ScrollLinkedText(*text, at(), laid.linkCount, -5 * linePx);
    EXPECT_FALSE(links[0]->Visible()) << "scrolled away above";
    EXPECT_TRUE(links[1]->Visible());
    EXPECT_DOUBLE_EQ(links[1]->Top(), text->Top() + 4 * pitch);

    // Far past the end the offset stops at the 16-bit bound instead of wrapping round.
    ScrollLinkedText(*text, at(), laid.linkCount, -70000);
    EXPECT_EQ(text->propInt(plat::FxProp::TextOffsetY), -32768);
    EXPECT_FALSE(links[1]->Visible());
    ScrollLinkedText(*text, at(), laid.linkCount, 500);
    EXPECT_EQ(text->propInt(plat::FxProp::TextOffsetY), 0);
    EXPECT_DOUBLE_EQ(links[0]->Top(), text->Top()) << "back where it was laid out";
    EXPECT_TRUE(links[0]->Visible());
}

// A full stop right after a link of two words stays in sight: the link's label covers its
// dotted word only, though the caption with its blank is a little wider.
TEST_F(LinkedTextTest, AFullStopAfterALinkOfTwoWordsStaysInSight)
{
    text->setFontBold(true);
    const LinkedLayout laid = layOut(QStringLiteral("купцу <a1Jorn>Мирону Кузнецову</a>."));
    ASSERT_EQ(laid.linkCount, 1);
    ASSERT_TRUE(links[0]->Visible());
    const double tpp = plat::Screen::TwipsPerPixelX();
    const QImage shot = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Where the text label draws the full stop: after the dotted word, on the link's line.
    const QFontMetricsF m(text->font());
    const int from =
        static_cast<int>((text->Left() / tpp) + m.horizontalAdvance(QStringLiteral("купцу Мирону.Кузнецову")));
    const int to =
        static_cast<int>((text->Left() / tpp) + m.horizontalAdvance(QStringLiteral("купцу Мирону.Кузнецову.")) + 1);
    const int top = static_cast<int>(links[0]->Top() / plat::Screen::TwipsPerPixelY());
    int ink = 0;
    for (int y = top; y < top + static_cast<int>(m.height()) + 2; ++y)
        for (int x = from; x <= to; ++x)
            ink += qGray(shot.pixel(x, y)) < 128;
    EXPECT_GT(ink, 0) << "the full stop is hidden under the link's label";
    EXPECT_LE(links[0]->Left() + links[0]->Width(), text->Left() + (from + 1) * tpp);
}

TEST_F(LinkedTextTest, AClickedLinkRunsItsTagTakesTheVisitedColourAndRaisesItsWindow)
{
    Journal journal;
    journal::setServices(&journal);
    layOut(QStringLiteral("<a1Jorn>журнал</a> и <a1>пустая</a>"));
    plat::FxLabel &link = *links[0];
    link.setProp(plat::FxProp::TextColor, 0xEEEEEE);
    auto *other = new plat::Form(plat::Form::Hosted);
    other->setVisible(true);
    other->raise();
    link.onClick = [&] { ActivateLink(*window, link, lecture::kWindowLinkRun); };
    QTest::mouseClick(&link, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(journal.opened, 1);
    EXPECT_EQ(link.propInt(plat::FxProp::TextColor), 0xBBBBBB);
    EXPECT_EQ(plat::host().forms().last(), window) << "the window comes to the front";
    QTest::mouseClick(&link, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(journal.opened, 2);
    EXPECT_EQ(link.propInt(plat::FxProp::TextColor), 0xBBBBBB) << "a visited link stays visited";

    // An empty command does nothing, not even the colour.
    links[1]->setProp(plat::FxProp::TextColor, 0xEEEEEE);
    ActivateLink(*window, *links[1], lecture::kWindowLinkRun);
    EXPECT_EQ(links[1]->propInt(plat::FxProp::TextColor), 0xEEEEEE);
    EXPECT_EQ(journal.opened, 2);
}

TEST_F(LinkedTextTest, PrintingAWindowsTextWrapsItsOwnParagraphsToThePageUnderTheHeader)
{
    shell::writableState().CourseTitle = QStringLiteral("Курс");
    // A paragraph that takes many lines in the narrow label and few on paper.
    QStringList words;
    for (int i = 1; i <= 40; ++i)
        words << QStringLiteral("слово%1").arg(i);
    const QString paragraph = words.join(u' ');
    const LinkedLayout laid = layOut(paragraph + QStringLiteral(" со <a1Jorn>ссылкой на журнал</a>.\r\rВторой абзац."));
    ASSERT_GT(laid.lines.size(), 8u) << "the screen wraps the paragraph often";
    ASSERT_TRUE(PrintWindowText(laid, QStringLiteral("§12")));
    const QStringList pages = testenv::pdfPages(plat::lastPrintFile());
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Стр. 1")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("§12")));
    QStringList printed; // the lines of the paragraph, from its first word to its last
    for (const QString &line : pages[0].split(u'\n')) {
        if (printed.isEmpty() && !line.contains(QStringLiteral("слово1 ")))
            continue;
        if (printed.isEmpty() || !printed.last().endsWith(QStringLiteral("журнал.")))
            printed << line.simplified();
    }
    // The page is wider than the label: far fewer lines, each filled before the next.
    EXPECT_LT(printed.size() * 2, static_cast<qsizetype>(laid.lines.size())) << printed.join(u'\n').toStdString();
    qsizetype screenLine = 0;
    for (const QString &line : laid.lines)
        screenLine = std::max(screenLine, line.size());
    for (qsizetype i = 0; i + 1 < printed.size(); ++i)
        EXPECT_GT(printed[i].size(), screenLine) << "no short ragged line: " << printed[i].toStdString();
    EXPECT_EQ(printed.join(u' '), paragraph + QStringLiteral(" со ссылкой на журнал."))
        << "whole, in order: " << printed.join(u'|').toStdString();
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Второй абзац.")));

    text->setCaption(QString());
    ASSERT_TRUE(PrintWindowText(LinkedLayout{}, QStringLiteral("§3")));
    const QStringList empty = testenv::pdfPages(plat::lastPrintFile());
    ASSERT_EQ(empty.size(), 1) << "an empty text prints one page with its header";
    EXPECT_TRUE(empty[0].contains(QStringLiteral("§3")));
    EXPECT_TRUE(env.answers.texts().isEmpty());
}

} // namespace
