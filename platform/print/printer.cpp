/*
 * Prints text and pictures, measured in twips, on the default printer or into a PDF file. The
 * device is made when the page is first measured or drawn on; the document itself begins in
 * ensureDocument(), which names the PDF and scales the painter. Print() and PrintPart() move the
 * CurrentX/CurrentY cursor and break pages through printLine(). EndDoc() and KillDoc() meet in
 * finish(), which closes or discards the document and resets the object for the next one. m_failed
 * keeps a failed document from being begun again until then.
 */
#include "platform/print/printer.h"

#include "platform/state/program_state.h"

#include "platform/files/paths.h"
#include "platform/print/print_device.h"
#include "platform/runtime/messages.h"
#include "platform/runtime/modules.h"
#include "platform/runtime/runtime.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>

namespace plat {

namespace {

constexpr double kTwipsPerInch = 1440;
constexpr double kTwipsPerPoint = 20;

// Where printouts go and the last one made: a part of the program state, so a fresh
// program (every test) starts without an earlier run's folder or file.
struct PrintState {
    QString folder;
    bool pdfOnly = false;
    bool noPrinter = false;
    QString lastFile;
};
PrintState &printState() { return program().part<PrintState>(); }

QStringList splitLines(const QString &text)
{
    // "\r\n" stands first so that it counts as one break: "a\r\nb" gives two lines, not three.
    // Empty text gives one empty line.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    return text.split(breaks);
}

// A file name no earlier printout has taken: print-<date>-<time>[-n].pdf.
QString newPdfName()
{
    const QString folder = printFolder();
    QDir().mkpath(folder);
    const QString base = QStringLiteral("print-") + runtime().now().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString name = QDir(folder).filePath(base + QStringLiteral(".pdf"));
    // The time is exact to the second, so a second printout within it gets "-2", the next "-3".
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = QDir(folder).filePath(base + QStringLiteral("-%1.pdf").arg(n));
    return name;
}

} // namespace

void setPrintFolder(const QString &folder) { printState().folder = folder; }

QString printFolder() { return printState().folder.isEmpty() ? tempFolder() : printState().folder; }

void setPrintToPdfOnly(bool on) { printState().pdfOnly = on; }

void setNoPrinter(bool on) { printState().noPrinter = on; }

namespace {
// The variable counts when it holds a number other than 0; text that is no number reads as 0.
bool printToPdfOnly() { return printState().pdfOnly || qEnvironmentVariableIntValue("KRONAV_PRINT_TO_PDF") != 0; }
} // namespace

QString lastPrintFile() { return printState().lastFile; }

Printer::Printer() = default;

Printer::~Printer()
{
    if (m_painter && m_painter->isActive())
        m_painter->end();
}

QFont Printer::currentFont() const
{
    QFont font(FontName);
    // Pixel sizes in twips: the painter draws in twips, so a point is 20 of them.
    font.setPixelSize(std::max(1, qRound(FontSize * kTwipsPerPoint)));
    font.setBold(FontBold);
    font.setItalic(FontItalic);
    font.setUnderline(FontUnderline);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

void Printer::ensureDevice()
{
    if (m_device || m_failed)
        return;
    auto hasPrinter =
        reinterpret_cast<decltype(&kronavHasDefaultPrinter)>(moduleEntry(kPrintModule, "kronavHasDefaultPrinter"));
    auto make =
        hasPrinter
            ? reinterpret_cast<decltype(&kronavMakePrintDevice)>(moduleEntry(kPrintModule, "kronavMakePrintDevice"))
            : nullptr;
    if (!make) {
        m_failed = true;
        return;
    }
    // A PDF asked for is not a missing printer, so m_noPrinter stays false and finish() shows no
    // message for it.
    m_noPrinter = !printToPdfOnly() && (printState().noPrinter || !hasPrinter());
    // At 1440 dots per inch, one dot of the PDF is one twip and the painter's scale is 1.
    m_device.reset(make(printToPdfOnly() || m_noPrinter, static_cast<int>(kTwipsPerInch)));
}

QPageLayout Printer::pageLayout()
{
    ensureDevice();
    // Without the print module the page is measured as a PDF printout's would be.
    return m_device ? m_device->pageLayout() : pdfPageLayout();
}

bool Printer::ensureDocument()
{
    if (m_painter)
        return true;
    if (m_failed)
        return false;
    ensureDevice();
    if (!m_device)
        return false;
    if (m_device->isPdf()) {
        // The name is taken when drawing begins, so merely measuring the page creates no folder.
        m_outputFile = newPdfName();
        m_device->setOutputFile(m_outputFile);
    }
    auto painter = std::make_unique<QPainter>();
    if (!painter->begin(m_device->paintDevice())) {
        m_failed = true;
        m_outputFile.clear();
        return false;
    }
    // For a printer of 600 dpi the scale is 600 / 1440, so 1440 twips come out as 600 dots, one
    // inch.
    const double scale = m_device->resolution() / kTwipsPerInch;
    painter->scale(scale, scale);
    // Stored after begin() has succeeded: a set m_painter means that a document is open.
    m_painter = std::move(painter);
    return true;
}

// A4 is 595 points wide, which gives 11900 twips. The Scale variants leave out the margins.
double Printer::Width() { return pageLayout().fullRectPoints().width() * kTwipsPerPoint; }

double Printer::Height() { return pageLayout().fullRectPoints().height() * kTwipsPerPoint; }

double Printer::ScaleWidth() { return pageLayout().paintRect(QPageLayout::Point).width() * kTwipsPerPoint; }

double Printer::ScaleHeight() { return pageLayout().paintRect(QPageLayout::Point).height() * kTwipsPerPoint; }

double Printer::TextWidth(const QString &text) const
{
    const QFontMetricsF fm(currentFont());
    double width = 0;
    for (const QString &line : splitLines(text))
        width = std::max(width, fm.horizontalAdvance(line));
    return width;
}

double Printer::TextHeight(const QString &text) const
{
    const QFontMetricsF fm(currentFont());
    return fm.lineSpacing() * splitLines(text).size();
}

void Printer::printLine(const QString &line)
{
    const QFont font = currentFont();
    const QFontMetricsF fm(font);
    // Breaks before a line that would cross the bottom. At the top of a page it never breaks, or a
    // line taller than the page would leave a blank one before it. NewPage() resets CurrentX,
    // hence the saved copy.
    if (CurrentY > 0 && CurrentY + fm.lineSpacing() > ScaleHeight()) {
        const double x = CurrentX;
        NewPage();
        CurrentX = x;
    }
    if (ensureDocument() && !line.isEmpty()) {
        m_painter->setFont(font);
        // drawText() wants the baseline, while CurrentY is the top of the line.
        m_painter->drawText(QPointF(CurrentX, CurrentY + fm.ascent()), line);
    }
    // The cursor moves on even when no document could be begun, so the caller's layout does not
    // change.
    CurrentX += fm.horizontalAdvance(line);
}

void Printer::lineEnd()
{
    CurrentY += QFontMetricsF(currentFont()).lineSpacing();
    CurrentX = 0;
}

void Printer::Print(const QString &text)
{
    PrintPart(text);
    lineEnd();
}

void Printer::PrintPart(const QString &text)
{
    const QStringList lines = splitLines(text);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Line ends go between the pieces; after the last one the cursor stays, and the next call
        // continues that line.
        if (i > 0)
            lineEnd();
        printLine(lines[i]);
    }
}

void Printer::PaintPicture(const QImage &picture, double left, double top, double width, double height)
{
    if (ensureDocument() && !picture.isNull())
        m_painter->drawImage(QRectF(left, top, width, height), picture);
}

void Printer::NewPage()
{
    // On a fresh printer this begins the document first, leaving its first page blank.
    if (ensureDocument() && !m_device->newPage())
        m_failed = true;
    ++m_page;
    CurrentX = 0;
    CurrentY = 0;
}

void Printer::finish(bool keep)
{
    const bool toFile = !m_outputFile.isEmpty();
    // Without a printer the document is a file the user would never find untold.
    const QString told = keep && toFile && m_painter && !m_failed && m_noPrinter ? m_outputFile : QString();
    if (m_painter) {
        // A printer job is aborted; an unwanted PDF is finished normally and its file removed
        // below.
        if (!keep && !toFile)
            m_device->abort();
        m_painter->end();
    }
    if (toFile && !keep)
        QFile::remove(m_outputFile);
    // Ending without having begun anything leaves the last file's name as it was; a killed or
    // failed document clears it.
    if (m_painter || m_failed)
        printState().lastFile = (keep && toFile && !m_failed) ? m_outputFile : QString();
    // The painter goes before the device it paints on.
    m_painter.reset();
    m_device.reset(); // the next document looks for the printer again
    m_outputFile.clear();
    m_failed = false;
    m_page = 1;
    CurrentX = 0;
    CurrentY = 0;
    // Shown last, when the printer is already reset for the next document.
    if (!told.isEmpty())
        MsgBox(QStringLiteral("Принтер не установлен. Документ записан в файл ") + shownPath(told), vbInformation);
}

void Printer::EndDoc() { finish(true); }

void Printer::KillDoc() { finish(false); }

Printer &printer()
{
    // Never destroyed: a document left open at exit must not be ended after Qt is gone.
    static Printer *one = new Printer;
    return *one;
}

} // namespace plat
