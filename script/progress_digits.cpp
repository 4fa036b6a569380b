/*
 * Converts progress values to stored digits and back, and reads and writes a pupil's values by
 * key. The functions without a markShift argument take the shift from journal::markShift() at the
 * moment of the call, so a digit decodes correctly only under the shift and paragraph number it
 * was encoded with.
 */
#include "script/progress_digits.h"

#include "services/journal_services.h"
#include "shell/scramble.h"

#include <algorithm>

namespace script {

namespace {

// C++ % keeps the sign of the dividend, so the second step lifts negatives: -1 gives (-1 + 4) % 4
// = 3.
int16_t mod4(int v) { return static_cast<int16_t>(((v % 4) + 4) % 4); }

int decode(QChar digit, int offset)
{
    if (digit < QLatin1Char('1') || digit > QLatin1Char('9'))
        return 0;
    // With offset 3, '5' gives 2, while '2' gives -1 and so reads as 0.
    const int v = digit.unicode() - '0' - offset;
    return v >= 1 && v <= 5 ? v : 0;
}

QChar encode(int value, int offset)
{
    if (value <= 0)
        return QLatin1Char('0');
    // Values above 5 are stored as 5 before the offset is added: 7 with offset 2 gives '7'.
    return QChar(u'0' + std::min(9, std::min(value, 5) + offset));
}

} // namespace

QString EmptyParagraphRecord() { return QString(kParagraphRecordLength, QLatin1Char('0')); }

int16_t ParagraphMarkOffset(int markShift, int paragraph) { return mod4(markShift % 4 + paragraph % 4); }

int16_t SectionMarkOffset(int markShift) { return mod4(markShift); }

int16_t ParagraphMarkOffset(int paragraph) { return ParagraphMarkOffset(journal::markShift(), paragraph); }

int16_t SectionMarkOffset() { return SectionMarkOffset(journal::markShift()); }

int DecodeProgress(QChar digit, int paragraph) { return decode(digit, ParagraphMarkOffset(paragraph)); }

QChar EncodeProgress(int value, int paragraph) { return encode(value, ParagraphMarkOffset(paragraph)); }

QChar EncodeSectionMark(int value) { return encode(value, SectionMarkOffset()); }

QString ParagraphKey(int paragraph) { return QStringLiteral("%1").arg(paragraph, 2, 10, QLatin1Char('0')); }

QString ReadPupilValue(const QString &key, const QString &defaultValue)
{
    const QString &user = journal::currentUser();
    if (user.isEmpty())
        return defaultValue;
    QString value;
    shell::ReadUserIni(user, key, value, defaultValue);
    return value;
}

void WritePupilValue(const QString &key, const QString &value)
{
    const QString &user = journal::currentUser();
    if (!user.isEmpty())
        journal::JournalWritten(shell::WriteUserValue(user, key, value));
}

} // namespace script
