#include "shell/text_printing.h"

#include "platform/print/printer.h"
#include "platform/runtime/messages.h"
#include "platform/runtime/runtime.h"
#include "shell/folders.h"
#include "shell/link_markup.h"
#include "shell/pageheader.h"
#include "shell/state.h"

bool PrintRunningText(const QString &body, const QString &headerText, const QString &what, RunningText kind)
{
    const QString saved = shell().ProgramFolder;
    plat::Printer &p = plat::printer();
    int16_t page = 0;
    p.FontBold = false;
    PrintPageHeader(page, headerText);
    const double margin = BodyMargin();
    const double lineLimit = 0.9 * p.Width();
    const double pageLimit = 0.95 * p.Height();
    const auto pageBreak = [&] {
        if (p.CurrentY + margin > pageLimit) {
            p.NewPage();
            PrintPageHeader(page, headerText);
        }
    };

    qsizetype at = 0;
    while (at < body.size() && !p.Failed()) {
        qsizetype cr = body.indexOf(u'\r', at);
        if (cr < 0)
            cr = body.size();
        QString paragraph = body.mid(at, cr - at);
        const bool lectureText = kind == RunningText::LectureText;
        if (lectureText)
            paragraph = links::stripMarkup(paragraph);
        at = cr + 1;
        if (at < body.size() && body.at(at) == u'\n')
            ++at;
        if (paragraph.isEmpty()) {
            p.Print();
            p.CurrentX = margin;
        }
        while (!paragraph.isEmpty()) {
            if (lectureText && paragraph.startsWith(u'#'))
                paragraph[0] = u'§';
            const qsizetype blank = paragraph.indexOf(u' ');
            const QString word = blank < 0 ? paragraph : paragraph.left(blank + 1);
            paragraph.remove(0, word.size());
            if (p.CurrentX + p.TextWidth(word) > lineLimit) {
                p.Print();
                p.CurrentX = margin;
                plat::DoEvents();
                pageBreak();
            }
            p.PrintPart(word);
            if (paragraph.isEmpty()) {
                p.Print();
                p.CurrentX = margin;
            }
        }
        pageBreak();
    }
    const bool failed = p.Failed();
    if (failed)
        p.KillDoc();
    else
        p.EndDoc();
    ChangeToFolder(saved);
    if (failed)
        plat::MsgBox(what + QStringLiteral(" не удалось напечатать: принтер недоступен."), plat::vbExclamation);
    return !failed;
}
