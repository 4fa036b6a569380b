// Word search: splitting the query, FindWord in its three modes (word boundaries before
// and after, prefix words, the phrase window, case folding with Ё/ё), the same answers
// from the code-page matcher the full-text search uses, and DashToUnderscore.
#include "platform/text/text.h"
#include "reference/word_search.h"

#include <gtest/gtest.h>

using namespace reference;

namespace {

SearchQuery query(const char *typed, SearchMode mode)
{
    SearchQuery q;
    SetSearchQuery(q, QString::fromUtf8(typed), mode);
    return q;
}

// FindWord on the text and the code-page matcher on its Windows-1251 bytes must agree.
int16_t both(const char *text, const SearchQuery &q)
{
    const QString t = QString::fromUtf8(text);
    const int16_t viaText = FindWord(t, q);
    QByteArray bytes = plat::toCp1251(t);
    Cp1251WordMatcher::FoldCp1251(bytes.data(), bytes.size());
    const int16_t viaBytes = Cp1251WordMatcher(q).find(bytes.constData(), bytes.size());
    EXPECT_EQ(viaText, viaBytes) << text;
    return viaText;
}

struct Case {
    const char *query;
    const char *text;
    int16_t position; // 0 = no match
};

void run(SearchMode mode, std::initializer_list<Case> cases)
{
    for (const Case &c : cases) {
        const SearchQuery q = query(c.query, mode);
        EXPECT_EQ(both(c.text, q), c.position) << c.query << " in \"" << c.text << "\"";
    }
}

TEST(SplitWords, BlankSeparatedWordsAndAnEmptyQueryKeepsTheOldArray)
{
    QStringList words{QStringLiteral("старое")};
    int16_t count = -1;
    SplitWords(words, count, QStringLiteral("  Петр   I,\tцарь  "));
    EXPECT_EQ(count, 2);
    EXPECT_EQ(words, (QStringList{QStringLiteral("Петр"), QStringLiteral("I,\tцарь")})) << "only blanks separate";
    SplitWords(words, count, QStringLiteral("   "));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(words.size(), 2) << "the array is left as it was";
}

TEST(SetSearchQuery, AFinalStarMakesAPrefixWordAndTheWindowIsFourTimesTheTypedLength)
{
    SearchQuery q;
    SetSearchQuery(q, QStringLiteral("реформ* Петра "), SearchMode::Phrase);
    ASSERT_EQ(q.SearchWordCount, 2);
    EXPECT_EQ(q.SearchWords, (QStringList{QStringLiteral("реформ"), QStringLiteral("Петра")}));
    EXPECT_EQ(q.SearchWordIsPrefix, (std::vector<bool>{true, false}));
    EXPECT_EQ(q.PhraseWindow, 4 * 14);
    EXPECT_EQ(q.Mode, SearchMode::Phrase);
    SetSearchQuery(q, QStringLiteral("*"), SearchMode::AllWords);
    EXPECT_EQ(q.SearchWords, QStringList{QString()});
    EXPECT_EQ(both("любая строка", q), 1) << "an empty prefix word matches at 1";
    EXPECT_EQ(both("", q), 0) << "but not in an empty line";
}

TEST(FindWord, AnEmptyQueryMatchesNothing)
{
    const SearchQuery q = query("   ", SearchMode::AllWords);
    EXPECT_EQ(q.SearchWordCount, 0);
    EXPECT_EQ(both("всё что угодно", q), 0);
    EXPECT_EQ(FindWord(QStringLiteral("x"), SearchQuery()), 0);
}

TEST(FindWord, OneWordNeedsABoundaryBeforeAndAfterFromTheirOwnSets)
{
    run(SearchMode::AllWords,
        {
            {"мир", "мир и война", 1}, // start of the line
            {"мир", "война и мир", 9}, // end of the line
            {"мир", "(мир)", 2},       {"мир", "\"мир\"", 2},  {"мир", "о мир.", 3},
            {"мир", "о мир,", 3},      {"мир", "о мир?", 3},   {"мир", "о мир!", 3},
            {"мир", "о мир;", 3},      {"мир", "о мир-", 3},   {"мир", ".мир", 2},
            {"мир", "-мир", 2},        {"мир", ",мир", 2},     {"мир", "мировой", 0}, // letters behind
            {"мир", "о мир(", 0}, // "(" opens, it does not end a word
            {"мир", "?мир", 0},   // "?", "!", ";", ")" end words, they do not open them
            {"мир", "!мир", 0},        {"мир", ";мир", 0},     {"мир", ")мир", 0},
            {"мир", "о мир:", 0},     // ":" is in neither set
            {"мир", "смирно мир", 8}, // a first occurrence inside a word does not stop the search
            {"МИР", "Мир", 1},        // case
            {"ёлка", "ЁЛКА", 1},       {"Ёлка", "ёлка", 1},    {"ёлка", "елка", 0}, // Ё is its own letter
            {"Петр", "ПЕТР I", 1},     {"word", "A WORD.", 3},
        });
}

TEST(FindWord, APrefixWordMatchesLongerWordsButNeedsItsStart)
{
    run(SearchMode::AllWords, {
                                  {"реформ*", "реформы Петра", 1},
                                  {"реформ*", "Реформа", 1},
                                  {"реформ*", "контрреформы", 0},
                                  {"реформ*", "контрреформы и реформы", 16},
                                  {"реформ", "реформы", 0},
                              });
}

// A link reads as its caption: a word that begins or ends the caption stands at a word
// boundary, the link's command is never matched, and the position counts in the line as
// written (markup and all).
TEST(FindWord, ALinksCaptionIsReadAsThePupilSeesIt)
{
    run(SearchMode::AllWords,
        {
            {"вече", "люди на <a1Therm Вече+Посадник : Therm>вече</a> и решили", 40},
            {"боярами", "с <a2Therm Боярин+Посадник : Therm>боярами</a> и со всем", 36},
            {"ярмарк*", "Сравните с <a1Doc \\P1\\Doc.txt, 2; : Doc>грамотой о ярмарке</a> (откроется", 52},
            {"вечем", "отчёт держать перед <a1 X>вечем</a>.", 27},
            {"Мирон", "купцу <a1Pers Мирон Кузнецов : Pers>Мирону Кузнецову</a>.", 0}, // only in the command
            {"Pers", "<a1Pers Мирон : Pers>Мирону</a>", 0},
            {"вече", "пере<a1 X>вече</a>", 0},    // glued to the word before it
            {"вече", "<a1 X>вече</a>ми", 0},      // and to the one after it
            {"вече", "<a1 X без конца вече", 17}, // no ">": no link, the text as it stands
            {"вече", "<a1 X>вече", 7},            // no "</a>": the caption runs to the end
        });
    run(SearchMode::Phrase, {
                                {"народное собрание", "на <a1 X>народное</a> собрание", 13},
                            });
}

TEST(FindWord, AllWordsNeedsEveryWordAnywhere)
{
    run(SearchMode::AllWords,
        {
            {"Петр реформы", "реформы провел Петр", 1}, // the position of the last word of the query
            {"Петр реформы", "Петр провел", 0},
            {"Петр реформы", "Петра реформы", 0},
            {"Петр реформ*", "Петр и реформаторы", 8},
        });
}

TEST(FindWord, AnyWordTriesTheWordsInOrderAndTheFirstFoundDecides)
{
    run(SearchMode::AnyWord, {
                                 {"Петр реформы", "реформы", 1},
                                 {"Петр реформы", "царь Петр и реформы", 6},
                                 {"Петр реформы", "Петров и реформы", 10}, // the first word only inside a word
                                 {"Петр реформы", "ничего", 0},
                                 {"реф* Петр", "Петр реформатор", 6}, // a prefix word needs no end
                             });
}

TEST(FindWord, PhraseSearchesEachNextWordInTheWindowAfterThePreviousWordsStart)
{
    // "Петр реформы" is 12 characters typed: the window is the 48 characters after the
    // first character of "Петр"; positions count in that window.
    const std::string near = "Петр провел реформы";
    const std::string far = "Петр " + QString(40, u'ж').toStdString() + " реформы";
    // "реформы" fills the window's last characters: its end is a word end there.
    const std::string edge = "Петр " + QString(36, u'ж').toStdString() + " реформыж";
    run(SearchMode::Phrase, {
                                {"Петр реформы", near.c_str(), 12},
                                {"Петр реформы", far.c_str(), 0},
                                {"Петр реформы", edge.c_str(), 42},
                                {"Петр реформы", "реформы Петр", 0}, // the order counts
                                {"Петр реформы", "Петр,реформы", 5},
                                {"Петр реф*", "царь Петр реформатор", 5},
                                {"Петр", "царь Петр", 6},
                            });
    // A 13-character query: the second word must lie whole within the 52 characters after
    // the first character of the first word.
    const SearchQuery q13 = query("Петра Толстой", SearchMode::Phrase);
    EXPECT_EQ(q13.PhraseWindow, 52);
    EXPECT_EQ(FindWord(QStringLiteral("Петра ") + QString(39, u'ж') + QStringLiteral(" Толстой"), q13), 46);
    EXPECT_EQ(FindWord(QStringLiteral("Петра ") + QString(40, u'ж') + QStringLiteral(" Толстой"), q13), 0);
}

TEST(FindWord, AWordWithLettersOutsideTheCodePageNeverMatchesTheFiles)
{
    const SearchQuery q = query("日本 мир", SearchMode::AnyWord);
    EXPECT_EQ(both("о мир", q), 3);
    const SearchQuery all = query("日本 мир", SearchMode::AllWords);
    EXPECT_EQ(both("? мир", all), 0);
}

TEST(DashToUnderscore, EveryDash)
{
    EXPECT_EQ(DashToUnderscore(QStringLiteral("5-7-9")), QStringLiteral("5_7_9"));
    EXPECT_EQ(DashToUnderscore(QStringLiteral("12")), QStringLiteral("12"));
}

} // namespace
