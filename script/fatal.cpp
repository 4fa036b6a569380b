#include "script/fatal.h"

#include "platform/runtime/endprogram.h"
#include "platform/runtime/messages.h"

void EndWithMessage(const QString &text, int style)
{
    plat::MsgBox(text, style);
    plat::EndProgram(kFatalExitCode);
}
