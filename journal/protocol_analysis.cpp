#include "journal/protocol_analysis.h"

#include "platform/text/text.h"

#include <QLocale>
#include <QStringList>
#include <cmath>
#include <cstring>
#include <utility>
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
    {u"Просмотр документа ", u"Просмотров документов: "},
    {u"Просмотр дополнительной ", u"Просмотров дополнительной информации: "},
    {u"Просмотр хронологии", u"Просмотров хронологии: "},
};

// The searched texts in the protocol's code page, made once, and the bytes a search can
// start from: every phrase's first capital letter, and the comma of "не выставлена, "
// (its first letter is too common to stop at). The walk stops only at these and at CR.
enum Stop : uint8_t { kGo, kCr, kAnchor, kComma };

struct Needles {
    std::array<QByteArray, kProtocolPhrases> Phrases;
    QByteArray Entry = plat::toCp1251(QStringLiteral("Вход в раздел "));
    QByteArray End = plat::toCp1251(QStringLiteral("Конец работы"));
    std::array<uint8_t, 256> Stops{};
    qsizetype CommaAt = 0; // the comma's place in "не выставлена, "
    std::array<uint8_t, 16> StopBytes{}; // the bytes whose Stops entry is not kGo
    int StopCount = 0;
    Needles()
    {
        for (int i = 0; i < kProtocolPhrases; ++i) {
            Phrases[i] = plat::toCp1251(QString::fromUtf16(kPhrases[i].Searched));
            if (i != 1)
                Stops[static_cast<uint8_t>(Phrases[i][0])] = kAnchor;
        }
        Stops[static_cast<uint8_t>(Entry[0])] = kAnchor;
        Stops[static_cast<uint8_t>(End[0])] = kAnchor;
        Stops[static_cast<uint8_t>(',')] = kComma;
        Stops[static_cast<uint8_t>('\r')] = kCr;
        CommaAt = Phrases[1].indexOf(',');
        for (int b = 0; b < 256; ++b)
            if (Stops[static_cast<size_t>(b)] != kGo && StopCount < static_cast<int>(StopBytes.size()))
                StopBytes[static_cast<size_t>(StopCount++)] = static_cast<uint8_t>(b);
        // The texts an anchor byte may begin, grouped by that byte; each with a place where
        // its byte differs from every other text of its group, tested before the whole
        // comparison (six phrases begin "Просмотр ").
        std::array<const QByteArray *, kAnchored> texts{};
        for (int i = 0, k = 0; i < kProtocolPhrases; ++i)
            if (i != 1)
                texts[static_cast<size_t>(k++)] = &Phrases[static_cast<size_t>(i)];
        texts[kAnchored - 2] = &Entry;
        texts[kAnchored - 1] = &End;
        for (int t = 0; t < kAnchored; ++t) {
            const QByteArray &text = *texts[static_cast<size_t>(t)];
            Anchored &a = Anchors[static_cast<uint8_t>(text[0])];
            qsizetype key = 1;
            for (; key < text.size(); ++key) {
                bool unique = true;
                for (int o = 0; o < kAnchored && unique; ++o) {
                    const QByteArray &other = *texts[static_cast<size_t>(o)];
                    unique = o == t || other[0] != text[0] || other.size() <= key || other[key] != text[key];
                }
                if (unique)
                    break;
            }
            a.Text[a.Count] = text.constData();
            a.Size[a.Count] = static_cast<size_t>(text.size());
            a.Key[a.Count] = static_cast<size_t>(std::min(key, text.size() - 1));
            a.Flag[a.Count] = t < kAnchored - 2 ? phraseFlag(t) : t == kAnchored - 2 ? kEntryFlag : kEndFlag;
            ++a.Count;
        }
    }
    // The nine phrases but "не выставлена, " (found from its comma), the entry and the end.
    static constexpr int kAnchored = kProtocolPhrases - 1 + 2;
    static constexpr unsigned kEntryFlag = 1u << 16, kEndFlag = 1u << 17;
    // The phrase bit of the t-th anchored text (phrase 1 is skipped).
    static constexpr unsigned phraseFlag(int t) { return 1u << (t >= 1 ? t + 1 : t); }
    struct Anchored {
        int Count = 0;
        std::array<const char *, kAnchored> Text{};
        std::array<size_t, kAnchored> Size{};
        std::array<size_t, kAnchored> Key{};
        std::array<unsigned, kAnchored> Flag{};
    };
    std::array<Anchored, 256> Anchors{};
};

