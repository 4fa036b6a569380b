#include "journal/protocol_analysis.h"

#include "platform/text/text.h"

#include <QLocale>
#include <QStringList>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <string_view>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

struct Phrase {
    const char16_t *Searched;
    const char16_t *ReportLine;
};

constexpr Phrase kPhrases[kProtocolPhrases] = {
    {u"Выставлена ", u"Полностью прослушано лекций: "},
    {u"не выставлена, ", u"Неполностью прослушано лекций: "},
    {u"Неверный ответ при внутрилекционном ", u"Неверных ответов при внутрилекционном тестировании: "},
    {u"Просмотр альбома ", u"Просмотров альбома: "},
    {u"Просмотр термина ", u"Просмотров терминов: "},
    {u"Просмотр персоналии ", u"Просмотров персоналий: "},
    {u"Просмотр документа", u"Просмотров документов: "}, // as the menu writes it: may end the line
    {u"Просмотр дополнительной ", u"Просмотров дополнительной информации: "},
    {u"Просмотр хронологии", u"Просмотров хронологии: "},
};

// The texts looked for: the nine phrases, then the entry and the end of a session. A
// piece's finds are kept as bits: phrase i is bit i, the entry and the end the two below.
constexpr int kTexts = kProtocolPhrases + 2;
constexpr unsigned kEntryFlag = 1u << 16, kEndFlag = 1u << 17;
constexpr unsigned kPhraseBits = (1u << kProtocolPhrases) - 1;
constexpr size_t kNone = std::string_view::npos;

// The walk stops only at CR and at the bytes a text can be found from: every text's first
// byte (all capitals) but that of "не выставлена, ", whose first letter is too common and
// which is found from its comma instead.
//
// At a capital, one text at most can match (none begins another): a hash of three of the
// bytes from there picks it, and its bytes are compared 16 at a time under a mask.
struct Needles {
    static constexpr size_t kSpan = 48; // every text fits
    struct Text {
        std::array<uint8_t, kSpan> Bytes{};
        std::array<uint16_t, kSpan / 16> Care{}; // the chunk's bytes that belong to the text
        size_t Size = 0;
        unsigned Flag = 0;
    };
    std::array<QByteArray, kTexts> Encoded;
    std::array<Text, kTexts + 1> Texts{}; // the last one, with no flag, for slots with no text
    enum Stop : uint8_t { kGo, kCapital, kComma, kCr };
    std::array<uint8_t, 256> Stops{};
    std::array<uint8_t, 256> UseByte11{}; // groups whose texts differ only from their 12th byte
    std::array<uint8_t, 1024> Slot{};
    unsigned MulA = 0, MulB = 0;
    std::array<uint8_t, 4> Capitals{};
    int CapitalCount = 0;
    size_t CommaAt = 0; // the comma's place in "не выставлена, "

    unsigned hash(const uint8_t *s) const { return (s[0] * MulA + s[9] * MulB + (s[11] & UseByte11[s[0]])) & 1023u; }

    Needles()
    {
        for (int i = 0; i < kProtocolPhrases; ++i)
            Encoded[i] = plat::toCp1251(QString::fromUtf16(kPhrases[i].Searched));
        Encoded[kProtocolPhrases] = plat::toCp1251(QStringLiteral("Вход в раздел "));
        Encoded[kProtocolPhrases + 1] = plat::toCp1251(QStringLiteral("Конец работы"));
        CommaAt = static_cast<size_t>(Encoded[1].indexOf(','));
        Stops[static_cast<uint8_t>(',')] = kComma;
        Stops[static_cast<uint8_t>('\r')] = kCr;
        for (int t = 0; t < kTexts; ++t) {
            const QByteArray &e = Encoded[t];
            Text &x = Texts[t];
            x.Size = static_cast<size_t>(e.size());
            x.Flag = t < kProtocolPhrases ? 1u << t : t == kProtocolPhrases ? kEntryFlag : kEndFlag;
            for (size_t b = 0; b < x.Size; ++b) {
                x.Bytes[b] = static_cast<uint8_t>(e[static_cast<qsizetype>(b)]);
                x.Care[b / 16] |= static_cast<uint16_t>(1u << (b % 16));
            }
            if (t == 1)
                continue;
            const uint8_t first = x.Bytes[0];
            if (Stops[first] != kCapital) {
                if (CapitalCount == static_cast<int>(Capitals.size()))
                    qFatal("protocol analysis: too many first letters");
                Capitals[static_cast<size_t>(CapitalCount++)] = first;
            }
            Stops[first] = kCapital;
            // Texts of one first byte that agree up to their 11th byte (documents and
            // additional information) are told apart by the 12th.
            for (int o = 0; o < t; ++o)
                if (o != 1 && Encoded[o].left(11) == e.left(11))
                    UseByte11[first] = 0xff;
        }
        for (MulA = 1; MulA < 64; ++MulA) {
            for (MulB = 1; MulB < 64; ++MulB) {
                Slot.fill(static_cast<uint8_t>(kTexts));
                bool unique = true;
                for (int t = 0; t < kTexts && unique; ++t) {
                    if (t == 1)
                        continue;
                    // A text shorter than 12 bytes is in a group that does not hash its 12th.
                    const unsigned h = hash(Texts[t].Bytes.data());
                    unique = Slot[h] == kTexts;
                    Slot[h] = static_cast<uint8_t>(t);
                }
                if (unique)
                    return;
            }
        }
        qFatal("protocol analysis: no hash found");
    }

