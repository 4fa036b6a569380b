// The link markup as each reader of it takes it: the level filter, whole links, and
// broken markup ("<a>x", "<a1x</a>y>", an "<a" that never closes) in every reader.
#include "shell/link_markup.h"
#include "shell/textutil.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace shell;

namespace {

using links::LinkReaderRules;

// The words a page layout cuts from a text, links shown as "[tag|caption]" before the word.
QStringList pageWords(QString text, const LinkReaderRules &rules, const QString &level = QStringLiteral("3"),
                      bool all = false)
{
    QStringList out;
    while (!text.isEmpty()) {
        const links::PageWord w = links::takePageWord(text, rules, level, all);
        QString shown = w.word;
        if (w.isLink)
            shown = QStringLiteral("[%1|%2]").arg(w.tag, w.caption) + shown;
        if (w.isFillIn)
            shown = QStringLiteral("{%1}").arg(w.caption) + shown;
        out << shown;
    }
    return out;
}

TEST(LinkMarkup, LevelFilterByLinkLevelUserLevelAndShowAllLinks)
{
    // Rows: the link's level character; columns: the user's level 1, 2, 3.
    struct Row {
        QChar link;
        bool active[3];
    };
    const Row rows[] = {
        {u'1', {true, true, true}},
        {u'2', {false, true, true}},
        {u'3', {false, false, true}},
        {u' ', {false, false, true}},
    };
    for (const Row &r : rows) {
        for (int level = 1; level <= 3; ++level) {
            const QString user = QString::number(level);
            for (bool all : {false, true}) {
                SCOPED_TRACE(QStringLiteral("link '%1' user %2 all %3").arg(r.link).arg(level).arg(all).toStdString());
                const bool want = all || r.active[level - 1];
                EXPECT_EQ(links::isLinkActive(r.link, user, all), want);
                // Every filtering page reader applies it the same way ...
                for (const LinkReaderRules &rules :
                     {links::kDocumentReader, links::kChronologyReader, links::kLinkedTextReader}) {
                    QString text = QStringLiteral("<a") + r.link + QStringLiteral("Pers 7>Пётр I</a> и");
                    const links::PageWord w = links::takePageWord(text, rules, user, all);
                    EXPECT_EQ(w.isLink, want);
                    EXPECT_EQ(w.word.startsWith(QStringLiteral("Пётр.I")), want) << w.word.toStdString();
                }
                // ... and captions and questions apply none.
                EXPECT_EQ(links::readCaptionLink(QStringLiteral("<a") + r.link + QStringLiteral("Pic9 x>см.</a>")).tag,
                          QStringLiteral("Pic9 x"));
                QString q = QStringLiteral("<a") + r.link + QStringLiteral("Doc 1>указ</a>");
                EXPECT_TRUE(links::takePageWord(q, links::kQuestionReader, user, all).isLink);
            }
        }
    }
}

TEST(LinkMarkup, CaptionsTakeOnlyALinkThatBeginsTheText)
{
    struct Case {
        const char *text;
        const char *shown;
        const char *tag;
    };
    const Case cases[] = {
        {"<a1 Pic9 \\x.pic : Pic8 \\y.pic>Карта</a> России", "Карта России", " Pic9 \\x.pic : Pic8 \\y.pic"},
        {"<a Call \\P1>Далее</a>", "Далее", "Call \\P1"},
        {"См. <a1 Pers 1>Пётр</a>", "См. <a1 Pers 1>Пётр</a>", ""}, // text before the link
        {"<a1 Pers 1>Пётр", "<a1 Pers 1>Пётр", ""},                 // "</a>" missing: raw markup
        {"<a1>пусто</a>", "пусто", ""},                             // an empty command is a link
        {"", "", ""},
    };
    for (const Case &c : cases) {
        const links::CaptionLink l = links::readCaptionLink(QString::fromUtf8(c.text));
        EXPECT_EQ(l.text, QString::fromUtf8(c.shown)) << c.text;
        EXPECT_EQ(l.tag, QString::fromUtf8(c.tag)) << c.text;
    }
}

TEST(LinkMarkup, PageWordsDifferOnlyAsTheirRulesSay)
{
    const QString text = QStringLiteral("Указ <a1 Doc 3>о единонаследии</a>, 1714");
    EXPECT_EQ(pageWords(text, links::kDocumentReader),
              (QStringList{"Указ ", "[ Doc 3|о единонаследии]о.единонаследии", ", ", "1714"}));
    EXPECT_EQ(pageWords(text, links::kLinkedTextReader),
              (QStringList{"Указ ", "[ Doc 3|о единонаследии]о.единонаследии, ", "1714"}));
    // Inactive: a document keeps the caption as one word with its blanks; other pages
    // take it as plain words.
    EXPECT_EQ(pageWords(QStringLiteral("<a2 Doc 3>о указе</a> x"), links::kDocumentReader, "1"),
              (QStringList{"о указе", " ", "x"}));
    EXPECT_EQ(pageWords(QStringLiteral("<a2 Doc 3>о указе</a> x"), links::kChronologyReader, "1"),
              (QStringList{"о ", "указе ", "x"}));
    // Markup inside a word is no markup.
    EXPECT_EQ(pageWords(QStringLiteral("(<a1 Doc 3>указ</a>)"), links::kLinkedTextReader),
              (QStringList{"(<a1 ", "Doc ", "3>указ</a>)"}));
    // Questions: "<a>answers</a>" is a fill-in box.
    EXPECT_EQ(pageWords(QStringLiteral("<a>дом,изба</a> стоит"), links::kQuestionReader),
              (QStringList{"{дом,изба}дом,изба ", "стоит"}));
}

TEST(LinkMarkup, BrokenMarkupInEveryReader)
{
    struct Case {
        const char *text;
        const char *caption;    // shown by a picture caption (never a link)
        QStringList document;   // words of a document page
        QStringList otherPages; // words of chronology, person, glossary, additional text
        QStringList question;   // words of a question text
        const char *stripped;   // StripLinks
    };
    const Case cases[] = {
        {"<a>x", "<a>x", {"<a>", "x"}, {"<a>x"}, {"<a>x"}, "x"},
        {"<a1x</a>y>", "<a1x</a>y>", {"<a1x</a>", "y>"}, {"<a1x</a>y>"}, {"<a1x</a>y>"}, "y>"},
        {"<a1 Pic x", "<a1 Pic x", {"<a1 Pic x"}, {"<a1 ", "Pic ", "x"}, {"<a1 ", "Pic ", "x"}, "<a1 Pic x"},
        {"<a1 Pic x>подпись",
         "<a1 Pic x>подпись",
         {"<a1 Pic x>", "подпись"},
         {"<a1 ", "Pic ", "x>подпись"},
         {"<a1 ", "Pic ", "x>подпись"},
         "подпись"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text);
        const links::CaptionLink cap = links::readCaptionLink(text);
        EXPECT_EQ(cap.text, QString::fromUtf8(c.caption));
        EXPECT_TRUE(cap.tag.isEmpty());
        EXPECT_EQ(pageWords(text, links::kDocumentReader), c.document);
        EXPECT_EQ(pageWords(text, links::kChronologyReader), c.otherPages);
        EXPECT_EQ(pageWords(text, links::kLinkedTextReader), c.otherPages);
        EXPECT_EQ(pageWords(text, links::kQuestionReader), c.question);
        EXPECT_EQ(StripLinks(text), QString::fromUtf8(c.stripped));
        int lines = 0;
        EXPECT_EQ(links::convertLineBreaks(text, lines), text);
        EXPECT_EQ(lines, 1);
    }
    // The command-line splitter: a tag that closes at once or never protects nothing.
    EXPECT_EQ(links::nextCommandSeparator(QStringLiteral("Text <a>x : Find")), 9);
    EXPECT_EQ(links::nextCommandSeparator(QStringLiteral("Text <a1 x : Find")), 10);
    EXPECT_EQ(links::nextCommandSeparator(QStringLiteral("Text <a1x</a>y : Find")), 14);
    EXPECT_EQ(links::nextCommandSeparator(QStringLiteral("Text <a1 A : B>x</a> : Find")), 20);
    EXPECT_EQ(links::nextCommandSeparator(QStringLiteral("Jorn")), -1);
}

TEST(LinkMarkup, StrippingTakesEachLinksOwnEnd)
{
    struct Case {
        const char *text;
        const char *stripped;
    };
    const Case cases[] = {
        {"a</a> <a1 Pers X>b</a> c", "a</a> b c"},
        {"<a1 A>a</a> и <a1 B>b</a>", "a и b"},
        {"<a1 A>a</a></a>", "a</a>"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(StripLinks(QString::fromUtf8(c.text)), QString::fromUtf8(c.stripped)) << c.text;
}

TEST(LinkMarkup, LineBreaksStayInsideALinkWrittenAfterABlank)
{
    struct Case {
        const char *text;
        const char *out;
        int lines;
    };
    const Case cases[] = {
        {"Москва//Кремль", "Москва\rКремль", 2},
        {"см. <a1 http://www.x.ru>сайт</a>//далее", "см. <a1 http://www.x.ru>сайт</a>\rдалее", 2},
        {"<a1 http://www.x.ru>сайт</a>", "<a1 http:\rwww.x.ru>сайт</a>", 2}, // no blank before "<a"
        {"a//b <a1 http://x>c</a>//d", "a\rb <a1 http://x>c</a>\rd", 3},
        {"////", "\r\r", 3},
        // Two links on a line: the second link's address stays whole.
        {"см. <a1 Pers X>первое</a> и <a1 http://y.ru>второе</a>//",
         "см. <a1 Pers X>первое</a> и <a1 http://y.ru>второе</a>\r", 2},
        {"<a1 Pers X>a</a> <a1 http://y.ru//z>b</a> <a1 http://w>c</a>",
         "<a1 Pers X>a</a> <a1 http://y.ru//z>b</a> <a1 http://w>c</a>", 1},
        // A stray "</a>" before a link does not end it.
        {"x</a> <a1 http://y.ru>b</a>//", "x</a> <a1 http://y.ru>b</a>\r", 2},
    };
    for (const Case &c : cases) {
        int lines = 0;
        EXPECT_EQ(links::convertLineBreaks(QString::fromUtf8(c.text), lines), QString::fromUtf8(c.out)) << c.text;
        EXPECT_EQ(lines, c.lines) << c.text;
    }
}

} // namespace
