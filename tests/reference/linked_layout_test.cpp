// The one hypertext layout on fake metrics: every character 100 twips wide, lines 240
// twips high, a text label 30 characters wide.
#include "reference/linked_layout.h"

#include <gtest/gtest.h>

using namespace reference;

namespace {

// Checks how linked text is broken into lines, which of its links become active, and where their
// labels land. fakeWidth charges 100 twips for each character, so every expected position can be
// worked out by counting characters and no real font is involved. The two parameter builders
// describe a reading window and a document page of equal width and line pitch, and layOut passes
// either one, together with fakeWidth, to the layout under test. The tests share no state, so they
// can run in any order.
double fakeWidth(const QString &text) { return 100.0 * text.size(); }

// The width of 3000 twips holds exactly 30 fake characters. The labels argument is one more than
// the number of links that can be active: 21 allows 20.
LinkedLayoutParams readingWindow(int labels = 21)
{
    LinkedLayoutParams p;
    p.width = 3000;
    p.linePitch = 240;
    p.linkLabels = labels;
    return p;
}

// Starts from the reading window, so the same text can be laid out under both sets of rules; only
// the link limit, the reader, the wrap rule and the cutting of long words differ.
LinkedLayoutParams documentPage()
{
    LinkedLayoutParams p = readingWindow(61);
    p.reader = shell::links::kDocumentReader;
    p.wrap = LinkedLayoutParams::Wrap::LinePastEdge;
    p.splitLongWords = true;
    return p;
}

LinkedLayout layOut(const QString &text, const LinkedLayoutParams &p) { return LayOutLinkedText(text, p, fakeWidth); }

// In the caption a carriage return ends each laid line, whether the line came from a paragraph end
// or from wrapping. With 20 letters and a blank already on the line (2100 twips), a word of 15
// reaches 3600 and wraps, while a word of 9 reaches exactly 3000 and stays.
TEST(LinkedLayout, ParagraphsWordsAndEmptyLines)
{
    struct Case {
        const char *name;
        QString text;
        std::vector<QString> lines;
        QString caption;
    };
    const Case cases[] = {
        {"an empty text is nothing", QString(), {}, QString()},
        {"an empty paragraph is one empty line",
         QStringLiteral("a\r\rb\r"),
         {"a", "", "b"},
         QStringLiteral("a\r\rb\r")},
        {"a last paragraph without its line end counts", QStringLiteral("a\rb"), {"a", "b"}, QStringLiteral("a\rb\r")},
        {"the next word passes the edge: a new line, with its break in the caption",
         QString(20, u'a') + u' ' + QString(15, u'b'),
         {QString(20, u'a') + u' ', QString(15, u'b')},
         QString(20, u'a') + u' ' + u'\r' + QString(15, u'b') + u'\r'},
        {"a word that ends exactly at the edge stays",
         QString(20, u'a') + u' ' + QString(9, u'b'),
         {QString(20, u'a') + u' ' + QString(9, u'b')},
         QString(20, u'a') + u' ' + QString(9, u'b') + u'\r'},
        {"a word wider than a line starts its line instead of leaving an empty one",
         QString(40, u'x'),
         {QString(40, u'x')},
         QString(40, u'x') + u'\r'},
    };
    for (const Case &c : cases) {
        const LinkedLayout l = layOut(c.text, readingWindow());
        EXPECT_EQ(l.lines, c.lines) << c.name;
        EXPECT_EQ(l.caption, c.caption) << c.name;
        // Empty text has no lines and so a height of 0, while an empty paragraph still takes its
        // full 240.
        EXPECT_EQ(l.height, 240.0 * static_cast<double>(c.lines.size())) << c.name;
        EXPECT_EQ(l.linkCount, 0) << c.name;
    }
}

TEST(LinkedLayout, ALinkIsOneDottedWordWithItsLabelOverIt)
{
    const LinkedLayout l = layOut(QStringLiteral("Смотри <a1Therm Вече+Вече>народное вече </a>здесь"), readingWindow());
    EXPECT_EQ(l.caption, QStringLiteral("Смотри народное.вече.здесь\r"));
    // ASSERT stops the test here, because links[0] below must not be read from an empty list.
    ASSERT_EQ(l.linkCount, 1);
    const LaidLink &k = l.links[0];
    EXPECT_EQ(k.tag, QStringLiteral("Therm Вече+Вече"));
    EXPECT_EQ(k.caption, QStringLiteral("народное вече")) << "the trailing blank is dropped";
    // Seven characters, the first word and its blank, come before the link: 7 * 100.
    EXPECT_EQ(k.x, 700);
    EXPECT_EQ(k.line, 0);
    // The blank before the closing tag is dropped from the label but is still a dot in the text,
    // so the width counts 13 + 1 characters.
    EXPECT_EQ(k.width, 1400) << "the width of the dotted caption";
}

TEST(LinkedLayout, TheUsersLevelDecidesWhichLinksAreActive)
{
    const QString text = QStringLiteral("<a1A>one</a> <a2B>two</a> <a C>three</a>");
    struct Case {
        const char *level;
        bool all;
        int active;
    };
    // A level activates the links numbered up to it, and the link without a number joins at level
    // 3. Level 9 activates none, so the rule is not a plain "at least" comparison.
    const Case cases[] = {{"1", false, 1}, {"2", false, 2}, {"3", false, 3}, {"1", true, 3}, {"9", false, 0}};
    for (const Case &c : cases) {
        LinkedLayoutParams p = readingWindow();
        p.userLevel = QString::fromLatin1(c.level);
        p.showAllLinks = c.all;
        EXPECT_EQ(layOut(text, p).linkCount, c.active) << c.level << c.all;
    }
}

TEST(LinkedLayout, ALinkThatDoesNotFitMovesWholeToTheNextLine)
{
    for (const LinkedLayoutParams &p : {readingWindow(), documentPage()}) {
        // The 22 letters and the blank end at 2300; the dotted link adds 12 characters and would
        // end at 3500, past 3000, under either wrap rule.
        const LinkedLayout l = layOut(QString(22, u'a') + QStringLiteral(" <a1Doc x>один два три</a> конец"), p);
        ASSERT_EQ(l.linkCount, 1);
        EXPECT_EQ(l.links[0].line, 1);
        EXPECT_EQ(l.links[0].x, 0) << "the label starts at the left edge";
        EXPECT_EQ(l.links[0].y, 240);
        ASSERT_GE(l.lines.size(), 2u);
        EXPECT_TRUE(l.lines[1].startsWith(QStringLiteral("один.два.три")));
    }
}

TEST(LinkedLayout, OnlyTheFirstNMinusOneLinksAreActiveAndTheTextStillShowsTheRest)
{
    QString text;
    // One arg() call fills both %1 marks, so the tag and the text carry the same number. Each link
    // is its own paragraph, which makes line index 60 the 61st link.
    for (int i = 1; i <= 61; ++i)
        text += QStringLiteral("<a1Doc %1>ссылка %1</a>\r").arg(i);
    const LinkedLayout l = layOut(text, documentPage());
    EXPECT_EQ(l.linkCount, 60);
    ASSERT_EQ(l.links.size(), 61u);
    EXPECT_EQ(l.links[59].tag, QStringLiteral("Doc 60"));
    EXPECT_EQ(l.links[60].tag, QStringLiteral("Doc 61")) << "the label that is never shown";
    EXPECT_EQ(l.lines[60], QStringLiteral("ссылка.61")) << "the 61st link's text is still on the page";
}

TEST(LinkedLayout, DocumentPagesCutAPlainWordWiderThanThePageInsteadOfLosingIt)
{
    // On a page a piece must end below 3000, so 29 characters fit and a 30th would touch the edge.
    // The 70 letters become 29 + 29 + 12, and the next word follows the last piece on its line.
    const LinkedLayout l = layOut(QString(70, u'x') + QStringLiteral(" end"), documentPage());
    ASSERT_EQ(l.lines.size(), 3u);
    EXPECT_EQ(l.lines[0], QString(29, u'x')) << "the line with the piece stays below the page width";
    EXPECT_EQ(l.lines[1], QString(29, u'x'));
    EXPECT_EQ(l.lines[2], QString(12, u'x') + QStringLiteral(" end"));
}

TEST(LinkedLayout, APieceOfALongWordIsAsLongAsFitsAtAnyLength)
{
    // Lengths around the doubling steps, each cut checked against a plain count.
    for (int length : {30, 31, 58, 59, 64, 65, 127, 128, 129, 1000, 4097}) {
        const LinkedLayout l = layOut(QString(length, u'x'), documentPage());
        QString joined;
        for (size_t i = 0; i < l.lines.size(); ++i) {
            const bool last = i + 1 == l.lines.size();
            // Taking 1 off before the remainder and adding it back gives a full last line of 29
            // for length 58, where a plain remainder would give 0; length 59 leaves 1.
            EXPECT_EQ(l.lines[i].size(), last ? (length - 1) % 29 + 1 : 29) << length << " line " << i;
            joined += l.lines[i];
        }
        // The joined pieces must equal the input, so no letter is lost or repeated at a cut.
        EXPECT_EQ(joined, QString(length, u'x')) << length;
    }
}

TEST(LinkedLayout, AReadingWindowMayKeepAWordThatPassesTheEdgeByItsTolerance)
{
    LinkedLayoutParams p = readingWindow();
    p.width = 2992; // the word ends 8 twips (half a pixel) past the edge
    const QString text = QString(20, u'a') + u' ' + QString(9, u'b');
    EXPECT_EQ(layOut(text, p).lines.size(), 2u) << "without tolerance it wraps";
    p.edgeTolerance = 7.5;
    EXPECT_EQ(layOut(text, p).lines.size(), 2u) << "more than the tolerance";
    // The tolerance is inclusive: an overshoot of 8 wraps at 7.5 and stays at 8.
    p.edgeTolerance = 8;
    EXPECT_EQ(layOut(text, p).lines.size(), 1u) << "half a pixel or less stays";
}

TEST(LinkedLayout, MalformedMarkupIsShownAsTextAndNeverFails)
{
    const QString broken[] = {
        QStringLiteral("<a"),
        QStringLiteral("<a>"),
        QStringLiteral("<a1"),
        QStringLiteral("<a1x"),
        QStringLiteral("<a1x>без конца"),
        QStringLiteral("<a1x></a>"),
        QStringLiteral("</a><a1x>"),
        QStringLiteral("<a1x</a>y>"),
        QStringLiteral("<a1x><a1y>z</a></a>"),
        QStringLiteral("a<a1x>b</a>"),
        QStringLiteral("<a1x>") + QString(100, u'w') + QStringLiteral("</a>"),
    };
    for (const QString &t : broken) {
        for (const LinkedLayoutParams &p : {readingWindow(), documentPage()}) {
            const LinkedLayout l = layOut(t, p);
            // The bound is loose on purpose, since one list serves both kinds of layout; what
            // matters is that some text remains visible.
            EXPECT_LE(l.linkCount, 1) << t.toStdString();
            EXPECT_FALSE(l.lines.empty()) << t.toStdString();
        }
    }
    // A document page shows a tag without its end as a word of its own.
    const LinkedLayout l = layOut(QStringLiteral("<a1x>без конца"), documentPage());
    EXPECT_EQ(l.lines[0], QStringLiteral("<a1x>без конца"));
    EXPECT_EQ(l.linkCount, 0);
}

} // namespace
