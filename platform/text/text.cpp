/*
 * Converts between Windows-1251 bytes and UTF-16, and turns text and doubles into clamped
 * integers. Decoding follows the table kCodePoint; encoding computes the alphabet and searches
 * kHigh for the rest. The Unicode forms of text files pass through this same pair, and case
 * mapping asks the encoder whether the code page holds a letter. The number functions form a
 * chain: leadingNumber() reads, roundHalfEven() rounds and clampRound() narrows.
 */
#include "platform/text/text.h"
#include "platform/text/list_order.h"

#include <QCollator>
#include <QLocale>

#include <array>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cmath>
#include <limits>

namespace plat {

namespace {

// Code points of bytes 0x80..0xFF in Windows-1251.
constexpr char16_t kHigh[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C,
    0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0098, 0x2122, 0x0459, 0x203A,
    0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9,
    0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
    // 0xC0..0xFF: А..я
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D,
    0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A, 0x042B,
    0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439,
    0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F};

// Every byte's code point: one load a byte, no branch on the byte's value.
constexpr std::array<char16_t, 256> makeFullTable()
{
    std::array<char16_t, 256> t{};
    for (int b = 0; b < 256; ++b)
        t[b] = b < 0x80 ? char16_t(b) : kHigh[b - 0x80];
    return t;
}
constexpr std::array<char16_t, 256> kCodePoint = makeFullTable();

// What the quick path of fromCp1251 relies on: ASCII as it is, А..я at the byte plus 0x350.
constexpr bool asciiAndAlphabetInLine()
{
    for (int b = 0; b < 256; ++b)
        if ((b < 0x80 && kCodePoint[b] != b) || (b >= 0xC0 && kCodePoint[b] != b + 0x350))
            return false;
    return true;
}
// Checked while compiling: a table edit that broke this rule would make the quick path and the
// table give different letters for the same byte.
static_assert(asciiAndAlphabetInLine());

// The byte of a code point above 0x7F, or -1.
int highByteOf(char16_t c)
{
    // The alphabet is computed, so only the 64 entries below it need a search: U+0430 gives 0xC0 +
    // 0x20 = 0xE0.
    if (c >= 0x0410 && c <= 0x044F)
        return 0xC0 + (c - 0x0410);
    for (int i = 0; i < 64; ++i)
        if (kHigh[i] == c)
            return 0x80 + i;
    return -1;
}

} // namespace

QChar fromCp1251Char(unsigned char b) { return QChar(kCodePoint[b]); }

char toCp1251Char(QChar c)
{
    char16_t u = c.unicode();
    if (u < 0x80)
        return static_cast<char>(u);
    int b = highByteOf(u);
    return b < 0 ? '?' : static_cast<char>(b);
}

QString fromCp1251(const char *data, qsizetype size)
{
    // The units start out unset; the block loop and the loop after it must together write every
    // one of them.
    QString out(size, Qt::Uninitialized);
    char16_t *dst = reinterpret_cast<char16_t *>(out.data());
    const unsigned char *src = reinterpret_cast<const unsigned char *>(data);
    qsizetype i = 0;
#if defined(__SSE2__)
    // Sixteen bytes at a time where they hold only ASCII and the Russian alphabet А..я
    // (0xC0..0xFF, U+0410..U+044F: the byte plus 0x350), as nearly all course text does.
    const __m128i zero = _mm_setzero_si128();
    const __m128i top2 = _mm_set1_epi8(static_cast<char>(0xC0));
    const __m128i other = _mm_set1_epi8(static_cast<char>(0x80));
    const __m128i belowAlphabet = _mm_set1_epi16(0xBF);
    const __m128i shift = _mm_set1_epi16(0x350);
    for (; i + 16 <= size; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + i));
        // Keeping the top two bits singles out this range: 0x98 gives 0x80, but 0xE0 gives 0xC0
        // and 0x41 gives 0x40. A single such byte sends its whole block of sixteen through the
        // table.
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(v, top2), other))) { // 0x80..0xBF
            for (int k = 0; k < 16; ++k)
                dst[i + k] = kCodePoint[src[i + k]];
            continue;
        }
        const __m128i lo = _mm_unpacklo_epi8(v, zero);
        const __m128i hi = _mm_unpackhi_epi8(v, zero);
        // The comparison yields all ones for units above 0xBF and zero for the others, so the mask
        // adds 0x350 only to letters of the alphabet: 0xE0 becomes 0x430, 0x41 stays. The
        // comparison is signed, which does no harm because widened bytes never exceed 0xFF.
        _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + i),
                         _mm_add_epi16(lo, _mm_and_si128(_mm_cmpgt_epi16(lo, belowAlphabet), shift)));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + i + 8),
                         _mm_add_epi16(hi, _mm_and_si128(_mm_cmpgt_epi16(hi, belowAlphabet), shift)));
    }
