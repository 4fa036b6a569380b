/*
 * Prints through the shared printer into PDF files and reads the text back to check the page
 * header. PrintPageHeader raises the caller's page counter, prints the course title with the page
 * number and then the section with the date, and leaves font and position ready for the body. The
 * tests therefore call it at the start of a page, print body lines after it and close the document
 * with EndDoc before reading the file.
 */
#include "platform/print/printer.h"
#include "shell/pageheader.h"
#include "shell/state.h"
#include "shell/writable_state.h"
#include "tests/tools/testenv.h"

#include <QProcess>
#include <QStringList>

using namespace shell;

namespace {

using testenv::pdfPages;

QStringList nonEmptyLines(const QString &page)
{
    QStringList lines;
    // Runs of blanks shrink to one, so texts printed far apart on a line compare as "Кронавия.
    // Тарвион Стр. 1" whatever the gap between them.
    for (const QString &line : page.split(QChar('\n')))
        if (!line.trimmed().isEmpty())
            lines << line.simplified();
    return lines;
}

class PageHeader : public testenv::Test {
protected:
    void SetUp() override
    {
        plat::setPrintFolder(env.folder(QStringLiteral("work")));
        plat::setPrintToPdfOnly(true);
        shell::writableState().CourseTitle = QStringLiteral("Кронавия. Тарвион");
        shell::writableState().FontCourier = QStringLiteral("Liberation Mono");
        shell::writableState().FontTimes = QStringLiteral("Liberation Serif");
    }
    void TearDown() override
    {
        // The printer is shared by the tests, so a document still open here would run on into the
        // next one.
        plat::printer().KillDoc();
        plat::setPrintFolder(QString());
    }
};

TEST_F(PageHeader, CountsThePageAndLeavesTheBodyFontAndMargin)
{
    const struct {
        int16_t before;
        QString section;
        QString firstLine;
        QString secondLine;
    } cases[] = {
        {0, QStringLiteral("§ 3. Реформы"), QStringLiteral("Кронавия. Тарвион Стр. 1"),
         QStringLiteral("§ 3. Реформы 15.01.2026")},
        {9, QString(), QStringLiteral("Кронавия. Тарвион Стр. 10"), QStringLiteral("15.01.2026")},
    };
    for (const auto &c : cases) {
        plat::Printer &p = plat::printer();
        p.FontBold = true; // left as the caller had it
        int16_t counter = c.before;
        PrintPageHeader(counter, c.section);
        // The counter is raised before it is printed: a caller that passes 9 gets "Стр. 10" on the
        // page and 10 back.
        EXPECT_EQ(counter, c.before + 1);
        EXPECT_EQ(p.FontName, QStringLiteral("Liberation Serif"));
        EXPECT_EQ(p.FontSize, 13);
        EXPECT_TRUE(p.FontBold);
        // Measured after the header, when the 13 point body font is in force; the margin is three
        // line heights of that font.
        EXPECT_DOUBLE_EQ(p.CurrentX, 3 * p.TextHeight(QStringLiteral("W")));
        EXPECT_DOUBLE_EQ(p.CurrentX, BodyMargin());
        p.FontBold = false;
        p.Print(QStringLiteral("Тело"));
        p.EndDoc();
        const QStringList pages = pdfPages(plat::lastPrintFile());
        ASSERT_EQ(pages.size(), 1);
        const QStringList lines = nonEmptyLines(pages[0]);
        // Two header lines and the body line; with an empty section the second line still stands,
        // holding the date alone.
        ASSERT_EQ(lines.size(), 3);
        EXPECT_EQ(lines[0], c.firstLine);
        EXPECT_EQ(lines[1], c.secondLine);
        EXPECT_EQ(lines[2], QStringLiteral("Тело"));
    }
}

TEST_F(PageHeader, EveryPageOfATwoPagePrintoutStartsWithTheHeader)
{
    plat::Printer &p = plat::printer();
    int16_t pages = 0;
    const QString section = QStringLiteral("Глава 1. Начало");
    PrintPageHeader(pages, section);
    // Body lines until the page is full, the way the printing callers go.
    int line = 0;
    while (pages < 2 || line % 10 != 0) {
        p.Print(QStringLiteral("Строка %1 текста параграфа").arg(++line));
        p.CurrentX = BodyMargin();
        // Asks whether one more line still fits. The header printed on the new page raises the
        // counter to 2, which lets the loop end.
        if (p.CurrentY + p.TextHeight(QStringLiteral("W")) > p.ScaleHeight()) {
            p.NewPage();
            PrintPageHeader(pages, section);
        }
    }
    p.EndDoc();

    const QStringList text = pdfPages(plat::lastPrintFile());
    ASSERT_EQ(text.size(), 2);
    for (int i = 0; i < 2; ++i) {
        const QStringList lines = nonEmptyLines(text[i]);
        ASSERT_GE(lines.size(), 3);
        EXPECT_EQ(lines[0], QStringLiteral("Кронавия. Тарвион Стр. %1").arg(i + 1));
        EXPECT_EQ(lines[1], QStringLiteral("Глава 1. Начало 15.01.2026"));
        EXPECT_TRUE(lines[2].startsWith(QStringLiteral("Строка "))) << lines[2].toStdString();
    }
    // The last line printed is the last on page two, so the text did not stop short.
    EXPECT_EQ(nonEmptyLines(text[1]).last(), QStringLiteral("Строка %1 текста параграфа").arg(line));
}

TEST_F(PageHeader, ALongSectionTextPushesTheDateOntoALineOfItsOwn)
{
    int16_t counter = 0;
    // Three times 31 characters, less the final blank, gives 92. The trim matters because
    // nonEmptyLines drops that blank from the printed line too.
    const QString section = QStringLiteral("Очень длинное название раздела ").repeated(3).trimmed();
    PrintPageHeader(counter, section);
    plat::printer().EndDoc();
    // If no page was printed, value(0) gives an empty string and the size check below fails
    // instead of an index running out of range.
    const QStringList lines = nonEmptyLines(pdfPages(plat::lastPrintFile()).value(0));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[1], section);
    EXPECT_EQ(lines[2], QStringLiteral("15.01.2026"));
}

} // namespace
