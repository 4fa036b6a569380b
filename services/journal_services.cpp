#include "services/journal_services.h"

#include "platform/runtime/messages.h"
#include "platform/runtime/program_state.h"

const char16_t *const kPupilDataNotWritten = u"Не удалось записать данные ученика.";

bool JournalWritten(bool written)
{
    JournalState &state = journalState();
    if (written) {
        state.WriteFailureTold = false;
    } else if (!state.WriteFailureTold) {
        state.WriteFailureTold = true;
        plat::MsgBox(QString::fromUtf16(kPupilDataNotWritten), plat::vbExclamation);
    }
    return written;
}

JournalServices &journal() { return plat::service<JournalServices>(); }

void setJournalServices(JournalServices *services) { plat::installService(services); }

JournalState &journalState() { return plat::program().part<JournalState>(); }
