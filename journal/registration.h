#pragma once
// Registering a pupil into an empty journal row, without any window: the checks of the
// entries, the display name, the keys written and the row freed so that one row always
// stays free for the next pupil. The registration form (FR_User) only collects the entries.

#include <QDateTime>
#include <QString>

namespace journal {

// The display name, at most 21 characters: the whole name; surname and first name;
// surname and initials ("Surname F. S." or, without a second name, "Surname F."); the
// surname alone. The boxes are joined as typed and only the joined text is trimmed.
QString RegistrationDisplayName(const QString &surname, const QString &firstName, const QString &secondName);

// A birth year is accepted from 1900 up to the year before `currentYear`; text that is no
// number counts as 0.
bool RegistrationYearAccepted(const QString &text, int currentYear);

// The row whose pupil leaves the journal so that a row stays free after a registration
// into `journalRow`: 0 when some other row is free, else the row of the oldest last work
// (the first of equal dates; a last work that is no date makes its row the candidate).
int RegistrationRowToFree(int journalRow, const QDateTime &now);

struct PupilEntries {
    QString Surname, FirstName, SecondName; // as typed
    int Day = 0, Month = 0, Year = 0;       // 1..31, 1..12, four digits
    int Level = 1;                          // 1..3
    QString Password;                       // may be empty
};

enum class RegistrationResult {
    Registered,
    AlreadyRegistered, // a pupil file of that id holds a name: nothing was written
    RowTaken,          // another program put a pupil into the row meanwhile: nothing was written
    RowsNotLocked,     // the journal's rows lock could not be had: nothing was written; `why` says why
    Failed,            // the password could not be hashed or the files not written (kPupilDataNotWritten)
};

// Writes U<journalRow> and the pupil's keys (PA as a hash, see journal/password.h) and
// frees a row when none else is free, all under the journal's rows lock (RowsNotLocked
// when it cannot be had, with the reason for the user in `why`). The row clicked must still be free: never another one.
// A pupil whose file of the same id already holds a name is refused: anyone knowing a name, level and birth date could
// otherwise reset that pupil's password. CurrentUser names the pupil while the keys are written and is empty
// afterwards. `id` receives the pupil's id.
RegistrationResult RegisterPupil(const PupilEntries &entries, int journalRow, const QDateTime &now,
                                 QString *id = nullptr, QString *why = nullptr);

// The characters of a text that the pupil files cannot hold (they are single-byte
// Windows-1251), each once, in the order met; empty when every one can be stored.
QString CharactersOutsideCodePage(const QString &text);
// The registration's refusal of such characters, naming them.
QString UnstorableCharactersMessage(const QString &characters);

extern const char16_t *const kAlreadyRegistered; // "Такой ученик уже зарегистрирован."
extern const char16_t *const kRowTaken;          // the row clicked was taken by another program meanwhile

} // namespace journal
