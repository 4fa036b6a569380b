// The full-text search over a fixture course: the hits of every kind with their list
// lines and stored commands, one hit per item run and per document, documents searched
// only under a paragraph with an item, condition blocks honoured, missing files passed
// over, the 1000-hit limit, a stop asked by the poll, and the safe split of a stored
// command.
#include "platform/text/text.h"
#include "reference/full_text_search.h"
#include "shell/writable_state.h"
#include "tests/reference/reference_helpers.h"
#include "tests/reference/search_fixture.h"

#include <QFile>
#include <vector>

using namespace reference;

namespace {

class FullTextSearch : public reftest::ReferenceTest {
protected:
    SearchEnd search(const char *typed, SearchMode mode = SearchMode::AllWords, const SearchHooks &hooks = {})
    {
        SetSearchQuery(q, QString::fromUtf8(typed), mode);
        hits.clear();
        return SearchCourse(q, hits, hooks);
    }
    SearchQuery q;
    SearchHits hits;
};

TEST_F(FullTextSearch, FindsEveryKindWithItsListLineAndStoredCommand)
{
    reftest::writeSearchCourse(env);
    EXPECT_EQ(search("Владимир"), SearchEnd::Done);
    struct Hit {
        const char *line;
        const char *command;
    };
    const Hit expected[] = {
        {"§1.1 Крещение Руси", ""},
        {"§1.2 Ярослав", ""},
        {"§1 Документ 1: Повесть временных лет", "Doc \"\\P1\\Doc.txt,1;\" : Doc"},
        {"§1 Документ 2: Устав о церкви", "Doc \"\\P1\\Doc.txt,2;\" : Doc"},
        {"§3-4.1 Пункт диапазона", ""},
        {"§3-4 Документ 1: Грамота", "Doc \"\\P3_4\\Doc.txt,1;\" : Doc"},
        {"Персоналия: Владимир Святославич", "Pers Владимир Святославич : Pers"},
        {"Персоналия: Ярослав Мудрый", "Pers Ярослав Мудрый : Pers"},
        {"Хронология: 988 Крещение  ", "Hron 988 *Крещение : Hron"},
        {"Хронология: 988 ", "Hron 988  : Hron"},
        {"Хронология: 1015 Смерть  ", "Hron 1015 *Смерть : Hron"},
        {"Термин: Русь", "Therm Русь+Русь : Therm"},
        {"Термин: Владимир : Call \\ini\\x", "Therm Владимир : Call \\ini\\x+Владимир : Call \\ini\\x : Therm"},
    };
    ASSERT_EQ(hits.HitCount, static_cast<int>(std::size(expected))) << hits.Lines.join(u'\n').toStdString();
    for (int i = 0; i < hits.HitCount; ++i) {
        EXPECT_EQ(hits.Lines[i], QString::fromUtf8(expected[i].line)) << i;
        EXPECT_EQ(hits.HitCommands[i], QString::fromUtf8(expected[i].command)) << i;
    }
    // Lecture hits: the file and the offset at which the reading of the heading began.
    QFile r1(env.root() + QStringLiteral("/course/ini/R1.TXT"));
    ASSERT_TRUE(r1.open(QIODevice::ReadOnly));
    const QByteArray bytes = r1.readAll();
    EXPECT_EQ(hits.HitSection[0], 1);
    EXPECT_EQ(hits.HitPosition[0], bytes.indexOf(plat::toCp1251(QStringLiteral("#1.1."))));
    EXPECT_EQ(hits.HitSection[1], 1);
    EXPECT_EQ(hits.HitPosition[1], bytes.indexOf(plat::toCp1251(QStringLiteral("#1.2."))));
    EXPECT_EQ(hits.HitSection[4], 2);
    EXPECT_EQ(hits.HitPosition[4], 16) << "right after the §3-4 line of R2";
}

TEST_F(FullTextSearch, TheModeAndPrefixWordsDecideWhatHits)
{
    reftest::writeSearchCourse(env);
    search("Владимир* Ярослав", SearchMode::Phrase); // "Ярослав" within 4 x 18 after "Владимир"
    EXPECT_EQ(hits.Lines, QStringList{});
    search("Ярослав Владимир*", SearchMode::Phrase);
    EXPECT_EQ(hits.Lines, (QStringList{QStringLiteral("§1.2 Ярослав"), QStringLiteral("Персоналия: Ярослав Мудрый")}));
    search("Ярослав");
    EXPECT_EQ(hits.Lines, (QStringList{QStringLiteral("§1.2 Ярослав"), QStringLiteral("Персоналия: Ярослав Мудрый")}))
        << "the item's heading and its next line make one run";
    search("Ярослав Владимир");
    EXPECT_EQ(hits.Lines, QStringList{QStringLiteral("Персоналия: Ярослав Мудрый")})
        << "\"Владимира\" is no whole word";
    search("грамота летописи", SearchMode::AnyWord);
    EXPECT_EQ(hits.Lines, (QStringList{QStringLiteral("§1 Документ 1: Повесть временных лет")}))
        << "document titles are not searched";
}

TEST_F(FullTextSearch, MissingPersonChronologyAndGlossaryFilesArePassedOver)
{
    reftest::writeSearchCourse(env);
    QFile::remove(env.root() + QStringLiteral("/course/ini/person.TXT"));
    QFile::remove(env.root() + QStringLiteral("/course/ini/hronolog.txt"));
    search("Русь");
    EXPECT_EQ(hits.Lines, (QStringList{QStringLiteral("§1.1 Крещение Руси"), QStringLiteral("Термин: Русь")}));
    QFile::remove(env.root() + QStringLiteral("/course/ini/R1.TXT"));
    search("Русь");
    EXPECT_EQ(hits.Lines, QStringList{QStringLiteral("Термин: Русь")}) << "a missing R1 ends the lecture part only";
}

TEST_F(FullTextSearch, StopsAtTheThousandAndFirstHitKeepingAThousand)
{
    QStringList lines{QStringLiteral("§1. Много")};
    for (int k = 1; k <= 1002; ++k)
        lines << QStringLiteral("#1.%1. Пункт").arg(k) << QStringLiteral("слово");
    reftest::writeLines(env, QStringLiteral("ini/R1.TXT"), lines);
    reftest::writeLines(env, QStringLiteral("ini/therm.ini"), {QStringLiteral("1,1,слово,-слово")});
    EXPECT_EQ(search("слово"), SearchEnd::TooManyHits);
    EXPECT_EQ(hits.HitCount, 1000);
    EXPECT_EQ(hits.Lines.size(), 1000);
    EXPECT_EQ(hits.Lines.last(), QStringLiteral("§1.1000 Пункт"));
}

TEST_F(FullTextSearch, APollThatAsksToStopEndsTheSearchAndKeepsTheHits)
{
    reftest::writeSearchCourse(env);
    int polls = 0;
    SearchHooks hooks;
    hooks.poll = [&] { return ++polls > 1 && !hits.Lines.isEmpty(); };
    EXPECT_EQ(search("Владимир", SearchMode::AllWords, hooks), SearchEnd::Aborted);
    EXPECT_EQ(hits.Lines, (QStringList{QStringLiteral("§1.1 Крещение Руси"), QStringLiteral("§1.2 Ярослав")}))
        << "stopped when the documents of §1 were opened";
}

TEST_F(FullTextSearch, ScrambledCourseFilesAreReadDescrambled)
{
    reftest::writeSearchCourse(env);
    const QString path = env.root() + QStringLiteral("/course/ini/therm.ini");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray bytes = f.readAll();
    f.close();
    for (char &c : bytes)
        c = static_cast<char>(c ^ shell::state().ScrambleKey);
    env.writeFile(QStringLiteral("course/ini/therm.ini"), bytes);
    shell::writableState().ScrambledFiles = true;
    QFile::remove(env.root() + QStringLiteral("/course/ini/R1.TXT"));
    QFile::remove(env.root() + QStringLiteral("/course/ini/person.TXT"));
    QFile::remove(env.root() + QStringLiteral("/course/ini/hronolog.txt"));
    search("Русь");
    EXPECT_EQ(hits.Lines, QStringList{QStringLiteral("Термин: Русь")});
}

TEST_F(FullTextSearch, CaseIsIgnoredAsTheCodePageHasItAndOtherLettersStayApart)
{
    struct Case {
        const char *query;
        const char *text; // after the glossary line's ",-"
        bool hit;
    };
    const Case cases[] = {
        {"ярмарка", "ЯРМАРКА", true},                               // Я and я: the code page's last byte
        {"ЯРМАРКА", "ярмарка", true},   {"азбука", "АЗБУКА", true}, // А: the first Cyrillic byte
        {"ёлка", "ЁЛКА", true},                                     // Ё and ё lie apart from the alphabet
        {"ЁЛКА", "ёлка", true},         {"елка", "ёлка", false},    // е is no ё
        {"ёлка", "Елка", false},        {"їжак", "ЇЖАК", true},     // the code page's other Cyrillic letters
        {"ґанок", "ҐАНОК", true},       {"ўсё", "ЎСЁ", true},
        {"ірпінь", "ІРПІНЬ", true},     {"ірпінь", "iрпiнь", false}, // Latin i is no Cyrillic і
        {"Kronavia", "kRONAVIA", true}, {"щука", "ЩУКАРЬ", false},   // a whole word, in any case
        {"щука*", "ЩУКАРЬ", true},      {"ЪЫЬЭЮ", "ъыьэю", true},
    };
    for (const Case &c : cases) {
        reftest::writeLines(env, QStringLiteral("ini/therm.ini"),
                            {QStringLiteral("1,1,Т,-") + QString::fromUtf8(c.text)});
        search(c.query);
        EXPECT_EQ(hits.HitCount, c.hit ? 1 : 0) << c.query << " in " << c.text;
    }
}

TEST_F(FullTextSearch, WordsAtAFilesFirstAndLastByteHit)
{
    // No line end after the last line: the file's last byte ends the word.
    env.writeFile(
        QStringLiteral("course/ini/therm.ini"),
        plat::toCp1251(QStringLiteral("ЯРМАРКА,1,Первый,-\r\n1,1,Средний,-торг\r\n1,1,Последний,-шумная ЯРМАРКА")));
    search("ярмарка");
    EXPECT_EQ(hits.Lines, (QStringList{QStringLiteral("Термин: Первый"), QStringLiteral("Термин: Последний")}));
}

TEST_F(FullTextSearch, ALongTextReadInBlocksLosesNoHitAndKeepsEveryHeadingsOffset)
{
    // Lines of the word over and over, of changing lengths: the file is read in blocks,
    // and words lie across every block's end; each item must hit once, at its own heading.
    QByteArray bytes = plat::toCp1251(QStringLiteral("§1. Много\r\n"));
    const QByteArray word = plat::toCp1251(QStringLiteral("ЯрМаРкА "));
    std::vector<int32_t> headings;
    const int items = 900;
    for (int k = 1; k <= items; ++k) {
        headings.push_back(static_cast<int32_t>(bytes.size()));
        bytes += plat::toCp1251(QStringLiteral("#1.%1. Пункт\r\n").arg(k));
        bytes += QByteArray(k % 7, 'x') + ' ';
        for (int w = 0; w < 34 + k % 13; ++w)
            bytes += word;
        bytes += "\r\n";
    }
    ASSERT_GT(bytes.size(), 4 * 64 * 1024);
    env.writeFile(QStringLiteral("course/ini/R1.TXT"), bytes);
    EXPECT_EQ(search("ярмарка"), SearchEnd::Done);
    ASSERT_EQ(hits.HitCount, items);
    for (int i = 0; i < items; ++i) {
        EXPECT_EQ(hits.Lines[i], QStringLiteral("§1.%1 Пункт").arg(i + 1));
        EXPECT_EQ(hits.HitPosition[i], headings[i]) << i;
    }
}

TEST(HitCommandParts, TheLastSeparatorAloneSplitsSoCourseTextStaysOneCommand)
{
    EXPECT_EQ(HitCommandParts(QStringLiteral("Therm A : Call \\x+A : Call \\x : Therm")),
              (QStringList{QStringLiteral("Therm A : Call \\x+A : Call \\x"), QStringLiteral("Therm")}));
    EXPECT_EQ(HitCommandParts(QStringLiteral("Hron 988  : Hron")),
              (QStringList{QStringLiteral("Hron 988"), QStringLiteral("Hron")}));
}

} // namespace

