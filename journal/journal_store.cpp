#include "journal/journal_store.h"

#include "journal/journal_state.h"
#include "journal/writable_state.h"
#include "platform/files/paths.h"
#include "platform/files/profile.h"
#include "platform/files/regular_files.h"
#include "platform/runtime/messages.h"
#include "platform/state/program_state.h"
#include "platform/runtime/runtime.h"
#include "platform/text/text.h"
#include "script/progress_digits.h"
#include "services/setup_services.h"
#include "shell/scramble.h"
#include "shell/state.h"
#include "shell/textutil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <sys/stat.h>
#include <unistd.h>

namespace journal {

namespace {

const QString kDateFormat = QStringLiteral("dd.MM.yyyy");

QString today() { return plat::runtime().now().date().toString(kDateFormat); }

QString readUser(const QString &id, const QString &key, const QString &defaultValue)
{
    QString value;
    shell::ReadUserIni(id, key, value, defaultValue);
    return value;
}

QString rowKey(int row) { return QStringLiteral("U%1").arg(row); }

// The integer value of a stored number; 0 for an empty or non-numeric text.
int numberOf(const QString &text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : 0;
}

PupilFileAccess *g_access = nullptr;

} // namespace

// ---- pupil ids and files --------------------------------------------------------------

QString MakePupilId(const QString &name, int level, int month, int day, int year)
{
    QString id = shell::TransliterateName(name);
    for (QChar &c : id)
        if (QStringLiteral("\\/:*?\"<>|").contains(c))
            c = QLatin1Char('_');
    return id
           + QStringLiteral("%1%2%3%4")
                 .arg(level)
                 .arg(month, 2, 10, QLatin1Char('0'))
                 .arg(day, 2, 10, QLatin1Char('0'))
                 .arg(year, 4, 10, QLatin1Char('0'));
}

bool IsBarePupilId(const QString &id) { return !shell::BareFileName(id).isEmpty(); }

bool SamePupil(const QString &a, const QString &b)
{
    if (a == b)
        return true;
    return a.compare(b, Qt::CaseInsensitive) == 0 && shell::UserFilePath(a) == shell::UserFilePath(b);
}

QString UnreadablePupilFileText(const QString &id)
{
    return QStringLiteral("Не удалось прочитать файл ") + id + QStringLiteral(".ini");
}

QStringList PupilFileAccess::List()
{
    // Links (and pipes or devices, which are no "files" here) are no pupils.
    return plat::regularFilesEndingWith(QFileInfo(shell::CommonUserFilePath()).path(), ".ini");
}

bool PupilFileAccess::Exists(const QString &id)
{
    const QFileInfo file(shell::UserFilePath(id));
    return file.isFile() && !file.isSymLink();
}

PupilFileAccess::NameRead PupilFileAccess::ReadName(const QString &id, QString &name)
{
    name.clear();
    const QString path = shell::UserFilePath(id);
    // Nothing at that name (or no name it could be) is missing; anything the settings
    // reader refuses (a link, a pipe, a closed file) unreadable. Asked of the reader, so
    // that a fill's snapshot looks at the file once.
    struct stat info;
    const auto missing = [&] { return ::lstat(QFile::encodeName(path).constData(), &info) != 0; };
    if (!plat::profileReadable(path))
        return missing() ? NameRead::Missing : NameRead::Failed;
    shell::ReadUserFileAt(path, QStringLiteral("UN"), name, QString());
    if (!name.isEmpty())
        return NameRead::Read;
    if (missing())
        return NameRead::Missing;
    // A file that is no text this program or a text editor writes (zero bytes: UTF-16
    // without its mark, a damaged copy) may still hold marks: it is unreadable, never a
    // file without a name, which would be deleted.
    QByteArray bytes;
    constexpr qint64 kMaxPupilFile = 64 * 1024 * 1024;
    if (!plat::readRegularFile(path, bytes, kMaxPupilFile)
        || (plat::storedTextForm(bytes) == plat::TextFileForm::Cp1251 && bytes.contains('\0')))
        return NameRead::Failed;
    return NameRead::Read;
}

bool PupilFileAccess::Remove(const QString &id) { return QFile::remove(shell::UserFilePath(id)); }

bool PupilFileAccess::Replace(const QString &path, const QByteArray &content)
{
    return plat::writeWholeFile(path, content);
}

PupilFileAccess &pupilFiles()
{
    static PupilFileAccess real;
    return g_access ? *g_access : real;
}

void setPupilFileAccess(PupilFileAccess *access) { g_access = access; }

// ---- small readers of pupil keys ------------------------------------------------------

void AppendLevelText(const QString &id, QString &name)
{
    const QString level = readUser(id, QStringLiteral("UR"), QStringLiteral("1"));
    if (level == QLatin1String("1"))
        name += QStringLiteral(", 1-й уровень");
    else if (level == QLatin1String("2"))
        name += QStringLiteral(", 2-й уровень");
    else
        name += QStringLiteral(", 3-й уровень");
}

QString GetLastWorkDate(const QString &id)
{
    const QString date = readUser(id, QStringLiteral("LW"), QString());
    return date.isEmpty() ? today() : date;
}

bool StampIsRecent(const QString &log, const QString &logDate, double secondsSinceMidnight, double window)
{
    const double stamp = LogSeconds(log);
    if (stamp == 0 || (!logDate.trimmed().isEmpty() && logDate.trimmed() != today()))
        return false;
    return std::fabs(secondsSinceMidnight - stamp) < window;
}

double LogSeconds(const QString &value)
{
    QString text = value.trimmed();
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = text.toDouble(&ok);
    return ok ? v : 0;
}

// ---- the journal's rows ---------------------------------------------------------------

namespace {

// A named row: its caption with the pupil's level, and the marks of the nine sections.
void fillNamedRow(JournalRowData &row, const QString &id, const QString &name, int shift)
{
    row.Caption = name;
    AppendLevelText(id, row.Caption);
    row.State = RowState::Passive;
    const QString marks = readUser(id, QStringLiteral("R"), QStringLiteral("000000000"));
    for (int n = 1; n <= 9; ++n) {
        JournalCell &cell = row.Cells[n - 1];
        // Section n covers the paragraphs from SectionStart[n - 1] up to SectionStart[n] - 1.
        if (shell::state().SectionStart[static_cast<size_t>(n)] <= 0) {
            cell.State = CellState::AbsentSection;
            continue;
        }
        cell.State = CellState::Enterable;
        // The stored digit less the row's offset, as the grade sheet reads it: a digit
        // of 6 to 9 (a mark above 5, written by another program) shows too.
        const QChar digit = n <= marks.size() ? marks[n - 1] : QLatin1Char('0');
        const int mark = digit >= u'0' && digit <= u'9' ? digit.unicode() - '0' - script::SectionMarkOffset(shift) : 0;
        if (mark >= 2)
            cell.Caption = QString::number(mark);
    }
}

// One fill pass over rows 1..11; the count of named rows. Rows that name nobody valid
// are freed in the common file only when `write` is set (under the rows lock).
int fillRows(JournalData &data, bool write)
{
    PupilFileAccess &files = pupilFiles();
    const auto freeRow = [write](int r) {
        if (write)
            JournalWritten(shell::WriteCommonValue(rowKey(r), QString()));
    };
    int named = 0;
    for (int r = 1; r < JournalData::kRows; ++r) {
        JournalRowData &row = data.Rows[r];
        row = JournalRowData{};
        QString id;
        shell::ReadCommonValue(rowKey(r), id, QString());
        QString name;
        int shift = 0;
        if (!id.isEmpty()) {
            int earlier = 0;
            for (int e = 1; e < r && !earlier; ++e)
                if (SamePupil(data.Rows[e].Id, id))
                    earlier = e;
            if (earlier) {
                // The pupil has its row already: this one is freed for another.
                freeRow(r);
                id.clear();
            } else if (!IsBarePupilId(id)) {
                // Not a pupil file of the users folder: nothing is read or deleted under it.
                freeRow(r);
                id.clear();
            } else {
                switch (files.ReadName(id, name)) {
                case PupilFileAccess::NameRead::Failed:
                    // The file may hold marks: keep it and the row until it reads again, and
                    // tell the teacher which file it is.
                    row.Id = id;
                    row.State = RowState::Unreadable;
                    row.Caption = UnreadablePupilFileText(id);
                    continue;
                case PupilFileAccess::NameRead::Missing:
                    freeRow(r);
                    id.clear();
                    break;
                case PupilFileAccess::NameRead::Read:
                    if (name.isEmpty()) {
                        freeRow(r);
                        if (write)
                            files.Remove(id); // a failing delete changes nothing here
                        id.clear();
                    } else {
                        shift = numberOf(readUser(id, QStringLiteral("UM"), QString()));
                    }
                    break;
                }
            }
        }
        row.Id = id;
        name = name.trimmed();
        if (name.isEmpty()) {
            row.State = RowState::Active;
            continue;
        }
        ++named;
        fillNamedRow(row, id, name, shift);
    }
    return named;
}

bool hasRowWithId(const JournalData &data, const QString &id)
{
    for (int r = 1; r < JournalData::kRows; ++r)
        if (!data.Rows[r].Id.isEmpty() && SamePupil(data.Rows[r].Id, id))
            return true;
    return false;
}

void listUnplaced(JournalData &data)
{
    data.ListUsers.clear();
    PupilFileAccess &files = pupilFiles();
    for (const QString &file : files.List()) {
        if (file.size() <= 4)
            continue;
        const QString id = file.left(file.size() - 4);
        if (hasRowWithId(data, id))
            continue;
        QString name;
        if (files.ReadName(id, name) != PupilFileAccess::NameRead::Read || name.trimmed().isEmpty())
            continue;
        ReplacementEntry entry{name.trimmed(), file};
        AppendLevelText(id, entry.Caption);
        data.ListUsers.append(entry);
    }
    std::stable_sort(data.ListUsers.begin(), data.ListUsers.end(),
                     [](const ReplacementEntry &a, const ReplacementEntry &b) {
                         return a.Caption.compare(b.Caption, Qt::CaseInsensitive) < 0;
                     });
}

} // namespace

JournalRowsLock::JournalRowsLock()
    : m_lock(QFileInfo(shell::CommonUserFilePath()).dir().filePath(QStringLiteral("All.lck")))
{
}

QString JournalRowsLock::whyNotHeld() const
{
    if (held())
        return {};
    const QString shown = plat::shownPath(m_lock.path());
    if (m_lock.error() == EWOULDBLOCK)
        return QStringLiteral("Журнал класса занят другой программой (файл ") + shown
               + QStringLiteral("). Повторите регистрацию немного позже.");
    return QStringLiteral("Не удалось записать данные ученика: нельзя создать файл ") + shown + QStringLiteral(". ")
           + plat::fileFailureCause(m_lock.error(), QFileInfo(m_lock.path()).path(), false);
}

namespace {

// Seats the entry's pupil in the row, under the rows lock: only while her file is there
// and no row names her (another program may have seated her since the list was made).
bool seat(const ReplacementEntry &entry, int row)
{
    if (row < 1 || row >= JournalData::kRows || entry.FileName.size() <= 4)
        return false;
    const QString id = entry.FileName.left(entry.FileName.size() - 4);
    if (!IsBarePupilId(id) || !pupilFiles().Exists(id))
        return false;
    for (int r = 1; r < JournalData::kRows; ++r) {
        QString seated;
        shell::ReadCommonValue(rowKey(r), seated, QString());
        if (!seated.isEmpty() && SamePupil(seated, id))
            return false;
    }
    return JournalWritten(shell::WriteCommonValue(rowKey(row), id));
}

} // namespace

bool PlaceReplacement(const ReplacementEntry &entry, int row)
{
    const JournalRowsLock rows;
    return rows.held() && seat(entry, row);
}

JournalData FillJournal(int idleDemo, const std::function<void(int)> &clickRow)
{
    JournalData data;
    int restarts = 0;
    int named = 0;
    {
        const JournalRowsLock rows;
        // Each pupil's file is looked at once for all of its keys (a fill reads several).
        const plat::ProfileReadSnapshot snapshot;
        for (;;) {
            named = fillRows(data, rows.held());
            listUnplaced(data);
            if (!rows.held() || data.ListUsers.isEmpty() || named >= 10)
                break;
            // One row always stays free for a new registration.
            int freeRow = 0, freeRows = 0;
            for (int r = 1; r < JournalData::kRows; ++r)
                if (data.Rows[r].Id.isEmpty() && ++freeRows == 1)
                    freeRow = r;
            if (freeRows < 2)
                break;
            // The alphabetically first pupil whose file is still there takes the free row.
            bool placed = false;
            for (const ReplacementEntry &entry : std::as_const(data.ListUsers))
                if ((placed = seat(entry, freeRow)))
                    break;
            if (!placed || ++restarts > 11)
                break;
        }
    }
    if (!data.ListUsers.isEmpty())
        for (int r = 1; r < JournalData::kRows; ++r)
            if (data.Rows[r].State != RowState::Unreadable)
                data.Rows[r].State = RowState::Active;
    if (named == 0 && idleDemo == 0) {
        data.AskedRegistration = true;
        plat::MsgBox(QStringLiteral("Для получения доступа к материалам курса необходимо зарегистрироваться. После "
                                    "регистрации следует выбрать ячейку журнала напротив своего имени (раздел курса)."),
                     plat::vbOKOnly);
        if (clickRow)
            clickRow(1);
    }
    return data;
}

// ---- the work protocol ----------------------------------------------------------------

namespace {

// The end record "Конец работы" CR CR LF and the empty line CR LF after it.
const QByteArray &endRecord()
{
    static const QByteArray end = plat::toCp1251(QStringLiteral("Конец работы"));
    return end;
}

} // namespace

QByteArray CutProtocol(QByteArray text)
{
    while (text.size() > kProtocolLimit) {
        const qsizetype at = text.indexOf(endRecord());
        if (at < 0)
            break;
        text.remove(0, std::min(text.size(), at + kProtocolEndLength));
    }
    return text;
}

bool CutProtocolTail(const QByteArray &tail, qint64 size, QByteArray &kept)
{
    // The cut falls after the first end whose record ends at or after size - limit: within
    // the tail, which starts kProtocolEndLength before that point.
    const qint64 tailStart = size - tail.size();
    for (qsizetype at = tail.indexOf(endRecord()); at >= 0; at = tail.indexOf(endRecord(), at + 1)) {
        const qint64 cut = tailStart + at + kProtocolEndLength;
        if (cut >= size - kProtocolLimit) {
            kept = tail.mid(std::min<qint64>(tail.size(), cut - tailStart));
            return true;
        }
    }
    return false;
}

namespace {

// LOG stays as older versions read it; the day of a stamp is stored beside it (LOGDATE),
// in the same rewrite of the file, so that a stamp a crash left is never taken for work on
// a later day.
bool writeLog(const QString &user, const QString &value)
{
    plat::ProfileWriteBatch together;
    bool written = shell::WriteUserValue(user, QStringLiteral("LOG"), value);
    if (value != QLatin1String("0"))
        written = shell::WriteUserValue(user, QStringLiteral("LOGDATE"), today()) && written;
    return together.commit() && written;
}

QString timerText() { return QString::number(plat::runtime().secondsSinceMidnight(), 'f', 2); }

// Appends bytes to the protocol; false when the file cannot be opened or written (the
// protocol then stays as it was), or is no regular file (a link would write outside the
// folder).
bool append(const QString &path, const QByteArray &bytes) { return plat::appendToRegularFile(path, bytes); }

} // namespace

void JournalStore::openSession()
{
    const QString &user = currentUser();
    journalState().ProtocolPath = shell::UserFilePath(user, QStringLiteral(".log"));
    // Only the part that can be kept is read: a protocol may have grown to gigabytes.
    QByteArray tail;
    qint64 size = 0;
    if (plat::readRegularFileTail(journalState().ProtocolPath, kProtocolLimit + kProtocolEndLength, tail, &size)
        && size > kProtocolLimit) {
        QByteArray kept;
        if (CutProtocolTail(tail, size, kept))
            pupilFiles().Replace(journalState().ProtocolPath, kept); // on failure the old protocol stays whole
    }
    journalState().ProtocolOpen = true;
    tellNextWriteFailure();
    writeLog(user, timerText()); // the record that opened the session tells how this went
}

bool JournalStore::closeFile()
{
    const bool written = !journalState().ProtocolOpen || append(journalState().ProtocolPath, QByteArrayLiteral("\r\n"));
    journalState().ProtocolOpen = false;
    return written;
}

int JournalStore::WriteProtocolRecord(const QString &text)
{
    if (currentUser().isEmpty()) {
        if (journalState().ProtocolOpen)
            JournalWritten(closeFile());
        return 0;
    }
    const QString user = currentUser();
    if (!text.isEmpty()) {
        if (!journalState().ProtocolOpen)
            openSession();
        const QString time = plat::runtime().now().time().toString(QStringLiteral("hh:mm:ss"));
        const bool appended = append(journalState().ProtocolPath,
                                     plat::toCp1251(time + QLatin1Char(' ') + text + QLatin1Char('\r')) + "\r\n");
        JournalWritten(writeLog(user, timerText()) && appended);
    } else {
        const bool closed = closeFile();
        JournalWritten(writeLog(user, QStringLiteral("0")) && closed);
        setCurrentUser(QString());
    }
    return -1;
}

void JournalStore::EndUserSession()
{
    if (currentUser().isEmpty())
        return;
    WriteProtocolRecord(QStringLiteral("Конец работы"));
    const QString user = currentUser();
    WriteProtocolRecord(QString());
    setCurrentUser(user);
    setup::services().UploadJournal();
    setCurrentUser(QString());
}

bool JournalStore::ProtocolOpen() const { return journalState().ProtocolOpen; }

void JournalStore::StoreLastWork()
{
    const QString &user = currentUser();
    if (!user.isEmpty())
        JournalWritten(shell::WriteUserValue(user, QStringLiteral("LW"), today()));
}

namespace {

JournalStore &journalStore()
{
    static JournalStore store;
    return store;
}

// journal::services() serves the store while nothing is installed (the start-up installs it too).
const bool g_registered =
    (plat::registerDefaultService<JournalServices>([]() -> JournalServices & { return journalStore(); }), true);

} // namespace

void InstallJournal() { journal::setServices(&journalStore()); }

} // namespace journal
