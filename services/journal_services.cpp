/*
 * Keeps the current pupil, the mark shift and the write-failure flag in one state object held by
 * plat::program(), and looks up the journal's services through plat.
 */
#include "services/journal_services.h"

#include "platform/runtime/messages.h"
#include "platform/state/program_state.h"

namespace journal {

const char16_t *const kPupilDataNotWritten = u"Не удалось записать данные ученика.";

namespace {

struct SharedJournalState {
    QString CurrentUser;
    int16_t MarkShift = 0;
    bool WriteFailureTold = false; // the user was told of a failed write since the last one that went
};

SharedJournalState &shared() { return plat::program().part<SharedJournalState>(); }

} // namespace

// Refers to the live string, so a caller needing the old id after setCurrentUser() must copy it
// first.
const QString &currentUser() { return shared().CurrentUser; }

void setCurrentUser(const QString &id) { shared().CurrentUser = id; }

int16_t markShift() { return shared().MarkShift; }

void setMarkShift(int16_t shift) { shared().MarkShift = shift; }

bool JournalWritten(bool written)
{
    SharedJournalState &state = shared();
    if (written) {
        state.WriteFailureTold = false;
    } else if (!state.WriteFailureTold) {
        // Set before the box opens, so a failure reported while it is still showing does not raise
        // a second one.
        state.WriteFailureTold = true;
        plat::MsgBox(QString::fromUtf16(kPupilDataNotWritten), plat::vbExclamation);
    }
    return written;
}

JournalServices &services() { return plat::service<JournalServices>(); }

void setServices(JournalServices *implementation) { plat::installService(implementation); }

void tellNextWriteFailure() { shared().WriteFailureTold = false; }

} // namespace journal
