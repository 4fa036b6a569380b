#include "reference/term_index.h"

#include "reference/writable_state.h"
#include "services/reference_services.h"
#include "script/dispatcher.h"
#include "script/line_filter.h"
#include "script/line_source.h"
#include "shell/folders.h"
#include "shell/linereader.h"
#include "shell/sortrecords.h"
#include "shell/state.h"

#include "platform/files/handles.h"
#include "platform/files/paths.h"
#include "platform/runtime/messages.h"
#include "platform/state/program_state.h"
#include "platform/text/text.h"
#include "reference/reference_state.h"

#include <QDir>
#include <QFileInfo>
#include <QtEndian>
#include <climits>

namespace reference {

namespace {
bool DecodeTermIndex(const QByteArray &bytes, std::vector<QString> &records);

const QString kTermFile = QStringLiteral("\\ini\\therm.ini");
const QString kIndexFile = QStringLiteral("\\ini\\therm.ndx");

// An index older than the term file it was made from is out of date. With no term file
// to compare with, the index found is all there is and counts as current.
bool indexIsCurrent(const QString &index, const QString &termFile)
{
    if (termFile.isEmpty())
        return true;
    return QFileInfo(index).lastModified() >= QFileInfo(termFile).lastModified();
}

bool readIndex(const QString &path, std::vector<QString> &records)
{
    QByteArray bytes;
    return plat::readWholeFile(path, bytes) && DecodeTermIndex(bytes, records);
}

void writeIndex(const std::vector<QString> &records, int count)
{
    const QString path = shell::LocalPath(shell::state().WorkFolder + kIndexFile);
    QDir().mkpath(QFileInfo(path).path());
    // The index is derived data: when the work folder cannot take it, the table still
    // serves this run, the old index stays whole and the next run builds it again.
    if (!plat::writeWholeFile(path, EncodeTermIndex(records, count)))
        plat::MsgBox(plat::writeFailureText(path), plat::vbExclamation);
}

} // namespace

TermTableState &termTable() { return plat::program().part<TermTableState>(); }

int16_t &ThermCount() { return referenceState().ThermCount; }

void ForgetGlossary() { ThermCount() = 0; }

namespace {

// The terms an edition's term file may hold twice without a warning.
QStringList RepeatableTerms(int16_t edition)
{
    switch (edition) {
    case 20:
        return {
            QStringLiteral("Индустриальное общество"), QStringLiteral("Винная монополия"), QStringLiteral("Монархия"),
            QStringLiteral("Совет министров"),         QStringLiteral("Император"),        QStringLiteral("Продналог")};
    case 19:
        return {QStringLiteral("Оброк"), QStringLiteral("Барщина")};
    default:
        return {};
    }
}

} // namespace

TermLine ParseTermLine(const QString &line)
{
    TermLine r;
    const qsizetype p = line.indexOf(QLatin1String(",-"));
    if (p < 0)
        return r;
    const qsizetype c1 = line.indexOf(u',');
    qsizetype termStart = 0;
    if (c1 < p) {
        const qsizetype c2 = line.indexOf(u',', c1 + 1);
        if (c2 == p) {
            r.kind = TermLine::MissingComma;
            return r;
        }
        QString number = line.left(c1);
        number.remove(u' ');
        // Compared as read: a number past any integer (2147483648) is above 100 too.
        const double value = plat::leadingNumber(number);
        r.number = static_cast<int>(std::clamp(value, double(INT_MIN), double(INT_MAX)));
        if (value > 100) {
            r.kind = TermLine::ExerciseOnly;
            return r;
        }
        termStart = c2 + 1;
    }
    // A line that begins with its term (no number and key) is taken with number 0, the
    // whole text before ",-" as its term.
    r.kind = TermLine::Entry;
    r.term = line.mid(termStart, p - termStart);
    r.record = r.term + QStringLiteral("  ") + line.mid(p);
    return r;
}

QString FixedTermRecord(const QString &record)
{
    if (record.size() >= kTermRecordLength)
        return record.left(kTermRecordLength);
    return record + QString(kTermRecordLength - record.size(), u' ');
}

QString TermOfRecord(const QString &record)
{
    const qsizetype k = record.indexOf(kTermSeparator);
    return k < 0 ? record : record.left(k);
}

QByteArray EncodeTermIndex(const std::vector<QString> &records, int count)
{
    count = std::clamp(count, 0, std::min<int>(kMaxTerms, static_cast<int>(records.size()) - 1));
    QByteArray out;
    out.reserve(2 + kTermRecordLength * count);
    char head[2];
    qToLittleEndian<int16_t>(static_cast<int16_t>(count), head);
    out.append(head, 2);
    for (int i = 1; i <= count; ++i) {
        QByteArray bytes = plat::toCp1251(FixedTermRecord(records[static_cast<size_t>(i)]));
        bytes.resize(kTermRecordLength, ' ');
        out.append(bytes);
    }
    return out;
}

namespace {
// Reads an index file's bytes into records[1..N] (records[0] unused). False, with records
// untouched, unless the size is exactly 2 + 1700 x N with N from 0 to 2600.
bool DecodeTermIndex(const QByteArray &bytes, std::vector<QString> &records)
{
    if (bytes.size() < 2)
        return false;
    const int count = qFromLittleEndian<int16_t>(bytes.constData());
    // Bytes after record N are no part of the index: readers take N records and stop.
    if (count < 0 || count > kMaxTerms || bytes.size() < 2 + qsizetype(kTermRecordLength) * count)
        return false;
    std::vector<QString> read(static_cast<size_t>(count) + 1);
    for (int i = 1; i <= count; ++i)
        read[static_cast<size_t>(i)] =
            plat::fromCp1251(bytes.constData() + 2 + qsizetype(kTermRecordLength) * (i - 1), kTermRecordLength);
    records = std::move(read);
    return true;
}
} // namespace

TermRecordBuilder::TermRecordBuilder(int16_t edition) : m_repeatable(RepeatableTerms(edition)) {}

bool TermRecordBuilder::take(const QString &line)
{
    const TermLine entry = ParseTermLine(line);
    switch (entry.kind) {
    case TermLine::NotAnEntry:
    case TermLine::ExerciseOnly:
        return true;
    case TermLine::MissingComma:
        plat::MsgBox(QStringLiteral("Пропущена запятая: ") + line, plat::vbOKOnly);
        return false;
    case TermLine::Entry:
        break;
    }
    if (m_taken.contains(entry.term)) {
        // The first entry of a term wins; only the edition's known repeats pass silently.
        if (!m_repeatable.contains(entry.term))
            plat::MsgBox(entry.term + QStringLiteral(" введен повторно!"), plat::vbOKOnly);
        return true;
    }
    if (count() + 1 > kMaxTerms) {
        plat::MsgBox(QStringLiteral("Слишком много терминов"), plat::vbCritical);
        // Through the orderly way out: the pupil's session is closed, nothing is lost.
        script::QuitProgram();
    }
    m_taken.insert(entry.term);
    m_records.push_back(FixedTermRecord(entry.record));
    return true;
}

void TermRecordBuilder::sort() { shell::SortRecords(static_cast<int16_t>(count()), m_records); }

void LoadTermTable()
{
    if (ThermCount() != 0)
        return;
    TermTableState &t = termTable();
    const QString termFile = shell::FindFile(kTermFile);
    const QString index = shell::FindFile(kIndexFile);
    if (!index.isEmpty() && indexIsCurrent(index, termFile) && readIndex(index, t.ThermTable)) {
        t.Incomplete = false;
        ThermCount() = static_cast<int16_t>(t.ThermTable.size() - 1);
        return;
    }

    // Rebuild from the term file.
    const int16_t handle = shell::OpenTextFile(termFile, plat::OpenRead);
    if (handle < 0)
        return;
    script::RewindReader(handle);
    TermRecordBuilder builder(shell::state().EditionNumber);
    bool stopped = false;
    while (!script::ReaderAtEnd(handle)) {
        QString line;
        script::ReadFilteredLine(handle, line);
        if (!builder.take(line)) {
            stopped = true;
            break;
        }
    }
    plat::closeFile(handle);
    builder.sort();
    const int count = builder.count();
    t.ThermTable = std::move(builder.records());
    t.Incomplete = stopped;
    ThermCount() = static_cast<int16_t>(count);
    // A broken term file gives no index: an index would count as current and hide the
    // fault (and the terms after the broken line) until the term file changed again.
    if (!stopped)
        writeIndex(t.ThermTable, count);
}

void ForgetIncompleteTermTable()
{
    if (termTable().Incomplete) {
        termTable().Incomplete = false;
        ThermCount() = 0;
    }
}

} // namespace reference
