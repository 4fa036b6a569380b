/*
 * Checks the printer by its own answers and by the PDF it leaves. Tests print text and compare the
 * page number, pen position and failure state while the document is open, then close it with
 * EndDoc or KillDoc. Finished files are read back through pdfPages for the text and wordPosition
 * for the place on the page. The folder settings live outside the printer object, so whatever a
 * test changes must be put back for the next one.
 */
#include "platform/print/printer.h"
#include "platform/runtime/modules.h"
#include "tests/tools/testenv.h"

#include <QDir>
#include <QFileInfo>
#include <QPointF>
#include <QProcess>
#include <QRegularExpression>

namespace {

using testenv::pdfPages;

// The top left corner, in points, of the first word `word` on the PDF's pages.
QPointF wordPosition(const QString &file, const QString &word)
{
    QProcess p;
    // With -bbox the tool lists one element per word with its box in points, and the final dash
    // sends this to standard output. The word looked for must therefore hold no spaces.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")});
    p.waitForFinished(20000);
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    const QRegularExpression re(QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>")
                                + QRegularExpression::escape(word) + QStringLiteral("</word>"));
    const auto m = re.match(html);
    // (-1, -1) lies off the page, so a missing word, or a tool that did not run, fails the
    // position checks.
    return m.hasMatch() ? QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QPointF(-1, -1);
}

class PrinterTest : public testenv::Test {
protected:
    void SetUp() override
    {
        plat::setPrintFolder(env.folder(QStringLiteral("work")));
        plat::setPrintToPdfOnly(true);
        // A fixed-width font lets the tests work out text widths by multiplication.
        printer.FontName = QStringLiteral("Liberation Mono");
        printer.FontSize = 12;
    }
    void TearDown() override { plat::setPrintFolder(QString()); }
    plat::Printer printer;
};

// Without the print module (a copy of the program that lost it) a document fails and
// nothing is written; the page is still measured, and the user is told once.
TEST_F(PrinterTest, WithoutThePrintModuleEveryDocumentFailsAndTheUserIsToldOnce)
{
    plat::setModuleFolder(env.folder(QStringLiteral("lib")));
    for (int document = 0; document < 2; ++document) {
        printer.Print(QStringLiteral("строка"));
        EXPECT_TRUE(printer.Failed());
        EXPECT_TRUE(printer.OutputFile().isEmpty());
        EXPECT_GT(printer.ScaleWidth(), 0);
        printer.EndDoc();
        EXPECT_TRUE(plat::lastPrintFile().isEmpty());
        EXPECT_FALSE(printer.Failed()) << "the next document tries again";
    }
    plat::setModuleFolder(QString());
    EXPECT_EQ(QDir(env.folder(QStringLiteral("work"))).entryList(QDir::Files), QStringList());
    // Two documents failed but one message is recorded; the assertion also guards the index below.
    ASSERT_EQ(env.answers.records().size(), 1u);
    EXPECT_TRUE(env.answers.records()[0].request.text.startsWith(
        QStringLiteral("Не удалось загрузить модуль libkronavia_print.so, нужный для печати:\n")))
        << env.answers.records()[0].request.text.toStdString();
}

TEST_F(PrinterTest, TwoPagesGoToAPdfInThePrintFolder)
{
    printer.Print(QStringLiteral("Первая страница"));
    printer.Print(QStringLiteral("строка два"));
    EXPECT_EQ(printer.Page(), 1);
    printer.NewPage();
    EXPECT_EQ(printer.Page(), 2);
    EXPECT_EQ(printer.CurrentY, 0);
    printer.Print(QStringLiteral("Вторая страница"));
    // The name is taken while the document is open, because EndDoc makes the printer ready for
    // another one.
    const QString file = printer.OutputFile();
    printer.EndDoc();

    EXPECT_EQ(plat::lastPrintFile(), file);
    EXPECT_EQ(QFileInfo(file).absolutePath(), QDir(env.folder(QStringLiteral("work"))).absolutePath());
    EXPECT_EQ(QFileInfo(file).fileName(), QStringLiteral("print-20260115-100000.pdf"));
    const QStringList pages = pdfPages(file);
    ASSERT_EQ(pages.size(), 2);
    EXPECT_EQ(pages[0].split('\n')[0].trimmed(), QStringLiteral("Первая страница"));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("строка два")));
    EXPECT_EQ(pages[1].trimmed(), QStringLiteral("Вторая страница"));
    // After EndDoc the next document starts afresh, in a file of its own.
    EXPECT_EQ(printer.Page(), 1);
    printer.Print(QStringLiteral("x"));
    EXPECT_NE(printer.OutputFile(), file);
    printer.EndDoc();
}