    // The flag of the text that begins at the capital at pos (0 if none).
    unsigned atCapital(const uint8_t *bytes, size_t size, size_t pos) const
    {
        const uint8_t *s = bytes + pos;
        if (pos + kSpan <= size) {
            const Text &x = Texts[Slot[hash(s)]];
#if defined(__SSE2__)
            const auto chunk = [&](size_t c) {
                const __m128i eq =
                    _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(s + 16 * c)),
                                   _mm_loadu_si128(reinterpret_cast<const __m128i *>(x.Bytes.data() + 16 * c)));
                return (static_cast<unsigned>(_mm_movemask_epi8(eq)) & x.Care[c]) == x.Care[c];
            };
            return chunk(0) && chunk(1) && (x.Size <= 32 || chunk(2)) ? x.Flag : 0;
#else
            return std::memcmp(s, x.Bytes.data(), x.Size) == 0 ? x.Flag : 0;
#endif
        }
        // Near the end: every text.
        for (int t = 0; t < kTexts; ++t) {
            const Text &x = Texts[t];
            if (pos + x.Size <= size && std::memcmp(s, x.Bytes.data(), x.Size) == 0)
                return x.Flag;
        }
        return 0;
    }

    // The flag of "не выставлена, " if it ends with the comma at pos (0 if not).
    unsigned atComma(const uint8_t *bytes, size_t size, size_t pos) const
    {
        const Text &x = Texts[1];
        return pos >= CommaAt && pos - CommaAt + x.Size <= size
                       && std::memcmp(bytes + pos - CommaAt, x.Bytes.data(), x.Size) == 0
                   ? x.Flag
                   : 0;
    }
};

const Needles &needles()
{
    static const Needles n;
    return n;
}

// The leading digits of a short field after blanks and line feeds; no digits give 0.
int fieldValue(std::string_view piece, size_t from, size_t length)
{
    if (from >= piece.size())
        return 0;
    std::string_view f = piece.substr(from, length);
    size_t i = 0;
    while (i < f.size() && (f[i] == ' ' || f[i] == '\n'))
        ++i;
    int value = 0;
    for (; i < f.size() && f[i] >= '0' && f[i] <= '9'; ++i)
        value = value * 10 + (f[i] - '0');
    return value;
}

// The time of a record from the two digits before its first colon and the fields at 1
// and 4 after it. Nearly every record has "hh:mm:ss" there: its eight bytes are checked
// and read at once; anything else is read field by field.
double recordTime(std::string_view piece, size_t colon)
{
    if (colon + 6 <= piece.size()) {
        uint64_t x;
        std::memcpy(&x, piece.data() + colon - 2, 8);
        constexpr uint64_t kDigits = 0xffff00ffff00ffffull; // bytes 0, 1, 3, 4, 6 and 7
        constexpr uint64_t kZeros = 0x3030303030303030ull;
        const uint64_t y = (x & kDigits) | (kZeros & ~kDigits);
        if ((y & 0xf0f0f0f0f0f0f0f0ull) == kZeros && ((y + 0x0606060606060606ull) & 0xf0f0f0f0f0f0f0f0ull) == kZeros) {
            // Each field's tens times ten plus its units lands in the field's first byte.
            const uint64_t d = y - kZeros;
            const uint64_t fields = d * 10 + (d >> 8);
            const auto field = [fields](int at) { return static_cast<int>((fields >> (8 * at)) & 0xff); };
            return (field(0) * 60 + field(3)) * 60 + field(6);
        }
    }
    return (fieldValue(piece, colon - 2, 2) * 60.0 + fieldValue(piece, colon + 1, 2)) * 60.0
           + fieldValue(piece, colon + 4, 2);
}

