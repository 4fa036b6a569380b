/*
 * Reads the numbered literature files into one flat list of display lines and cuts that list into
 * the pages of a two-page spread. Each line read is wrapped onto the end of the shared list, so
 * page positions depend only on the list, the page length and the spread number.
 */
#include "reference/literature.h"

#include "platform/files/handles.h"
#include "platform/text/text.h"
#include "script/arguments.h"
#include "script/line_filter.h"
#include "script/line_source.h"
#include "shell/folders.h"
#include "shell/linereader.h"

namespace reference {

namespace {

constexpr int kLiteratureFiles = 3;

} // namespace

void WrapLiteratureLine(const QString &line, double pageWidth, const TextMeasure &width,
                        std::vector<QString> &displayLines)
{
    QString current;
    qsizetype at = 0;
    while (at < line.size()) {
        const qsizetype blank = line.indexOf(u' ', at);
        // The end lies one past the blank, so a second blank in a row becomes a word of its own.
        const qsizetype end = blank < 0 ? line.size() : blank + 1;
        const QString word = line.mid(at, end - at);
        at = end;
        // The trailing blank counts in the width, so it alone can push a word down. At a page
        // width of 3000, 2999 stays and 3000 wraps.
        if (plat::roundHalfEven(width(current + word)) >= pageWidth) {
            displayLines.push_back(current.left(kLiteratureLineLength));
            current.clear();
        }
        current += word;
    }
    displayLines.push_back(current.left(kLiteratureLineLength));
}

std::vector<QString> ReadLiterature(double pageWidth, const TextMeasure &width)
{
    std::vector<QString> lines;
    for (int n = 1; n <= kLiteratureFiles; ++n) {
        const QString name = QStringLiteral("\\ini\\liter") + QString::number(n) + QStringLiteral(".TXT");
        const int16_t handle = shell::OpenTextFile(shell::FindFile(name), plat::OpenShareDenyNone);
        // A missing first file therefore gives an empty list.
        if (handle < 0)
            break;
        script::RewindReader(handle);
        while (!script::ReaderAtEnd(handle)) {
            QString line;
            script::ReadFilteredLine(handle, line);
            WrapLiteratureLine(line, pageWidth, width, lines);
        }
        plat::closeFile(handle);
    }
    return lines;
}

bool LiteratureBook::canTurnForward() const
{
    // With 20 lines a page, spread 0 needs at least 41 lines. The long long factor keeps the
    // product from overflowing int.
    return static_cast<qsizetype>(lines.size()) >= 2LL * (spread + 1) * linesPerPage + 1;
}

QString LiteratureBook::page(int first, const QString &lineEnd) const
{
    QString text;
    // Counts from 0 and stops at the end of the list, so a last page may be short or empty.
    for (int i = first; i < first + linesPerPage && i < static_cast<int>(lines.size()); ++i)
        text += script::TrimTrailingBlanks(lines[static_cast<size_t>(i)]) + lineEnd;
    return text;
}

QString LiteratureBook::leftPage(const QString &lineEnd) const { return page(2 * spread * linesPerPage, lineEnd); }

QString LiteratureBook::rightPage(const QString &lineEnd) const
{
    return page(2 * spread * linesPerPage + linesPerPage, lineEnd);
}

} // namespace reference
