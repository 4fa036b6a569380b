/*
 * Cuts script text in two ways: one command line into its word and numbered argument slots, and a
 * list into its separate commands. The form that fills the caller's slots does the cutting, and
 * the form returning a SplitLine only wraps it with fresh ones. No state is kept between calls.
 */
#include "script/command_line.h"

#include "platform/runtime/messages.h"
#include "shell/link_markup.h"

namespace script {

void SplitCommand(const QString &line, QString &command, CommandArgs &args, int count)
{
    const qsizetype blank = line.indexOf(QLatin1Char(' '));
    command = blank < 0 ? line : line.left(blank);
    QString rest = blank < 0 ? QString() : line.mid(blank + 1);
    const QChar quote = QLatin1Char('"');
    const QChar comma = QLatin1Char(',');

    // At each turn the rest starts at the next argument: "Pic a.bmp,,5" gives "a.bmp", an empty
    // slot 2 and "5", and the later slots are cleared.
    for (int i = 1; i <= count && i <= 10; ++i) {
        if (rest.isEmpty()) {
            args[i].clear();
            continue;
        }
        if (rest.at(0) != quote) {
            const qsizetype c = rest.indexOf(comma);
            if (c < 0) {
                args[i] = rest;
                rest.clear();
            } else {
                args[i] = rest.left(c);
                rest = TrimBlanks(rest.mid(c + 1));
            }
            continue;
        }
        const qsizetype q = rest.indexOf(quote, 1);
        if (q < 0) {
            plat::MsgBox(QStringLiteral("Нет правой кавычки: ") + line, plat::vbOKOnly);
            return;
        }
        QString value = rest.mid(1, q - 1);
        // With "a,b" ,5 the quote is at 4, the blank moves c to 5, and cutting from 7 leaves 5.
        qsizetype c = q; // 0-based index of the closing quote
        if (c + 1 < rest.size() && rest.at(c + 1) == QLatin1Char(' '))
            ++c;
        if (c + 1 < rest.size() && rest.at(c + 1) != comma)
            plat::MsgBox(QStringLiteral("Нет запятой: ") + line, plat::vbOKOnly);
        // The character after the quote (and its blank) is passed over, comma or not.
        rest = TrimBlanks(rest.mid(c + 2));
        // Unquoted words are not converted: Click compares its argument with True and False as
        // text.
        if (value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            value = QStringLiteral("-1");
        else if (value.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            value = QStringLiteral("0");
        args[i] = value;
    }
}

SplitLine SplitCommand(const QString &line)
{
    SplitLine split;
    SplitCommand(line, split.word, split.args, 10);
    return split;
}

QStringList SplitCommandList(const QString &text)
{
    QStringList commands;
    QString rest = TrimBlanks(text);
    for (qsizetype s = shell::links::nextCommandSeparator(rest); s >= 0; s = shell::links::nextCommandSeparator(rest)) {
        commands << TrimBlanks(rest.left(s));
        rest = TrimBlanks(rest.mid(s + kCommandSeparator.size()));
    }
    // The last command has no separator after it; an empty text therefore gives one empty command.
    commands << rest;
    return commands;
}

} // namespace script