size_t firstColon(std::string_view piece)
{
    // Right after the line feed and the hour, as a rule.
    for (size_t i = 0; i < piece.size() && i < 8; ++i)
        if (piece[i] == ':')
            return i;
    return piece.size() > 8 ? piece.find(':', 8) : kNone;
}

std::string_view trimBlanks(std::string_view s)
{
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

// The CRs, the capitals and the commas of the (up to) 64 bytes from base, one bit a byte.
struct Marks {
    uint64_t Cr = 0, Capital = 0, Comma = 0;
};

Marks marks(const uint8_t *bytes, size_t size, size_t base, const Needles &n)
{
    Marks m;
#if defined(__SSE2__)
    if (base + 64 <= size) {
        struct Vectors {
            __m128i Capital[4]; // a plain array: std::array drops the vector type's alignment attributes
            __m128i Comma, Cr;
        };
        // Four compares whatever the number of capitals (unused ones repeat the first).
        static const Vectors v = [&n] {
            Vectors r;
            for (int i = 0; i < 4; ++i)
                r.Capital[i] =
                    _mm_set1_epi8(static_cast<char>(n.Capitals[static_cast<size_t>(i < n.CapitalCount ? i : 0)]));
            r.Comma = _mm_set1_epi8(',');
            r.Cr = _mm_set1_epi8('\r');
            return r;
        }();
        for (int c = 0; c < 4; ++c) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + base + 16 * c));
            const __m128i capital =
                _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, v.Capital[0]), _mm_cmpeq_epi8(block, v.Capital[1])),
                             _mm_or_si128(_mm_cmpeq_epi8(block, v.Capital[2]), _mm_cmpeq_epi8(block, v.Capital[3])));
            const auto bits = [c](__m128i hit) {
                return static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(hit))) << (16 * c);
            };
            m.Capital |= bits(capital);
            m.Comma |= bits(_mm_cmpeq_epi8(block, v.Comma));
            m.Cr |= bits(_mm_cmpeq_epi8(block, v.Cr));
        }
        return m;
    }
#endif
    for (size_t i = 0; base + i < size && i < 64; ++i) {
        const uint8_t s = n.Stops[bytes[base + i]];
        m.Capital |= static_cast<uint64_t>(s == Needles::kCapital) << i;
        m.Comma |= static_cast<uint64_t>(s == Needles::kComma) << i;
        m.Cr |= static_cast<uint64_t>(s == Needles::kCr) << i;
    }
    return m;
}

} // namespace

QString FormatHours(double seconds)
{
    QString text = QString::number(seconds / 3600.0, 'f', 2);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text.replace(QLatin1Char('.'), QLocale().decimalPoint());
}

namespace {

// The figures as the teacher's report shows them, a line each.
QString reportText(const ProtocolAnalysis &r)
{
    QStringList lines;
    lines << QStringLiteral("Всего дней работы: ") + QString::number(r.Days)
          << QStringLiteral("Общая продолжительность работы: ") + FormatHours(r.TotalSeconds) + QStringLiteral(" часов")
          << QStringLiteral("Всего сеансов работы: ") + QString::number(r.Sessions)
          << QStringLiteral("Аварийно завершенных сеансов: ") + QString::number(r.Interrupted)
          << QStringLiteral("Максимальная длительность сеанса: ") + FormatHours(r.LongestSession)
                 + QStringLiteral(" часов")
          << QStringLiteral("Максимальная длительность работы за день: ") + FormatHours(r.LongestDay)
                 + QStringLiteral(" часов")
          << QStringLiteral("Средняя длительность работы за день: ") + FormatHours(r.TotalSeconds / r.Days)
                 + QStringLiteral(" часов")
          << QString();
    for (int i = 0; i < kProtocolPhrases; ++i)
        lines << QString::fromUtf16(kPhrases[i].ReportLine) + QString::number(r.Phrases[i]);
    return lines.join(QStringLiteral("\r\n"));
}

} // namespace

