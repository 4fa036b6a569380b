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

namespace journal {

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

// The texts looked for: the nine phrases, then the entry and the end of a session.
constexpr unsigned kTexts = kProtocolPhrases + 2;
constexpr unsigned kEntryText = kProtocolPhrases, kEndText = kProtocolPhrases + 1;
constexpr size_t kNone = std::string_view::npos;

// The walk stops only at CR and at the bytes a text can be found from: every text's first
// byte (all capitals) but that of "не выставлена, ", whose first letter is too common and
// which is found from its comma instead.
//
// At a capital, one text at most can match (none begins another): a hash of its bytes 4 to
// 11 picks it, and its bytes are compared 16 at a time under a mask. The test costs the
// same whatever the text: one that depended on the text would be mispredicted from one
// record to the next.
struct Needles {
    static constexpr size_t kSpan = 48; // every text fits
    struct Text {
        std::array<uint8_t, kSpan> Bytes{};
        std::array<uint8_t, kSpan> Care{}; // 0xff for the bytes that belong to the text
        size_t Size = 0;
    };
    std::array<QByteArray, kTexts> Encoded;
    // The last one, which cares for a byte no capital is, for slots with no text.
    std::array<Text, kTexts + 1> Texts{};
    enum Stop : uint8_t { kGo, kCapital, kComma, kCr };
    std::array<uint8_t, 256> Stops{};
    // The bytes 4 to 11 that the hash reads, by the first byte: a text of 11 bytes ends
    // before the 12th.
    std::array<uint64_t, 256> Hashed{};
    std::array<uint8_t, 1024> Slot{};
    uint64_t Multiplier = 0;
    std::array<uint8_t, 4> Capitals{};
    int CapitalCount = 0;
    size_t CommaAt = 0; // the comma's place in "не выставлена, "

    unsigned hash(const uint8_t *s) const
    {
        uint64_t x;
        std::memcpy(&x, s + 4, 8);
        return static_cast<unsigned>(((x & Hashed[s[0]]) * Multiplier) >> 54);
    }

    Needles()
    {
        for (int i = 0; i < kProtocolPhrases; ++i)
            Encoded[static_cast<size_t>(i)] = plat::toCp1251(QString::fromUtf16(kPhrases[i].Searched));
        Encoded[kEntryText] = plat::toCp1251(QStringLiteral("Вход в раздел "));
        Encoded[kEndText] = plat::toCp1251(QStringLiteral("Конец работы"));
        CommaAt = static_cast<size_t>(Encoded[1].indexOf(','));
        Stops[static_cast<uint8_t>(',')] = kComma;
        Stops[static_cast<uint8_t>('\r')] = kCr;
        Hashed.fill(~uint64_t{0});
        Texts[kTexts].Care[0] = 0xff; // its byte 0 is a NUL, no capital
        for (unsigned t = 0; t < kTexts; ++t) {
            const QByteArray &e = Encoded[t];
            Text &x = Texts[t];
            x.Size = static_cast<size_t>(e.size());
            for (size_t b = 0; b < x.Size; ++b) {
                x.Bytes[b] = static_cast<uint8_t>(e[static_cast<qsizetype>(b)]);
                x.Care[b] = 0xff;
            }
            if (t == 1)
                continue;
            const uint8_t first = x.Bytes[0];
            if (x.Size < 11)
                qFatal("protocol analysis: a text shorter than the hash reads");
            if (x.Size < 12)
                Hashed[first] = (uint64_t{1} << 8 * (x.Size - 4)) - 1;
            if (Stops[first] != kCapital) {
                if (CapitalCount == static_cast<int>(Capitals.size()))
                    qFatal("protocol analysis: too many first letters");
                Capitals[static_cast<size_t>(CapitalCount++)] = first;
            }
            Stops[first] = kCapital;
        }
        // Texts of one first byte must be told apart by the bytes that first byte hashes.
        uint64_t seed = 0x9e3779b97f4a7c15ull;
        for (int tries = 0; Multiplier == 0; ++tries, seed = seed * 6364136223846793005ull + 1) {
            if (tries == 100000)
                qFatal("protocol analysis: no hash found");
            const uint64_t m = seed | 1;
            Slot.fill(static_cast<uint8_t>(kTexts));
            bool unique = true;
            for (unsigned t = 0; t < kTexts && unique; ++t) {
                if (t == 1)
                    continue;
                uint64_t x;
                std::memcpy(&x, Texts[t].Bytes.data() + 4, 8);
                const unsigned h = static_cast<unsigned>(((x & Hashed[Texts[t].Bytes[0]]) * m) >> 54);
                unique = Slot[h] == kTexts;
                Slot[h] = static_cast<uint8_t>(t);
            }
            if (unique)
                Multiplier = m;
        }
    }