const Needles &needles()
{
    static const Needles n;
    return n;
}

bool at(std::string_view text, size_t pos, const QByteArray &needle)
{
    return pos + static_cast<size_t>(needle.size()) <= text.size()
           && std::memcmp(text.data() + pos, needle.constData(), static_cast<size_t>(needle.size())) == 0;
}


// The leading digits of a short field after blanks and line feeds; no digits give 0.
int fieldValue(std::string_view piece, size_t from, size_t length)
{
    if (from >= piece.size())
        return 0;
    std::string_view f = piece.substr(from, length);
    size_t i = 0;
    while (i < f.size() && (f[i] == ' ' || f[i] == '\n' || f[i] == '\t'))
        ++i;
    int value = 0;
    for (; i < f.size() && f[i] >= '0' && f[i] <= '9'; ++i)
        value = value * 10 + (f[i] - '0');
    return value;
}

std::string_view trimBlanks(std::string_view s)
{
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

// Calls onStop with the place of every stop byte, in order. Most bytes are no stop: 16
// are compared at a time against every stop byte, and each block's stops are taken from
// its mask.
template <class OnStop>
void forEachStop(const uint8_t *bytes, size_t size, const Needles &n, OnStop &&onStop)
{
    size_t base = 0;
#if defined(__SSE2__)
    struct Vectors {
        __m128i Stop[8]; // a plain array: std::array drops the vector type's alignment attributes
    };
    // Eight compares whatever the number of stop bytes (unused ones repeat the first).
    static const Vectors v = [&n] {
        Vectors r;
        for (int i = 0; i < 8; ++i)
            r.Stop[i] = _mm_set1_epi8(static_cast<char>(n.StopBytes[static_cast<size_t>(i < n.StopCount ? i : 0)]));
        return r;
    }();
    if (n.StopCount <= 8) {
        for (; base + 16 <= size; base += 16) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + base));
            const __m128i hit = _mm_or_si128(
                _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, v.Stop[0]), _mm_cmpeq_epi8(block, v.Stop[1])),
                             _mm_or_si128(_mm_cmpeq_epi8(block, v.Stop[2]), _mm_cmpeq_epi8(block, v.Stop[3]))),
                _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, v.Stop[4]), _mm_cmpeq_epi8(block, v.Stop[5])),
                             _mm_or_si128(_mm_cmpeq_epi8(block, v.Stop[6]), _mm_cmpeq_epi8(block, v.Stop[7]))));
            for (unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hit)); mask != 0; mask &= mask - 1)
                onStop(base + static_cast<size_t>(__builtin_ctz(mask)));
        }
    }
#endif
    for (; base < size; ++base)
        if (n.Stops[bytes[base]] != kGo)
            onStop(base);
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

