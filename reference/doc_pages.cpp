#include "reference/doc_pages.h"

#include "platform/files/handles.h"
#include "platform/text/text.h"
#include "script/line_filter.h"
#include "script/line_source.h"
#include "shell/folders.h"
#include "shell/linereader.h"
#include "shell/textutil.h"

namespace reference {

namespace {

const QString kHeaderWord = QStringLiteral("ДОКУМЕНТ ");

// A document number as the documents are numbered: its leading digits as a number (no
// leading zeros) followed by the rest as text, without blanks or a closing point, so
// "03" and "3." are "3" while "3а" and "3б" stay apart. A text that does not begin with
// a digit is itself.
QString numberKey(const QString &text)
{
    const QString t = text.trimmed();
    qsizetype digits = 0;
    while (digits < t.size() && t[digits].isDigit() && t[digits].unicode() < 128)
        ++digits;
    if (digits == 0)
        return t;
    QString rest = t.mid(digits).trimmed();
    if (rest.endsWith(u'.'))
        rest.chop(1);
    qsizetype zeros = 0;
    while (zeros < digits - 1 && t[zeros] == u'0')
        ++zeros;
    return t.mid(zeros, digits - zeros) + rest.trimmed();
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

namespace {

// The number of a header line: its leading digits as a number (no leading zeros), then
// the rest as text without blanks or a closing point ("ДОКУМЕНТ 03" gives "3", "ДОКУМЕНТ
// 3а." gives "3а"); nullopt when the line is no header. A header without a number has
// the number "".
std::optional<QString> DocumentNumber(const QString &line)
{
    if (plat::upperCase(line.left(kHeaderWord.size())) != kHeaderWord)
        return std::nullopt;
    return numberKey(line.mid(kHeaderWord.size()));
}

} // namespace

DocNumberList::DocNumberList(const QString &list)
{
    QStringList entries = list.split(u';');
    entries.removeLast(); // the text after the last ";" is no entry
    for (const QString &e : entries)
        m_keys.insert(numberKey(e));
}

bool DocNumberList::names(const QString &number) const { return m_keys.contains(number); }

std::optional<QStringList> ReadDocumentFile(const QString &file)
{
    const int16_t handle = shell::OpenTextFile(shell::FindFile(file), plat::OpenShareDenyNone);
    if (handle < 0)
        return std::nullopt;
    script::RewindReader(handle);
    QStringList lines;
    while (!script::ReaderAtEnd(handle)) {
        QString line;
        script::ReadFilteredLine(handle, line);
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
    const DocNumberList wanted(filter); // read once: a filter may name a thousand documents
    for (const QString &line : lines) {
        if (const std::optional<QString> n = DocumentNumber(line)) {
            if (filter.isEmpty())
                numbers << *n;
            else
                take = wanted.names(*n);
        }
        if (take)
            out.text += line + u'\r';
    }
    out.listDoc = filter.isEmpty() ? numbers.join(u';') : filter.mid(1, filter.size() - 2);
    return out;
}

LinkedLayoutParams DocumentPageParams(double pageWidth, double lineHeight, const QString &userLevel, bool showAllLinks)
{
    LinkedLayoutParams p;
    p.width = pageWidth;
    p.linePitch = lineHeight;
    p.linkLabels = 61;
    p.reader = shell::links::kDocumentReader;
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
    const DocNumberList wanted(u';' + listDoc + u';');
    for (const QString &line : lines) {
        if (const std::optional<QString> n = DocumentNumber(line))
            skip = !wanted.names(*n);
        if (!skip)
            text += shell::StripLinks(line) + u'\r';
    }
    return text;
}

QString DocumentPrintHeader(const QString &docFile)
{
    return QStringLiteral(" Документы к §") + QString::number(plat::leadingNumber(docFile.mid(2)), 'g', 15);
}

} // namespace reference
