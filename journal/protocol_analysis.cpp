#include "journal/protocol_analysis.h"

#include "platform/text/text.h"

#include <QLocale>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <string_view>
#include <vector>
#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace journal {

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
// The texts that enter or end a session.
constexpr unsigned kSessionTexts = (1u << kEntryText) | (1u << kEndText);

// The walk stops only at CR and at the bytes a text can be found from: every text's first
// byte (all capitals) but that of "не выставлена, ", whose first letter is too common and
// which is found from its comma instead.
//
// At a capital, one text at most can match (none begins another): a hash of its bytes 4 to
// 10 and a bit or two of byte 11 picks it, and its bytes are compared under a mask, 16 or 32
// at a time. The test costs the same whatever the text: one that depended on the text would
// be mispredicted from one record to the next.
struct Needles {
    static constexpr size_t kSpan = 48; // every text fits
    // Aligned, so that the compares read them as operands, and 128 bytes in all.
    struct alignas(128) Text {
        alignas(32) std::array<uint8_t, kSpan> Bytes{};
        alignas(32) std::array<uint8_t, kSpan> Care{}; // 0xff for the bytes that belong to the text
        size_t Size = 0;
        uint8_t Id = kTexts; // the text's number (kTexts: no text)
        uint32_t Bit = 0;    // its bit in a record's texts found (none: no text)
    };
    std::array<QByteArray, kTexts> Encoded;
    std::array<Text, kTexts> Texts{};
    // The texts found from a capital by the hash of their bytes 4 to 11; a slot with no
    // text cares for a byte no capital is.
    static constexpr int kHashBits = 5;
    std::array<Text, 1u << kHashBits> ByHash{};
    enum Stop : uint8_t { kGo, kCapital, kComma, kCr };
    std::array<uint8_t, 256> Stops{};
    // The bits the hash reads of bytes 4 to 11: the whole of bytes 4 to 10, and of byte 11
    // only the bits that tell apart texts alike in the others. A text of 11 bytes, which ends
    // before byte 11, has a slot for each value of those bits. The same bits whatever the
    // text: a mask that depended on its first letter cost a branch at every capital.
    uint64_t HashRead = 0x00ffffffffffffffull;
    uint64_t Multiplier = 0;
    std::array<uint8_t, 4> Capitals{};
    int CapitalCount = 0;
#if defined(__SSE2__)
    // The capitals in two pairs, each two bytes that differ in one bit at most: a byte is
    // one of a pair when it equals All with that bit set. Two compares for four capitals.
    __m128i PairBit[2], PairAll[2], CommaVector, CrVector;
#endif
    // The same and the comma and CR, 32 times each, for the walk with AVX2.
    enum WideByte { kWideBit0, kWideAll0, kWideBit1, kWideAll1, kWideComma, kWideCr };
    alignas(32) std::array<std::array<uint8_t, 32>, 6> Wide{};
    size_t CommaAt = 0; // the comma's place in "не выставлена, "

    // No table on the way from the bytes to the slot: the compare waits for the slot.
    unsigned hash(const uint8_t *s) const { return hashWith(s, Multiplier); }
    unsigned hashWith(const uint8_t *s, uint64_t multiplier) const
    {
        uint64_t x;
        std::memcpy(&x, s + 4, 8);
        return static_cast<unsigned>(((x & HashRead) * multiplier) >> (64 - kHashBits));
    }

