#include "journal/protocol_analysis.h"
#include "platform/text/text.h"

#include <QLocale>
#include <random>
#include <string>
#include <vector>
#include <gtest/gtest.h>

using namespace journal;

namespace {

// Records "time text" CR CR LF, an empty line after each "Конец работы", in the
// protocol's code page.
QByteArray protocol(std::initializer_list<std::pair<const char *, QString>> records)
{
    QByteArray bytes;
    for (const auto &[time, text] : records) {
        bytes += QByteArray(time) + ' ' + plat::toCp1251(text) + "\r\r\n";
        if (text == QStringLiteral("Конец работы"))
            bytes += "\r\n";
    }
    return bytes;
}

const QString kEntry = QStringLiteral("01.12.2026 Вход в раздел 1");
const QString kEnd = QStringLiteral("Конец работы");

class ProtocolAnalysisTest : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale::c()); }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }
};

struct Expected {
    int days;
    const char *hours;
    int sessions;
    int interrupted;
    const char *longest;
    const char *longestDay;
    const char *average;
};

void expectCounters(const ProtocolAnalysis &r, const Expected &e)
{
    EXPECT_EQ(r.Days, e.days);
    EXPECT_EQ(FormatHours(r.TotalSeconds), QLatin1String(e.hours));
    EXPECT_EQ(r.Sessions, e.sessions);
    EXPECT_EQ(r.Interrupted, e.interrupted);
    EXPECT_EQ(FormatHours(r.LongestSession), QLatin1String(e.longest));
    EXPECT_EQ(FormatHours(r.LongestDay), QLatin1String(e.longestDay));
    EXPECT_EQ(FormatHours(r.TotalSeconds / r.Days), QLatin1String(e.average));
}