    // The text found from the capital or the comma (fromComma) at pos: kTexts if none. A
    // comma lies at least CommaAt bytes into the text.
    unsigned at(const uint8_t *bytes, size_t size, size_t pos, bool fromComma) const
    {
        const size_t start = fromComma ? pos - CommaAt : pos;
        const uint8_t *s = bytes + start;
        if (start + kSpan <= size) {
            const unsigned slot = fromComma ? 1 : Slot[hash(s)];
            const Text &x = Texts[slot];
#if defined(__SSE2__)
            const auto chunk = [&](size_t c) {
                const auto load = [](const uint8_t *p) {
                    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
                };
                return _mm_and_si128(_mm_xor_si128(load(s + 16 * c), load(x.Bytes.data() + 16 * c)),
                                     load(x.Care.data() + 16 * c));
            };
            const __m128i differ = _mm_or_si128(_mm_or_si128(chunk(0), chunk(1)), chunk(2));
            return _mm_movemask_epi8(_mm_cmpeq_epi8(differ, _mm_setzero_si128())) == 0xffff ? slot : kTexts;
#else
            return std::memcmp(s, x.Bytes.data(), x.Size) == 0 ? slot : kTexts;
#endif
        }
        // Near the end: every text found from the same kind of byte.
        for (unsigned t = 0; t < kTexts; ++t) {
            const Text &x = Texts[t];
            if ((t == 1) == fromComma && start + x.Size <= size && std::memcmp(s, x.Bytes.data(), x.Size) == 0)
                return t;
        }
        return kTexts;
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

// "hh:mm:ss" read at once from its eight bytes; -1 when one of its six digits is none.
double packedTime(const char *s)
{
    uint64_t x;
    std::memcpy(&x, s, 8);
    constexpr uint64_t kDigits = 0xffff00ffff00ffffull; // bytes 0, 1, 3, 4, 6 and 7
    constexpr uint64_t kZeros = 0x3030303030303030ull;
    const uint64_t y = (x & kDigits) | (kZeros & ~kDigits);
    if ((y & 0xf0f0f0f0f0f0f0f0ull) != kZeros || ((y + 0x0606060606060606ull) & 0xf0f0f0f0f0f0f0f0ull) != kZeros)
        return -1;
    // Each field's tens times ten plus its units lands in the field's first byte.
    const uint64_t d = y - kZeros;
    const uint64_t fields = d * 10 + (d >> 8);
    const auto field = [fields](int at) { return static_cast<int>((fields >> (8 * at)) & 0xff); };
    return (field(0) * 60 + field(3)) * 60 + field(6);
}

// The time of a record from the two digits before its first colon and the fields at 1
// and 4 after it; -1 when it has none (no colon past its second character).
double recordTime(std::string_view piece)
{
    // Nearly every record is a line feed and "hh:mm:ss" (its digits are no colons).
    if (piece.size() >= 9 && piece[0] != ':' && piece[3] == ':')
        if (const double t = packedTime(piece.data() + 1); t >= 0)
            return t;
    size_t colon = kNone;
    for (size_t i = 0; i < piece.size() && colon == kNone; ++i)
        if (piece[i] == ':')
            colon = i;
    // A colon at the first or second character (a one-digit hour at the file's start)
    // gives no time.
    if (colon == kNone || colon < 2)
        return -1;
    if (colon + 6 <= piece.size())
        if (const double t = packedTime(piece.data() + colon - 2); t >= 0)
            return t;
    return (fieldValue(piece, colon - 2, 2) * 60.0 + fieldValue(piece, colon + 1, 2)) * 60.0
           + fieldValue(piece, colon + 4, 2);
}

std::string_view trimBlanks(std::string_view s)
{
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

// The CRs and the capitals and commas of the (up to) 64 bytes from base, one bit a byte.
struct Marks {
    uint64_t Cr = 0, Candidate = 0;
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
#pragma GCC unroll 4
        for (int c = 0; c < 4; ++c) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + base + 16 * c));
            const __m128i candidate = _mm_or_si128(
                _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, v.Capital[0]), _mm_cmpeq_epi8(block, v.Capital[1])),
                             _mm_or_si128(_mm_cmpeq_epi8(block, v.Capital[2]), _mm_cmpeq_epi8(block, v.Capital[3]))),
                _mm_cmpeq_epi8(block, v.Comma));
            const auto bits = [c](__m128i hit) {
                return static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(hit))) << (16 * c);
            };
            m.Candidate |= bits(candidate);
            m.Cr |= bits(_mm_cmpeq_epi8(block, v.Cr));
        }
        return m;
    }
