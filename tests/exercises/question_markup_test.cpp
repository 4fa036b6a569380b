#include "exercises/question_markup.h"

#include <gtest/gtest.h>

using namespace exercises;

namespace {

// Every character 100 twips wide, lines 300 twips apart; the label at (1000, 2000), 5000 wide.
const MarkupMetrics kFixed{[](const QString &t) { return 100.0 * static_cast<double>(t.size()); }, 300};

MarkupLayout lay(const QString &text, double width = 5000)
{
    return LayoutQuestionMarkup(text, 1000, 2000, width, 0, 15, kFixed);
}

TEST(QuestionMarkup, BlanksBecomeDotsUnderABox)
{
    EXPECT_EQ(BlankDots(QStringLiteral("слово,слова")), 11);
    EXPECT_EQ(BlankDots(QStringLiteral("abcd")), 9);
    EXPECT_EQ(BlankDots(QStringLiteral(",x,y")), 9);

    const MarkupLayout m = lay(QStringLiteral("Это <a>слово,слова</a>. Да"));
    EXPECT_EQ(m.display, QStringLiteral("Это ...........  Да\r").replace(QStringLiteral("  "), QStringLiteral(". ")));
    ASSERT_EQ(m.blanks.size(), 1u);
    EXPECT_EQ(m.blanks[0].tag, u"слово,слова");
    EXPECT_EQ(m.blanks[0].left, 1000 + 400 - 15); // after "Это "
    EXPECT_EQ(m.blanks[0].top, 2000);
    EXPECT_EQ(m.blanks[0].width, 1100 + 15);
}

TEST(QuestionMarkup, LinksShowTheirCaptionAsOneWord)
{
    const MarkupLayout m = lay(QStringLiteral("См. <a1 Pers 3>князь Игорь </a>и далее"), 1500);
    ASSERT_EQ(m.links.size(), 1u);
    EXPECT_EQ(m.links[0].tag, u" Pers 3");         // from the fourth character on, as written
    EXPECT_EQ(m.links[0].caption, u"князь Игорь"); // the trailing blank dropped from the label
    EXPECT_EQ(m.links[0].width, 1200);             // but counted in its width
    EXPECT_EQ(m.links[0].top, 2300);               // wider than the rest of the line: wrapped whole
    EXPECT_TRUE(m.display.contains(QStringLiteral("князь.Игорь.")));
}

TEST(QuestionMarkup, EdgesOfTheMarkup)
{
    EXPECT_TRUE(lay(QStringLiteral("(<a>x</a>)")).blanks.empty()); // not at a word's start
    EXPECT_EQ(lay(QStringLiteral("a\r\rb <a>x</a>")).blanks.at(0).top, 2000 + 600);

    QString many, links;
    for (int i = 1; i <= 13; ++i)
        many += QStringLiteral("<a>w%1</a> ").arg(i);
    for (int i = 1; i <= 11; ++i)
        links += QStringLiteral("<a1 Pers %1>p%1</a> ").arg(i);
    const MarkupLayout blanks = lay(many, 100000), linked = lay(links, 100000);
    EXPECT_EQ(blanks.blanks.size(), 12u);
    EXPECT_EQ(blanks.overflowTag, u"w13");
    EXPECT_EQ(linked.links.size(), 10u);
    EXPECT_TRUE(linked.display.contains(QStringLiteral("p11")));
}

} // namespace