TEST_F(ProtocolAnalysisTest, SessionsDaysAndDurations)
{
    struct Case {
        const char *name;
        QByteArray bytes;
        Expected expected;
    };
    const Case cases[] = {
        {"one session, the time before its end not counted",
         protocol({{"10:00:00", kEntry}, {"10:10:00", "a"}, {"10:30:00", "b"}, {"10:45:00", kEnd}}),
         {1, "0.5", 1, 0, "0.5", "0.5", "0.5"}},
        {"second entry of the same date interrupts the first",
         protocol({{"10:00:00", kEntry},
                   {"10:20:00", QStringLiteral("Просмотр хронологии")},
                   {"10:30:00", kEntry},
                   {"10:40:00", QStringLiteral("Просмотр термина Дума")},
                   {"10:50:00", kEnd}}),
         {1, "0.5", 2, 1, "0.33", "0.5", "0.5"}},
        {"three dates",
         protocol({{"10:00:00", kEntry},
                   {"11:00:00", "a"},
                   {"11:30:00", kEnd},
                   {"10:00:00", QStringLiteral("02.12.2026 Вход в раздел 2")},
                   {"11:00:00", "a"},
                   {"11:30:00", kEnd},
                   {"10:00:00", QStringLiteral("03.12.2026 Вход в раздел 3")},
                   {"11:00:00", "a"},
                   {"11:30:00", kEnd}}),
         {3, "3", 3, 0, "1", "1", "1"}},
        {"records of the same second stay in their session",
         protocol({{"10:00:00", kEntry}, {"10:10:00", "A"}, {"10:10:00", "B"}, {"10:20:00", "C"}, {"10:30:00", kEnd}}),
         {1, "0.33", 1, 0, "0.33", "0.33", "0.33"}},
        {"time running backwards closes, the next record opens",
         protocol({{"10:00:00", kEntry}, {"10:10:00", "A"}, {"10:05:00", "B"}, {"10:20:00", "C"}, {"10:30:00", kEnd}}),
         {1, "0.17", 2, 0, "0.17", "0.17", "0.17"}},
        {"two sittings of a pupil, each entry ended, records in one second",
         protocol({{"10:00:00", kEntry},
                   {"10:00:00", QStringLiteral("Вход в §1. Город на реке")},
                   {"10:00:00", QStringLiteral("1. Город на реке")},
                   {"10:30:00", "a"},
                   {"10:30:00", "b"},
                   {"10:30:00", kEnd},
                   {"11:00:00", kEntry},
                   {"11:15:00", "c"},
                   {"11:15:00", kEnd}}),
         {1, "0.75", 2, 0, "0.5", "0.75", "0.75"}},
        {"no entry record: sessions from the time stamps alone",
         protocol({{"10:00:00", "a"}, {"10:30:00", "b"}}),
         {1, "0.5", 1, 0, "0.5", "0.5", "0.5"}},
        {"a record at midnight does not open a session",
         protocol({{"00:00:00", kEntry}, {"00:10:00", "a"}, {"00:40:00", "b"}}),
         {1, "0.5", 1, 0, "0.5", "0.5", "0.5"}},
        {"the text after the last CR is not examined",
         protocol({{"10:00:00", kEntry}, {"10:30:00", "a"}}) + "11:00:00 b",
         {1, "0.5", 1, 0, "0.5", "0.5", "0.5"}},
        {"empty file", QByteArray(), {1, "0", 0, 0, "0", "0", "0"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        expectCounters(AnalyzeProtocol(c.bytes), c.expected);
    }
}

TEST_F(ProtocolAnalysisTest, ChronologyAndTermCountedOnceEach)
{
    const ProtocolAnalysis r = AnalyzeProtocol(protocol({{"10:00:00", kEntry},
                                                         {"10:20:00", QStringLiteral("Просмотр хронологии")},
                                                         {"10:30:00", kEntry},
                                                         {"10:40:00", QStringLiteral("Просмотр термина Дума")},
                                                         {"10:50:00", kEnd}}));
    EXPECT_EQ(r.Phrases, (std::array<int, 9>{0, 0, 0, 0, 1, 0, 0, 0, 1}));
}

// The menu bar writes "Просмотр документа" alone or with " по бегущей строке: ..." after it;
// both are a document viewed, and nothing else is.
TEST_F(ProtocolAnalysisTest, ADocumentLineAsTheMenuWritesItCountsOne)
{
    struct Case {
        QString line;
        int documents;
    };
    const Case cases[] = {{QStringLiteral("Просмотр документа"), 1},
                          {QStringLiteral("Просмотр документа по бегущей строке: Манифест"), 1},
                          {QStringLiteral("Просмотр дополнительной информации"), 0}};
    for (const Case &c : cases) {
        const ProtocolAnalysis r =
            AnalyzeProtocol(protocol({{"10:00:00", kEntry}, {"10:10:00", c.line}, {"10:20:00", kEnd}}));
        EXPECT_EQ(r.Phrases[6], c.documents) << c.line.toStdString();
        EXPECT_TRUE(r.Report.contains(QStringLiteral("Просмотров документов: %1").arg(c.documents)))
            << r.Report.toStdString();
    }
}

// An entry with no date before it leaves the current day as it is while that is empty, and
// a date after it starts the first day; a TAB before a time field is no blank: the field
// reads 0.
TEST_F(ProtocolAnalysisTest, AnEntryWithoutADateAndATabBeforeAFieldReadAsWritten)
{
    const ProtocolAnalysis undated = AnalyzeProtocol(protocol(
        {{"10:00:00", QStringLiteral("            Вход в раздел 1")}, {"10:10:00", kEntry}, {"10:20:00", kEnd}}));
    EXPECT_EQ(undated.Days, 1);
    EXPECT_EQ(undated.Sessions, 2);
    EXPECT_EQ(undated.Interrupted, 1);

    const ProtocolAnalysis tab = AnalyzeProtocol(
        protocol({{"10:00:00", kEntry}, {"10:30:\t5", QStringLiteral("Просмотр хронологии")}, {"10:40:00", kEnd}}));
    EXPECT_EQ(tab.TotalSeconds, 30 * 60);
}

// A one-digit hour at the file's start puts the colon at the second character: that
// record is not timed. Later records begin with the LF of the line end before them.
TEST_F(ProtocolAnalysisTest, OneDigitHourTimedOnlyAfterALineEnd)
{
    const ProtocolAnalysis first = AnalyzeProtocol(protocol({{"9:05:00", "a"}, {"9:35:00", "b"}, {"9:50:00", "c"}}));
    // 9:05 gives nothing; 9:35 opens, 9:50 adds a quarter of an hour.
    EXPECT_EQ(FormatHours(first.TotalSeconds), QStringLiteral("0.25"));
    EXPECT_EQ(first.Sessions, 1);
    const ProtocolAnalysis records = AnalyzeProtocol(protocol({{"9:05:00", "a"}, {"9:35:00", "b"}}));
    EXPECT_EQ(FormatHours(records.TotalSeconds), QStringLiteral("0"));
}

TEST_F(ProtocolAnalysisTest, LowerCaseNotSetCountsOnlyAsNotFullyHeard)
{
    const ProtocolAnalysis r =
        AnalyzeProtocol(protocol({{"10:00:00", QStringLiteral("Оценка не выставлена, лекция прослушана не полностью")},
                                  {"10:05:00", QStringLiteral("Выставлена оценка 5")}}));
    EXPECT_EQ(r.Phrases[0], 1);
    EXPECT_EQ(r.Phrases[1], 1);
    const ProtocolAnalysis only =
        AnalyzeProtocol(protocol({{"10:00:00", QStringLiteral("Оценка не выставлена, нет")}}));
    EXPECT_EQ(only.Phrases[0], 0);
    EXPECT_EQ(only.Phrases[1], 1);
}

TEST_F(ProtocolAnalysisTest, ReportOfOneSessionByteExact)
{
    const ProtocolAnalysis r =
        AnalyzeProtocol(protocol({{"10:00:00", kEntry}, {"10:10:00", "a"}, {"10:30:00", "b"}, {"10:45:00", kEnd}}));
    const QString expected = QStringLiteral("Всего дней работы: 1\r\n"
                                            "Общая продолжительность работы: 0.5 часов\r\n"
                                            "Всего сеансов работы: 1\r\n"
                                            "Аварийно завершенных сеансов: 0\r\n"
                                            "Максимальная длительность сеанса: 0.5 часов\r\n"
                                            "Максимальная длительность работы за день: 0.5 часов\r\n"
                                            "Средняя длительность работы за день: 0.5 часов\r\n"
                                            "\r\n"
                                            "Полностью прослушано лекций: 0\r\n"
                                            "Неполностью прослушано лекций: 0\r\n"
                                            "Неверных ответов при внутрилекционном тестировании: 0\r\n"
                                            "Просмотров альбома: 0\r\n"
                                            "Просмотров терминов: 0\r\n"
                                            "Просмотров персоналий: 0\r\n"
                                            "Просмотров документов: 0\r\n"
                                            "Просмотров дополнительной информации: 0\r\n"
                                            "Просмотров хронологии: 0");
    EXPECT_EQ(r.Report.toUtf8(), expected.toUtf8());
    EXPECT_EQ(r.Report.split(QStringLiteral("\r\n")).size(), 17);
}

TEST_F(ProtocolAnalysisTest, HoursUseTheLocaleDecimalSeparator)
{
    EXPECT_EQ(FormatHours(5400), QStringLiteral("1.5"));
    EXPECT_EQ(FormatHours(12345 * 3600.0), QStringLiteral("12345"));
    QLocale::setDefault(QLocale(QLocale::Russian));
    EXPECT_EQ(FormatHours(5400), QStringLiteral("1,5"));
}

// An entry record too short to hold a date before its phrase still counts as a day.
TEST_F(ProtocolAnalysisTest, EntryWithoutDate)
{
    const ProtocolAnalysis r = AnalyzeProtocol(
        protocol({{"10:00:00", QStringLiteral("Вход в раздел 1")}, {"10:30:00", kEnd}}) + "Вход в раздел 1\r");
    EXPECT_EQ(r.Days, 1);
    EXPECT_EQ(r.Sessions, 1);
}

} // namespace

// The walk compares 16 bytes at a time: phrases, line ends and the comma at every place
// of such a block (and in the bytes after the last whole block) count the same.
TEST(ProtocolAnalysisBlocks, EveryPhraseCountsAtEveryOffsetOfABlock)
{
    const QStringList phrases = {QStringLiteral("Выставлена 5"), QStringLiteral("Оценка не выставлена, нет"),
                                 QStringLiteral("Просмотр хронологии"), QStringLiteral("Просмотр термина Дума")};
    for (int pad = 0; pad < 33; ++pad) {
        QByteArray bytes = "10:00:00 " + plat::toCp1251(kEntry) + "\r\r\n";
        for (int i = 0; i < phrases.size(); ++i)
            bytes += "10:0" + QByteArray::number(i + 1) + ":00 " + QByteArray(pad, 'x') + plat::toCp1251(phrases[i])
                     + "\r\r\n";
        bytes += "10:09:00 " + plat::toCp1251(kEnd) + "\r";
        const ProtocolAnalysis r = AnalyzeProtocol(bytes);
        EXPECT_EQ(r.Phrases, (std::array<int, 9>{1, 1, 0, 0, 1, 0, 0, 0, 1})) << pad;
        EXPECT_EQ(r.Sessions, 1) << pad;
        EXPECT_EQ(r.TotalSeconds, 4 * 60) << pad;
    }
}

namespace {

// The analysis as plainly as it can be written: the records split at every CR, each
// phrase searched in each record, the time read field by field. The real walk must give
// the same figures on any bytes.
int plainField(std::string_view piece, size_t from, size_t length)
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

ProtocolAnalysis plainAnalysis(const QByteArray &bytes)
{
    const QStringList phraseTexts = {QStringLiteral("Выставлена "),
                                     QStringLiteral("не выставлена, "),
                                     QStringLiteral("Неверный ответ при внутрилекционном "),
                                     QStringLiteral("Просмотр альбома "),
                                     QStringLiteral("Просмотр термина "),
                                     QStringLiteral("Просмотр персоналии "),
                                     QStringLiteral("Просмотр документа"),
                                     QStringLiteral("Просмотр дополнительной "),
                                     QStringLiteral("Просмотр хронологии")};
    std::vector<std::string> phrases;
    for (const QString &p : phraseTexts)
        phrases.push_back(plat::toCp1251(p).toStdString());
    const std::string entryText = plat::toCp1251(QStringLiteral("Вход в раздел ")).toStdString();
    const std::string endText = plat::toCp1251(QStringLiteral("Конец работы")).toStdString();

    ProtocolAnalysis r;
    double sessionStart = 0, sessionLength = 0, lastTime = 0, dayTotal = 0;
    std::string currentDay;
    const auto closeSession = [&] {
        r.LongestSession = std::max(r.LongestSession, sessionLength);
        r.TotalSeconds += sessionLength;
        dayTotal += sessionLength;
        ++r.Sessions;
        sessionStart = 0;
    };
    const std::string all = bytes.toStdString();
    size_t begin = 0;
    for (size_t cr = all.find('\r'); cr != std::string::npos; begin = cr + 1, cr = all.find('\r', begin)) {
        const std::string piece = all.substr(begin, cr - begin);
        for (size_t i = 0; i < phrases.size(); ++i)
            if (piece.find(phrases[i]) != std::string::npos)
                ++r.Phrases[i];
        const size_t colon = piece.find(':');
        if (colon == std::string::npos || colon < 2)
            continue;
        const double t = (plainField(piece, colon - 2, 2) * 60.0 + plainField(piece, colon + 1, 2)) * 60.0
                         + plainField(piece, colon + 4, 2);
        if (const size_t entry = piece.find(entryText); entry != std::string::npos) {
            const size_t from = entry >= 12 ? entry - 12 : 0, to = entry >= 1 ? entry - 1 : 0;
            std::string d = piece.substr(from, to - from);
            d.erase(0, d.find_first_not_of(' ') == std::string::npos ? d.size() : d.find_first_not_of(' '));
            d.erase(d.find_last_not_of(' ') + 1);
            if (const size_t blank = d.find(' '); blank != std::string::npos)
                d = d.substr(blank + 1);
            if (d != currentDay) {
                if (!currentDay.empty()) {
                    r.LongestDay = std::max(r.LongestDay, dayTotal);
                    ++r.Days;
                }
                dayTotal = 0;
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
        } else if (t >= lastTime && piece.find(endText) == std::string::npos) {
            sessionLength += t - lastTime;
            lastTime = t;
        } else {
            closeSession();
        }
    }
    if (sessionStart > 0)
        closeSession();
    r.LongestDay = std::max(r.LongestDay, dayTotal);
    ++r.Days;
    return r;
}

// Random protocols from the pieces real ones are made of (times well and badly formed,
// the texts, their near misses, line ends of every kind, stray bytes), of every length
// around the walk's 16- and 64-byte steps.
QByteArray randomProtocol(std::mt19937 &random)
{
    static const std::vector<QByteArray> parts = [] {
        std::vector<QByteArray> p;
        for (const char *s : {"Выставлена ",
                              "Оценка не выставлена, ",
                              "не выставлена,",
                              "Неверный ответ при внутрилекционном ",
                              "Просмотр альбома ",
                              "Просмотр термина ",
                              "Просмотр персоналии ",
                              "Просмотр документа ",
                              "Просмотр дополнительной ",
                              "Просмотр хронологии",
                              "Просмотр до",
                              "Просмотр ",
                              "Вход в раздел ",
                              "01.12.2026 Вход в раздел 1",
                              "02.12.2026 ",
                              "Конец работы",
                              "Конец",
                              "Выставлен",
                              "Вход в",
                              "Петр I",
                              ", ",
                              "В",
                              "П",
                              "Н",
                              "К",
                              "н"})
            p.push_back(plat::toCp1251(QString::fromUtf8(s)));
        for (const char *s : {"\r\r\n", "\r", "\n", "\r\n", " ", "  ", "10:00:00 ", "10:", "9:05:00 ", "1:2:3",
                              "23:59:59 ", "00:00:00 ", "12:3x:45 ", "\t7:08:09", ":", "::", "a", "xyz", "5"})
            p.push_back(QByteArray(s));
        return p;
    }();
    QByteArray bytes;
    const int count = static_cast<int>(random() % 60);
    int minute = 0;
    for (int i = 0; i < count; ++i) {
        switch (random() % 4) {
        case 0: // a well-formed record time, mostly rising
            minute += static_cast<int>(random() % 40) - 5;
            bytes += QByteArray("\n").left(static_cast<int>(random() % 2))
                     + QString::asprintf("%02d:%02d:%02d ", (minute / 60 + 24) % 24, (minute % 60 + 60) % 60,
                                         static_cast<int>(random() % 60))
                           .toLatin1();
            break;
        case 1:
            bytes += char(random() % 256);
            break;
        default:
            bytes += parts[random() % parts.size()];
        }
    }
    return bytes;
}

// Whether two analyses give the same figures.
bool sameFigures(const ProtocolAnalysis &a, const ProtocolAnalysis &b)
{
    return a.Days == b.Days && a.Sessions == b.Sessions && a.Interrupted == b.Interrupted
           && a.TotalSeconds == b.TotalSeconds && a.LongestSession == b.LongestSession && a.LongestDay == b.LongestDay
           && a.Phrases == b.Phrases;
}

} // namespace

// Both walks: the one with the processor's widest instructions and the one every processor
// of the family has.
constexpr ProtocolWalk kWalks[] = {ProtocolWalk::Widest, ProtocolWalk::Baseline};

TEST(ProtocolAnalysisWalk, SameFiguresAsAPlainWalkOnRandomProtocols)
{
    std::mt19937 random(20261215);
    for (int round = 0; round < 20000; ++round) {
        const QByteArray bytes = randomProtocol(random);
        const ProtocolAnalysis plain = plainAnalysis(bytes);
        for (const ProtocolWalk how : kWalks) {
            ASSERT_TRUE(sameFigures(AnalyzeProtocol(bytes, how), plain))
                << "round " << round << ", walk " << static_cast<int>(how) << ": " << bytes.toHex().constData();
        }
    }
}

// Protocols at the edges of the walk: a record cut at the file's end, a phrase in the
// file's last bytes, line ends other than CR CR LF, near misses in the letters above 0x7f,
// files of no record. Each gives the figures written here, and those of the plain walk.
TEST(ProtocolAnalysisWalk, EdgeProtocolsCountAsWritten)
{
    QLocale::setDefault(QLocale::c());
    const QByteArray entry = plat::toCp1251(kEntry), end = plat::toCp1251(kEnd);
    const QByteArray term = plat::toCp1251(QStringLiteral("Просмотр термина Дума"));
    const QByteArray chronology = plat::toCp1251(QStringLiteral("Просмотр хронологии"));
    const QByteArray notSet = plat::toCp1251(QStringLiteral("Оценка не выставлена, нет"));
    struct Case {
        const char *name;
        QByteArray bytes;
        std::array<int, 9> phrases;
        int sessions;
        const char *hours;
    };
    const Case cases[] = {
        {"a record cut at the file's end counts nothing",
         "10:00:00 " + entry + "\r\r\n10:30:00 " + term + "\r\r\n10:40:00 " + chronology,
         {0, 0, 0, 0, 1, 0, 0, 0, 0},
         1,
         "0.5"},
        {"phrases in the file's last bytes, before its last CR",
         "10:00:00 " + entry + "\r\r\n10:30:00 " + chronology + "\r\r\n10:40:00 " + notSet + "\r",
         {0, 1, 0, 0, 0, 0, 0, 0, 1},
         1,
         "0.67"},
        {"CR LF line ends count as CR CR LF",
         "10:00:00 " + entry + "\r\n10:10:00 " + term + "\r\n10:30:00 " + chronology + "\r\n10:45:00 " + end
             + "\r\n\r\n",
         {0, 0, 0, 0, 1, 0, 0, 0, 1},
         1,
         "0.5"},
        {"bare CR line ends: each record starts with its hour",
         "10:00:00 " + entry + "\r10:10:00 " + term + "\r10:30:00 " + chronology + "\r10:45:00 " + end + "\r",
         {0, 0, 0, 0, 1, 0, 0, 0, 1},
         1,
         "0.5"},
        {"a letter above 0x7f changed makes another text",
         "10:00:00 " + entry + "\r\r\n10:10:00 " + plat::toCp1251(QStringLiteral("Просмотр тэрмина Дума"))
             + "\r\r\n10:20:00 " + plat::toCp1251(QStringLiteral("Просмотр хронологиИ")) + "\r\r\n10:30:00 "
             + plat::toCp1251(QStringLiteral("Оценка не выставленя, нет")) + "\r\r\n10:40:00 "
             + plat::toCp1251(QStringLiteral("Просмотр документ")) + "\r\r\n",
         {0, 0, 0, 0, 0, 0, 0, 0, 0},
         1,
         "0.67"},
        {"an empty file", QByteArray(), {0, 0, 0, 0, 0, 0, 0, 0, 0}, 0, "0"},
        {"blank lines only", QByteArray("\r\n\r\n\r\n\r\r\n"), {0, 0, 0, 0, 0, 0, 0, 0, 0}, 0, "0"},
        {"CRs only", QByteArray(200, '\r'), {0, 0, 0, 0, 0, 0, 0, 0, 0}, 0, "0"},
        {"CRs before the first record: it starts after them",
         "\r\r\n10:00:00 " + entry + "\r\r\n10:30:00 " + term + "\r\r\n",
         {0, 0, 0, 0, 1, 0, 0, 0, 0},
         1,
         "0.5"},
        {"a record whose first colon comes late is timed from there",
         "10:00:00 " + entry + "\r\r\n10.15:30:00 " + chronology + "\r\r\n",
         {0, 0, 0, 0, 0, 0, 0, 0, 1},
         1,
         "5.5"},
        {"a record with a minute past 59 counts its seconds as written",
         "10:00:00 " + entry + "\r\r\n10:75:00 " + term + "\r\r\n11:00:00 " + end + "\r\r\n",
         {0, 0, 0, 0, 1, 0, 0, 0, 0},
         1,
         "1.25"},
        {"phrases inside a record, not right after its time, count as well",
         "10:00:00 " + entry + "\r\r\n10:10:00 "
             + plat::toCp1251(QStringLiteral("Работа с подпараграфом закончена. Выставлена \"\"галочка\"\"."))
             + "\r\r\n10:20:00 "
             + plat::toCp1251(QStringLiteral("Неверный ответ. Просмотр термина Дума Просмотр хронологии"))
             + "\r\r\n10:30:00 "
             + plat::toCp1251(QStringLiteral("Работа с подпараграфом закончена, но \"\"галочка\"\" не выставлена, т.к. "
                                             "лекция прослушана не полностью."))
             + "\r\r\n",
         {1, 1, 0, 0, 1, 0, 0, 0, 1},
         1,
         "0.5"},
        {"a record without a time counts its phrases only",
         "10:00:00 " + entry + "\r\r\n" + chronology + "\r\r\n10:30:00 " + term + "\r\r\n",
         {0, 0, 0, 0, 1, 0, 0, 0, 1},
         1,
         "0.5"},
        {"LF line ends: the lines up to the last CR are one record, timed by its first time",
         "10:00:00 " + entry + "\n10:10:00 " + term + "\n10:30:00 " + chronology + "\r",
         {0, 0, 0, 0, 1, 0, 0, 0, 1},
         1,
         "0"},
        {"the same second twice, then time running backwards, then an end",
         "10:00:00 " + entry + "\r\r\n10:20:00 " + term + "\r\r\n10:20:00 " + term + "\r\r\n10:10:00 " + chronology
             + "\r\r\n10:40:00 " + term + "\r\r\n10:50:00 " + end + "\r\r\n",
         {0, 0, 0, 0, 3, 0, 0, 0, 1},
         2,
         "0.33"},
    };
    for (const Case &c : cases) {
        for (const ProtocolWalk how : kWalks) {
            SCOPED_TRACE(std::string(c.name) + (how == ProtocolWalk::Baseline ? ", baseline walk" : ""));
            const ProtocolAnalysis r = AnalyzeProtocol(c.bytes, how), plain = plainAnalysis(c.bytes);
            EXPECT_EQ(r.Phrases, c.phrases);
            EXPECT_EQ(r.Days, 1);
            EXPECT_EQ(r.Sessions, c.sessions);
            EXPECT_EQ(FormatHours(r.TotalSeconds), QLatin1String(c.hours));
            EXPECT_EQ(r.Phrases, plain.Phrases);
            EXPECT_EQ(r.Sessions, plain.Sessions);
            EXPECT_EQ(r.TotalSeconds, plain.TotalSeconds);
        }
    }
    QLocale::setDefault(QLocale::system());
}

// The walk takes 64 bytes at a time and compares texts without looking at the buffer's end
// only where a whole text fits before it: every line end, run of CRs, text and comma at
// every place around those windows' edges and the last ones (CR LF, a bare CR, empty
// lines, a last line without its line end, a near miss in a letter above 0x7f) counts as
// the plain walk counts it.
TEST(ProtocolAnalysisWalk, RecordsAcrossTheWindowsEdgesCountAsThePlainWalk)
{
    const auto cp = [](const char *s) { return plat::toCp1251(QString::fromUtf8(s)); };
    const QByteArray tail = "10:00:00 " + cp("02.12.2026 Вход в раздел 2") + "\r\r\n10:01:00 "
                            + cp("Просмотр хронологии") + "\r\n\r\n10:02:00 " + cp("Оценка не выставлена, нет")
                            + "\r10:03:00 " + cp("Просмотр тэрмина Дума") + "\r\r\r\r\n10:04:00 " + cp("Выставлена 5")
                            + "\r\r\n\r\n10:05:00 " + cp("Конец работы") + "\r\r\n10:06:00 " + cp("Просмотр документа");
    for (int shift = 0; shift < 200; ++shift) {
        // The filler is one record of the shift's length: everything after it moves by one
        // byte a turn.
        const QByteArray bytes = "09:59:00 " + QByteArray(shift, 'x') + "\r\r\n" + tail;
        const ProtocolAnalysis plain = plainAnalysis(bytes);
        for (const ProtocolWalk how : kWalks) {
            const ProtocolAnalysis r = AnalyzeProtocol(bytes, how);
            SCOPED_TRACE(testing::Message()
                         << "shift " << shift << (how == ProtocolWalk::Baseline ? ", baseline" : ""));
            EXPECT_EQ(r.Phrases, plain.Phrases);
            EXPECT_EQ(r.Phrases, (std::array<int, 9>{1, 1, 0, 0, 0, 0, 0, 0, 1}));
            EXPECT_EQ(r.Days, plain.Days);
            EXPECT_EQ(r.Sessions, plain.Sessions);
            EXPECT_EQ(r.Interrupted, plain.Interrupted);
            EXPECT_EQ(r.TotalSeconds, plain.TotalSeconds);
            EXPECT_EQ(r.LongestSession, plain.LongestSession);
            EXPECT_EQ(r.LongestDay, plain.LongestDay);
        }
    }
}

// At a capital the walk picks the one text that may start there by a hash of the bytes 4
// to 11 after it (of byte 11, only the bits that tell alike texts apart): each text with any
// byte changed in those places, or followed by any byte where it is shorter, counts as the
// plain walk counts it.
TEST(ProtocolAnalysisWalk, EveryByteTheHashReadsChangedCountsAsThePlainWalk)
{
    const auto cp = [](const char *s) { return plat::toCp1251(QString::fromUtf8(s)); };
    QByteArray bytes = "10:00:00 " + plat::toCp1251(kEntry) + "\r\r\n";
    for (const char *text : {"Выставлена ", "Неверный ответ при внутрилекционном ", "Просмотр альбома ",
                             "Просмотр термина ", "Просмотр персоналии ", "Просмотр документа",
                             "Просмотр дополнительной ", "Просмотр хронологии", "Вход в раздел ", "Конец работы"}) {
        const QByteArray whole = cp(text) + "x";
        for (int place = 4; place < 12; ++place)
            for (int value = 0; value < 256; ++value) {
                QByteArray changed = whole;
                changed[place] = static_cast<char>(value);
                bytes += "10:00:01 " + changed + "\r\r\n";
            }
    }
    const ProtocolAnalysis plain = plainAnalysis(bytes);
    EXPECT_GT(plain.Phrases[0], 256);
    for (const ProtocolWalk how : kWalks) {
        SCOPED_TRACE(how == ProtocolWalk::Baseline ? "baseline walk" : "widest walk");
        const ProtocolAnalysis r = AnalyzeProtocol(bytes, how);
        EXPECT_EQ(r.Phrases, plain.Phrases);
        EXPECT_EQ(r.Days, plain.Days);
        EXPECT_EQ(r.Sessions, plain.Sessions);
        EXPECT_EQ(r.Interrupted, plain.Interrupted);
        EXPECT_EQ(r.TotalSeconds, plain.TotalSeconds);
    }
}

namespace {

// A record's time as the walk may meet it: well formed, with a minute or second past 59
// (they order otherwise than their bytes), the largest hours, a dot for the second colon, a
// leading colon, equal to the last, earlier than it, or midnight.
QByteArray randomTime(std::mt19937 &random, int &minute)
{
    const auto two = [](int v) { return QByteArray::number(v % 100).rightJustified(2, '0'); };
    switch (random() % 8) {
    case 0:
        return two(static_cast<int>(random() % 100)) + ':' + two(static_cast<int>(random() % 100)) + ':'
               + two(static_cast<int>(random() % 100));
    case 1:
        return "99:" + two(55 + static_cast<int>(random() % 45)) + ':' + two(static_cast<int>(random() % 100));
    case 2:
        return two(minute / 60) + ':' + two(minute % 60) + ".00";
    case 3:
        return ':' + two(minute / 60) + ':' + two(minute % 60) + ":00";
    case 4:
        return "00:00:00";
    default:
        minute = (minute + static_cast<int>(random() % 30) - 6 + 6000) % 6000;
        return two(minute / 60) + ':' + two(minute % 60) + ':' + two(static_cast<int>(random() % 3));
    }
}

} // namespace

// The walk compares each record's time with the session's last by its bytes where both are
// well formed, and reads seconds where a session opens, closes or a time is written
// otherwise: sessions of such times, with entries, ends, blank lines and every kind of line
// end, cut anywhere, count as the plain walk counts them.
TEST(ProtocolAnalysisWalk, TimesWrittenAnyWayCountAsThePlainWalk)
{
    const QByteArray entry = plat::toCp1251(kEntry), end = plat::toCp1251(kEnd);
    const QByteArray texts[] = {entry, end, plat::toCp1251(QStringLiteral("Просмотр хронологии")), "x", ""};
    const QByteArray lineEnds[] = {"\r\r\n", "\r\r\n", "\r\r\n", "\r\n", "\r", "\r\r\n\r\n"};
    std::mt19937 random(20261218);
    for (int round = 0; round < 3000; ++round) {
        QByteArray bytes;
        int minute = static_cast<int>(random() % 6000);
        const int count = static_cast<int>(random() % 40);
        for (int i = 0; i < count; ++i)
            bytes += randomTime(random, minute) + ' ' + texts[random() % std::size(texts)]
                     + lineEnds[random() % std::size(lineEnds)];
        bytes.chop(static_cast<int>(random() % 4));
        const ProtocolAnalysis plain = plainAnalysis(bytes);
        for (const ProtocolWalk how : kWalks)
            ASSERT_TRUE(sameFigures(AnalyzeProtocol(bytes, how), plain))
                << "round " << round << ", walk " << static_cast<int>(how) << ": " << bytes.toHex().constData();
    }
}

// Times whose bytes order otherwise than their seconds, or that have no two-digit form, as
// written here by hand.
TEST(ProtocolAnalysisWalk, TimesOrderedByTheirSecondsNotTheirBytes)
{
    QLocale::setDefault(QLocale::c());
    const QByteArray entry = plat::toCp1251(kEntry);
    struct Case {
        const char *name;
        QByteArray bytes;
        int sessions;
        const char *hours;
    };
    const Case cases[] = {
        {"10:75 is later than 11:10: the session ends there, and the next record opens one",
         "10:00:00 " + entry + "\r\r\n10:75:00 a\r\r\n11:10:00 b\r\r\n11:20:00 c\r\r\n", 2, "1.25"},
        {"after 99:99:99 the session goes on from its seconds",
         "99:59:00 " + entry + "\r\r\n99:99:99 a\r\r\n99:99:99 b\r\r\n", 1, "0.69"},
        {"a dot for the second colon reads the same time",
         "10:00:00 " + entry + "\r\r\n10:30.00 a\r\r\n10:40:00 b\r\r\n", 1, "0.67"},
        {"a record that starts with a colon has no time", "10:00:00 " + entry + "\r:10:30:00 a\r10:20:00 b\r", 1,
         "0.33"},
    };
    for (const Case &c : cases)
        for (const ProtocolWalk how : kWalks) {
            SCOPED_TRACE(std::string(c.name) + (how == ProtocolWalk::Baseline ? ", baseline walk" : ""));
            const ProtocolAnalysis r = AnalyzeProtocol(c.bytes, how);
            EXPECT_EQ(r.Sessions, c.sessions);
            EXPECT_EQ(FormatHours(r.TotalSeconds), QLatin1String(c.hours));
            EXPECT_TRUE(sameFigures(r, plainAnalysis(c.bytes)));
        }
    QLocale::setDefault(QLocale::system());
}

// A text right after a piece of its own start (a capital, a word, all but its last byte),
// or "не выставлена, " after a piece of its own end: the walk stops at the piece first and
// finds nothing there, then finds the text. Each record is moved across the walk's 64-byte
// windows; each text is counted once a record, as the plain walk counts it.
TEST(ProtocolAnalysisWalk, TextsAfterARepeatOfTheirOwnBytesAreFound)
{
    const auto cp = [](const char *s) { return plat::toCp1251(QString::fromUtf8(s)); };
    struct Repeat {
        const char *before, *text;
    };
    const Repeat repeats[] = {
        {"В", "Выставлена "},
        {"Выставлен", "Выставлена "},
        {"не выставлена", "не выставлена, "},
        {"выставлена, ", "не выставлена, "},
        {"а, не ", "не выставлена, "},
        {"Н", "Неверный ответ при внутрилекционном "},
        {"Неверный ответ при внутрилекционно", "Неверный ответ при внутрилекционном "},
        {"П", "Просмотр альбома "},
        {"Просмотр ", "Просмотр термина "},
        {"Просмотр персонали", "Просмотр персоналии "},
        {"Просмотр до", "Просмотр документа"},
        {"Просмотр доп", "Просмотр дополнительной "},
        {"ПП", "Просмотр хронологии"},
        {"Вход в ", "Вход в раздел "},
        {"Конец ", "Конец работы"},
    };
    for (int shift = 0; shift < 70; ++shift) {
        QByteArray bytes = "09:59:00 " + QByteArray(shift, 'x') + "\r\r\n";
        for (const Repeat &r : repeats)
            bytes += "10:00:00 " + cp(r.before) + cp(r.text) + "7\r\r\n";
        const ProtocolAnalysis plain = plainAnalysis(bytes);
        for (const ProtocolWalk how : kWalks) {
            SCOPED_TRACE(testing::Message()
                         << "shift " << shift << (how == ProtocolWalk::Baseline ? ", baseline" : ""));
            const ProtocolAnalysis r = AnalyzeProtocol(bytes, how);
            EXPECT_EQ(r.Phrases, (std::array<int, 9>{2, 3, 2, 1, 1, 1, 1, 1, 1}));
            EXPECT_TRUE(sameFigures(r, plain));
        }
    }
}
