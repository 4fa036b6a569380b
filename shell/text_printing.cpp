/*
 * Running text goes to the printer one word at a time, and a finished document is either ended or
 * killed depending on whether the printer failed. PrintRunningText prints the first header, passes
 * a copy of the body to PrintRunningParagraphs and then settles the document, the folder and the
 * message. The paragraph loop cuts the text at line ends, wraps words and starts new pages. One
 * page variable goes by reference into each header call, and the printer's CurrentX and CurrentY
 * carry the position between steps.
 */
#include "shell/text_printing.h"

#include "platform/print/printer.h"
#include "platform/runtime/messages.h"
#include "platform/runtime/runtime.h"
#include "shell/folders.h"
#include "shell/link_markup.h"
#include "shell/pageheader.h"
#include "shell/state.h"

namespace shell {

void ReportPrintFailure(const QString &what)
{
    plat::MsgBox(what + QStringLiteral(" не удалось напечатать: принтер недоступен."), plat::vbExclamation);
}

void PrintRunningParagraphs(QString &text, int16_t &page, const QString &headerText, RunningText kind)
{
    plat::Printer &p = plat::printer();
    const double margin = BodyMargin();
    const double lineLimit = 0.9 * p.Width();
    const double pageLimit = 0.95 * p.Height();
    const auto pageBreak = [&] {
        // The margin used for the left edge is also the room kept for the next line: with a height
        // of 1000 and a margin of 50, a new page starts once CurrentY passes 900.
        if (p.CurrentY + margin > pageLimit) {
            p.NewPage();
            PrintPageHeader(page, headerText);
        }
    };
    const auto lineEnd = [&] {
        p.Print();
        p.CurrentX = margin;
    };

    const bool lectureText = kind == RunningText::LectureText;
    qsizetype at = 0;
    while (at < text.size() && !p.Failed()) {
        // A lone LF (a line break whose CR a caller removed) ends the line as well: handed
        // to the printer it would start the next line at the page's edge.
        qsizetype end = at;
        while (end < text.size() && text.at(end) != u'\r' && text.at(end) != u'\n')
            ++end;
        QString paragraph = text.mid(at, end - at);
        if (lectureText)
            paragraph = links::stripMarkup(paragraph);
        at = end + 1;
        // For "a\r\nb" the end is 1 and at becomes 2, which is the LF, so it moves on to 3;
        // without this step the pair would print an extra empty line.
        if (end < text.size() && text.at(end) == u'\r' && at < text.size() && text.at(at) == u'\n')
            ++at;
        if (paragraph.isEmpty())
            lineEnd();
        while (!paragraph.isEmpty()) {
            if (lectureText && paragraph.startsWith(u'#'))
                paragraph[0] = u'§';
            // The blank stays with its word, so each pass removes at least one character and the
            // loop ends; two blanks in a row give a word that is a single blank.
            const qsizetype blank = paragraph.indexOf(u' ');
            const QString word = blank < 0 ? paragraph : paragraph.left(blank + 1);
            paragraph.remove(0, word.size());
            if (p.CurrentX + p.TextWidth(word) > lineLimit) {
                lineEnd();
                plat::DoEvents();
                pageBreak();
            }
            p.PrintPart(word);
            if (paragraph.isEmpty())
                lineEnd();
        }
        pageBreak();
    }
    text.clear();
}

bool PrintRunningText(const QString &body, const QString &headerText, const QString &what, RunningText kind)
{
    const QString saved = shell::state().ProgramFolder;
    plat::Printer &p = plat::printer();
    int16_t page = 0;
    p.FontBold = false;
    PrintPageHeader(page, headerText);
    QString rest = body;
    PrintRunningParagraphs(rest, page, headerText, kind);
    const bool failed = p.Failed();
    if (failed)
        p.KillDoc();
    else
        p.EndDoc();
    // The folder is put back on success and failure alike, before the message box opens.
    ChangeToFolder(saved);
    if (failed)
        ReportPrintFailure(what);
    return !failed;
}

} // namespace shell
