#include "reference/word_search.h"

#include "platform/state/program_state.h"
#include "platform/text/text.h"
#include "reference/writable_state.h"

#include <QStringView>
#include <algorithm>
#include <array>
#include <cstring>
#include <string.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace reference {

namespace {

bool beforeWord(char16_t c) { return c == u' ' || c == u'(' || c == u'.' || c == u'"' || c == u'-' || c == u','; }

bool afterWord(char16_t c)
{
    switch (c) {
    case u',':
    case u'.':
    case u'?':
    case u'!':
    case u' ':
    case u';':
    case u')':
    case u'"':
    case u'-':
        return true;
    default:
        return false;
    }
}

// One occurrence search on a folded text: 0-based position of word at or after start,
// or -1. An empty word stands at start while start is inside the text.
qsizetype findIn(const char *t, qsizetype n, const QByteArray &word, qsizetype start)
{
    if (start >= n)
        return -1;
    if (word.isEmpty())
        return start;
    const void *hit =
        memmem(t + start, static_cast<size_t>(n - start), word.constData(), static_cast<size_t>(word.size()));
    return hit ? static_cast<const char *>(hit) - t : -1;
}

qsizetype findIn(const char16_t *t, qsizetype n, const QString &word, qsizetype start)
{
    if (start >= n)
        return -1;
    if (word.isEmpty())
        return start;
    return QStringView(t, n).indexOf(word, start);
}

// FindWord on a folded text with folded words: one matcher for both character widths.
// `possible` false marks a word that cannot occur at all.
// `base` gets where the text that the position counts in begins (in phrase mode the window
// of the last word).
template <class Ch, class Word>
int16_t matchFolded(const Ch *text, qsizetype n, const std::vector<Word> &words, const std::vector<bool> &prefix,
                    const std::vector<bool> *possible, SearchMode mode, qsizetype window, qsizetype &base)
{
    const Ch *t = text;
    qsizetype tn = n;
    const size_t count = words.size();
    for (size_t i = 0; i < count; ++i) {
        const Word &w = words[i];
        qsizetype pos = -1;
        qsizetype start = 0;
        while (!possible || (*possible)[i]) {
            pos = findIn(t, tn, w, start);
            if (pos < 0)
                break;
            if (pos > 0 && !beforeWord(static_cast<char16_t>(t[pos - 1]))) {
                start = pos + 1;
                continue;
            }
            if (mode == SearchMode::AnyWord && prefix[i])
                break;
            if (!prefix[i]) {
                const qsizetype end = pos + w.size();
                const char16_t c = end < tn ? static_cast<char16_t>(t[end]) : u'.';
                if (!afterWord(c)) {
                    start = pos + 1;
                    continue;
                }
            }
            break;
        }
        if (pos < 0 || (possible && !(*possible)[i])) {
            if (mode == SearchMode::AnyWord)
                continue;
            return 0;
        }
        if (mode == SearchMode::AnyWord || i + 1 == count) {
            base = t - text;
            return static_cast<int16_t>(std::min<qsizetype>(pos + 1, 32767));
        }
        if (mode == SearchMode::Phrase) {
            t += pos + 1;
            tn = std::min(tn - pos - 1, window);
        }
    }
    return 0;
}

template <class Ch> bool opensAt(const Ch *t, qsizetype n, qsizetype i, const char *what)
{
    for (qsizetype k = 0; what[k]; ++k)
        if (i + k >= n || t[i + k] != static_cast<Ch>(what[k]))
            return false;
    return true;
}

// The words a pupil reads: link markup "<aL command>caption</a>" leaves its caption, so a
// word that begins or ends a link's caption stands at a word boundary and the command is
// never matched. The markup goes as the markup stripper takes it away (the first ">" ends
// a tag, a tag's "</a>" is the first one after it, an "<a" without ">" ends the taking).
// `from` gets, for every character kept, its place in the text.
template <class Ch> bool withoutMarkup(const Ch *text, qsizetype n, std::vector<Ch> &kept, std::vector<qsizetype> &from)
{
    qsizetype i = 0;
    while (i + 1 < n && !(text[i] == Ch('<') && text[i + 1] == Ch('a')))
        ++i;
    if (i + 1 >= n)
        return false; // no markup: the text is read as it stands
    kept.clear();
    from.clear();
    int pending = 0; // tags whose "</a>" is still to come
    bool opening = true;
    for (i = 0; i < n;) {
        if (opening && opensAt(text, n, i, "<a")) {
            qsizetype gt = i + 2;
            while (gt < n && text[gt] != Ch('>'))
                ++gt;
            if (gt < n) {
                ++pending;
                i = gt + 1;
                continue;
            }
            opening = false;
        }
        if (pending > 0 && opensAt(text, n, i, "</a>")) {
            --pending;
            i += 4;
            continue;
        }
        kept.push_back(text[i]);
        from.push_back(i);
        ++i;
    }
    return true;
}

// matchFolded on the words a pupil reads; the position counts in the text as given.
template <class Ch, class Word>
int16_t matchShown(const Ch *text, qsizetype n, const std::vector<Word> &words, const std::vector<bool> &prefix,
                   const std::vector<bool> *possible, SearchMode mode, qsizetype window)
{
    qsizetype base = 0;
    thread_local std::vector<Ch> kept;
    thread_local std::vector<qsizetype> from;
    if (!withoutMarkup(text, n, kept, from))
        return matchFolded(text, n, words, prefix, possible, mode, window, base);
    const int16_t pos =
        matchFolded(kept.data(), static_cast<qsizetype>(kept.size()), words, prefix, possible, mode, window, base);
    if (pos <= 0 || pos == 32767)
        return pos;
    // An empty word matched at the window's end stands where the text goes on.
    const auto place = [&](qsizetype k) { return k < static_cast<qsizetype>(from.size()) ? from[k] : n; };
    const qsizetype start = mode == SearchMode::Phrase ? place(base) : 0;
    return static_cast<int16_t>(std::min<qsizetype>(place(base + pos - 1) - start + 1, 32767));
}

// The byte each Windows-1251 byte folds to: its lower case where the code page has one.
const std::array<char, 256> &foldTable()
{
    static const std::array<char, 256> table = [] {
        std::array<char, 256> t{};
        for (int b = 0; b < 256; ++b)
            t[b] = plat::toCp1251(plat::lowerCase(QString(plat::fromCp1251Char(static_cast<unsigned char>(b))))).at(0);
        return t;
    }();
    return table;
}

// Every byte that folds to `folded`.
std::vector<char> bytesFoldingTo(char folded)
{
    std::vector<char> bytes;
    const std::array<char, 256> &table = foldTable();
    for (int b = 0; b < 256; ++b)
        if (table[b] == folded)
            bytes.push_back(static_cast<char>(b));
    return bytes;
}

bool equalFolded(const char *raw, const QByteArray &word)
{
    const std::array<char, 256> &table = foldTable();
    for (qsizetype i = 0; i < word.size(); ++i)
        if (table[static_cast<unsigned char>(raw[i])] != word[i])
            return false;
    return true;
}

#if defined(__SSE2__)
// Sixteen places at a time: those whose byte folds to the key's first byte and whose byte
// key-length - 1 further on folds to its last; only they are compared whole. `Variants`
// is how many bytes fold to each of the two (padded by repeating one). Returns the first
// hit, or the place where fewer than sixteen places with a whole key are left.
template <int Variants>
qsizetype scanBlocks(const Cp1251WordMatcher::Key &key, const char *raw, qsizetype n, qsizetype &at)
{
    __m128i first[Variants], last[Variants];
    for (int v = 0; v < Variants; ++v) {
        first[v] = _mm_set1_epi8(key.first[std::min<size_t>(v, key.first.size() - 1)]);
        last[v] = _mm_set1_epi8(key.last[std::min<size_t>(v, key.last.size() - 1)]);
    }
    const qsizetype span = key.word.size() - 1;
    for (; at + span + 16 <= n; at += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(raw + at));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(raw + at + span));
        __m128i fa = _mm_cmpeq_epi8(a, first[0]);
        __m128i fb = _mm_cmpeq_epi8(b, last[0]);
        for (int v = 1; v < Variants; ++v) {
            fa = _mm_or_si128(fa, _mm_cmpeq_epi8(a, first[v]));
            fb = _mm_or_si128(fb, _mm_cmpeq_epi8(b, last[v]));
        }
        for (unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(fa, fb))); mask; mask &= mask - 1) {
            const qsizetype p = at + __builtin_ctz(mask);
            if (equalFolded(raw + p, key.word))
                return p;
        }
    }
    return -1;
}
#endif

} // namespace