#endif
    // Takes the bytes left over after the last full block, or all of them where SSE2 is absent.
    for (; i < size; ++i)
        dst[i] = kCodePoint[src[i]];
    return out;
}

QString fromCp1251(const QByteArray &bytes) { return fromCp1251(bytes.constData(), bytes.size()); }

TextFileForm storedTextForm(const QByteArray &stored)
{
    if (stored.startsWith("\xFF\xFE"))
        return TextFileForm::Utf16LE;
    if (stored.startsWith("\xFE\xFF"))
        return TextFileForm::Utf16BE;
    if (stored.startsWith("\xEF\xBB\xBF"))
        return TextFileForm::Utf8Bom;
    // UTF-8 without a mark also ends up here and is read as code-page bytes.
    return TextFileForm::Cp1251;
}

// The form must be the one storedTextForm() gave for these bytes: the mark's two or three bytes
// are skipped without being looked at.
QByteArray cp1251FromStored(const QByteArray &stored, TextFileForm form)
{
    switch (form) {
    case TextFileForm::Cp1251:
        return stored;
    case TextFileForm::Utf8Bom:
        return toCp1251(QString::fromUtf8(stored.constData() + 3, stored.size() - 3));
    case TextFileForm::Utf16LE:
    case TextFileForm::Utf16BE: {
        const bool little = form == TextFileForm::Utf16LE;
        QString text;
        text.reserve((stored.size() - 2) / 2);
        // The bound i + 1 leaves out an odd last byte. In little-endian order the bytes 10 04
        // (hex) join to U+0410; in big-endian order the same letter is stored as 04 10.
        for (qsizetype i = 2; i + 1 < stored.size(); i += 2) {
            const auto lo = static_cast<unsigned char>(stored[little ? i : i + 1]);
            const auto hi = static_cast<unsigned char>(stored[little ? i + 1 : i]);
            text += QChar(char16_t(lo | hi << 8));
        }
        return toCp1251(text);
    }
    }
    return stored;
}

QByteArray storedFromCp1251(const QByteArray &cp1251, TextFileForm form)
{
    switch (form) {
    case TextFileForm::Cp1251:
        return cp1251;
    case TextFileForm::Utf8Bom:
        return "\xEF\xBB\xBF" + fromCp1251(cp1251).toUtf8();
    case TextFileForm::Utf16LE:
    case TextFileForm::Utf16BE: {
        const bool little = form == TextFileForm::Utf16LE;
        const QString text = fromCp1251(cp1251);
        QByteArray out;
        out.reserve(2 + 2 * text.size());
        out += little ? "\xFF\xFE" : "\xFE\xFF";
        for (const QChar c : text) {
            const char lo = char(c.unicode() & 0xFF), hi = char(c.unicode() >> 8);
            out += little ? lo : hi;
            out += little ? hi : lo;
        }
        return out;
    }
    }
    return cp1251;
}

// Works on UTF-16 units, one byte for each, so a character stored as a surrogate pair becomes two
// question marks.
QByteArray toCp1251(const QString &text)
{
    QByteArray out(text.size(), Qt::Uninitialized);
    char *dst = out.data();
    const QChar *src = text.constData();
    for (qsizetype i = 0; i < text.size(); ++i)
        dst[i] = toCp1251Char(src[i]);
    return out;
}

