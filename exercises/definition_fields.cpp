#include "exercises/definition_fields.h"

#include "exercises/definition_reader.h"
#include "platform/runtime/messages.h"
#include "shell/folders.h"
#include "shell/textutil.h"

#include <QSet>
#include <algorithm>

namespace exercises {

int CountOccurrences(const QString &text, const QString &find)
{
    if (find.isEmpty())
        return 0;
    int n = 0;
    for (qsizetype p = text.indexOf(find); p >= 0; p = text.indexOf(find, p + 1))
        ++n;
    return n;
}

int CountSeparators(const QString &text, const QString &separators)
{
    int n = 0;
    for (QChar c : separators)
        n += CountOccurrences(text, QString(c));
    return n;
}

QStringList SplitFields(const QString &text, const QString &separators)
{
    QStringList parts;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (separators.contains(text.at(i))) {
            parts << text.mid(start, i - start);
            start = i + 1;
        }
    }
    parts << text.mid(start);
    return parts;
}

TermGlossary::TermGlossary()
{
    DefinitionFile file(shell::FindFile(QStringLiteral("\\ini\\therm.ini")));
    if (!file.isOpen()) {
        m_missing = true;
        return;
    }
    QString line;
    for (;;) {
        const int16_t r = file.next(line);
        if (r == kDefinitionEnd)
            break;
        if (r == kDefinitionFormatError) {
            m_lines.push_back({line, 0, true});
            break; // no lookup reads past it
        }
        // The commas are counted in the trimmed line, the key taken from the line as read:
        // a line that begins with blanks has a key that no trimmed name equals.
        const QString trimmed = line.trimmed();
        const qsizetype c1 = trimmed.indexOf(u',');
        if (c1 < 0)
            continue;
        const qsizetype c2 = trimmed.indexOf(u',', c1 + 1);
        if (c2 < 0) {
            m_lines.push_back({line, 0, true});
            break;
        }
        m_lines.push_back({line, c2, false});
    }
    // Taken from the last line back, so each key ends with its first line and the chain
    // runs forward.
    m_firstOfKey.reserve(static_cast<qsizetype>(m_lines.size()));
    m_nextOfKey.assign(m_lines.size(), -1);
    for (size_t i = m_lines.size(); i-- > 0;) {
        const Line &l = m_lines[i];
        if (l.error)
            continue;
        qsizetype &first = m_firstOfKey[QStringView(l.text).left(l.keyLength)];
        m_nextOfKey[i] = first - 1;
        first = static_cast<qsizetype>(i) + 1;
    }
}

TermEntriesResult TermGlossary::find(const QStringList &names) const
{
    TermEntriesResult result;
    if (m_missing) {
        plat::MsgBox(QStringLiteral("Couldn't open Therm's file"), plat::vbCritical);
        result.fileMissing = true;
        return result;
    }
    QSet<QString> wanted;
    for (const QString &name : names)
        wanted.insert(name.trimmed());
    // The lines of the wanted keys in file order: what a walk over every line would meet.
    std::vector<qsizetype> matching;
    for (const QString &key : wanted)
        if (const auto found = m_firstOfKey.constFind(QStringView(key)); found != m_firstOfKey.cend())
            for (qsizetype i = *found - 1; i >= 0; i = m_nextOfKey[static_cast<size_t>(i)])
                matching.push_back(i);
    std::sort(matching.begin(), matching.end());
    for (const qsizetype index : matching) {
        const QString &line = m_lines[static_cast<size_t>(index)].text;
        const qsizetype a = line.indexOf(u',');
        const qsizetype b = line.indexOf(u',', a + 1);
        const qsizetype c = b < 0 ? -1 : line.indexOf(u',', b + 1);
        if (c < 0) {
            result.formatError = line;
            return result;
        }
        result.entries.append(
            {line.mid(a + 1, b - a - 1), line.mid(b + 1, c - b - 1), shell::StripLinks(line.mid(c + 1))});
        if (result.entries.size() == names.size())
            return result;
    }
    // The walk went on to the line where the reading stopped, if there is one (the last).
    if (!m_lines.empty() && m_lines.back().error)
        result.formatError = m_lines.back().text;
    return result;
}

TermEntriesResult LoadTermEntries(const QStringList &names) { return TermGlossary().find(names); }

} // namespace exercises