SearchQuery &writableSearchQuery() { return plat::program().part<SearchQuery>(); }

const SearchQuery &searchQuery() { return writableSearchQuery(); }

void SplitWords(QStringList &words, int16_t &count, const QString &text)
{
    const QStringList found = text.split(u' ', Qt::SkipEmptyParts);
    count = static_cast<int16_t>(std::min<qsizetype>(found.size(), 32767));
    if (count > 0)
        words = found.mid(0, count);
}

void SetSearchQuery(SearchQuery &query, const QString &typed, SearchMode mode)
{
    SplitWords(query.SearchWords, query.SearchWordCount, typed);
    query.Mode = mode;
    query.PhraseWindow = 4 * static_cast<int>(typed.size());
    if (query.SearchWordCount == 0)
        return;
    query.SearchWordIsPrefix.assign(query.SearchWords.size(), false);
    for (qsizetype i = 0; i < query.SearchWords.size(); ++i) {
        if (query.SearchWords[i].endsWith(u'*')) {
            query.SearchWords[i].chop(1);
            query.SearchWordIsPrefix[i] = true;
        }
    }
}

int16_t FindWord(const QString &text, const SearchQuery &query)
{
    const int count = std::min<int>(query.SearchWordCount, static_cast<int>(query.SearchWords.size()));
    if (count < 1 || query.SearchWordIsPrefix.size() < static_cast<size_t>(count))
        return 0;
    std::vector<QString> words;
    for (int i = 0; i < count; ++i)
        words.push_back(plat::lowerCase(query.SearchWords[i]));
    const QString folded = plat::lowerCase(text);
    return matchShown(reinterpret_cast<const char16_t *>(folded.constData()), folded.size(), words,
                      query.SearchWordIsPrefix, nullptr, query.Mode, query.PhraseWindow);
}