    // The bytes a text is found from by the hash: its own, and for a text of 11 bytes, those
    // with each value of the bits the hash reads of byte 11.
    std::vector<std::array<uint8_t, kSpan>> hashed(const Text &x) const
    {
        std::vector<std::array<uint8_t, kSpan>> all{x.Bytes};
        const auto bits = static_cast<uint8_t>(HashRead >> 56);
        if (x.Size > 11)
            return all;
        for (uint8_t value = bits; value != 0; value = (value - 1) & bits) {
            all.push_back(x.Bytes);
            all.back()[11] = value;
        }
        return all;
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
        for (Text &x : ByHash)
            x.Care[0] = 0xff; // its byte 0 is a NUL, no capital
        for (unsigned t = 0; t < kTexts; ++t) {
            const QByteArray &e = Encoded[t];
            Text &x = Texts[t];
            x.Id = static_cast<uint8_t>(t);
            x.Bit = 1u << t;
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
            if (Stops[first] != kCapital) {
                if (CapitalCount == static_cast<int>(Capitals.size()))
                    qFatal("protocol analysis: too many first letters");
                Capitals[static_cast<size_t>(CapitalCount++)] = first;
            }
            Stops[first] = kCapital;
        }
#if defined(__SSE2__)
        for (int i = CapitalCount; i < 4; ++i)
            Capitals[static_cast<size_t>(i)] = Capitals[0];
        // The three ways to pair four capitals.
        bool paired = false;
        for (const auto &[a, b, c, d] : {std::array<int, 4>{0, 1, 2, 3}, {0, 2, 1, 3}, {0, 3, 1, 2}}) {
            const uint8_t one = Capitals[a] ^ Capitals[b], other = Capitals[c] ^ Capitals[d];
            if (paired || std::popcount(one) > 1 || std::popcount(other) > 1)
                continue;
            paired = true;
            Wide[kWideBit0].fill(one);
            Wide[kWideBit1].fill(other);
            Wide[kWideAll0].fill(Capitals[a] | Capitals[b]);
            Wide[kWideAll1].fill(Capitals[c] | Capitals[d]);
            PairBit[0] = _mm_set1_epi8(static_cast<char>(one));
            PairAll[0] = _mm_set1_epi8(static_cast<char>(Capitals[a] | Capitals[b]));
            PairBit[1] = _mm_set1_epi8(static_cast<char>(other));
            PairAll[1] = _mm_set1_epi8(static_cast<char>(Capitals[c] | Capitals[d]));
        }
        if (!paired)
            qFatal("protocol analysis: the first letters do not pair");
        Wide[kWideComma].fill(',');
        Wide[kWideCr].fill('\r');
        CommaVector = _mm_set1_epi8(',');
        CrVector = _mm_set1_epi8('\r');
#endif
        // Texts alike in bytes 4 to 10 are told apart by the lowest bit of byte 11 in which
        // they differ.
        for (unsigned t = 0; t < kTexts; ++t)
            for (unsigned u = t + 1; u < kTexts; ++u) {
                const Text &x = Texts[t], &y = Texts[u];
                if (t == 1 || u == 1 || x.Size < 12 || y.Size < 12
                    || std::memcmp(x.Bytes.data() + 4, y.Bytes.data() + 4, 7) != 0)
                    continue;
                const uint8_t differ = x.Bytes[11] ^ y.Bytes[11];
                if (differ == 0)
                    qFatal("protocol analysis: two texts alike in the bytes the hash reads");
                HashRead |= uint64_t{static_cast<uint8_t>(differ & (0 - differ))} << 56;
            }
        if (std::popcount(HashRead >> 56) > 2)
            qFatal("protocol analysis: too many bits of byte 11 read");
        // The texts found from a capital must be told apart by the bytes the hash reads.
        uint64_t seed = 0x9e3779b97f4a7c15ull;
        for (int tries = 0; Multiplier == 0; ++tries, seed = seed * 6364136223846793005ull + 1) {
            if (tries == 100000)
                qFatal("protocol analysis: no hash found");
            const uint64_t m = seed | 1;
            uint32_t used = 0;
            bool unique = true;
            for (unsigned t = 0; t < kTexts && unique; ++t) {
                if (t == 1)
                    continue;
                uint32_t mine = 0;
                for (const auto &bytes : hashed(Texts[t]))
                    mine |= uint32_t{1} << hashWith(bytes.data(), m);
                unique = !(used & mine);
                used |= mine;
            }
            if (unique)
                Multiplier = m;
        }
        for (unsigned t = 0; t < kTexts; ++t)
            if (t != 1)
                for (const auto &bytes : hashed(Texts[t]))
                    ByHash[hash(bytes.data())] = Texts[t];
    }

