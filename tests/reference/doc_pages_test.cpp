// The document file and the open book without widgets: the target, the choice of
// documents by number, the number list, the spreads and the text that printing sends.
#include "reference/doc_pages.h"
#include "tests/reference/reference_helpers.h"

using namespace reference;

namespace {

// The numbers are uneven on purpose for the cases below: 4 is missing, one has a leading zero, one
// ends in a period, and a line before the first header belongs to no document.
const QStringList kFile = {
    QStringLiteral("Документы к параграфу"),
    QStringLiteral("ДОКУМЕНТ 1"),
    QStringLiteral("Первый <a1Pers Пётр>Пётр Первый</a> текст"),
    QStringLiteral("Документ 2"), // the word's capital alone counts too
    QStringLiteral("Второй"),
    QStringLiteral("ДОКУМЕНТ 03"),
    QStringLiteral("Третий"),
    QStringLiteral("ДОКУМЕНТ 5."),
    QStringLiteral("Пятый"),
    QStringLiteral("ДОКУМЕНТ 10"),
    QStringLiteral("Десятый"),
};

TEST(DocPages, TheTargetSplitsAtTheFirstCommaAfterTheTooltipIsCut)
{
    struct Case {
        const char *tag, *file, *filter;
    };
    // In the third case the comma stands after "~~", so it goes with the tooltip and the filter
    // stays empty. Splitting first would have taken "b" for a number. A filter gets a ";" in front
    // but none behind, so ";3" stays open at its end.
    const Case cases[] = {
        {"\\P12\\Doc.txt,3~~x", "\\P12\\Doc.txt", ";3"},
        {"\\P12\\Doc.txt,3;5;", "\\P12\\Doc.txt", ";3;5;"},
        {"\\P12\\Doc.txt~~a,b", "\\P12\\Doc.txt", ""},
        {"\\P1\\D.txt", "\\P1\\D.txt", ""},
    };
    for (const Case &c : cases) {
        const DocTarget t = ReadDocTarget(QString::fromUtf8(c.tag));
        EXPECT_EQ(t.file, QString::fromUtf8(c.file)) << c.tag;
        EXPECT_EQ(t.filter, QString::fromUtf8(c.filter)) << c.tag;
    }
}

TEST(DocPages, TheFilterChoosesDocumentsByNumberAndFillsTheList)
{
    struct Case {
        const char *filter;
        QStringList taken;
        const char *listDoc;
    };
    // A document is taken when its number stands between two ";" in the filter. So ";10;" does not
    // take document 1, and ";1;5" takes 1 but not 5. The list is the filter without its first and
    // last characters, which is how ";1;5" leaves "1;". An empty filter takes the whole file and
    // builds the list from the headers, with "03" as 3 and "5." as 5.
    const Case cases[] = {
        {";3;5;", {"Документы к параграфу", "ДОКУМЕНТ 03", "Третий", "ДОКУМЕНТ 5.", "Пятый"}, "3;5"},
        {"", kFile, "1;2;3;5;10"},
        {";10;", {"Документы к параграфу", "ДОКУМЕНТ 10", "Десятый"}, "10"},
        {";1;5", {"Документы к параграфу", "ДОКУМЕНТ 1", "Первый <a1Pers Пётр>Пётр Первый</a> текст"}, "1;"},
        {";x;", {"Документы к параграфу"}, "x"},
    };
    for (const Case &c : cases) {
        const DocSelection s = SelectDocuments(kFile, QString::fromUtf8(c.filter));
        EXPECT_EQ(s.text, c.taken.join(u'\r') + u'\r') << c.filter;
        EXPECT_EQ(s.listDoc, QString::fromUtf8(c.listDoc)) << c.filter;
    }
    // Documents 1, 2 and 10 give the list 1;2;10.
    const QStringList three = {QStringLiteral("ДОКУМЕНТ 1"), QStringLiteral("ДОКУМЕНТ 2"),
                               QStringLiteral("ДОКУМЕНТ 10")};
    EXPECT_EQ(SelectDocuments(three, QString()).listDoc, QStringLiteral("1;2;10"));
}

TEST(DocPages, PrintingTakesTheListedDocumentsWithoutMarkupAndNothingBeforeTheFirst)
{
    // The list needs no ";" around its numbers, and "3" finds the header written "03". Unlike an
    // empty filter, an empty list prints nothing.
    EXPECT_EQ(DocumentsToPrint(kFile, QStringLiteral("3;5")),
              QStringLiteral("ДОКУМЕНТ 03\rТретий\rДОКУМЕНТ 5.\rПятый\r"));
    EXPECT_EQ(DocumentsToPrint(kFile, QStringLiteral("1")), QStringLiteral("ДОКУМЕНТ 1\rПервый Пётр Первый текст\r"));
    EXPECT_EQ(DocumentsToPrint(kFile, QString()), QString());
    EXPECT_EQ(DocumentsToPrint(kFile, QStringLiteral("что-то")), QString());
    EXPECT_EQ(DocumentPrintHeader(QStringLiteral("\\P12\\Doc.txt")), QStringLiteral(" Документы к §12"));
    // The folder name carries the paragraph number; a folder without one gives 0.
    EXPECT_EQ(DocumentPrintHeader(QStringLiteral("\\ini\\Doc.txt")), QStringLiteral(" Документы к §0"));
}

TEST(DocPages, SpreadsEndAtTheLastPageThatHoldsText)
{
    struct Case {
        int lines, perPage, lastSpread;
    };
    // A spread is two pages, so the last one is (lines - 1) / (2 * lines a page), and 0 for an
    // empty book. With 28 a page, 56 lines fill spread 0 exactly and the 57th opens spread 1.
    const Case cases[] = {{0, 28, 0}, {45, 28, 0}, {56, 28, 0}, {57, 28, 1}, {112, 28, 1}, {113, 28, 2}, {45, 20, 1}};
    for (const Case &c : cases) {
        DocBook book;
        book.lines.assign(static_cast<size_t>(c.lines), QStringLiteral("x"));
        book.linesPerPage = c.perPage;
        EXPECT_EQ(book.lastSpread(), c.lastSpread) << c.lines << " lines, " << c.perPage << " a page";
    }
    DocBook book;
    // The blanks at the end of the lines must be gone from the page text. Spread 0 holds 1 to 28
    // on the left and 29 to 56 on the right, which leaves four lines for the next left page and
    // none for its right one.
    for (int i = 1; i <= 60; ++i)
        book.lines.push_back(QString::number(i) + QStringLiteral("  "));
    book.linesPerPage = 28;
    EXPECT_TRUE(book.pageText(0, false, QStringLiteral("\r")).startsWith(QStringLiteral("1\r2\r")));
    EXPECT_TRUE(book.pageText(0, true, QStringLiteral("\r\n")).startsWith(QStringLiteral("29\r\n30\r\n")));
    EXPECT_EQ(book.pageText(1, false, QStringLiteral("\r")), QStringLiteral("57\r58\r59\r60\r"));
    EXPECT_EQ(book.pageText(1, true, QStringLiteral("\r")), QString());
}

TEST(DocPages, ALinkStandsOnTheSpreadAndPageOfItsLine)
{
    struct Case {
        int line, spread;
        bool shown, right;
        int row;
    };
    const Case cases[] = {
        {0, 0, true, false, 0},   {27, 0, true, false, 27}, {28, 0, true, true, 0}, {55, 0, true, true, 27},
        {56, 0, false, false, 0}, {56, 1, true, false, 0},  {85, 1, true, true, 1}, {0, 1, false, false, 0},
    };
    for (const Case &c : cases) {
        const auto at = PlaceOnSpread(c.line, c.spread, 28);
        ASSERT_EQ(at.has_value(), c.shown) << c.line << " on " << c.spread;
        if (at) {
            EXPECT_EQ(at->right, c.right) << c.line;
            EXPECT_EQ(at->row, c.row) << c.line;
        }
    }
}

class DocFileTest : public reftest::ReferenceTest {};

TEST_F(DocFileTest, TheFileIsReadThroughTheConditionalReaderAndAMissingOneGivesNothing)
{
    // Stored in lower case and asked for with backslashes and a capital: the path still has to be
    // found.
    env.writeText(QStringLiteral("course/P12/doc.txt"), QStringLiteral("ДОКУМЕНТ 1\nтекст\n"));
    const auto lines = ReadDocumentFile(QStringLiteral("\\P12\\Doc.txt"));
    ASSERT_TRUE(lines.has_value());
    EXPECT_EQ(lines->first(), QStringLiteral("ДОКУМЕНТ 1"));
    EXPECT_EQ(lines->at(1), QStringLiteral("текст"));
    EXPECT_FALSE(ReadDocumentFile(QStringLiteral("\\P12\\none.txt")).has_value());
}

} // namespace