TEST_F(PrinterTest, PositionsAndSizesAreTwips)
{
    EXPECT_EQ(printer.Width(), 595 * 20); // A4 in whole points
    EXPECT_EQ(printer.Height(), 842 * 20);
    // Two margins of 360 twips each: 11900 - 720 = 11180.
    EXPECT_NEAR(printer.ScaleWidth(), printer.Width() - 720, 2); // quarter-inch margins
    // Liberation Mono advances 0.6 em: 7.2 points = 144 twips at 12 points.
    EXPECT_NEAR(printer.TextWidth(QStringLiteral("W")), 144, 1);
    // The widest line decides, so four letters give 576 twips and the fifth, on its own line, adds
    // nothing.
    EXPECT_NEAR(printer.TextWidth(QStringLiteral("WWWW\r\nW")), 4 * printer.TextWidth(QStringLiteral("W")), 0.01);
    const double line = printer.TextHeight(QStringLiteral("W"));
    EXPECT_GT(line, 12 * 20);
    EXPECT_NEAR(printer.TextHeight(QStringLiteral("a\r\nb\nc")), 3 * line, 0.01);

    printer.CurrentX = 2880;
    printer.CurrentY = 1440;
    printer.PrintPart(QStringLiteral("Alpha "));
    // The trailing space counts: six characters of 144 twips move the pen from 2880 to 3744, on
    // the same line.
    EXPECT_NEAR(printer.CurrentX, 2880 + 6 * 144, 1);
    EXPECT_EQ(printer.CurrentY, 1440);
    printer.Print(QStringLiteral("Beta"));
    EXPECT_EQ(printer.CurrentX, 0);
    EXPECT_NEAR(printer.CurrentY, 1440 + line, 0.01);
    printer.FontSize = 24; // a bigger font takes a taller line
    printer.Print(QStringLiteral("Gamma"));
    // One line at 12 points plus one at 24, which is twice as tall, makes three small lines.
    EXPECT_NEAR(printer.CurrentY, 1440 + 3 * line, 1);
    printer.EndDoc();

    const QString file = plat::lastPrintFile();
    // Printable area starts 18 points (a quarter inch) from the page's edge.
    const QPointF alpha = wordPosition(file, QStringLiteral("Alpha"));
    // 2880 twips are 144 points, and the pen's 1440 are 72; the margin is added because the pen
    // counts from the printable area.
    EXPECT_NEAR(alpha.x(), 18 + 144, 1.5);
    EXPECT_NEAR(alpha.y(), 18 + 72, 3);
    const QPointF beta = wordPosition(file, QStringLiteral("Beta"));
    EXPECT_NEAR(beta.x(), 18 + 144 + 6 * 7.2, 1.5);
    const QPointF gamma = wordPosition(file, QStringLiteral("Gamma"));
    EXPECT_NEAR(gamma.x(), 18, 1.5);
    EXPECT_NEAR(gamma.y(), 18 + 72 + line / 20, 3);
}

TEST_F(PrinterTest, ALineBelowThePageGoesOntoANewPage)
{
    printer.Print(QStringLiteral("top"));
    // Only half a line is left above the bottom, so the next text cannot fit.
    printer.CurrentY = printer.ScaleHeight() - printer.TextHeight(QStringLiteral("W")) / 2;
    printer.CurrentX = 500;
    printer.PrintPart(QStringLiteral("bottom"));
    EXPECT_EQ(printer.Page(), 2);
    // The automatic page break resets only the height: the text still starts at 500 and ends at
    // 500 + 864 = 1364.
    EXPECT_NEAR(printer.CurrentX, 500 + 6 * 144, 1);
    EXPECT_EQ(printer.CurrentY, 0);
    printer.EndDoc();
    const QStringList pages = pdfPages(plat::lastPrintFile());
    ASSERT_EQ(pages.size(), 2);
    EXPECT_EQ(pages[1].trimmed(), QStringLiteral("bottom"));
}

TEST_F(PrinterTest, AnUnwritablePrintFolderDropsTheDocumentWithoutACrash)
{
    env.writeFile(QStringLiteral("blocker"), "x");
    // A folder cannot be made beneath a regular file, whatever rights the user has.
    plat::setPrintFolder(env.root() + QStringLiteral("/blocker/sub"));
    printer.Print(QStringLiteral("lost"));
    printer.NewPage();
    printer.Print(QStringLiteral("lost too"));
    EXPECT_TRUE(printer.Failed());
    EXPECT_TRUE(printer.OutputFile().isEmpty());
    printer.EndDoc();
    EXPECT_TRUE(plat::lastPrintFile().isEmpty());
    EXPECT_FALSE(printer.Failed());
}

TEST_F(PrinterTest, KillDocLeavesNoFile)
{
    printer.Print(QStringLiteral("draft"));
    const QString file = printer.OutputFile();
    // An empty name would let the check for a missing file pass without proving anything.
    ASSERT_FALSE(file.isEmpty());
    printer.KillDoc();
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_TRUE(plat::lastPrintFile().isEmpty());
}

} // namespace