    // The text found from the capital or comma at pos anywhere in a buffer of size bytes
    // (kTexts if none): every text found from the same kind of byte is compared, as far as
    // the buffer goes.
    unsigned at(const uint8_t *bytes, size_t size, size_t pos) const
    {
        const bool fromComma = bytes[pos] == ',';
        // A comma closer to the start than the one of "не выставлена, " ends no text.
        if (fromComma && pos < CommaAt)
            return kTexts;
        const size_t start = fromComma ? pos - CommaAt : pos;
        const uint8_t *s = bytes + start;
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

// "hh:mm:ss" read at once from its eight bytes, its first colon included; -1 when one of
// its six digits is none or its first colon is no colon.
inline __attribute__((always_inline)) int packedTime(const char *s)
{
    uint64_t x;
    std::memcpy(&x, s, 8);
    // Byte 5 (the second colon) is not read; each other byte must lie from its Low to 0x7f
    // less its Above, so that neither sum below carries into a top bit.
    constexpr uint64_t kRead = 0xffff00ffffffffffull;
    constexpr uint64_t kLow = 0x30303030303a3030ull, kAbove = 0x4646464646454646ull;
    const uint64_t y = (x & kRead) | (0x30ull << 40);
    if ((((y - kLow) | (y + kAbove)) & 0x8080808080808080ull) != 0)
        return -1;
    // Each field's tens times ten plus its units lands in the field's first byte (0, 3, 6).
    const uint64_t d = y - 0x3030303030303030ull;
    const uint64_t fields = (d * 10 + (d >> 8)) & 0x00ff0000ff0000ffull;
    // One multiply weighs the three fields and adds them up in bits 48 to 71; the products
    // of other pairs lie below bit 38 or from bit 72 on.
    constexpr unsigned __int128 kWeights = (uint64_t{3600} << 48) | (uint64_t{60} << 24) | 1;
    return static_cast<int>(static_cast<uint64_t>((fields * kWeights) >> 48) & 0xffffff);
}

// The time of a record from the two digits before its first colon and the fields at 1
// and 4 after it; -1 when it has none (no colon past its second character).
__attribute__((noinline)) int unusualRecordTime(std::string_view piece)
{
    size_t colon = kNone;
    for (size_t i = 0; i < piece.size() && colon == kNone; ++i)
        if (piece[i] == ':')
            colon = i;
    // A colon at the first or second character (a one-digit hour at the file's start)
    // gives no time.
    if (colon == kNone || colon < 2)
        return -1;
    if (colon + 6 <= piece.size())
        if (const int t = packedTime(piece.data() + colon - 2); t >= 0)
            return t;
    return (fieldValue(piece, colon - 2, 2) * 60 + fieldValue(piece, colon + 1, 2)) * 60
           + fieldValue(piece, colon + 4, 2);
}

// The time of a record (the bytes from begin up to, not with, end): -1 when it has none.
int recordTime(const char *bytes, size_t begin, size_t end)
{
    // Nearly every record is a line feed and "hh:mm:ss" (its digits are no colons).
    if (end >= begin + 9 && bytes[begin] != ':')
        if (const int t = packedTime(bytes + begin + 1); t >= 0) [[likely]]
            return t;
    return unusualRecordTime(std::string_view(bytes + begin, end - begin));
}

// A time "hh:mm:ss" written in full, with its minutes and seconds below 60, as a number
// that orders such times as their seconds: its eight bytes read from the first on. The
// walk compares a record's time with the session's last one by these keys and turns them
// into seconds only where a session ends. Every key lies between kBadTime (the key of
// bytes that are no such time) and kNoKey (the last time's key when no session is open).
constexpr uint64_t kBadTime = 0, kNoKey = ~uint64_t{0};

// The key of the eight bytes x (the first in the lowest bits), or kBadTime.
inline __attribute__((always_inline)) uint64_t timeKey(uint64_t x)
{
    // Each byte must lie from its Low to 0x7f less its Above (see packedTime): digits,
    // the two colons, and tens of minutes and seconds from 0 to 5.
    constexpr uint64_t kLow = 0x30303a30303a3030ull, kAbove = 0x464a45464a454646ull;
    return (((x - kLow) | (x + kAbove)) & 0x8080808080808080ull) != 0 ? kBadTime : __builtin_bswap64(x);
}

// The seconds of a key.
long long keySeconds(uint64_t key)
{
    const uint64_t x = __builtin_bswap64(key);
    char s[8];
    std::memcpy(s, &x, 8);
    return packedTime(s);
}

// The key of a number of seconds, kNoKey where the hours take more than two digits.
uint64_t secondsKey(long long t)
{
    if (t < 0 || t >= 100 * 3600)
        return kNoKey;
    const auto two = [](long long v) { return uint64_t(((v / 10 + '0') << 8) | (v % 10 + '0')); };
    return (two(t / 3600) << 48) | (uint64_t{':'} << 40) | (two(t / 60 % 60) << 24) | (uint64_t{':'} << 16)
           | two(t % 60);
}

std::string_view trimBlanks(std::string_view s)
{
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

// Whether one of eight bytes is a blank.
bool hasBlank(uint64_t bytes)
{
    const uint64_t v = bytes ^ 0x2020202020202020ull;
    return ((v - 0x0101010101010101ull) & ~v & 0x8080808080808080ull) != 0;
}

// The date of an entry phrase at entry: the 11 characters before the phrase's blank, trimmed,
// from the last blank among them on; a record too short for them gives what there is.
std::string_view dateBefore(std::string_view piece, size_t entry)
{
    // Nearly always a blank and ten characters with none: read at once, as two eights.
    if (entry >= 12 && piece[entry - 12] == ' ') {
        uint64_t head, tail;
        std::memcpy(&head, piece.data() + entry - 11, 8);
        std::memcpy(&tail, piece.data() + entry - 9, 8);
        if (!hasBlank(head) && !hasBlank(tail))
            return piece.substr(entry - 11, 10);
    }
    const size_t from = entry >= 12 ? entry - 12 : 0;
    const size_t to = entry >= 1 ? entry - 1 : 0;
    std::string_view d = trimBlanks(piece.substr(from, to - from));
    if (const size_t blank = d.find(' '); blank != kNone)
        d = d.substr(blank + 1);
    return d;
}

// The figures of the sessions and days and the session open, kept apart from the walk over
// the records: the walk takes a record itself where its time is well formed and no earlier
// than the session's last, and it holds neither an entry nor an end (it only goes on with
// the session); every other record comes here, out of line, leaving the walk its registers.
struct Tally {
    long long DayTotal = 0, Total = 0, LongestSession = 0, LongestDay = 0;
    int Days = 0, Sessions = 0, Interrupted = 0;
    std::string_view CurrentDay; // empty at first, and after an entry with no date
    // Every time is a whole number of seconds: the sums are kept in integers and are exact.
    // An open session (its start above 0) has grown by each later time from the one before,
    // so its length is its last time less its start; the last time never falls below the
    // start while it is open. While the walk holds the last time's key, LastTime is stale.
    long long SessionStart = 0, LastTime = 0;

    // A record with the texts found (text t is bit t) and the key of its time where the
    // walk read one (else kBadTime): the key of the open session's last time after it,
    // kNoKey when none is open or that time has no key.
    __attribute__((noinline)) uint64_t take(std::string_view record, unsigned found, uint64_t key, uint64_t lastKey)
    {
        // An empty record has no colon, and so no time: it changes nothing.
        const int t = key != kBadTime ? static_cast<int>(keySeconds(key)) : recordTime(record.data(), 0, record.size());
        if (t < 0)
            return lastKey;
        if (lastKey != kNoKey)
            LastTime = keySeconds(lastKey);
        if (found & (1u << kEntryText)) {
            // The date is read before the first entry phrase.
            const QByteArray &entry = needles().Encoded[kEntryText];
            enter(record, record.find(std::string_view(entry.constData(), static_cast<size_t>(entry.size()))));
            if (SessionStart > 0) {
                ++Interrupted;
                close();
            }
        }
        if (SessionStart == 0) {
            SessionStart = t;
            LastTime = t;
        } else if (t >= LastTime && !(found & (1u << kEndText))) {
            // Records of the same second go on with the session: a click often
            // writes two, and ending the session there split one sitting into many.
            LastTime = t;
        } else {
            close();
        }
        if (SessionStart == 0)
            return kNoKey;
        return key != kBadTime && LastTime == t ? key : secondsKey(LastTime);
    }

    // The protocol's end closes the session open.
    __attribute__((noinline)) void finish(uint64_t lastKey)
    {
        if (lastKey != kNoKey)
            LastTime = keySeconds(lastKey);
        if (SessionStart > 0)
            close();
    }

private:
    void close()
    {
        const long long length = LastTime - SessionStart;
        LongestSession = std::max(LongestSession, length);
        Total += length;
        DayTotal += length;
        ++Sessions;
        SessionStart = 0;
    }

    // An entry phrase at entry in a timed record: a new day when its date differs.
    void enter(std::string_view piece, size_t entry)
    {
        const std::string_view d = dateBefore(piece, entry);
        if (d == CurrentDay)
            return;
        if (CurrentDay.empty()) {
            LongestDay = 0;
        } else {
            LongestDay = std::max(LongestDay, DayTotal);
            ++Days;
        }
        DayTotal = 0;
        CurrentDay = d;
    }
};

// The CRs and the capitals and commas of the (up to) 64 bytes from base, one bit a byte.
struct Marks {
    uint64_t Cr = 0, Candidate = 0;
};

// What the walk does with the processor's vector instructions: mark 64 bytes, and compare a
// text at a place under its mask (kSpan bytes, the same few instructions whatever the text).
struct Baseline {
    // Called before each call out of the walk (see Avx2::leave).
    static void leave() {}
    static inline __attribute__((always_inline)) Marks marks(const uint8_t *bytes, size_t size, size_t base,
                                                             const Needles &n);
    static inline __attribute__((always_inline)) bool holds(const uint8_t *s, const Needles::Text &x)
    {
#if defined(__SSE2__)
        const auto chunk = [&](size_t c) {
            const auto aligned = [](const uint8_t *p) { return _mm_load_si128(reinterpret_cast<const __m128i *>(p)); };
            return _mm_and_si128(_mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(s + 16 * c)),
                                               aligned(x.Bytes.data() + 16 * c)),
                                 aligned(x.Care.data() + 16 * c));
        };
        const __m128i differ = _mm_or_si128(_mm_or_si128(chunk(0), chunk(1)), chunk(2));
        return _mm_movemask_epi8(_mm_cmpeq_epi8(differ, _mm_setzero_si128())) == 0xffff;
#else
        return std::memcmp(s, x.Bytes.data(), x.Size) == 0;
#endif
    }
};

Marks Baseline::marks(const uint8_t *bytes, size_t size, size_t base, const Needles &n)
{
    Marks m;
#if defined(__SSE2__)
    if (base + 64 <= size) {
#pragma GCC unroll 4
        for (int c = 0; c < 4; ++c) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + base + 16 * c));
            const auto capitals = [&](int pair) {
                return _mm_cmpeq_epi8(_mm_or_si128(block, n.PairBit[pair]), n.PairAll[pair]);
            };
            const __m128i candidate =
                _mm_or_si128(_mm_or_si128(capitals(0), capitals(1)), _mm_cmpeq_epi8(block, n.CommaVector));
            const auto bits = [c](__m128i hit) {
                return static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(hit))) << (16 * c);
            };
            m.Candidate |= bits(candidate);
            m.Cr |= bits(_mm_cmpeq_epi8(block, n.CrVector));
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

