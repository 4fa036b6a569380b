#pragma once
// Text at the file boundary (Windows-1251) and the number conversions scripts and
// settings lean on.

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace plat {

// Windows-1251 <-> UTF-16. Every byte round-trips (the one unassigned byte 0x98 maps to
// U+0098); characters outside the code page become '?'.
QString fromCp1251(const QByteArray &bytes);
QString fromCp1251(const char *data, qsizetype size);
QByteArray toCp1251(const QString &text);
char toCp1251Char(QChar c); // '?' when not in the code page
QChar fromCp1251Char(unsigned char b);

// How a text file is stored: in the code page, as this system writes its files, or as a
// text editor saves "Unicode" (UTF-16 behind its byte-order mark, or UTF-8 behind its own).
enum class TextFileForm { Cp1251, Utf16LE, Utf16BE, Utf8Bom };
// The form of stored bytes, told by their byte-order mark.
TextFileForm storedTextForm(const QByteArray &stored);
// Stored bytes as Windows-1251 (the same bytes for a code-page file). A file an editor
// turned into Unicode from the code page comes back byte for byte.
QByteArray cp1251FromStored(const QByteArray &stored, TextFileForm form);
// Windows-1251 bytes in the given form, with its byte-order mark.
QByteArray storedFromCp1251(const QByteArray &cp1251, TextFileForm form);

// Upper and lower case as the code page has them (Cyrillic including Ё/ё).
QString upperCase(const QString &text);
QString lowerCase(const QString &text);

// The numeric value of the leading number of a text: leading blanks skipped, then an
// optional sign, digits and one decimal point. No number gives 0.
double leadingNumber(const QString &text);

// Rounding to the nearest integer, halves to the even neighbour, clamped to the range.
// ok (when given) is false when the value lay outside the range.
int16_t toInt16(double value, bool *ok = nullptr);
int32_t toInt32(double value, bool *ok = nullptr);
int64_t roundHalfEven(double value);

// Leading number converted: int (16-bit), long (32-bit), single.
int16_t textToInt(const QString &text);
int32_t textToLong(const QString &text);
float textToSingle(const QString &text);

// The value formatted with at least `digits` digits, zero-padded: formatZeros(5, 2) = "05".
QString formatZeros(qint64 value, int digits);

// The Russian word form for a count: `one` for 1, 21, 101 ..., `few` for 2-4, 22-24 ...,
// `many` for 0, 5-20, 25-30, 111-114 ...: russianPlural(22, "байт", "байта", "байт").
QString russianPlural(qint64 count, const QString &one, const QString &few, const QString &many);

} // namespace plat
