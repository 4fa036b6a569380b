#include "works/work_grid.h"

#include "platform/files/paths.h"
#include "platform/files/regular_files.h"
#include "platform/runtime/messages.h"
#include "platform/text/text.h"
#include "shell/folders.h"
#include "shell/state.h"

#include <QDir>
#include <QFileInfo>
#include <cmath>

WorkGrid::WorkGrid() : m_cells(kRows), m_links(kRows) {}

void WorkGrid::setCell(int row, int column, const QString &text)
{
    if (column < 0 || column >= kColumns)
        return;
    m_cells[index(row)][column] = CleanCellText(text);
}

void WorkGrid::setLink(int row, const QString &link)
{
    QString l = link;
    l.replace(u'\r', u' ');
    l.replace(u'\n', u' ');
    m_links[index(row)] = l;
}

void WorkGrid::clear()
{
    for (auto &row : m_cells)
        for (QString &c : row)
            c.clear();
    for (QString &l : m_links)
        l.clear();
}

bool WorkGrid::rowEmpty(int row) const
{
    for (const QString &c : m_cells[index(row)])
        if (!c.isEmpty())
            return false;
    return true;
}

int WorkGrid::highestUsedRow() const
{
    for (int r = kRows - 1; r >= 0; --r)
        if (!rowEmpty(r) || !m_links[r].isEmpty())
            return r;
    return -1;
}

void WorkGrid::insertRow(int row)
{
    if (row < 0 || row >= kShownRows)
        return;
    for (int r = kShownRows - 1; r > row; --r) {
        m_cells[r] = m_cells[r - 1];
        m_links[r] = m_links[r - 1];
    }
    m_cells[row] = {};
    m_links[row].clear();
}

void WorkGrid::deleteRow(int row)
{
    if (row < 0 || row >= kShownRows)
        return;
    for (int r = row; r < kShownRows - 1; ++r) {
        m_cells[r] = m_cells[r + 1];
        m_links[r] = m_links[r + 1];
    }
    m_cells[kShownRows - 1] = {};
    m_links[kShownRows - 1].clear();
}

QString CleanCellText(const QString &text)
{
    QString t = text;
    t.remove(u'~');
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(u'\r', u'\n');
    t.replace(QLatin1String("\n"), QLatin1String("\r\n"));
    return t;
}

int ScrollMaximumFor(const WorkGrid &grid)
{
    const int highest = grid.highestUsedRow();
    return std::min(std::max(highest, 0) + 100, WorkGrid::kMaxTopRow);
}

WorkFileForm DetectWorkFileForm(const QByteArray &bytes, uint8_t key)
{
    if (bytes.isEmpty())
        return WorkFileForm::Empty;
    const auto first = static_cast<uint8_t>(bytes[0]);
    if (first == '#')
        return WorkFileForm::Plain;
    if (first == ('#' ^ key))
        return WorkFileForm::Scrambled;
    return WorkFileForm::NotAWork;
}

namespace {

// The numeric value of a record's number: the leading number, to the nearest integer.
bool recordNumber(const QString &text, int low, int high, int &value)
{
    const double v = std::nearbyint(plat::leadingNumber(text));
    if (!(v >= low && v <= high))
        return false;
    value = static_cast<int>(v);
    return true;
}

} // namespace

