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
    }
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

// The place of the next stop byte at or after pos (size when there is none). Most bytes
// are no stop: 16 are compared at a time against every stop byte.
size_t nextStop(const uint8_t *bytes, size_t pos, size_t size, const Needles &n)
{
#if defined(__SSE2__)
    struct Vectors {
        __m128i Stop[16]; // a plain array: std::array drops the vector type's alignment attributes
        int Count = 0;
    };
    static const Vectors v = [&n] {
        Vectors r;
        r.Count = n.StopCount;
        for (int i = 0; i < n.StopCount; ++i)
            r.Stop[i] = _mm_set1_epi8(static_cast<char>(n.StopBytes[static_cast<size_t>(i)]));
        return r;
    }();
    while (pos + 16 <= size) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + pos));
        __m128i hit = _mm_cmpeq_epi8(block, v.Stop[0]);
        for (int i = 1; i < v.Count; ++i)
            hit = _mm_or_si128(hit, _mm_cmpeq_epi8(block, v.Stop[i]));
        if (const int mask = _mm_movemask_epi8(hit))
            return pos + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
        pos += 16;
    }
#endif
    while (pos < size && n.Stops[bytes[pos]] == kGo)
        ++pos;
    return pos;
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
    size_t pos = 0;
    unsigned found = 0;
    size_t entry = std::string_view::npos; // the first entry phrase, from the text's start
    bool end = false;
    for (;;) {
        pos = nextStop(bytesAt, pos, text.size(), n);
        if (pos >= text.size())
            break;
        const uint8_t stop = n.Stops[bytesAt[pos]];
        if (stop == kAnchor) {
            for (int i = 0; i < kProtocolPhrases; ++i)
                if (i != 1 && bytesAt[pos] == static_cast<uint8_t>(n.Phrases[i][0]) && at(text, pos, n.Phrases[i]))
                    found |= 1u << i;
            if (entry == std::string_view::npos && at(text, pos, n.Entry))
                entry = pos;
            if (!end && at(text, pos, n.End))
                end = true;
            ++pos;
            continue;
        }
        if (stop == kComma) {
            const size_t commaAt = static_cast<size_t>(n.CommaAt);
            if (pos >= begin + commaAt && at(text, pos - commaAt, n.Phrases[1]))
                found |= 1u << 1;
            ++pos;
            continue;
        }
        const size_t cr = pos++;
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
            continue;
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
    }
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
