#pragma once
// The pupil files (USERS\<id>.ini), the class journal's rows in the common file
// (USERS\All.txt, keys U1..U11) and the pupil's work protocol (USERS\<id>.log). Every key
// goes through the shell's scrambled accessors; the only direct file operations are the
// listing, reading and deleting of pupil files (behind PupilFileAccess, so that tests can
// make them fail) and the protocol itself.

#include "platform/files/profile.h"
#include "services/journal_services.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

namespace journal {

// The base name of a pupil's files, made once at registration: the transliterated name
// (characters a file name may not hold become "_"), the level digit, the birth month and
// day with two digits and the birth year with four.
QString MakePupilId(const QString &name, int level, int month, int day, int year);

// True for a name that can only name a file in the users folder: not empty, no "\", "/",
// ":" and no "..". Ids read from the common file are used only when they pass.
bool IsBarePupilId(const QString &id);
// True when two ids name one pupil: the same, or the same but for case and naming one
// file (a folder that tells case apart may hold "PETROV.INI" and "petrov.ini", two pupils).
bool SamePupil(const QString &a, const QString &b);

// The caption of a row whose pupil file exists but cannot be read: the file stays, and
// the teacher learns which one it is ("Не удалось прочитать файл <id>.ini").
QString UnreadablePupilFileText(const QString &id);

// The listing, reading and deleting of pupil files; replaceable for tests.
class PupilFileAccess {
public:
    enum class NameRead { Missing, Failed, Read };
    virtual ~PupilFileAccess() = default;
    // The names ("<id>.ini") of the pupil files in the order the folder lists them.
    virtual QStringList List();
    virtual bool Exists(const QString &id);
    // The pupil's UN ("" when the file holds none); Failed when the file exists but
    // cannot be read.
    virtual NameRead ReadName(const QString &id, QString &name);
    virtual bool Remove(const QString &id);
    // Replaces a file's content at once: afterwards it holds the old or the new content.
    virtual bool Replace(const QString &path, const QByteArray &content);
};
PupilFileAccess &pupilFiles();
// Installs a replacement (not owned); nullptr restores the real one.
void setPupilFileAccess(PupilFileAccess *access);

// Appends the level text of the pupil ", 1-й уровень" (UR "1" or missing), ", 2-й уровень"
// ("2"), ", 3-й уровень" (anything else).
void AppendLevelText(const QString &id, QString &name);
// The pupil's LW, or today's date ("dd.MM.yyyy") when it has none.
QString GetLastWorkDate(const QString &id);
// The seconds of a LOG value, written with "." or ","; 0 for anything else.
double LogSeconds(const QString &value);
// Whether a pupil's LOG stamp lies within `window` seconds of now (seconds since midnight):
// never for an ended session ("0") or a stamp whose LOGDATE is another day than today (a
// file of an older version has none: its stamp counts as today's).
bool StampIsRecent(const QString &log, const QString &logDate, double secondsSinceMidnight, double window);

// What FillJournal gives the journal window: rows 1..11 with their cells, and the list of
// pupils in no row. Row 0 (the teacher row) is left as it is.
enum class RowState {
    Passive,    // a named row while the replacement list is empty: clicks are ignored
    Active,     // a free row, or any readable row while the list has entries
    Unreadable, // the pupil file exists but could not be read: kept, clicks ignored
};
enum class CellState { EmptyRow, AbsentSection, Enterable };
struct JournalCell {
    CellState State = CellState::EmptyRow;
    QString Caption; // the mark when it is 2 or more
};
struct JournalRowData {
    QString Id;      // the pupil of the row, "" = free
    QString Caption; // name and level text of a named row
    RowState State = RowState::Active;
    std::array<JournalCell, 9> Cells; // Cells[n - 1] is section n
};
struct ReplacementEntry {
    QString Caption;  // name and level text
    QString FileName; // the pupil's file ("<id>.ini")
};
struct JournalData {
    static constexpr int kRows = 12;
    std::array<JournalRowData, kRows> Rows;
    QList<ReplacementEntry> ListUsers; // sorted by caption
    bool AskedRegistration = false;    // the registration hint was shown
};

// The journal window's cell index of a row and section (sections run 9..1 in a row).
constexpr int JournalCellIndex(int row, int section) { return 9 * row + 9 - section; }

// The lock that keeps the journal's rows whole between programs sharing the users folder
// (USERS\All.lck): a registration (the pupil's file and its row) and a fill of the rows
// (rows freed and filled) each run under it, so a fill never sees a pupil whose row is
// still being written and seats her elsewhere. Not held when another program kept it
// longer than a write waits, or when no lock file can be made there; anything else another
// account put at the name (a folder, a pipe, a link, an unreadable file) is replaced.
class JournalRowsLock {
public:
    JournalRowsLock();
    bool held() const { return m_lock.held(); }
    // Why the lock is not held, for the user (empty while it is held).
    QString whyNotHeld() const;

private:
    plat::ExclusiveFileLock m_lock;
};

// Rebuilds the rows from the common file and the pupil files: frees rows whose pupil is
// gone or has no name or already stands in an earlier row (deleting such a file only when it was read), fills free rows
// from the pupils in no row up to ten named rows, and lists the rest. When nobody is registered and no idle demo runs
// (idleDemo 0) it shows the registration hint and calls clickRow(1). Without the rows lock the rows are shown as they
// stand and nobody is seated.
JournalData FillJournal(int idleDemo = 0, const std::function<void(int)> &clickRow = {});
// The choice of a replacement-list entry for a row: the row gets the entry's pupil when
// that pupil's file still exists and no row holds her meanwhile. False otherwise.
bool PlaceReplacement(const ReplacementEntry &entry, int row);

// The protocol writer, the end of a session and the last work date over the real files.
class JournalStore : public JournalServices {
public:
    void WriteProtocol(const QString &text) override { WriteProtocolRecord(text); }
    // -1 when a pupil works (the record is appended, or an empty text ends the session),
    // 0 when nobody does (the text is dropped).
    int WriteProtocolRecord(const QString &text);
    void EndUserSession() override;
    void StoreLastWork() override;
    // The journal screen's loop (show_jorn.cpp).
    void ShowJorn() override;
    void HideForIdleDemo() override;
    bool ProtocolOpen() const;

private:
    // The session itself lives in the journal's part of the program state.
    void openSession();
    [[nodiscard]] bool closeFile(); // false when the session's closing line could not be written
};

// A protocol longer than this is cut when a session opens.
constexpr qsizetype kProtocolLimit = 500000;
// The length of the end record "Конец работы" CR CR LF and the empty line after it.
constexpr qsizetype kProtocolEndLength = 17;
// The protocol without its oldest finished sessions, until it is at most kProtocolLimit
// bytes or no finished session is left.
QByteArray CutProtocol(QByteArray text);
// The same cut from the protocol's last kProtocolLimit + kProtocolEndLength bytes (`tail`)
// of a file of `size` bytes: what is kept. False when no finished session ends within the
// tail: nothing is cut then (the whole file would have to be read to find an older end).
bool CutProtocolTail(const QByteArray &tail, qint64 size, QByteArray &kept);

// Installs the journal store as the program's journal services.
void InstallJournal();

} // namespace journal
