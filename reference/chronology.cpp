#include "reference/chronology.h"

#include "platform/files/handles.h"
#include "platform/files/paths.h"
#include "platform/runtime/messages.h"
#include "platform/forms/screen.h"
#include "platform/forms/vb.h"
#include "platform/state/program_state.h"
#include "platform/text/text.h"
#include "reference/writable_state.h"
#include "services/reference_services.h"
#include "script/line_filter.h"
#include "script/line_source.h"
#include "shell/folders.h"
#include "shell/linereader.h"
#include "shell/state.h"
#include "reference/reference_state.h"

#include <QDir>
#include <QFileInfo>

namespace reference {

namespace {

struct ChronoTable {
    QByteArray records;
};

QByteArray &heldRecords() { return plat::program().part<ChronoTable>().records; }

const QString kIndexPath = QStringLiteral("\\ini\\hronolog.ndx");
const QString kTextPath = QStringLiteral("\\ini\\hronolog.txt");

void installTable(const QByteArray &table)
{
    heldRecords() = table;
    referenceState().ChronoCount = static_cast<int16_t>(table.size() / kChronoRecordSize);
}

// A record without its trailing blanks.
QByteArray trimmedRecord(const char *record)
{
    int length = kChronoRecordSize;
    while (length > 0 && record[length - 1] == ' ')
        --length;
    return QByteArray(record, length);
}

} // namespace

void AppendChronoRecords(QByteArray &table, const QString &line)
{
    QByteArray rest = plat::toCp1251(line);
    while (rest.size() > kChronoRecordSize) {
        table.append(rest.constData(), kChronoRecordSize - 1);
        table.append(kChronoContinued);
        rest.remove(0, kChronoRecordSize - 1);
    }
    table.append(rest);
    table.append(QByteArray(kChronoRecordSize - rest.size(), ' '));
}

const QByteArray &ChronoRecords() { return heldRecords(); }

bool ReadChronoIndex(const QString &path, QByteArray &table)
{
    QByteArray file;
    if (!plat::readWholeFile(path, file) || file.size() < 2)
        return false;
    const auto count = static_cast<int16_t>(static_cast<uint8_t>(file[0]) | static_cast<uint8_t>(file[1]) << 8);
    // Bytes after the last record belong to no record (an older, longer index left them).
    if (count < 1 || file.size() < 2 + qsizetype(count) * kChronoRecordSize)
        return false;
    table = file.mid(2, qsizetype(count) * kChronoRecordSize);
    return true;
}

namespace {

// Writes the table as an index file, atomically (a failed write leaves the old file).
bool WriteChronoIndex(const QString &path, const QByteArray &table)
{
    const auto count = static_cast<uint16_t>(table.size() / kChronoRecordSize);
    QByteArray file;
    file.reserve(2 + table.size());
    file.append(static_cast<char>(count & 0xFF));
    file.append(static_cast<char>(count >> 8));
    file.append(table.left(qsizetype(count) * kChronoRecordSize));
    return plat::writeWholeFile(path, file);
}

} // namespace

void LoadChronologyIndex()
{
    const QString index = shell::FindFile(kIndexPath);
    const QString source = shell::FindFile(kTextPath);
    if (!index.isEmpty()) {
        // An index without its text cannot be checked for age: use it as it is.
        const bool current = source.isEmpty() || QFileInfo(index).lastModified() >= QFileInfo(source).lastModified();
        QByteArray table;
        if (current && ReadChronoIndex(index, table)) {
            installTable(table);
            return;
        }
    }
    if (source.isEmpty())
        return;
    const int16_t handle = shell::OpenTextFile(source, plat::OpenShareDenyNone);
    if (handle < 0)
        return;
    script::RewindReader(handle);
    QByteArray table;
    QByteArray records;
    QString line;
    // The reading that meets the end of the file gives an empty line, stored like the
    // others: the table always ends with a blank record.
    while (!script::ReaderAtEnd(handle)) {
        script::ReadFilteredLine(handle, line);
        records.clear();
        AppendChronoRecords(records, line);
        // The 16-bit count bounds the table: a longer text is cut at a whole line.
        if ((table.size() + records.size()) / kChronoRecordSize > kChronoMaxRecords)
            break;
        table.append(records);
    }
    plat::closeFile(handle);
    installTable(table);

    const shell::ShellState &s = shell::state();
    QDir().mkpath(shell::LocalPath(s.WorkFolder + QStringLiteral("\\ini")));
    // A work folder that cannot be written keeps the table in memory for this session and
    // the old index whole.
    const QString written = shell::LocalPath(s.WorkFolder + kIndexPath);
    if (!WriteChronoIndex(written, table))
        plat::MsgBox(plat::writeFailureText(written), plat::vbExclamation);
}

void FreeChronology()
{
    if (referenceState().ChronoCount > 0) {
        heldRecords().clear();
        referenceState().ChronoCount = 0;
    }
}

void FindChronology(QString &query, int16_t &start, int16_t count, QString &text, int16_t *headingLine)
{
    plat::Screen::setMousePointer(plat::vbHourglass);
    const qsizetype note = query.indexOf(QStringLiteral("~~"));
    if (note >= 0)
        query.truncate(note);
    if (referenceState().ChronoCount == 0)
        LoadChronologyIndex();

    const qsizetype star = query.indexOf(u'*');
    const QString search = star >= 0 ? query.mid(star) : QString();
    double year = plat::toInt16(plat::leadingNumber(query));
    text.clear();
    if (headingLine)
        *headingLine = 0;
    if (year > 0)
        start = kChronoYearNotFound;
    else if (year == 0)
        start = 1;

    const int records = std::min<qsizetype>(referenceState().ChronoCount, heldRecords().size() / kChronoRecordSize);
    const char *data = heldRecords().constData();
    QByteArray buffer;
    int n = 0;
    for (int i = 0; i < records; ++i) {
        const char *record = data + qsizetype(i) * kChronoRecordSize;
        if (record[kChronoRecordSize - 1] == kChronoContinued) {
            buffer.append(record, kChronoRecordSize - 1);
            continue;
        }
        buffer.append(trimmedRecord(record));
        ++n;
        // Lines are decoded only where they are looked at: a year test needs four bytes.
        QString line;
        const auto decoded = [&]() -> const QString & {
            if (line.isNull())
                line = plat::fromCp1251(buffer);
            return line;
        };
        if (year > 0) {
            if (plat::leadingNumber(plat::fromCp1251(buffer.left(4))) >= year) { // the year: first four characters
                year = 0;
                if (search.isEmpty()) {
                    start = static_cast<int16_t>(n);
                } else {
                    // The year line heads the result; the search begins with the next line.
                    text += decoded() + u'\r';
                    if (headingLine)
                        *headingLine = static_cast<int16_t>(n);
                }
            }
        } else if (start == kChronoYearNotFound && !search.isEmpty() && decoded().contains(search)) {
            start = static_cast<int16_t>(n - 1);
        }
        if (n >= start)
            text += decoded() + u'\r';
        buffer.clear();
        if (n - start >= count - 1)
            break;
    }
    plat::Screen::setMousePointer(plat::vbDefault);
}

} // namespace reference
