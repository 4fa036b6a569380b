#include "works/work_grid.h"

#include "platform/files/paths.h"
#include "platform/files/regular_files.h"
#include "platform/runtime/messages.h"
#include "platform/text/text.h"
#include "shell/folders.h"
#include "shell/state.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace works {

WorkGrid::WorkGrid() : m_rows(kRows) {}

QString WorkGrid::text(Text t) const
{
    if (t.size == kOwn)
        return m_own[t.from];
    return t.size == 0 ? QString() : plat::fromCp1251(m_file.constData() + t.from, t.size);
}

void WorkGrid::setText(Text &t, const QString &text)
{
    if (t.size == kOwn) {
        m_own[t.from] = text;
    } else if (text.isEmpty()) {
        t = {};
    } else {
        t = {static_cast<qint32>(m_own.size()), kOwn};
        m_own.push_back(text);
    }
}

void WorkGrid::release(const Row &row)
{
    for (const Text &t : row)
        if (t.size == kOwn)
            m_own[t.from] = QString();
}

QString WorkGrid::cell(int row, int column) const
{
    return column < 0 || column >= kColumns ? QString() : text(m_rows[index(row)][column]);
}

QString WorkGrid::link(int row) const { return text(m_rows[index(row)][kLink]); }

void WorkGrid::setCell(int row, int column, const QString &text)
{
    if (column < 0 || column >= kColumns)
        return;
    setText(m_rows[index(row)][column], CleanCellText(text));
}

void WorkGrid::setLink(int row, const QString &link)
{
    QString l = link.left(kMaxWorkCellChars); // so that the row's line reads back
    l.replace(u'\r', u' ');
    l.replace(u'\n', u' ');
    setText(m_rows[index(row)][kLink], l);
}

void WorkGrid::clear()
{
    std::fill(m_rows.begin(), m_rows.end(), Row{});
    m_file = QByteArray();
    m_own.clear();
}

bool WorkGrid::rowEmpty(int row) const
{
    const Row &texts = m_rows[index(row)];
    return std::all_of(texts.begin(), texts.begin() + kColumns, [this](Text t) { return isEmpty(t); });
}

int WorkGrid::highestUsedRow() const
{
    for (int r = kRows - 1; r >= 0; --r)
        if (!rowEmpty(r) || !isEmpty(m_rows[r][kLink]))
            return r;
    return -1;
}

void WorkGrid::insertRow(int row)
{
    if (row < 0 || row >= kShownRows)
        return;
    release(m_rows[kShownRows - 1]);
    std::move_backward(m_rows.begin() + row, m_rows.begin() + kShownRows - 1, m_rows.begin() + kShownRows);
    m_rows[row] = {};
}