static QChar caseOf(QChar c, bool upper)
{
    // Only characters the code page holds change case, and only into characters it holds.
    QChar mapped = upper ? c.toUpper() : c.toLower();
    // "µ" is in the code page but its capital, U+039C, is not, so it stays. The test of c itself
    // covers the reverse: the dotless "ı" is not in the page and stays, although its capital is
    // plain "I".
    if (mapped == c || toCp1251Char(mapped) == '?' || toCp1251Char(c) == '?')
        return c;
    return mapped;
}

QString upperCase(const QString &text)
{
    QString out = text;
    for (QChar &c : out)
        c = caseOf(c, true);
    return out;
}

QString lowerCase(const QString &text)
{
    QString out = text;
    for (QChar &c : out)
        c = caseOf(c, false);
    return out;
}

double leadingNumber(const QString &text)
{
    qsizetype i = 0, n = text.size();
    while (i < n && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    qsizetype start = i;
    if (i < n && (text[i] == u'-' || text[i] == u'+'))
        ++i;
    bool digits = false, point = false;
    // A comma, an exponent letter or a second point ends the number: "3,5" gives 3, "1e5" gives 1
    // and "1.2.3" gives 1.2.
    for (; i < n; ++i) {
        QChar c = text[i];
        if (c >= u'0' && c <= u'9')
            digits = true;
        else if (c == u'.' && !point)
            point = true;
        else
            break;
    }
    if (!digits)
        return 0.0;
    bool ok = false;
    double v = text.mid(start, i - start).toDouble(&ok);
    return ok ? v : 0.0;
}

int64_t roundHalfEven(double value)
{
    // NaN and both infinities give 0; an infinity is not clamped to the end of the range.
    if (!std::isfinite(value))
        return 0;
    double r = std::nearbyint(value); // default rounding mode rounds halves to even
    // The bound lies a little below 2^63 (about 9.223e18), so the cast at the end cannot overflow;
    // values between the two also give the limit.
    if (r >= 9.2e18)
        return std::numeric_limits<int64_t>::max();
    if (r <= -9.2e18)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(r);
}

template <typename T> static T clampRound(double value, bool *ok)
{
    int64_t r = roundHalfEven(value);
    bool inside = std::isfinite(value) && r >= std::numeric_limits<T>::min() && r <= std::numeric_limits<T>::max();
    if (ok)
        *ok = inside;
    if (r < std::numeric_limits<T>::min())
        return std::numeric_limits<T>::min();
    if (r > std::numeric_limits<T>::max())
        return std::numeric_limits<T>::max();
    return static_cast<T>(r);
}

int16_t toInt16(double value, bool *ok) { return clampRound<int16_t>(value, ok); }
int32_t toInt32(double value, bool *ok) { return clampRound<int32_t>(value, ok); }

// The text conversions pass no ok, so a clamped value looks like any other: textToInt("40000")
// gives 32767.
int16_t textToInt(const QString &text) { return toInt16(leadingNumber(text)); }
int32_t textToLong(const QString &text) { return toInt32(leadingNumber(text)); }
float textToSingle(const QString &text) { return static_cast<float>(leadingNumber(text)); }

QString formatZeros(qint64 value, int digits)
{
    // The width counts digits alone and the sign comes on top: -5 with two digits gives "-05".
    QString s = QString::number(value < 0 ? -value : value);
    if (s.size() < digits)
        s = QString(digits - s.size(), u'0') + s;
    return value < 0 ? u'-' + s : s;
}

QString russianPlural(qint64 count, const QString &one, const QString &few, const QString &many)
{
    // The remainder is taken before the sign is turned, so even the smallest qint64 does not
    // overflow: -121 leaves -21, then 21, which takes `one`.
    const qint64 n = count < 0 ? -(count % 100) : count % 100;
    if (n >= 11 && n <= 14)
        return many; // 11-14 take the form of many, whatever their last digit
    if (n % 10 == 1)
        return one;
    if (n % 10 >= 2 && n % 10 <= 4)
        return few;
    return many;
}

int compareListText(const QString &a, const QString &b)
{
    // Built at the first call and kept for later ones. A result of 0 does not mean identical
    // texts, as names that differ only in case compare equal.
    static const QCollator collator = [] {
        QCollator c{QLocale(QLocale::Russian, QLocale::Russia)};
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator.compare(a, b);
}

} // namespace plat