#if defined(__x86_64__)
// The same 32 bytes at a time, for processors with AVX2. No lambdas here: they would not
// share the functions' instruction set.
struct Avx2 {
    // Before each call out of the walk: the functions called are compiled for every processor
    // of the family, and SSE code run with the upper halves of the wide registers in use
    // stalls (on an AMD EPYC, some 100 ns a session's close: the wider walk took 1.5 times
    // as long as the baseline). The compiler does not clear them before every such call by
    // itself, so the walk says where.
    __attribute__((target("avx2"))) static inline void leave() { _mm256_zeroupper(); }
    // One of the bytes the marks compare with, 32 times, read from memory as an operand:
    // built in registers, they were built again in every window, since the calls out of the
    // walk keep no wide register.
    __attribute__((target("avx2"))) static inline __m256i wide(const Needles &n, Needles::WideByte which)
    {
        return _mm256_load_si256(reinterpret_cast<const __m256i *>(n.Wide[which].data()));
    }
    __attribute__((target("avx2"))) static inline Marks marks(const uint8_t *bytes, size_t size, size_t base,
                                                              const Needles &n);
    // The tail is tested only where the head holds: a text whose head holds nearly always
    // holds whole, so that branch is foreseen, and two branches cost less than joining the
    // two tests' flags for one.
    __attribute__((target("avx2"))) static inline bool holds(const uint8_t *s, const Needles::Text &x)
    {
        const __m256i head = _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(s)),
                                              _mm256_load_si256(reinterpret_cast<const __m256i *>(x.Bytes.data())));
        const __m128i tail = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(s + 32)),
                                           _mm_load_si128(reinterpret_cast<const __m128i *>(x.Bytes.data() + 32)));
        return _mm256_testz_si256(head, _mm256_load_si256(reinterpret_cast<const __m256i *>(x.Care.data())))
               && _mm_testz_si128(tail, _mm_load_si128(reinterpret_cast<const __m128i *>(x.Care.data() + 32)));
    }
};

