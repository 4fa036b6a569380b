#include "works/work_print.h"

#include "services/journal_services.h"
#include "platform/print/printer.h"
#include "platform/runtime/messages.h"
#include "reference/lecture_text.h"
#include "shell/pageheader.h"
#include "shell/scramble.h"
#include "shell/state.h"
#include "shell/text_printing.h"
#include "stage/stage_capture.h"
#include "works/link_walk.h"
#include "services/works_services.h"
#include "works/works_state.h"
#include "works/writable_state.h"

namespace works {

namespace {

const QString kPrintFailed = QStringLiteral("Текст"); // the lecture text's printing speaks so too

QString rowText(const WorkGrid &grid, int row)
{
    QString text = grid.cell(row, 1);
    text.remove(u'\r');
    return text;
}

// The stage at this moment, 0.8 of the page width wide and 3/4 of that high, at the
// printer's position; a picture that does not fit below it begins a new page.
void printStagePicture(int16_t &page)
{
    plat::Printer &p = plat::printer();
    const double w = 0.8 * p.Width();
    const double h = w * 3 / 4;
    if (p.CurrentY + h > 0.95 * p.Height()) {
        p.NewPage();
        shell::PrintPageHeader(page, QString());
    }
    p.PaintPicture(stage::CaptureStagePicture(), p.CurrentX, p.CurrentY, w, h);
    p.CurrentY += h;
}

// Prints text from the printer's position on the open document, wrapped and paged as the
// course's printouts are (a page begun here carries the next number of `page`); the text
// is consumed.
void printText(QString &text, int16_t &page)
{
    shell::PrintRunningParagraphs(text, page, QString(), shell::RunningText::AsWritten);
}

} // namespace

QString WorkTitleLine()
{
    QString name;
    const QString user = journal::currentUser();
    if (!user.isEmpty())
        shell::ReadUserIni(user, QStringLiteral("UN"), name, QString());
    return QStringLiteral("              Работа                         Автор: ") + name + shell::state().LineEndCRLF;
}

void PrintWorkText(const WorkGrid &grid)
{
    QString body = WorkTitleLine();
    // Each row's text is a paragraph of its own: run together, the last word of a row and
    // the first of the next would print as one word.
    for (int row = 0; row < WorkGrid::kRows; ++row) {
        const QString text = rowText(grid, row);
        if (!text.isEmpty())
            body += text + shell::state().LineEndCR;
    }
    shell::PrintRunningText(body, QString(), kPrintFailed);
}

void PrintWorkWithPictures(const WorkGrid &grid)
{
    plat::Printer &p = plat::printer();
    bool failed = false;
    QString refused;
    {
        IllustrationRun run;
        int16_t page = 0;
        p.FontBold = false;
        shell::PrintPageHeader(page, QString());
        QString title = WorkTitleLine();
        printText(title, page);
        for (int row = 0; row < WorkGrid::kRows && !p.Failed(); ++row) {
            run.walkRow(row, grid.link(row), false, [&](const QString &, bool) { printStagePicture(page); });
            QString text = rowText(grid, row);
            if (!text.isEmpty())
                printText(text, page);
        }
        failed = p.Failed();
        refused = run.refusedRowsNote();
    }
    // The job ends once the lecture screen is given back: a box it brings (the PDF's path
    // where there is no printer) stands over that screen, not over the last row's picture.
    if (failed)
        p.KillDoc();
    else
        p.EndDoc();
    // A printout that did not happen is told, not left to be missed.
    if (failed)
        shell::ReportPrintFailure(kPrintFailed);
    else if (!refused.isEmpty())
        plat::MsgBox(refused, plat::vbExclamation);
}

void PrintViewerText()
{
    const WorksState &w = worksState();
    reference::PrintParagraphText(QString(), w.ViewerCaption + shell::state().LineEndCR + w.ViewerText);
}

} // namespace works
