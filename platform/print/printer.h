#pragma once
// The run time's Printer object over QPrinter: one document at a time, positions and
// sizes in twips (1440 to the inch) from the top left of the printable area, text printed
// line by line in the current font. Output goes to the default printer where one exists,
// else to a PDF file in the print folder (the work folder); tests always print to PDF.
// A missing or broken printer never crashes: the document is dropped and Failed() says so.
// The page itself is a QPrinter made by the print module (print_device.h), loaded with the
// first printout; without the module the user is told once and every document fails.

#include <QFont>
#include <QString>
#include <memory>

class QImage;
class QPageLayout;
class QPainter;

namespace plat {

class PrintDevice;

// The folder of PDF printouts (the shell sets it to the work folder); default tempFolder().
void setPrintFolder(const QString &folder);
QString printFolder();
// Every printout goes to a PDF file even where a printer exists (tests; also the
// environment variable KRONAV_PRINT_TO_PDF=1).
void setPrintToPdfOnly(bool on);
// Tests: the computer has no printer, whatever the print system says. A document printed
// without a printer (and not forced to PDF) goes to a PDF file in the print folder, and
// EndDoc names that file to the user: "Принтер не установлен. Документ записан в файл <path>".
void setNoPrinter(bool on);
// The PDF file of the last document ended with EndDoc; empty when it went to a printer.
QString lastPrintFile();

class Printer {
public:
    Printer();
    ~Printer();
    Printer(const Printer &) = delete;
    Printer &operator=(const Printer &) = delete;

    // Font of the next output (size in points).
    QString FontName = QStringLiteral("Arial");
    double FontSize = 10;
    bool FontBold = false;
    bool FontItalic = false;
    bool FontUnderline = false;

    // Print position in twips; CurrentY is the top of the next line.
    double CurrentX = 0;
    double CurrentY = 0;

    // The whole page and its printable area, in twips.
    double Width();
    double Height();
    double ScaleWidth();
    double ScaleHeight();
    // Number of the page being printed, 1 on the first.
    int Page() const { return m_page; }

    // Size of a text in the current font, in twips; lines split at CR, LF or CR LF.
    double TextWidth(const QString &text) const;
    double TextHeight(const QString &text) const;

    // "Print text": prints at the current position and moves to the start of the next
    // line. Line breaks inside the text start new lines; a line that does not fit below
    // the last one goes onto a new page.
    void Print(const QString &text = QString());
    // "Print text;": prints and leaves the position behind the text.
    void PrintPart(const QString &text);
    // Draws a picture scaled into the rectangle left, top, width, height (twips, like the
    // print position); the document starts with it when none is open.
    void PaintPicture(const QImage &picture, double left, double top, double width, double height);
    // Ends the page; the next output goes to the top of a new one.
    void NewPage();
    // Ends the document and sends it to the printer (or closes the PDF file).
    void EndDoc();
    // Drops the document being printed.
    void KillDoc();

    // True when the current document could not be started (its output is dropped).
    bool Failed() const { return m_failed; }
    // The PDF file of the document being printed, or empty.
    QString OutputFile() const { return m_outputFile; }
    // The font that output uses now.
    QFont currentFont() const;

private:
    void ensureDevice();
    QPageLayout pageLayout();
    bool ensureDocument();
    void printLine(const QString &line);
    void lineEnd();
    void finish(bool keep);

    std::unique_ptr<PrintDevice> m_device; // null before the document, or without the module
    std::unique_ptr<QPainter> m_painter;
    QString m_outputFile;
    bool m_failed = false;
    bool m_noPrinter = false; // the document goes to a PDF file for want of a printer
    int m_page = 1;
};

// The program's one printer.
Printer &printer();

} // namespace plat