Marks Avx2::marks(const uint8_t *bytes, size_t size, size_t base, const Needles &n)
{
    if (base + 64 > size)
        return Baseline::marks(bytes, size, base, n);
    Marks m;
#pragma GCC unroll 2
    for (int c = 0; c < 2; ++c) {
        const __m256i block = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(bytes + base + 32 * c));
        const __m256i pair0 = _mm256_or_si256(block, wide(n, Needles::kWideBit0));
        const __m256i pair1 = _mm256_or_si256(block, wide(n, Needles::kWideBit1));
        const __m256i capitals = _mm256_or_si256(_mm256_cmpeq_epi8(pair0, wide(n, Needles::kWideAll0)),
                                                 _mm256_cmpeq_epi8(pair1, wide(n, Needles::kWideAll1)));
        const __m256i candidate = _mm256_or_si256(capitals, _mm256_cmpeq_epi8(block, wide(n, Needles::kWideComma)));
        const __m256i cr = _mm256_cmpeq_epi8(block, wide(n, Needles::kWideCr));
        m.Candidate |= static_cast<uint64_t>(static_cast<unsigned>(_mm256_movemask_epi8(candidate))) << (32 * c);
        m.Cr |= static_cast<uint64_t>(static_cast<unsigned>(_mm256_movemask_epi8(cr))) << (32 * c);
    }
    return m;
}
#endif