namespace {

TEST_F(FullTextSearch, TheDemoCourseHasHitsOfEveryKind)
{
    shell::writableState().ProgramFolder = QStringLiteral(KRONAV_SOURCE_DIR "/demo/course");
    search("город*");
    const QStringList kinds = {QStringLiteral("§"), QStringLiteral(" Документ "), QStringLiteral("Персоналия: "),
                               QStringLiteral("Хронология: "), QStringLiteral("Термин: ")};
    for (const QString &kind : kinds) {
        const bool found = std::any_of(hits.Lines.begin(), hits.Lines.end(), [&](const QString &l) {
            return kind == u"§" ? l.startsWith(kind) && !l.contains(QStringLiteral(" Документ ")) : l.contains(kind);
        });
        EXPECT_TRUE(found) << kind.toStdString() << " in " << hits.Lines.join(u'|').toStdString();
    }
}

// A word that begins a link's caption is found where the pupil reads it: in the documents,
// in a person's text and in the glossary's texts, besides the glossary's own term.
TEST_F(FullTextSearch, AWordThatBeginsALinksCaptionIsFoundInEveryText)
{
    shell::writableState().ProgramFolder = QStringLiteral(KRONAV_SOURCE_DIR "/demo/course");
    const auto listed = [&](const char *kind) {
        return std::count_if(hits.Lines.begin(), hits.Lines.end(),
                             [&](const QString &l) { return l.contains(QString::fromUtf8(kind)); });
    };
    search("боярами");
    EXPECT_EQ(hits.Lines, QStringList{QStringLiteral("§1 Документ 2: Грамота о ярмарке")})
        << hits.Lines.join(u'|').toStdString();
    search("вече");
    const std::string all = hits.Lines.join(u'|').toStdString();
    EXPECT_EQ(listed("Документ 1:"), 1) << all;
    EXPECT_EQ(listed("Документ 2:"), 1) << all;
    EXPECT_EQ(listed("Персоналия: Ратибор Старый"), 1) << all;
    EXPECT_EQ(listed("Термин: Вече"), 1) << all;
    EXPECT_EQ(listed("Термин: Посадник"), 1) << all; // "<a1Therm Вече+Вече>вече</a>" in its text
}

} // namespace
