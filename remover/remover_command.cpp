/*
 * Splits the argument line at its first "#" into a mode and an edition number: "Exit#20." gives
 * "Exit" and 20. Without "#", EditionNumber keeps its default.
 */
#include "remover/remover_command.h"

#include "platform/text/text.h"

RemoverCommandLine ParseRemoverCommandLine(const QString &line)
{
    RemoverCommandLine c;
    QString text = line.trimmed();
    if (text.endsWith(u'.'))
        text.chop(1);
    const qsizetype hash = text.indexOf(u'#');
    if (hash >= 0) {
        QString digits;
        for (qsizetype i = hash + 1; i < text.size() && text[i].isDigit() && text[i].unicode() < 128; ++i)
            digits += text[i];
        // Nine digits at most, so the largest value, 999999999, fits a 32-bit int.
        c.EditionNumber = plat::textToInt(digits.left(9)); // "" gives 0, as the run time's Val
        text.truncate(hash);
    }
    c.Mode = text.trimmed();
    if (c.Mode.endsWith(u'.'))
        c.Mode.chop(1);
    return c;
}
