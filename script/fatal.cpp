#include "script/fatal.h"

#include "platform/runtime/messages.h"
#include "script/dispatcher.h"

namespace script {

// The message comes first because QuitProgram does not return.
void EndWithMessage(const QString &text, int style, const QString &title)
{
    plat::MsgBox(text, style, title);
    QuitProgram(kFatalExitCode);
}

} // namespace script
