#pragma once
// Word search: the query of the full-text search cut into words (SplitWords), the test
// whether one line matches it as whole words (FindWord) in one of three modes, and the
// turn of a paragraph number into a file or folder name part (DashToUnderscore).
//
// A word counts where it follows the start of the line or one of  ( . " - ,  and, unless
// it is a prefix word (typed with a final "*"), where it is followed by the end of the
// line or one of  , . ? ! ; ) " -  or a blank (the two sets differ on purpose).
// Comparison ignores case as the code page has it (Cyrillic, Ё/ё included). A line is read
// as the pupil sees it: link markup leaves its caption, so a word that begins or ends a
// link's caption counts, and a link's command is never matched; positions still count in
// the line as written.
//
// The query, its mode and the phrase window are kept together in SearchQuery, stored
// when a search starts: the viewer and every later line of the search read that state,
// never the search window's controls (which may be gone by then).

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace reference {

enum class SearchMode : int16_t {
    AllWords = 0, // every word somewhere in the line, in any order
    Phrase = 1,   // each word within the window that follows the previous word's start
    AnyWord = 2,  // at least one word; the first found decides
};

struct SearchQuery {
    QStringList SearchWords;              // the words in query order, a final "*" removed
    std::vector<bool> SearchWordIsPrefix; // parallel: the word ended with "*"
    int16_t SearchWordCount = 0;          // 0 for an empty query
    SearchMode Mode = SearchMode::AllWords;
    int PhraseWindow = 0; // 4 x the length of the query as typed
};

// The last query: kept after the search window closes for the readers that mark hits.
const SearchQuery &searchQuery();

// The blank-separated words of text (runs of blanks count as one; blanks at both ends are
// ignored; tabs and punctuation stay part of the words). words is replaced only when
// there is at least one word; count is always set.
void SplitWords(QStringList &words, int16_t &count, const QString &text);

// The query as the search window starts it: the words of the text as typed, a final "*"
// of a word turned into its prefix flag, the mode and the phrase window of 4 x the text's
// length. An empty query keeps the words of the last one but has count 0.
void SetSearchQuery(SearchQuery &query, const QString &typed, SearchMode mode);

// 0 when the line does not match the query; else the 1-based position of the occurrence
// that decided, counted in the text as searched for that word (in phrase mode the
// window). Positions past 32767 read 32767.
int16_t FindWord(const QString &text, const SearchQuery &query = searchQuery());

// The text with every "-" replaced by "_".
QString DashToUnderscore(const QString &text);

// The same matching over Windows-1251 lines for the search over the course files: the
// query's words in the code page, folded once; each line folded once (FoldCp1251) and
// then tested against every word.
class Cp1251WordMatcher {
public:
    explicit Cp1251WordMatcher(const SearchQuery &query);
    // Folds bytes in place to the case the matcher compares in.
    static void FoldCp1251(char *data, qsizetype size);
    // FindWord on a folded line.
    int16_t find(const char *folded, qsizetype size) const;

    // Where a line can match at all, found in the bytes as read (not folded): a matching
    // line holds one of these words whole. For all words and phrase the longest word (every
    // word must be there), for any word each word. Empty when any line may match (a word
    // that is nothing but "*" matches every line).
    struct Key {
        QByteArray word;         // folded
        std::vector<char> first; // every byte that folds to the word's first byte
        std::vector<char> last;  // every byte that folds to its last byte
    };
    const std::vector<Key> &keys() const { return m_keys; }
    // The first place at or after `from` where key starts in raw[0, n), ignoring case; -1
    // when there is none.
    static qsizetype findKey(const Key &key, const char *raw, qsizetype n, qsizetype from);

private:
    std::vector<QByteArray> m_words;
    std::vector<bool> m_prefix;
    std::vector<bool> m_possible; // false: the word has letters the code page lacks
    SearchMode m_mode;
    qsizetype m_window;
    std::vector<Key> m_keys;
};

} // namespace reference