ProtocolAnalysis AnalyzeProtocol(QByteArrayView bytes)
{
    const Needles &n = needles();
    const std::string_view text(bytes.data(), static_cast<size_t>(bytes.size()));
    ProtocolAnalysis r;
    double sessionStart = 0, sessionLength = 0, lastTime = 0, dayTotal = 0;
    std::string_view currentDay;
    bool haveDay = false;

    const auto closeSession = [&] {
        if (sessionLength > r.LongestSession)
            r.LongestSession = sessionLength;
        r.TotalSeconds += sessionLength;
        dayTotal += sessionLength;
        ++r.Sessions;
        sessionStart = 0;
    };

    // Pieces end at each CR; the text after the last CR is not a finished record. One walk
    // over the bytes finds the line ends and the phrases (a phrase holds no CR, so one
    // that starts in a piece lies in it).
    const uint8_t *bytesAt = reinterpret_cast<const uint8_t *>(text.data());
    size_t begin = 0;
    unsigned found = 0;
    size_t entry = std::string_view::npos; // the first entry phrase, from the text's start
    bool end = false;
    const auto onStop = [&](const size_t pos) {
        const uint8_t stop = n.Stops[bytesAt[pos]];
        if (stop == kAnchor) {
            const Needles::Anchored &group = n.Anchors[bytesAt[pos]];
            const size_t left = text.size() - pos;
            for (int i = 0; i < group.Count; ++i) {
                const size_t size = group.Size[static_cast<size_t>(i)], key = group.Key[static_cast<size_t>(i)];
                if (size > left || bytesAt[pos + key] != static_cast<uint8_t>(group.Text[static_cast<size_t>(i)][key])
                    || std::memcmp(bytesAt + pos, group.Text[static_cast<size_t>(i)], size) != 0)
                    continue;
                const unsigned flag = group.Flag[static_cast<size_t>(i)];
                if (flag == Needles::kEntryFlag) {
                    if (entry == std::string_view::npos)
                        entry = pos;
                } else if (flag == Needles::kEndFlag) {
                    end = true;
                } else {
                    found |= flag;
                }
            }
            return;
        }
        if (stop == kComma) {
            const size_t commaAt = static_cast<size_t>(n.CommaAt);
            if (pos >= begin + commaAt && at(text, pos - commaAt, n.Phrases[1]))
                found |= 1u << 1;
            return;
        }
        const size_t cr = pos;
        const std::string_view piece = text.substr(begin, cr - begin);
        const unsigned pieceFound = std::exchange(found, 0u);
        const size_t pieceEntry = std::exchange(entry, std::string_view::npos);
        const bool pieceEnd = std::exchange(end, false);
        begin = cr + 1;
        for (int i = 0; i < kProtocolPhrases; ++i)
            if (pieceFound & (1u << i))
                ++r.Phrases[i];
        const size_t colon = piece.find(':');
        // A colon at the first or second character (a one-digit hour at the file's start)
        // gives no time.
        if (colon == std::string_view::npos || colon < 2)
            return;
        const double t = (fieldValue(piece, colon - 2, 2) * 60.0 + fieldValue(piece, colon + 1, 2)) * 60.0
                         + fieldValue(piece, colon + 4, 2);
        if (pieceEntry != std::string_view::npos) {
            const size_t entry = pieceEntry - (cr - piece.size());
            // The date: the 11 characters before the phrase's blank, trimmed; a record too
            // short for them gives what there is.
            const size_t from = entry >= 12 ? entry - 12 : 0;
            const size_t to = entry >= 1 ? entry - 1 : 0;
            std::string_view d = trimBlanks(piece.substr(from, to - from));
            if (const size_t blank = d.find(' '); blank != std::string_view::npos)
                d = d.substr(blank + 1);
            if (!haveDay || d != currentDay) {
                if (!haveDay) {
                    haveDay = true;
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
        } else if (t > lastTime && !pieceEnd) {
            sessionLength += t - lastTime;
            lastTime = t;
        } else {
            closeSession();
        }
    };
    forEachStop(bytesAt, text.size(), n, onStop);
    if (sessionStart > 0)
        closeSession();
    if (dayTotal > r.LongestDay)
        r.LongestDay = dayTotal;
    ++r.Days;

    QStringList lines;
    lines << QStringLiteral("Всего дней работы: ") + QString::number(r.Days)
          << QStringLiteral("Общая продолжительность работы: ") + FormatHours(r.TotalSeconds) + QStringLiteral(" часов")
          << QStringLiteral("Всего сеансов работы: ") + QString::number(r.Sessions)
          << QStringLiteral("Аварийно завершенных сеансов: ") + QString::number(r.Interrupted)
          << QStringLiteral("Максимальная длительность сеанса: ") + FormatHours(r.LongestSession) + QStringLiteral(" часов")
          << QStringLiteral("Максимальная длительность работы за день: ") + FormatHours(r.LongestDay)
                 + QStringLiteral(" часов")
          << QStringLiteral("Средняя длительность работы за день: ") + FormatHours(r.TotalSeconds / r.Days)
                 + QStringLiteral(" часов")
          << QString();
    for (int i = 0; i < kProtocolPhrases; ++i)
        lines << QString::fromUtf16(kPhrases[i].ReportLine) + QString::number(r.Phrases[i]);
    r.Report = lines.join(QStringLiteral("\r\n"));
    return r;
}