// The bit of the text found from the capital at pos, or from the comma at pos: 0 if none.
// The caller makes sure kSpan bytes from the text's start lie in the buffer.
template <class Isa>
inline __attribute__((always_inline)) unsigned inside(const Needles &n, const uint8_t *bytes, size_t pos)
{
    // A branch, not a select: the compare need not wait for the byte.
    if (bytes[pos] == ',')
        return Isa::holds(bytes + pos - n.CommaAt, n.Texts[1]) ? n.Texts[1].Bit : 0;
    const Needles::Text &x = n.ByHash[n.hash(bytes + pos)];
    return Isa::holds(bytes + pos, x) ? x.Bit : 0;
}

} // namespace

namespace {

// Hours of a number of seconds, with the decimal separator given.
QString hoursText(double seconds, const QString &decimalPoint)
{
    QString text = QString::number(seconds / 3600.0, 'f', 2);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text.replace(QLatin1Char('.'), decimalPoint);
}

} // namespace

QString FormatHours(double seconds) { return hoursText(seconds, QLocale().decimalPoint()); }

namespace {

// The figures as the teacher's report shows them, a line each, built in one string: built
// of parts, the report cost a fortieth of a full protocol's walk.
QString reportText(const ProtocolAnalysis &r)
{
    const QString point = QLocale().decimalPoint();
    QString text;
    text.reserve(1024);
    const auto line = [&text](QStringView label, const QString &value, QStringView unit = {}) {
        text += label;
        text += value;
        text += unit;
        text += u"\r\n";
    };
    const QStringView hours = u" часов";
    line(u"Всего дней работы: ", QString::number(r.Days));
    line(u"Общая продолжительность работы: ", hoursText(r.TotalSeconds, point), hours);
    line(u"Всего сеансов работы: ", QString::number(r.Sessions));
    line(u"Аварийно завершенных сеансов: ", QString::number(r.Interrupted));
    line(u"Максимальная длительность сеанса: ", hoursText(r.LongestSession, point), hours);
    line(u"Максимальная длительность работы за день: ", hoursText(r.LongestDay, point), hours);
    line(u"Средняя длительность работы за день: ", hoursText(r.TotalSeconds / r.Days, point), hours);
    text += u"\r\n";
    for (int i = 0; i < kProtocolPhrases; ++i)
        line(kPhrases[i].ReportLine, QString::number(r.Phrases[i]));
    text.chop(2);
    return text;
}

} // namespace

