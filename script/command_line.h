#pragma once
// Taking a command line apart: its word and arguments, and the commands of a " : " list.

#include "script/arguments.h"

#include <QString>
#include <QStringList>

namespace script {

// Cuts a command line into its word and the arguments args[1..count] (count at most 10):
// the word runs to the first blank, the arguments follow it separated by commas; a quoted
// argument may hold commas, and a quoted "true"/"false" (any case) becomes "-1"/"0".
// Slots that splitting does not reach keep what they held. An unclosed quote ("Нет правой
// кавычки: ") stops splitting; a quote not followed by a comma ("Нет запятой: ") does not.
void SplitCommand(const QString &line, QString &command, CommandArgs &args, int count = 10);

// A whole line taken apart: its word and all ten arguments (fresh slots).
struct SplitLine {
    QString word;
    CommandArgs args;
};
SplitLine SplitCommand(const QString &line);

// What stands between the commands of a list.
inline const QString kCommandSeparator = QStringLiteral(" : ");

// The commands of a " : " list in the order ExecCommandLine would run them, each trimmed
// (a separator between "<a" and the next ">" belongs to the link).
QStringList SplitCommandList(const QString &text);

} // namespace script