void WorkGrid::deleteRow(int row)
{
    if (row < 0 || row >= kShownRows)
        return;
    release(m_rows[row]);
    std::move(m_rows.begin() + row + 1, m_rows.begin() + kShownRows, m_rows.begin() + row);
    m_rows[kShownRows - 1] = {};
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

// The numeric value of a record's number: the leading number, to the nearest integer. A
// field of digits alone (as every saved work has) is read without a text in between.
bool recordNumber(const char *field, qsizetype size, int low, int high, int &value)
{
    int digits = 0;
    qsizetype i = 0;
    for (; i < size && i < 9 && field[i] >= '0' && field[i] <= '9'; ++i)
        digits = digits * 10 + (field[i] - '0');
    const double v = i > 0 && i == size ? digits : std::nearbyint(plat::leadingNumber(plat::fromCp1251(field, size)));
    if (!(v >= low && v <= high))
        return false;
    value = static_cast<int>(v);
    return true;
}

// The text after a UTF-8 byte-order mark in the code page, decoded a line (with its line
// end) at a time so that the line cap holds before a long line is decoded: a line of more
// than 4 x the cap in UTF-8 is longer than the cap in the code page too. Each piece ends
// in whole characters, so the pieces decode as the whole text would. False for a line over
// the cap.
bool utf8ToCp1251(const char *data, qsizetype n, QByteArray &out)
{
    out.reserve(n); // never longer than the UTF-8: one room, not a copy at every doubling
    qsizetype pos = 0;
    while (pos < n) {
        qsizetype end = pos;
        while (end < n && data[end] != '\r' && data[end] != '\n')
            ++end;
        if (end - pos > 4 * kMaxWorkLineBytes)
            return false;
        qsizetype next = end;
        while (next < n && (data[next] == '\r' || data[next] == '\n'))
            ++next;
        const QByteArray piece = plat::toCp1251(QString::fromUtf8(data + pos, next - pos));
        if (piece.size() - (next - end) > kMaxWorkLineBytes)
            return false;
        out += piece;
        pos = next;
    }
    return true;
}

// One line of a work: where it ends (at its CR or LF, at the end of the bytes, or at the
// first other control character, then `bad`), and where its first three "~" are (-1 for
// those it lacks). One pass over the line, sixteen bytes at a time.
struct WorkLine {
    qsizetype end = 0;
    bool bad = false;
    std::array<qsizetype, 3> tilde{-1, -1, -1};
};

WorkLine scanLine(const char *data, qsizetype from, qsizetype n)
{
    WorkLine line;
    int tildes = 0;
    // The byte at i is a control character or a "~": true when it ends the line.
    const auto special = [&](qsizetype i) {
        const char c = data[i];
        if (c == '~') {
            if (tildes < 3)
                line.tilde[tildes++] = i;
            return false;
        }
        if (c == '\t')
            return false;
        line.end = i;
        line.bad = c != '\r' && c != '\n';
        return true;
    };
    qsizetype i = from;
#if defined(__SSE2__)
    const __m128i highest = _mm_set1_epi8(0x1F);
    const __m128i tilde = _mm_set1_epi8('~');
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + i));
        auto mask = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(v, highest), v), _mm_cmpeq_epi8(v, tilde))));
        for (; mask; mask &= mask - 1)
            if (special(i + __builtin_ctz(mask)))
                return line;
    }
#endif
    for (; i < n; ++i)
        if ((static_cast<uint8_t>(data[i]) < 0x20 || data[i] == '~') && special(i))
            return line;
    line.end = n;
    return line;
}

// The work's bytes as the grid reads them (plain, in the code page): false for bytes that
// are no work.
bool plainWorkBytes(const QByteArray &bytes, uint8_t key, QByteArray &file)
{
    file = bytes;
    if (bytes.startsWith("\xEF\xBB\xBF")) { // a Linux editor saved it as UTF-8
        QByteArray converted;
        if (!utf8ToCp1251(bytes.constData() + 3, bytes.size() - 3, converted))
            return false;
        file = std::move(converted);
    }
    const WorkFileForm form = DetectWorkFileForm(file, key);
    if (form == WorkFileForm::NotAWork)
        return false;
    if (form == WorkFileForm::Scrambled) {
        QByteArray descrambled(file.size(), Qt::Uninitialized);
        const char *from = file.constData();
        char *to = descrambled.data();
        for (qsizetype i = 0; i < file.size(); ++i)
            to[i] = static_cast<char>(static_cast<uint8_t>(from[i]) ^ key);
        file = std::move(descrambled);
    } else if (!file.data_ptr().d_ptr()) {
        file.detach(); // bytes the caller lent (fromRawData) may be gone while the grid lives
    }
    return true;
}

// Where the line after the one ending at `end` begins: past its CR LF, or a Linux
// editor's LF alone.
qsizetype nextLineStart(const char *plain, qsizetype end, qsizetype n)
{
    qsizetype pos = end;
    if (pos < n && plain[pos] == '\r')
        ++pos;
    if (pos < n && plain[pos] == '\n')
        ++pos;
    return pos;
}

