#pragma once
// What the script engine and the shell ask of the users and journal: the pupil now
// working, the pupil's protocol, the end of a pupil's session and the class journal screen. The subsystem installs
// its implementation with journal::setServices(); until then its own serves (registered as
// the library loads; test programs register stand-ins instead).

#include <QString>
#include <cstdint>

namespace journal {

// What the journal shares with the floors below it; the rest of its state is its own
// (journal/journal_state.h). The journal sets these, the others read them.
// The pupil now working, "" = nobody; the base name of the pupil's files.
const QString &currentUser();
void setCurrentUser(const QString &id);
// The working pupil's value behind the mark offsets of progress digits.
int16_t markShift();
void setMarkShift(int16_t shift);

class JournalServices {
public:
    virtual ~JournalServices() = default;
    // Appends "<time> <text>" to the protocol of CurrentUser; nothing while nobody works.
    virtual void WriteProtocol(const QString &text) = 0;
    // Writes the end of the session, sends the journal, CurrentUser := "".
    virtual void EndUserSession() = 0;
    // Records today as the pupil's last work date.
    virtual void StoreLastWork() = 0;
    // The class journal FR_Jorn, shown again after each command chosen there has run,
    // until the pupil leaves it.
    virtual void ShowJorn() = 0;
    // The idle demonstration hides the journal where it is visible.
    virtual void HideForIdleDemo() {}
};

// What the user is told when the pupil's data could not be written.
extern const char16_t *const kPupilDataNotWritten; // "Не удалось записать данные ученика."
// Every write of the journal's files (pupil file, common file, protocol) hands its outcome
// here: a failed one tells the user, once until a write goes through again or a session
// opens (a full disk during a lecture fails every line; one box says so). Returns `written`.
bool JournalWritten(bool written);
// A session opens: its first failed write is told, whatever was told before.
void tellNextWriteFailure();

JournalServices &services();
// Installs an implementation (not owned); nullptr restores the subsystem's own.
void setServices(JournalServices *implementation);

} // namespace journal
