#pragma once
// What the script engine and the shell ask of the users and journal: the pupil now
// working, the pupil's protocol, the end of a pupil's session and the class journal screen. The subsystem installs
// its implementation with setJournalServices(); until then its own serves (registered as
// the library loads; test programs register stand-ins instead).

#include <QString>
#include <cstdint>

struct JournalState {
    QString CurrentUser;    // the pupil now working, "" = nobody; base name of the pupil's files
    int16_t JournalRow = 0; // the pupil's row of the class journal (1..11)
    // The section chosen in the journal is the shell's (shell().CurrentSection).
    int16_t MarkShift = 0;         // the pupil's value behind the mark offsets of progress digits
    int16_t TeacherPanelOpen = 0;  // 1 while the teacher panel is open over the journal
    bool WriteFailureTold = false; // the user was told of a failed write since the last one that went
};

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

JournalServices &journal();
// Installs an implementation (not owned); nullptr restores the subsystem's own.
void setJournalServices(JournalServices *services);
JournalState &journalState();