// The column and row of a "#" line from its first two "~": false for a line that is no
// record (no two "~", column not 0..2, row not 0..2000).
bool recordHead(const char *line, const char *firstTilde, const char *secondTilde, int &column, int &row)
{
    return secondTilde && recordNumber(line + 1, firstTilde - line - 1, 0, WorkGrid::kColumns - 1, column)
           && recordNumber(firstTilde + 1, secondTilde - firstTilde - 1, 0, WorkGrid::kRows - 1, row);
}

// The current record's text, stored when the record ends: storing it at every line copied
// and cleaned the whole text again each time, with the square of its lines. While its lines
// follow one another with CR LF between them it is the bytes from `begin` to `end` of the
// file, kept undecoded; else its pieces are joined in `joined` and stored decoded.
struct RecordText {
    const char *begin = nullptr;
    const char *end = nullptr;
    QByteArray joined;
    bool isJoined = false;
    bool pending = false; // read and not stored yet

    // The text part of a record's first line.
    void start(const char *part, qsizetype size)
    {
        pending = true;
        begin = part;
        end = part + size;
        isJoined = false;
    }
    // A further line of the record's text.
    void add(const char *line, qsizetype size)
    {
        pending = true;
        if (!isJoined && end + 2 == line && end[0] == '\r' && end[1] == '\n') {
            end = line + size;
            return;
        }
        if (!isJoined) {
            joined.resize(0); // keeps its room from record to record
            joined.append(begin, end - begin);
            isJoined = true;
        }
        joined += "\r\n";
        joined.append(line, size);
    }
    qsizetype size() const { return isJoined ? joined.size() : end - begin; }
};

} // namespace

bool WorkGrid::readRecords(const char *plain, qsizetype n, WorkGrid &into)
{
    bool anyRecord = false;
    int row = 0;
    int column = 0;
    bool skipping = false; // inside a "#" line that is no record and its further lines
    RecordText text;
    const auto store = [&] {
        // No "~" and CR LF line ends: as setCell would clean it.
        WorkGrid::Text &cell = into.m_rows[row][column];
        if (text.pending && text.isJoined)
            into.setText(cell, plat::fromCp1251(text.joined));
        else if (text.pending)
            cell = {static_cast<qint32>(text.begin - plain), static_cast<qint32>(text.end - text.begin)};
        text.pending = false;
    };
    qsizetype pos = 0;
    while (pos < n) {
        // A work is text: a file that merely begins with the scrambled "#" ("3" for
        // the usual key) shows its line ends as control characters once descrambled.
        const WorkLine scanned = scanLine(plain, pos, n);
        if (scanned.bad || scanned.end - pos > kMaxWorkLineBytes)
            return false;
        const char *line = plain + pos;
        const qsizetype size = scanned.end - pos;
        const auto at = [&](int k) { return scanned.tilde[k] < 0 ? nullptr : plain + scanned.tilde[k]; };
        pos = nextLineStart(plain, scanned.end, n);

        const char *part = line;
        const char *cut = at(0); // the first "~" of the text part: a link follows
        if (size > 0 && line[0] == '#') {
            int r = 0;
            int c = 0;
            skipping = !recordHead(line, at(0), at(1), c, r);
            if (skipping)
                continue;
            store();
            anyRecord = true;
            row = r;
            column = c;
            part = at(1) + 1;
            cut = at(2);
        } else if (skipping) {
            continue;
        }
        qsizetype partSize = line + size - part;
        if (cut) {
            into.m_rows[row][WorkGrid::kLink] = {static_cast<qint32>(cut + 1 - plain),
                                                 static_cast<qint32>(part + partSize - cut - 1)}; // one line
            partSize = cut - part;
        }
        if (part != line) // a record's first line
            text.start(part, partSize);
        else
            text.add(line, partSize);
        if (text.size() > kMaxWorkCellBytes)
            return false;
    }
    store();
    // Bytes without a single record are some other file: opened as an empty work,
    // the next save would overwrite it.
    return anyRecord || n == 0;
}