ProtocolAnalysis AnalyzeProtocol(QByteArrayView bytes)
{
    const Needles &n = needles();
    const std::string_view text(bytes.data(), static_cast<size_t>(bytes.size()));
    const uint8_t *bytesAt = reinterpret_cast<const uint8_t *>(text.data());
    ProtocolAnalysis r;
    double sessionStart = 0, sessionLength = 0, lastTime = 0, dayTotal = 0;
    std::string_view currentDay; // empty at first, and after an entry with no date
    // How many pieces found each set of phrases: the counts are summed per phrase at the end.
    std::array<int, 1u << kProtocolPhrases> phraseSets{};

    const auto closeSession = [&] {
        if (sessionLength > r.LongestSession)
            r.LongestSession = sessionLength;
        r.TotalSeconds += sessionLength;
        dayTotal += sessionLength;
        ++r.Sessions;
        sessionStart = 0;
    };

    // One record's piece, up to (not with) its CR: the texts found in it and the first
    // entry phrase's place in the whole text.
    const auto onPiece = [&](std::string_view piece, unsigned found, size_t entryAt) {
        ++phraseSets[found & kPhraseBits];
        const size_t colon = firstColon(piece);
        // A colon at the first or second character (a one-digit hour at the file's start)
        // gives no time.
        if (colon == kNone || colon < 2)
            return;
        const double t = recordTime(piece, colon);
        if (entryAt != kNone) {
            const size_t entry = entryAt - static_cast<size_t>(piece.data() - text.data());
            // The date: the 11 characters before the phrase's blank, trimmed; a record too
            // short for them gives what there is.
            const size_t from = entry >= 12 ? entry - 12 : 0;
            const size_t to = entry >= 1 ? entry - 1 : 0;
            std::string_view d = trimBlanks(piece.substr(from, to - from));
            if (const size_t blank = d.find(' '); blank != kNone)
                d = d.substr(blank + 1);
            if (d != currentDay) {
                if (currentDay.empty()) {
                    r.LongestDay = 0;
                    dayTotal = 0;
                } else {
                    if (dayTotal > r.LongestDay)
                        r.LongestDay = dayTotal;
                    ++r.Days;
                    dayTotal = 0;
                }
                currentDay = d;
            }
            if (sessionStart > 0) {
                ++r.Interrupted;
                closeSession();
            }
        }
        if (sessionStart == 0) {
            sessionStart = t;
            sessionLength = 0;
            lastTime = t;
        } else if (lastTime <= 0) {
            lastTime = t;
        } else if (t >= lastTime && !(found & kEndFlag)) {
            // Records of the same second go on with the session: a click often writes two,
            // and ending the session there split one sitting into many.
            sessionLength += t - lastTime;
            lastTime = t;
        } else {
            closeSession();
        }
    };

    // Pieces end at each CR; the text after the last CR is not a finished record. The
    // bytes are walked 64 at a time; at each CR of the window the texts found from the
    // capitals and commas before it go to its piece (a text holds no CR, so one that starts in a
    // piece lies in it), and the piece is taken.
    unsigned found = 0;
    size_t entryAt = kNone;
    // Inlined at both its calls: as a call of its own it cost a tenth of the walk.
    const auto take = [&](size_t base, uint64_t capitals, uint64_t commas) __attribute__((always_inline))
    {
        for (; capitals != 0; capitals &= capitals - 1) {
            const size_t pos = base + static_cast<size_t>(std::countr_zero(capitals));
            const unsigned flag = n.atCapital(bytesAt, text.size(), pos);
            found |= flag;
            if (flag & kEntryFlag)
                entryAt = std::min(entryAt, pos);
        }
        for (; commas != 0; commas &= commas - 1)
            found |= n.atComma(bytesAt, text.size(), base + static_cast<size_t>(std::countr_zero(commas)));
    };
    // A CR right after a CR ends an empty piece (the CR CR LF of every record): the walk
    // does not stop there, and the next piece starts after the run of CRs.
    size_t begin = 0;
    uint64_t crBefore = 0; // the previous window's last byte was a CR
    for (size_t base = 0; base < text.size(); base += 64) {
        const Marks m = marks(bytesAt, text.size(), base, n);
        uint64_t capitals = m.Capital, commas = m.Comma;
        const uint64_t stops = m.Cr & ~(m.Cr << 1 | crBefore);
        crBefore = m.Cr >> 63;
        for (uint64_t c = stops; c != 0; c &= c - 1) {
            const int at = std::countr_zero(c);
            const uint64_t before = (uint64_t{1} << at) - 1;
            take(base, capitals & before, commas & before);
            capitals &= ~before;
            commas &= ~before;
            const size_t cr = base + static_cast<size_t>(at);
            while (begin < cr && text[begin] == '\r')
                ++begin;
            if (cr > begin)
                onPiece(text.substr(begin, cr - begin), found, entryAt);
            found = 0;
            entryAt = kNone;
            begin = cr + 1;
        }
        take(base, capitals, commas);
    }
    if (sessionStart > 0)
        closeSession();
    if (dayTotal > r.LongestDay)
        r.LongestDay = dayTotal;
    ++r.Days;
    for (unsigned set = 1; set < phraseSets.size(); ++set)
        for (int i = 0; i < kProtocolPhrases; ++i)
            if (set & (1u << i))
                r.Phrases[static_cast<size_t>(i)] += phraseSets[set];

    r.Report = reportText(r);
    return r;
}
