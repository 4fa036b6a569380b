#pragma once
// The journal's own globals, one part of the program state; what it shares with other
// floors is behind the functions of services/journal_services.h.

#include <QString>

#include <cstdint>

namespace journal {

struct JournalState {
    int16_t JournalRow = 0; // the pupil's row of the class journal (1..11)
    // The section chosen in the journal is the shell's (shell::state().CurrentSection).
    int16_t TeacherPanelOpen = 0; // 1 while the teacher panel is open over the journal
    bool ProtocolOpen = false;    // the working pupil's protocol has its session opened
    QString ProtocolPath;         // that protocol's file
};

// The working pupil's row of the class journal (1..11).
int16_t CurrentJournalRow();

} // namespace journal