bool ParseWorkFile(const QByteArray &bytes, uint8_t key, WorkGrid &grid)
{
    // The grid's texts are read from these bytes when asked for: the caller's own while
    // they are plain (shared, not copied).
    QByteArray file;
    if (!plainWorkBytes(bytes, key, file))
        return false;
    const char *plain = file.constData();
    const qsizetype n = file.size();

    // Read into a grid of its own, so that the grid stays untouched for bytes that are no
    // work (reading them twice, first only to look, cost more than the new grid).
    WorkGrid parsed;
    if (!WorkGrid::readRecords(plain, n, parsed))
        return false;
    parsed.m_file = std::move(file);
    grid = std::move(parsed);
    return true;
}

QByteArray WorkFileBytes(const WorkGrid &grid, bool scrambled, uint8_t key)
{
    QByteArray out;
    for (int c = 0; c < WorkGrid::kColumns; ++c) {
        for (int r = 0; r < WorkGrid::kRows; ++r) {
            const QString text = grid.cell(r, c);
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

constexpr qsizetype kKeptBytes = 4 << 20; // room kept for the next work, far above 2000 rows

// A work an older version saved scrambled with the legacy key stays readable.
uint8_t workFileKey(const QByteArray &bytes)
{
    const uint8_t key = shell::state().ScrambleKey;
    if (DetectWorkFileForm(bytes, key) == WorkFileForm::NotAWork
        && DetectWorkFileForm(bytes, shell::kLegacyScrambleKey) == WorkFileForm::Scrambled)
        return shell::kLegacyScrambleKey;
    return key;
}

void openError(const QString &path)
{
    plat::MsgBox(QStringLiteral("Ошибка при открытии файла ") + (path.isEmpty() ? path : shell::LocalPath(path)),
                 plat::vbCritical);
}

} // namespace

bool ReadWorkFile(const QString &path, WorkGrid &grid)
{
    // The bytes are read into the room of a work read before: new memory for each work
    // cost more than the reading itself where the system is slow to hand out fresh pages.
    // A grid keeps the bytes it was read from, so two rooms take turns: the editor's grid
    // holds one while the next work is read into the other.
    static QByteArray bytes;
    static QByteArray spare;
    if (!bytes.isDetached())
        std::swap(bytes, spare);
    const struct Release {
        ~Release()
        {
            for (QByteArray *room : {&bytes, &spare})
                if (room->capacity() > kKeptBytes)
                    *room = QByteArray();
        }
    } release;
    // Only a regular file is a work: a pipe or a device at its name would hang the editor or
    // never end, and a link in the pupils' folder could point anywhere.
    if (path.isEmpty() || !plat::readRegularFile(shell::LocalPath(path), bytes, kMaxWorkFileBytes)
        || !ParseWorkFile(bytes, workFileKey(bytes), grid)) {
        openError(path);
        return false;
    }
    return true;
}

bool WriteWorkFile(const QString &path, const WorkGrid &grid)
{
    const QByteArray bytes = WorkFileBytes(grid, shell::state().ScrambledFiles, shell::state().ScrambleKey);
    // A pupil's folder is made at the journal's first write: a work saved before it needs it.
    if (!path.isEmpty())
        QDir().mkpath(QFileInfo(shell::LocalPath(path)).absolutePath());
    if (path.isEmpty() || !plat::writeWholeFile(shell::LocalPath(path), bytes)) {
        openError(path);
        return false;
    }
    // A save killed before its rename left its unfinished copy beside the works: the next
    // save in the folder clears those whose writer no longer runs.
    plat::removeDeadWritersFiles(QFileInfo(shell::LocalPath(path)).absolutePath());
    return true;
}

} // namespace works
