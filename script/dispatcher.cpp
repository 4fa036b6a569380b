#include "script/dispatcher.h"

#include "script/command_line.h"
#include "script/command_table.h"
#include "services/lecture_services.h"
#include "script/engine_state.h"

#include "services/journal_services.h"
#include "platform/files/handles.h"
#include "platform/runtime/endprogram.h"
#include "platform/runtime/messages.h"
#include "platform/runtime/trace.h"
#include "shell/link_markup.h"
#include "shell/state.h"
#include "services/works_services.h"

namespace script {

namespace {

// The line as it is run: blanks and tabs around it cut, and cut before its comment ("~~"
// after a command; the blank before it stays).
QString commandText(const QString &line)
{
    QString text = TrimCommandLine(line);
    const qsizetype p = text.indexOf(QLatin1String("~~"));
    if (p > 0)
        text.truncate(p);
    return text;
}

// Neither a comment ("'") nor a label ("L:").
bool isCommandLine(const QString &text)
{
    return !text.startsWith(QLatin1Char('\'')) && !text.endsWith(QLatin1Char(':'));
}

} // namespace

bool ExecCommand(const QString &line)
{
    const QString text = commandText(line);
    if (text.isEmpty())
        return false;

    const auto [word, args] = SplitCommand(text);
    if (const CommandSpec *command = FindCommand(word)) {
        if (plat::traceOn(plat::TraceTopic::Commands)) {
            const int n = ArgumentCount(args);
            plat::trace(plat::TraceTopic::Commands,
                        n < command->minArgs || n > command->maxArgs
                            ? text
                                  + QStringLiteral(" (%1 arguments; the word reads %2 to %3)")
                                        .arg(n)
                                        .arg(command->minArgs)
                                        .arg(command->maxArgs)
                            : text);
        }
        command->run(args);
        return false;
    }
    const bool unknown = isCommandLine(text);
    if (unknown)
        plat::trace(plat::TraceTopic::Commands,
                    QStringLiteral("unknown word \"") + word + QStringLiteral("\": ") + text);
    return unknown;
}

bool IsUnknownCommand(const QString &line)
{
    const QString text = commandText(line);
    if (text.isEmpty() || !isCommandLine(text))
        return false;
    return FindCommand(SplitCommand(text).word) == nullptr;
}

void ExecCommandLine(QString &text)
{
    for (qsizetype s = shell::links::nextCommandSeparator(text); s >= 0; s = shell::links::nextCommandSeparator(text)) {
        if (ExecCommand(text.left(s)))
            return;
        text = TrimBlanks(text.mid(s + kCommandSeparator.size()));
    }
    ExecCommand(text);
}

void QuitProgram(int exitCode)
{
    // The steps run through the program's one way out, in this order, before the
    // closing steps registered earlier (EndProgram runs the latest first).
    const std::vector<std::function<void()>> steps = {
        [] { journal::services().EndUserSession(); },
        [] { lecture::services().RestoreSoundVolume(shell::state().SavedSoundVolume); },
        [] {
            int16_t cancel = 0; // a Cancel in the editor does not stop the quit
            works::services().UnloadEditor(cancel);
        },
        [] { lecture::services().UnloadVideoWindow(); },
        [] {
            const EngineState &e = engine();
            for (int level = 0; level <= e.CallLevel && level < EngineState::kLevels; ++level) {
                const int16_t handle = e.CallLevelState[level].ScriptHandle;
                if (handle >= 0 && handle != 99)
                    plat::closeFile(handle);
            }
        },
    };
    for (auto it = steps.rbegin(); it != steps.rend(); ++it)
        plat::addClosingStep(*it);
    plat::EndProgram(exitCode);
}

} // namespace script