#endif
    for (size_t i = 0; base + i < size && i < 64; ++i) {
        const uint8_t s = n.Stops[bytes[base + i]];
        m.Candidate |= static_cast<uint64_t>(s == Needles::kCapital || s == Needles::kComma) << i;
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

    const auto closeSession = [&] {
        if (sessionLength > r.LongestSession)
            r.LongestSession = sessionLength;
        r.TotalSeconds += sessionLength;
        dayTotal += sessionLength;
        ++r.Sessions;
        sessionStart = 0;
    };

    // One record's piece, up to (not with) its CR: whether it holds the end of a session
    // and the first entry phrase's place in the whole text.
    const auto onPiece = [&](std::string_view piece, bool sessionEnd, size_t entryAt) {
        const double t = recordTime(piece);
        if (t < 0)
            return;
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
        } else if (t >= lastTime && !sessionEnd) {
            // Records of the same second go on with the session: a click often writes two,
            // and ending the session there split one sitting into many.
            sessionLength += t - lastTime;
            lastTime = t;
        } else {
            closeSession();
        }
    };

    // How many pieces found each set of phrases: the counts are summed per phrase at the end.
    std::array<int, 1u << kProtocolPhrases> phraseSets{};
    // The texts found in the piece not yet taken (text t is bit t) and the first entry
    // phrase's place.
    unsigned found = 0;
    size_t entryAt = kNone;
    // Inlined at both its calls: as a call of its own it cost a tenth of the walk.
    const auto take = [&](size_t base, uint64_t candidates) __attribute__((always_inline))
    {
        for (; candidates != 0; candidates &= candidates - 1) {
            const size_t pos = base + static_cast<size_t>(std::countr_zero(candidates));
            const bool comma = text[pos] == ',';
            // A comma closer to the start than the one of "не выставлена, " ends no text.
            const unsigned t = comma && pos < n.CommaAt ? kTexts : n.at(bytesAt, text.size(), pos, comma);
            found |= 1u << t;
            if (t == kEntryText)
                entryAt = std::min(entryAt, pos);
        }
    };

    // Pieces end at each CR; the text after the last CR is not a finished record. The
    // bytes are walked 64 at a time; at each CR of the window the texts found from the
    // capitals and commas before it go to its piece (a text holds no CR, so one that starts
    // in a piece lies in it), and the piece is taken.
    // A CR right after a CR ends an empty piece (the CR CR LF of every record): the walk
    // does not stop there, and the next piece starts after the run of CRs.
    size_t begin = 0;
    uint64_t crBefore = 0; // the previous window's last byte was a CR
    for (size_t base = 0; base < text.size(); base += 64) {
        const Marks m = marks(bytesAt, text.size(), base, n);
        uint64_t candidates = m.Candidate;
        const uint64_t stops = m.Cr & ~(m.Cr << 1 | crBefore);
        crBefore = m.Cr >> 63;
        for (uint64_t c = stops; c != 0; c &= c - 1) {
            const int at = std::countr_zero(c);
            const uint64_t before = (uint64_t{1} << at) - 1;
            take(base, candidates & before);
            candidates &= ~before;
            const size_t cr = base + static_cast<size_t>(at);
            while (begin < cr && text[begin] == '\r')
                ++begin;
            ++phraseSets[found & ((1u << kProtocolPhrases) - 1)];
            if (cr > begin)
                onPiece(text.substr(begin, cr - begin), (found >> kEndText) & 1, entryAt);
            found = 0;
            entryAt = kNone;
            begin = cr + 1;
        }
        take(base, candidates);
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

} // namespace journal
