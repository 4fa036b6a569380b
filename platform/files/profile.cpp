#include "platform/files/profile.h"

#include "platform/files/paths.h"
#include "platform/text/text.h"

namespace plat {

namespace {

// The file's lines; none for a missing file. False when the file exists but cannot be
// read: a rewrite from nothing would then lose every other key.
bool readLines(const QString &file, QStringList &lines)
{
    lines.clear();
    QByteArray bytes;
    bool absent = false;
    if (!readWholeFile(file, bytes, &absent))
        return absent;
    QString text = fromCp1251(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return true;
}

QStringList readLines(const QString &file)
{
    QStringList lines;
    readLines(file, lines);
    return lines;
}

bool writeLines(const QString &file, const QStringList &lines)
{
    QString text;
    for (const QString &line : lines)
        text += line + QStringLiteral("\r\n");
    return writeWholeFile(file, toCp1251(text));
}

// The section name of a "[name]" line, or a null string for other lines.
QString sectionOf(const QString &line)
{
    const QString t = line.trimmed();
    if (!t.startsWith(u'['))
        return {};
    qsizetype close = t.indexOf(u']');
    return (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Splits "key = value" at the first '='; false for lines without one.
bool splitEntry(const QString &line, QString &key, QString &value)
{
    qsizetype eq = line.indexOf(u'=');
    if (eq < 0)
        return false;
    key = line.left(eq).trimmed();
    value = line.mid(eq + 1).trimmed();
    return true;
}

// Index range [begin, end) of the section's body lines; begin = -1 when it is missing.
void findSection(const QStringList &lines, const QString &section, qsizetype &header,
                 qsizetype &end)
{
    header = -1;
    end = lines.size();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString name = sectionOf(lines[i]);
        if (name.isNull())
            continue;
        if (header >= 0) {
            end = i;
            return;
        }
        if (sameName(name, section))
            header = i;
    }
}

QString unquote(const QString &value)
{
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
        value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

} // namespace

QString readProfileString(const QString &file, const QString &section, const QString &key,
                          const QString &fallback, int bufferSize)
{
    QString result = fallback.trimmed();
    const QStringList lines = readLines(file);
    qsizetype header, end;
    findSection(lines, section, header, end);
    if (header >= 0) {
        for (qsizetype i = header + 1; i < end; ++i) {
            QString k, v;
            if (splitEntry(lines[i], k, v) && sameName(k, key)) {
                result = unquote(v);
                break;
            }
        }
    }
    if (bufferSize > 0 && result.size() > bufferSize - 1)
        result.truncate(bufferSize - 1);
    return result;
}

bool writeProfileString(const QString &file, const QString &section, const QString &key,
                        const QString &value)
{
    QStringList lines;
    if (!readLines(file, lines))
        return false;
    const QString entry = key + u'=' + value;
    qsizetype header, end;
    findSection(lines, section, header, end);
    if (header < 0) {
        lines << u'[' + section + u']' << entry;
        return writeLines(file, lines);
    }
    qsizetype lastEntry = header;
    for (qsizetype i = header + 1; i < end; ++i) {
        QString k, v;
        if (!splitEntry(lines[i], k, v))
            continue;
        if (sameName(k, key)) {
            lines[i] = entry;
            return writeLines(file, lines);
        }
        lastEntry = i;
    }
    lines.insert(lastEntry + 1, entry);
    return writeLines(file, lines);
}

bool deleteProfileKey(const QString &file, const QString &section, const QString &key)
{
    QStringList lines;
    if (!readLines(file, lines))
        return false;
    qsizetype header, end;
    findSection(lines, section, header, end);
    if (header < 0)
        return true;
    if (key.isEmpty()) {
        lines.erase(lines.begin() + header, lines.begin() + end);
        return writeLines(file, lines);
    }
    for (qsizetype i = header + 1; i < end; ++i) {
        QString k, v;
        if (splitEntry(lines[i], k, v) && sameName(k, key)) {
            lines.removeAt(i);
            return writeLines(file, lines);
        }
    }
    return true;
}

QStringList profileKeys(const QString &file, const QString &section)
{
    QStringList keys;
    const QStringList lines = readLines(file);
    qsizetype header, end;
    findSection(lines, section, header, end);
    for (qsizetype i = header + 1; header >= 0 && i < end; ++i) {
        QString k, v;
        if (splitEntry(lines[i], k, v))
            keys << k;
    }
    return keys;
}

} // namespace plat