namespace {

// What a walk over a protocol's bytes counts.
struct Walked {
    Tally Figures;
    // How many records found each set of phrases: the counts are summed per phrase at the end
    // (the set of none, which counts nothing, once more than there are such records).
    std::array<int, 1u << kProtocolPhrases> PhraseSets{};
};

// A walk over a protocol's bytes: its records, their times and the texts found in them.
template <class Isa> class Walk {
public:
    Walk(QByteArrayView bytes, Walked &walked)
        : m_text(bytes.data(), static_cast<size_t>(bytes.size())),
          m_bytes(reinterpret_cast<const uint8_t *>(m_text.data())), m_size(m_text.size()), m_walked(walked)
    {
        m_begin = pastCrs(0);
    }

    // Records end at each CR; the text after the last CR is not a finished record. The
    // bytes are walked 64 at a time, and in each window the capitals and commas a text may
    // be found from and the CRs that end a record, in their order: a text holds no CR, so
    // one found before a CR lies in the record it ends. Where every text found lies whole
    // in the buffer (Inside), the texts are compared without looking at the buffer's ends.
    // The first window holds commas too close to the start for a text; in the last ones a
    // text may run past the end.
    void run()
    {
        size_t base = 0;
        if (m_size > 0) {
            window<false>(0);
            base = 64;
        }
        for (; base + 64 + Needles::kSpan <= m_size; base += 64)
            window<true>(base);
        for (; base < m_size; base += 64)
            window<false>(base);
        ++m_walked.PhraseSets[m_counted];
        Isa::leave();
        m_walked.Figures.finish(m_lastKey);
    }

private:
    // Where a record starts after a run of CRs from `from` (as if a CR came before the
    // file's first byte).
    size_t pastCrs(size_t from) const
    {
        while (from < m_size && m_bytes[from] == '\r')
            ++from;
        return from;
    }

    // The record from m_begin up to (not with) the CR at cr is taken, and the next one starts
    // after the run of CRs from there: a CR right after a CR ends an empty record (the CR CR
    // LF of every record), which has neither time nor texts. Nearly every record is a line
    // feed, a time no earlier than the one before and a text that neither enters nor ends a
    // session: it only moves the session's last time, here. Where a text may run past the
    // buffer (not Inside), the time is read only from a record long enough to hold it;
    // otherwise a shorter record's CR is among the bytes read, and no key.
    template <bool Inside> __attribute__((always_inline)) void take(size_t cr)
    {
        // The texts of a record are counted when the next one ends: by then they are long
        // known, and the count's place in memory does not wait for their compares.
        ++m_walked.PhraseSets[m_counted];
        m_counted = m_found & ((1u << kProtocolPhrases) - 1);
        uint64_t key = kBadTime;
        if (Inside || cr >= m_begin + 9) {
            uint64_t x;
            std::memcpy(&x, m_bytes + m_begin + 1, 8);
            // A record that starts with a colon has no time (see recordTime).
            key = m_bytes[m_begin] != ':' ? timeKey(x) : kBadTime;
            if (key >= m_lastKey && !(m_found & kSessionTexts)) [[likely]] {
                m_lastKey = key;
                m_found = 0;
                return;
            }
        }
        // A record too short for a colon past its second character (the line feed between
        // the CR CR LF and the CR LF after a session's end) has no time: it changes nothing.
        if (cr - m_begin < 3) {
            m_found = 0;
            return;
        }
        Isa::leave();
        m_lastKey =
            m_walked.Figures.take(std::string_view(m_text.data() + m_begin, cr - m_begin), m_found, key, m_lastKey);
        m_found = 0;
    }

    template <bool Inside> __attribute__((always_inline)) void window(size_t base)
    {
        const Marks m = Isa::marks(m_bytes, m_size, base, m_needles);
        const uint64_t stops = m.Cr & ~(m.Cr << 1 | m_crBefore);
        m_crBefore = m.Cr >> 63;
        for (uint64_t events = m.Candidate | stops; events != 0; events &= events - 1) {
            const int at = std::countr_zero(events);
            const size_t pos = base + static_cast<size_t>(at);
            if ((stops >> at) & 1) {
                take<Inside>(pos);
                // The next record starts after the run of CRs from here (CR CR LF ends every
                // record), read from the window's marks as far as they reach.
                const int run = std::countr_one(m.Cr >> at);
                m_begin = at + run < 64 ? pos + static_cast<size_t>(run) : pastCrs(pos);
                continue;
            }
            m_found |= Inside ? inside<Isa>(m_needles, m_bytes, pos) : 1u << m_needles.at(m_bytes, m_size, pos);
        }
    }

    const Needles &m_needles = needles();
    const std::string_view m_text;
    const uint8_t *m_bytes;
    const size_t m_size;
    Walked &m_walked;
    // The key of the open session's last time; kNoKey when none is open, or its time has
    // none (the walk then takes no record itself: no key is at or above kNoKey, and a
    // record whose time has none, kBadTime, lies below every last time).
    uint64_t m_lastKey = kNoKey;
    // The texts found in the record being walked (text t is bit t), and the phrases of the
    // one before, not yet counted.
    unsigned m_found = 0, m_counted = 0;
    size_t m_begin = 0;      // where the record being walked starts
    uint64_t m_crBefore = 1; // the previous window's last byte was a CR
};

template <class Isa> inline void walk(QByteArrayView bytes, Walked &walked) { Walk<Isa>(bytes, walked).run(); }

// The walk for every processor of the family, and one that marks 32 bytes at a time where
// the processor can: each is a function of its own with the whole walk inlined, so that the
// wider instructions stay in the one that checked for them.
__attribute__((flatten)) void walkBaseline(QByteArrayView bytes, Walked &walked) { walk<Baseline>(bytes, walked); }
#if defined(__x86_64__)
__attribute__((target("avx2"), flatten)) void walkAvx2(QByteArrayView bytes, Walked &walked)
{
    walk<Avx2>(bytes, walked);
}
#endif

} // namespace

ProtocolAnalysis AnalyzeProtocol(QByteArrayView bytes, ProtocolWalk how)
{
    Walked walked;
#if defined(__x86_64__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2 && how == ProtocolWalk::Widest)
        walkAvx2(bytes, walked);
    else
#endif
        walkBaseline(bytes, walked);
    const Tally &tally = walked.Figures;
    const std::array<int, 1u << kProtocolPhrases> &phraseSets = walked.PhraseSets;
    ProtocolAnalysis r;
    r.Days = tally.Days + 1;
    r.Sessions = tally.Sessions;
    r.Interrupted = tally.Interrupted;
    r.TotalSeconds = static_cast<double>(tally.Total);
    r.LongestSession = static_cast<double>(tally.LongestSession);
    r.LongestDay = static_cast<double>(std::max(tally.LongestDay, tally.DayTotal));
    for (unsigned set = 1; set < phraseSets.size(); ++set)
        for (int i = 0; i < kProtocolPhrases && phraseSets[set] != 0; ++i)
            if (set & (1u << i))
                r.Phrases[static_cast<size_t>(i)] += phraseSets[set];

    r.Report = reportText(r);
    return r;
}

} // namespace journal
