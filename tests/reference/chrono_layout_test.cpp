// The chronology window's layout and paging on fake metrics: every character 100 twips
// wide, lines 240 twips (16 pixels) high, a text label 30 characters wide and 20 lines high.
#include "reference/chrono_layout.h"
#include "tests/reference/reference_helpers.h"

using namespace reference;

namespace {

using reftest::ChronoTest;

// The nonzero left and top make the label positions expected below carry the frame's origin. 3000
// twips at 100 a character give the 30 columns, and 240 twips at 15 a pixel give a row of 16
// pixels.
ChronoFrame fakeFrame()
{
    ChronoFrame f;
    f.left = 1000;
    f.top = 500;
    f.width = 3000;
    f.height = 240 * 20;
    f.lineHeight = 240;
    f.scale = 1;
    f.twipsPerPixelY = 15;
    return f;
}

double fakeWidth(const QString &text) { return 100.0 * text.size(); }

// The offset is in pixels while the frame is in twips, so a test that scrolls must multiply by 15
// before it compares positions. Level "3" lets links of levels 1 to 3 show unless a test asks for
// a lower one.
ChronoLayout layOut(const QString &text, int16_t offset = 0, const QString &level = QStringLiteral("3"),
                    bool showAll = false)
{
    return LayOutChronology(text, fakeFrame(), offset, fakeWidth, level, showAll);
}

TEST(ChronoLayout, WordsWrapAndEveryLineCounts)
{
    struct Case {
        const char *name;
        QString text;
        QString caption;
        int lines;
        // One entry for the start of a CR-ended line, plus one for the empty line after the last
        // CR, counted in wrapped rows from 0. In the wrapping case 20 + 1 + 15 = 36 characters
        // pass the 30 columns, so the first line takes rows 0 and 1 and the closing empty line
        // starts at 2. The 40-character word leaves row 0 empty, so its line starts at 1.
        std::vector<int> starts;
    };
    const Case cases[] = {
        {"one line, then the empty line after the last CR",
         QStringLiteral("1917 год\r"),
         QStringLiteral("1917 год\r\r"),
         2,
         {0, 1}},
        {"an empty and a blank line take one line each",
         QStringLiteral("a\r\r   \r"),
         QStringLiteral("a\r\r\r\r"),
         4,
         {0, 1, 2, 3}},
        {"wrap where the next word passes the width",
         QString(20, u'a') + u' ' + QString(15, u'b') + u'\r',
         QString(20, u'a') + u' ' + QString(15, u'b') + QStringLiteral("\r\r"),
         3,
         {0, 2}},
        {"a word wider than the label moves down first",
         QString(40, u'x') + u'\r',
         QString(40, u'x') + QStringLiteral("\r\r"),
         3,
         {1, 2}},
        {"blanks around a line are dropped", QStringLiteral("   abc   \r"), QStringLiteral("abc\r\r"), 2, {0, 1}},
        {"an empty text is one empty line", QString(), QStringLiteral("\r"), 1, {0}},
    };
    for (const Case &c : cases) {
        const ChronoLayout l = layOut(c.text);
        EXPECT_EQ(l.caption, c.caption) << c.name;
        EXPECT_EQ(l.lineCount, c.lines) << c.name;
        EXPECT_EQ(l.lineStarts, c.starts) << c.name;
        EXPECT_EQ(l.linkCount, 0) << c.name;
    }
}

TEST(ChronoLayout, LinksBecomeDottedWordsWithALabelWhereTheirLevelShows)
{
    // The digit after "<a" is the lowest level that sees the link. The blank before "</a>"
    // matters: it becomes a dot in the text but is dropped from the label's own caption.
    const QString line = QStringLiteral("См. <a2Pers Пётр>Пётр Первый </a>, царь\r");
    struct Case {
        const char *level;
        bool all;
        int links;
        QString caption;
    };
    // Below its level the link is plain words, with the blank before the comma kept. Showing
    // everything overrides the level, which is why level 1 appears twice with different captions.
    const Case cases[] = {
        {"1", false, 0, QStringLiteral("См. Пётр Первый , царь\r\r")},
        {"1", true, 1, QStringLiteral("См. Пётр.Первый., царь\r\r")},
        {"2", false, 1, QStringLiteral("См. Пётр.Первый., царь\r\r")},
        {"3", false, 1, QStringLiteral("См. Пётр.Первый., царь\r\r")},
    };
    for (const Case &c : cases) {
        const ChronoLayout l = layOut(line, -32, QString::fromUtf8(c.level), c.all);
        EXPECT_EQ(l.caption, c.caption) << c.level << c.all;
        // An assertion that stops the test, because the first link is read right after it.
        ASSERT_EQ(l.linkCount, c.links) << c.level << c.all;
        if (c.links) {
            const ChronoLink &k = l.links[0];
            EXPECT_EQ(k.tag, QStringLiteral("Pers Пётр"));
            EXPECT_EQ(k.caption, QStringLiteral("Пётр Первый")) << "one trailing blank dropped";
            // "См. " before the link is four characters, so 400 twips from the frame's left edge.
            EXPECT_EQ(k.left, 1000 + 400);
            EXPECT_EQ(k.width, 100 * 12) << "the width of the dotted caption";
            // 32 pixels are 480 twips, so the label stands at 20, two rows above the frame's own
            // top of 500.
            EXPECT_EQ(k.top, 500 - 32 * 15) << "the scroll offset counts";
        }
    }
    // A tag without its end stays plain words.
    EXPECT_EQ(layOut(QStringLiteral("<a1Call x без конца\r")).linkCount, 0);
}

TEST(ChronoLayout, OnlyThirtyLinksGetALabel)
{
    QString text;
    for (int i = 1; i <= 31; ++i)
        text += QStringLiteral("<a1Hron %1>год %1</a>\r").arg(1900 + i);
    // The 31st link is still recorded with its tag, but it is left out of the count, so the array
    // must have room for one entry more than the count can reach. Positions are worked out for
    // rows far below the 20 visible ones too: the 30th link stands 29 rows down.
    const ChronoLayout l = layOut(text);
    EXPECT_EQ(l.linkCount, 30);
    EXPECT_EQ(l.links[29].tag, QStringLiteral("Hron 1930"));
    EXPECT_EQ(l.links[30].tag, QStringLiteral("Hron 1931")) << "the one label that is never shown";
    EXPECT_EQ(l.links[29].top, 500 + 29 * 240);
}

// Drives a view the way the window does: a query opens it, fill lays the text out, and a page turn
// prepares lines, scrolls and fills again. After a turn the held text is compared with the lines
// its numbers name.
class ChronoPaging : public ChronoTest {
protected:
    void SetUp() override
    {
        ChronoTest::SetUp();
        view.frame = fakeFrame();
        view.textWidth = fakeWidth;
    }
    // The parameter hides the member of the same name. checkHeld reads the member, so a caller
    // with another line count has to set both, as "total = 120" in a call below does.
    void open(const QString &query, int total = 300)
    {
        writeChronology(reftest::fixtureLines(total));
        // The same view is opened again for the next query, so the offset left by earlier paging
        // has to go first.
        view.setOffset(0);
        view.open(query);
        view.fill();
    }
    void pageDown()
    {
        view.prepareDown();
        view.scrollDown({});
        view.fill();
        checkHeld();
    }
    void pageUp()
    {
        view.prepareUp();
        view.scrollUp({});
        view.fill();
        checkHeld();
    }
    // The held text is what its numbers say, in the chronology's order.
    void checkHeld()
    {
        // Strictly rising numbers rule out a line fetched twice or put on the wrong side when a
        // page is joined on.
        const std::vector<int16_t> numbers = view.heldNumbers();
        QString expected;
        for (size_t i = 0; i < numbers.size(); ++i) {
            if (i > 0) {
                EXPECT_LT(numbers[i - 1], numbers[i]);
            }
            // A number past the fixture's lines is the table's closing blank record, which shows
            // as an empty line: with 300 lines, number 301 gives a bare CR.
            expected += (numbers[i] <= total ? reftest::fixtureLine(numbers[i]) : QString()) + u'\r';
        }
        EXPECT_EQ(view.text(), expected);
    }
    int total = 300;
    ChronoView view;
};

TEST_F(ChronoPaging, PageDownThenPageUpShowsTheSameFirstLine)
{
    struct Case {
        const char *query;
        int16_t first;
        int16_t afterDown;
    };
    const Case cases[] = {
        {"1917", 40, 50},
        {"1917 *abc", 40, 61}, // the year line heads the hit: 40, 52, 53...
        {"1880", 4, 14},
    };
    for (const Case &c : cases) {
        open(QString::fromUtf8(c.query));
        EXPECT_EQ(view.firstVisibleLine(), c.first) << c.query;
        pageDown();
        EXPECT_EQ(view.firstVisibleLine(), c.afterDown) << c.query;
        pageUp();
        EXPECT_EQ(view.firstVisibleLine(), c.first) << c.query;
        for (int i = 0; i < 4; ++i)
            pageDown();
        for (int i = 0; i < 4; ++i)
            pageUp();
        EXPECT_EQ(view.firstVisibleLine(), c.first) << c.query << " after four pages each way";
    }
}

TEST_F(ChronoPaging, PagingUpFromAHitGoesOnAboveItsYearLine)
{
    open(QStringLiteral("1917 *abc"));
    EXPECT_EQ(view.heldNumbers().front(), 40);
    EXPECT_EQ(view.heldNumbers()[1], 52);
    // Going up leaves the search hits and takes the lines directly above 40: twenty of them are
    // fetched, from 20 on, and the view moves ten rows up to 30.
    pageUp();
    EXPECT_EQ(view.firstVisibleLine(), 30);
    EXPECT_EQ(view.start(), 20) << "twenty lines kept above the view";
}

TEST_F(ChronoPaging, PageDownStopsAtTheEndAndTheOffsetStaysInRange)
{
    open(QStringLiteral("1917"), total = 120);
    int16_t last = view.firstVisibleLine();
    int16_t steady = 0;
    for (int i = 0; i < 400; ++i) { // far more than 32768 pixels' worth of pages
        pageDown();
        EXPECT_GE(view.offset(), view.lowestOffset());
        if (view.firstVisibleLine() == last)
            ++steady;
        last = view.firstVisibleLine();
    }
    EXPECT_GE(steady, 390);
    // The end stands at the bottom: the closing blank line and the empty line after it.
    EXPECT_EQ(last, 121 + 2 - 20);
    pageUp();
    EXPECT_EQ(view.firstVisibleLine(), last - 10);
}

TEST_F(ChronoPaging, PageUpTrimsTheBottomOnlyAboveTwoThousandFiveHundredCharacters)
{
    struct Case {
        int length;
        int held;
    };
    // 25 lines from the top of the chronology: 24 of 99 characters and CR, one of `length`.
    const Case cases[] = {{2500 - 24 * 100 - 1, 25}, {2501 - 24 * 100 - 1, 23}};
    for (const Case &c : cases) {
        FreeChronology();
        QStringList lines;
        for (int i = 0; i < 24; ++i)
            lines << QStringLiteral("1%1").arg(i, 3, 10, QChar(u'0')) + QString(95, u'z');
        lines << QString(c.length, u'q');
        writeChronology(lines);
        view.setOffset(0);
        view.open(QStringLiteral("*"), 25);
        view.fill();
        ASSERT_EQ(view.text().size(), c.length + 1 + 2400) << c.length;
        view.prepareUp();
        EXPECT_EQ(view.heldCount(), c.held) << "held text of " << view.text().size() + 0 << " characters";
    }
}

TEST_F(ChronoPaging, PageUpFromTheSecondLineFetchesOnlyTheFirst)
{
    writeChronology(reftest::fixtureLines(100));
    view.open(QStringLiteral("1878"));
    ASSERT_EQ(view.start(), 2);
    view.fill();
    view.prepareUp();
    EXPECT_EQ(view.start(), 1);
    EXPECT_EQ(view.heldNumbers()[1], 2);
    EXPECT_EQ(view.offset(), -16) << "the view stays on line 2";
}

TEST_F(ChronoPaging, AQueryThatFindsNothingHoldsNothingAndThePagesDoNothing)
{
    open(QStringLiteral("2500"));
    // Nothing held still lays out as one empty row, and paging must leave both the held lines and
    // the offset at zero.
    EXPECT_EQ(view.heldCount(), 0);
    EXPECT_EQ(view.layout().lineCount, 1);
    pageDown();
    pageUp();
    EXPECT_EQ(view.heldCount(), 0);
    EXPECT_EQ(view.offset(), 0);
}

} // namespace
