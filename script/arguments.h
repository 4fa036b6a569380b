#pragma once
// Command arguments and the conversions every command uses on them.

#include "platform/text/text.h"
#include "services/command_args.h"

#include <QString>
#include <cstdint>

namespace script {

// number(a): the leading number of the text, 0 when there is none.
inline double argNumber(const QString &a) { return plat::leadingNumber(a); }
// int(a) and long(a): rounded half to even, clamped to 16 and 32 bits.
inline int16_t argInt(const QString &a) { return plat::textToInt(a); }
inline int32_t argLong(const QString &a) { return plat::textToLong(a); }
// single(a).
inline float argSingle(const QString &a) { return plat::textToSingle(a); }

// The number of arguments a line gave: the position of the last one that is not empty.
inline int ArgumentCount(const CommandArgs &args)
{
    int last = static_cast<int>(args.size()) - 1;
    while (last > 0 && args[static_cast<size_t>(last)].isEmpty())
        --last;
    return last;
}

// The arguments as one line, separated by commas, without the empty ones at the end (for
// messages and records of the commands a script ran).
inline QString JoinArguments(const CommandArgs &args)
{
    const int last = ArgumentCount(args);
    QString out;
    for (int i = 1; i <= last; ++i)
        out += (i > 1 ? QStringLiteral(",") : QString()) + args[static_cast<size_t>(i)];
    return out;
}

// Blanks (and only blanks) cut at the end, as course texts are read.
inline QString TrimTrailingBlanks(const QString &text)
{
    qsizetype e = text.size();
    while (e > 0 && text.at(e - 1) == QLatin1Char(' '))
        --e;
    return text.left(e);
}

// Blanks (and only blanks) cut at both ends, as the script format trims.
inline QString TrimBlanks(const QString &text)
{
    qsizetype b = 0, e = text.size();
    while (b < e && text.at(b) == QLatin1Char(' '))
        ++b;
    while (e > b && text.at(e - 1) == QLatin1Char(' '))
        --e;
    return text.mid(b, e - b);
}

// Blanks and tabs cut at both ends, as a script line is taken for its command: an editor
// indents with tabs, and a tab after the last argument is none of its letters.
inline QString TrimCommandLine(const QString &line)
{
    const auto blank = [&line](qsizetype i) {
        return line.at(i) == QLatin1Char(' ') || line.at(i) == QLatin1Char('\t');
    };
    qsizetype b = 0, e = line.size();
    while (b < e && blank(b))
        ++b;
    while (e > b && blank(e - 1))
        --e;
    return line.mid(b, e - b);
}

} // namespace script
