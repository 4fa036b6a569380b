#include "reference/doc_pages.h"

#include "platform/files/handles.h"
#include "platform/text/text.h"
#include "script/line_filter.h"
#include "script/line_source.h"
#include "shell/folders.h"
#include "shell/linereader.h"
#include "shell/textutil.h"

namespace {

const QString kHeaderWord = QStringLiteral("ДОКУМЕНТ ");

// A number as the documents are numbered: its value without leading zeros or a trailing
// point; nullopt when the text does not begin with one.
std::optional<QString> plainNumber(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || !(t[0].isDigit() || ((t[0] == u'.' || t[0] == u'-' || t[0] == u'+') && t.size() > 1)))
        return std::nullopt;
    return QString::number(plat::leadingNumber(t), 'g', 15);
}

} // namespace

DocTarget ReadDocTarget(const QString &tag)
{
    QString t = tag;
    if (const qsizetype tip = t.indexOf(QLatin1String("~~")); tip >= 0)
        t.truncate(tip);
    DocTarget target;
    if (const qsizetype comma = t.indexOf(u','); comma >= 0) {
        target.file = t.left(comma);
        target.filter = u';' + t.mid(comma + 1);
    } else {
        target.file = t;
    }
    return target;
}

std::optional<QString> DocumentNumber(const QString &line)
{
    if (plat::upperCase(line.left(kHeaderWord.size())) != kHeaderWord)
        return std::nullopt;
    return plainNumber(line.mid(kHeaderWord.size())).value_or(QStringLiteral("0"));
}

bool ListNamesDocument(const QString &list, const QString &number)
{
    QStringList entries = list.split(u';');
    entries.removeLast(); // the text after the last ";" is no entry
    for (const QString &e : entries)
        if (plainNumber(e) == number)
            return true;
    return false;
}

std::optional<QStringList> ReadDocumentFile(const QString &file)
{
    const int16_t handle = OpenTextFile(FindFile(file), plat::OpenShareDenyNone);
    if (handle < 0)
        return std::nullopt;
    ReaderAtEnd(handle) = false;
    ReaderOffset(handle) = 0;
    QStringList lines;
    while (!ReaderAtEnd(handle)) {
        QString line;
        ReadFilteredLine(handle, line);
        lines << line;
    }
    plat::closeFile(handle);
    return lines;
}

DocSelection SelectDocuments(const QStringList &lines, const QString &filter)
{
    DocSelection out;
    QStringList numbers;
    bool take = true;
    for (const QString &line : lines) {
        if (const std::optional<QString> n = DocumentNumber(line)) {
            if (filter.isEmpty())
                numbers << *n;
            else
                take = ListNamesDocument(filter, *n);
        }
        if (take)
            out.text += line + u'\r';
    }
    out.listDoc = filter.isEmpty() ? numbers.join(u';') : filter.mid(1, filter.size() - 2);
    return out;
}

LinkedLayoutParams DocumentPageParams(double pageWidth, double lineHeight, const QString &userLevel,
                                      bool showAllLinks)
{
    LinkedLayoutParams p;
    p.width = pageWidth;
    p.linePitch = lineHeight;
    p.linkLabels = 61;
    p.reader = links::kDocumentReader;
    p.wrap = LinkedLayoutParams::Wrap::LinePastEdge;
    p.splitLongWords = true;
    p.userLevel = userLevel;
    p.showAllLinks = showAllLinks;
    return p;
}

QString DocBook::pageText(int spread, bool right, const QString &lineEnd) const
{
    QString text;
    const qsizetype first = static_cast<qsizetype>(spread) * 2 * linesPerPage + (right ? linesPerPage : 0);
    for (qsizetype i = first; i < first + linesPerPage && i < static_cast<qsizetype>(lines.size()); ++i) {
        QString line = lines[static_cast<size_t>(i)];
        while (line.endsWith(u' '))
            line.chop(1);
        text += line + lineEnd;
    }
    return text;
}

int DocBook::lastSpread() const
{
    if (lines.empty())
        return 0;
    return static_cast<int>((lines.size() - 1) / (2 * static_cast<size_t>(linesPerPage)));
}

std::optional<DocLinkPlace> PlaceOnSpread(int line, int spread, int linesPerPage)
{
    if (linesPerPage <= 0 || line < 0 || line / (2 * linesPerPage) != spread)
        return std::nullopt;
    const int within = line % (2 * linesPerPage);
    return DocLinkPlace{within >= linesPerPage, within % linesPerPage};
}

QString DocumentsToPrint(const QStringList &lines, const QString &listDoc)
{
    QString text;
    bool skip = true;
    for (const QString &line : lines) {
        if (const std::optional<QString> n = DocumentNumber(line))
            skip = !ListNamesDocument(u';' + listDoc + u';', *n);
        if (!skip)
            text += StripLinks(line) + u'\r';
    }
    return text;
}

QString DocumentPrintHeader(const QString &docFile)
{
    return QStringLiteral(" Документы к §") + QString::number(plat::leadingNumber(docFile.mid(2)), 'g', 15);
}