QString DashToUnderscore(const QString &text)
{
    QString copy = text;
    copy.replace(u'-', u'_');
    return copy;
}

Cp1251WordMatcher::Cp1251WordMatcher(const SearchQuery &query) : m_mode(query.Mode), m_window(query.PhraseWindow)
{
    const int count = std::min<int>(query.SearchWordCount, static_cast<int>(query.SearchWords.size()));
    if (query.SearchWordIsPrefix.size() < static_cast<size_t>(std::max(count, 0)))
        return;
    for (int i = 0; i < count; ++i) {
        const QString lower = plat::lowerCase(query.SearchWords[i]);
        QByteArray bytes = plat::toCp1251(lower);
        bool possible = true;
        for (qsizetype k = 0; k < lower.size(); ++k)
            if (bytes[k] == '?' && lower[k] != u'?')
                possible = false; // a letter no course file can hold
        FoldCp1251(bytes.data(), bytes.size());
        m_words.push_back(bytes);
        m_prefix.push_back(query.SearchWordIsPrefix[i]);
        m_possible.push_back(possible);
    }
    if (m_words.empty())
        return;
    std::vector<QByteArray> keyWords;
    if (m_mode == SearchMode::AnyWord)
        keyWords = m_words;
    else
        keyWords.push_back(
            *std::max_element(m_words.begin(), m_words.end(),
                              [](const QByteArray &a, const QByteArray &b) { return a.size() < b.size(); }));
    for (const QByteArray &word : keyWords) {
        if (word.isEmpty()) { // every line may match
            m_keys.clear();
            return;
        }
        m_keys.push_back({word, bytesFoldingTo(word.front()), bytesFoldingTo(word.back())});
    }
}

void Cp1251WordMatcher::FoldCp1251(char *data, qsizetype size)
{
    const std::array<char, 256> &table = foldTable();
    for (qsizetype i = 0; i < size; ++i)
        data[i] = table[static_cast<unsigned char>(data[i])];
}

int16_t Cp1251WordMatcher::find(const char *folded, qsizetype size) const
{
    if (m_words.empty())
        return 0;
    return matchShown(folded, size, m_words, m_prefix, &m_possible, m_mode, m_window);
}

qsizetype Cp1251WordMatcher::findKey(const Key &key, const char *raw, qsizetype n, qsizetype from)
{
    qsizetype at = std::max<qsizetype>(from, 0);
#if defined(__SSE2__)
    const size_t variants = std::max(key.first.size(), key.last.size());
    const qsizetype hit = variants <= 2   ? scanBlocks<2>(key, raw, n, at)
                          : variants <= 4 ? scanBlocks<4>(key, raw, n, at)
                                          : -1;
    if (hit >= 0)
        return hit;
#endif
    for (; at + key.word.size() <= n; ++at)
        if (equalFolded(raw + at, key.word))
            return at;
    return -1;
}

} // namespace reference