bool ParseWorkFile(const QByteArray &bytes, uint8_t key, WorkGrid &grid)
{
    QByteArray plain = bytes;
    if (plain.startsWith("\xEF\xBB\xBF")) // a Linux editor saved it as UTF-8
        plain = plat::toCp1251(QString::fromUtf8(plain.constData() + 3, plain.size() - 3));
    const WorkFileForm form = DetectWorkFileForm(plain, key);
    if (form == WorkFileForm::NotAWork)
        return false;
    if (form == WorkFileForm::Scrambled)
        for (char &b : plain)
            b = static_cast<char>(static_cast<uint8_t>(b) ^ key);
    // A work is text: a file that merely begins with the scrambled "#" ("3" for the usual
    // key) shows its line ends as control characters once descrambled.
    for (const char b : plain)
        if (static_cast<uint8_t>(b) < 0x20 && b != '\r' && b != '\n' && b != '\t')
            return false;

    WorkGrid parsed;
    bool anyRecord = false;
    int row = 0;
    int column = 0;
    bool skipping = false; // inside a "#" line that is no record and its continuation lines
    // The current record's text, stored when the record ends: storing it at every line
    // copied and cleaned the whole text again each time, with the square of its lines.
    QString text;
    bool pending = false;
    const auto store = [&] {
        if (pending)
            parsed.setCell(row, column, text);
        pending = false;
    };
    const qsizetype n = plain.size();
    qsizetype pos = 0;
    while (pos < n) {
        qsizetype end = pos;
        while (end < n && plain[end] != '\r' && plain[end] != '\n')
            ++end;
        if (end - pos > kMaxWorkLineBytes)
            return false;
        const QString line = plat::fromCp1251(plain.constData() + pos, end - pos);
        pos = end;
        if (pos < n && plain[pos] == '\r')
            ++pos;
        if (pos < n && plain[pos] == '\n') // CR LF, or a Linux editor's LF alone
            ++pos;

        QString part;
        if (line.startsWith(u'#')) {
            const qsizetype p1 = line.indexOf(u'~');
            const qsizetype p2 = p1 < 0 ? -1 : line.indexOf(u'~', p1 + 1);
            int r = 0;
            int c = 0;
            skipping = p2 < 0 || !recordNumber(line.mid(1, p1 - 1), 0, WorkGrid::kColumns - 1, c)
                       || !recordNumber(line.mid(p1 + 1, p2 - p1 - 1), 0, WorkGrid::kRows - 1, r);
            if (skipping)
                continue;
            store();
            anyRecord = true;
            row = r;
            column = c;
            text.clear();
            part = line.mid(p2 + 1);
        } else {
            if (skipping)
                continue;
            text += QLatin1String("\r\n");
            part = line;
        }
        const qsizetype p3 = part.indexOf(u'~');
        if (p3 >= 0) {
            parsed.setLink(row, part.mid(p3 + 1));
            part.truncate(p3);
        }
        text += part;
        pending = true;
    }
    store();
    // Bytes without a single record are some other file: opened as an empty work, the
    // next save would overwrite it.
    if (!anyRecord && !plain.isEmpty())
        return false;
    grid = std::move(parsed);
    return true;
}

QByteArray WorkFileBytes(const WorkGrid &grid, bool scrambled, uint8_t key)
{
    QByteArray out;
    for (int c = 0; c < WorkGrid::kColumns; ++c) {
        for (int r = 0; r < WorkGrid::kRows; ++r) {
            const QString &text = grid.cell(r, c);
            if (text.isEmpty())
                continue;
            QStringList lines = text.split(QLatin1String("\r\n"));
            for (qsizetype i = 1; i < lines.size(); ++i)
                if (lines[i].startsWith(u'#'))
                    lines[i].prepend(u' '); // else it would read back as a record
            QString record = QStringLiteral("#%1~%2~").arg(c).arg(r) + lines.join(QLatin1String("\r\n"));
            if (c == 0)
                record += u'~' + grid.link(r);
            record += QLatin1String("\r\n");
            out += plat::toCp1251(record);
        }
    }
    if (scrambled)
        for (char &b : out)
            b = static_cast<char>(static_cast<uint8_t>(b) ^ key);
    return out;
}

namespace {

// A work an older version saved scrambled with the legacy key stays readable.
uint8_t workFileKey(const QByteArray &bytes)
{
    const uint8_t key = shell().ScrambleKey;
    if (DetectWorkFileForm(bytes, key) == WorkFileForm::NotAWork &&
        DetectWorkFileForm(bytes, kLegacyScrambleKey) == WorkFileForm::Scrambled)
        return kLegacyScrambleKey;
    return key;
}

void openError(const QString &path)
{
    plat::MsgBox(QStringLiteral("Ошибка при открытии файла ") + (path.isEmpty() ? path : LocalPath(path)), plat::vbCritical);
}

} // namespace

bool ReadWorkFile(const QString &path, WorkGrid &grid)
{
    QByteArray bytes;
    // Only a regular file is a work: a pipe or a device at its name would hang the editor or
    // never end, and a link in the pupils' folder could point anywhere.
    if (path.isEmpty() || !plat::readRegularFile(LocalPath(path), bytes, kMaxWorkFileBytes) ||
        !ParseWorkFile(bytes, workFileKey(bytes), grid)) {
        openError(path);
        return false;
    }
    return true;
}

bool WriteWorkFile(const QString &path, const WorkGrid &grid)
{
    const QByteArray bytes = WorkFileBytes(grid, shell().ScrambledFiles, shell().ScrambleKey);
    // A pupil's folder is made at the journal's first write: a work saved before it needs it.
    if (!path.isEmpty())
        QDir().mkpath(QFileInfo(LocalPath(path)).absolutePath());
    if (path.isEmpty() || !plat::writeWholeFile(LocalPath(path), bytes)) {
        openError(path);
        return false;
    }
    return true;
}
