// The glossary's term file and binary index: reading, repeats per edition, the order of
// the records, the index file's size and age, and the fatal 2601st term.

#include "reference/writable_state.h"
#include "shell/writable_state.h"
#include "tests/reference/glossary_helpers.h"
#include "reference/term_index.h"
#include "tests/tools/full_disk.h"

#include "services/journal_services.h"
#include "platform/runtime/endprogram.h"
#include "platform/text/text.h"
#include "tests/tools/stand_ins.h"

#include <QFile>
#include <QFileInfo>
#include <cstdio>

using namespace reference;

namespace {

using reftest::GlossaryTest;

// Reads the loaded table back as plain terms, so the tests compare lists of words, and names the
// index file a rebuild writes. Both look at shared state on each call, so they show whatever the
// latest LoadTermTable left.
class TermIndexTest : public GlossaryTest {
protected:
    // Walks records 1 to ThermCount(), since slot 0 of ThermTable holds no term. The result keeps
    // the table's own order, so comparing it with a list checks the sorting as well as the
    // content.
    QStringList terms() const
    {
        QStringList out;
        for (int i = 1; i <= ThermCount(); ++i)
            out << TermOfRecord(termTable().ThermTable[static_cast<size_t>(i)]);
        return out;
    }
    // The index in the work folder. Finding it there after a load means the table was built from
    // the term file; a current index in the program folder leaves it absent.
    QString workIndex() const { return shell::state().WorkFolder + QStringLiteral("/ini/therm.ndx"); }
};

// ---- reading the term file -----------------------------------------------------------

struct ReadCase {
    const char *name;
    // Decides whether a repeated term is reported: the same two lines pass silently in edition 20
    // and bring a message in edition 18.
    int16_t edition;
    QStringList lines;
    QStringList terms;    // in index order
    QStringList messages; // texts of the boxes shown
};

// Runs one load per ReadCase, each on a fresh environment, so the boxes counted belong to that
// case alone.
class TermReading : public TermIndexTest, public ::testing::WithParamInterface<ReadCase> {};

// The edition and the file must be in place before LoadTermTable, which reads both. The box texts
// are compared as a whole list, so a case with no messages also proves that the load was silent.
TEST_P(TermReading, TakesTheEntriesTheFileNames)
{
    const ReadCase &c = GetParam();
    shell::writableState().EditionNumber = c.edition;
    writeTerms(c.lines);
    LoadTermTable();
    EXPECT_EQ(terms(), c.terms);
    EXPECT_EQ(env.answers.texts(), c.messages);
}

// Term lines have the form number,key,term,-definition. In the first case 12 is taken and 120 is
// not. After a line with a missing comma nothing more is read, so "Тысяцкий" is absent though its
// line is sound. The order case follows the codes: Z (5A), a (61), Ё (401), А (410), М (41C), я
// (44F), ё (451); "Мир" precedes "Мир труд" because a prefix sorts first.
INSTANTIATE_TEST_SUITE_P(
    Lines, TermReading,
    ::testing::Values(
        ReadCase{"NumberAbove100IsForTheTestsOnly",
                 20,
                 {"Словарь", "12,k,Вече,-.народное собрание", "120,k,Посадник,-.выборный"},
                 {"Вече"},
                 {}},
        ReadCase{"SingleCommaStopsTheReading",
                 20,
                 {"1,a,Вече,-.x", "2,Посадник,-.y", "3,c,Тысяцкий,-.z"},
                 {"Вече"},
                 {"Пропущена запятая: 2,Посадник,-.y"}},
        ReadCase{
            "RepeatableTermSilentInEdition20", 20, {"1,a,Монархия,-.first", "2,b,Монархия,-.second"}, {"Монархия"}, {}},
        ReadCase{"SameRepeatReportedInEdition18",
                 18,
                 {"1,a,Монархия,-.first", "2,b,Монархия,-.second"},
                 {"Монархия"},
                 {"Монархия введен повторно!"}},
        ReadCase{"Edition19RepeatsItsOwnTermsOnly",
                 19,
                 {"1,a,Оброк,-.x", "2,a,Оброк,-.y", "3,a,Монархия,-.x", "4,a,Монархия,-.y"},
                 {"Монархия", "Оброк"},
                 {"Монархия введен повторно!"}},
        ReadCase{"TermWithACommaIsTakenWhole", 20, {"5,k,Земля, воля,-.общество"}, {"Земля, воля"}, {}},
        ReadCase{"TermEndingLikeAnEarlierOneIsAnotherTerm",
                 18,
                 {"1,a,Северо-Запад,-.x", "2,a,Запад,-.y"},
                 {"Запад", "Северо-Запад"},
                 {}},
        ReadCase{"OrderIsByUtf16CodeLatinThenCyrillicWithYoApart",
                 20,
                 {"1,a,ёж,-.", "2,a,Арбуз,-.", "3,a,Ёлка,-.", "4,a,яблоко,-.", "5,a,apple,-.", "6,a,Zebra,-.",
                  "7,a,Мир труд,-.", "8,a,Мир,-."},
                 {"Zebra", "apple", "Ёлка", "Арбуз", "Мир", "Мир труд", "яблоко", "ёж"},
                 {}},
        ReadCase{"NumbersPastAnyIntegerAreAboveOneHundred",
                 20,
                 {"2147483648,k,Вече,-.x", "99999999999999999999,k,Дума,-.y", "1,k,Тысяцкий,-.z"},
                 {"Тысяцкий"},
                 {}},
        ReadCase{"ConditionLinesApply",
                 20,
                 {"1,a,Вече,-.x", "U 1", "2,a,Посадник,-.only at level 1", "U", "3,a,Тысяцкий,-.z"},
                 {"Вече", "Тысяцкий"},
                 {}}),
    [](const ::testing::TestParamInfo<ReadCase> &i) { return std::string(i.param.name); });

// A term of 10 KB repeated: its message names it cut to a line a box can show.
TEST_F(TermIndexTest, ARepeatedTermTooLongForABoxIsCutInItsMessage)
{
    // Edition 18 reports the repeat. The expected text is 299 letters and an ellipsis, 300
    // characters in all, so the words that normally follow the term are cut off too.
    shell::writableState().EditionNumber = 18;
    const QString term(10000, QChar(u'ж'));
    writeTerms({"1,a," + term + ",-.first", "2,b," + term + ",-.second"});
    LoadTermTable();
    ASSERT_EQ(env.answers.texts().size(), 1);
    EXPECT_EQ(env.answers.texts().front(), QString(299, QChar(u'ж')) + u'…');
}

// An index the work folder's full disk cannot take: the table serves from the term file,
// the old index stays byte for byte, and the message names the file and the reason.
TEST_F(TermIndexTest, AnIndexTheDiskCannotTakeKeepsTheOldOneAndSaysSo)
{
    const QString folder = env.folder(QStringLiteral("work/ini"));
    writeTerms({"1,a,Вече,-.x", "2,a,Дума,-.y"});
    // Records count from 1, so an empty string fills slot 0 and the count passed to
    // EncodeTermIndex is 1, not the vector's size.
    std::vector<QString> records = {QString(), QStringLiteral("Аз  ,-.старый")};
    const QByteArray old = EncodeTermIndex(records, 1);
    const testenv::FullDiskResult run = testenv::onFullDisk(
        folder,
        [&] {
            // An hour back makes this index older than the term file just written, which forces
            // the rebuild that then meets the full disk.
            setModified(env.writeFile(QStringLiteral("work/ini/therm.ndx"), old), -3600); // older: rebuilt
        },
        [&]() -> QString {
            // The lambda returns the first mismatch as text and an empty string when all holds;
            // the final EXPECT_EQ turns that text into the test's failure.
            LoadTermTable();
            if (terms() != QStringList{QStringLiteral("Вече"), QStringLiteral("Дума")})
                return QStringLiteral("terms: ") + terms().join(u' ');
            QFile f(workIndex());
            if (!f.open(QIODevice::ReadOnly) || f.readAll() != old)
                return QStringLiteral("the old index changed");
            const QStringList texts = env.answers.texts();
            // The start of the message and the file name with its colon are fixed; the folder
            // before the name and the reason after it are left open, as they depend on the
            // machine.
            if (texts.size() != 1 || !texts.front().startsWith(QStringLiteral("Не удалось записать файл "))
                || !texts.front().contains(QStringLiteral("therm.ndx: ")))
                return QStringLiteral("boxes: ") + texts.join(u'|');
            return QString();
        });
    EXPECT_EQ(run.failure, QString()) << (run.mounted ? "full tmpfs" : "size limit");
}

TEST_F(TermIndexTest, TheFirstEntryOfARepeatedTermIsTheOneIndexed)
{
    shell::writableState().EditionNumber = 18;
    writeTerms({"1,a,Монархия,-.first", "2,b,Монархия,-.second"});
    LoadTermTable();
    ASSERT_EQ(ThermCount(), 1);
    // Both lines give the same term, so the definition tells which was kept. The blank after
    // ".first" belongs to the padding that fills the record.
    EXPECT_TRUE(termTable().ThermTable[1].startsWith(QStringLiteral("Монархия  ,-.first ")));
}

// The layout is a two-byte count, low byte first, then 1700 bytes a record. Windows-1251 takes one
// byte a character, so record n starts at 2 + 1700 * (n - 1), and three records make 5102 bytes.
TEST_F(TermIndexTest, TheIndexFileHoldsTheCountAndFixedRecords)
{
    writeTerms({"1,a,Вече,-.народное собрание", "2,a,Дума,-.совет", "3,a,Аз,-.буква"});
    LoadTermTable();
    QFile f(workIndex());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    ASSERT_EQ(bytes.size(), 2 + 1700 * 3);
    EXPECT_EQ(bytes.at(0), 3);
    EXPECT_EQ(bytes.at(1), 0);
    const QString first = plat::fromCp1251(bytes.mid(2, 1700));
    EXPECT_EQ(first, FixedTermRecord(QStringLiteral("Аз  ,-.буква")));
    // The third record starts at byte 3402. "Дума" was second in the file and stands last here
    // because the records are sorted: Аз, Вече, Дума.
    EXPECT_EQ(plat::fromCp1251(bytes.mid(2 + 1700 * 2, 30)).trimmed(), QStringLiteral("Дума  ,-.совет"));
}

// "Вече  ,-." takes 9 characters, which leaves room for 1691 of the 2000 letters. The record must
// end in a letter, not in padding, and the file keeps its fixed size of 1702 bytes.
TEST_F(TermIndexTest, ALongDefinitionIsCutAtTheRecordsEnd)
{
    writeTerms({"1,a,Вече,-." + QString(2000, u'ж')});
    LoadTermTable();
    const QString &r = termTable().ThermTable[1];
    EXPECT_EQ(r.size(), 1700);
    EXPECT_EQ(r.left(9), QStringLiteral("Вече  ,-."));
    EXPECT_EQ(r.right(1), QStringLiteral("ж"));
    EXPECT_EQ(QFileInfo(workIndex()).size(), 2 + 1700);
}

TEST_F(TermIndexTest, ANewerIndexIsReadWithoutRebuildAndATouchedTermFileRebuildsIt)
{
    const QString termFile = writeTerms({"1,a,Вече,-.x"});
    // An index in the program folder, newer than the term file, naming another term.
    std::vector<QString> records = {QString(), QStringLiteral("Дума  ,-.y")};
    const QString shipped = env.writeFile(QStringLiteral("course/ini/therm.ndx"), EncodeTermIndex(records, 1));
    // Makes the term file a minute older than the index, so the index counts as current. The two
    // name different terms, which shows the source of the table.
    setModified(termFile, -60);
    LoadTermTable();
    EXPECT_EQ(terms(), QStringList{QStringLiteral("Дума")});
    EXPECT_FALSE(QFileInfo::exists(workIndex()));

    setModified(termFile, +60); // edited after the index was made
    // With the count at zero, a term found afterwards can only come from the second load, not from
    // the table left by the first.
    ThermCount() = 0;
    LoadTermTable();
    EXPECT_EQ(terms(), QStringList{QStringLiteral("Вече")});
    EXPECT_TRUE(QFileInfo::exists(workIndex()));
    Q_UNUSED(shipped);
}

TEST_F(TermIndexTest, AnIndexOfTheWrongSizeOrCountIsRebuilt)
{
    const QString termFile = writeTerms({"1,a,Вече,-.x"});
    // The term file is older than each index written below, so age gives no cause to rebuild: the
    // size or the count must.
    setModified(termFile, -60);
    std::vector<QString> records = {QString(), QStringLiteral("Дума  ,-.y")};
    QByteArray good = EncodeTermIndex(records, 1);
    QByteArray tooShort = good.left(good.size() - 1);
    QByteArray badCount = good;
    // The low byte comes first: 0x0A39 is 2617, far more records than the 1702 bytes hold. The
    // third bad index, a single byte, is too short even for the count.
    badCount[0] = char(0x39); // 2617 records claimed
    badCount[1] = char(0x0A);
    for (const QByteArray &bad : {tooShort, badCount, QByteArray("\x01")}) {
        env.writeFile(QStringLiteral("work/ini/therm.ndx"), bad);
        ThermCount() = 0;
        LoadTermTable();
        EXPECT_EQ(terms(), QStringList{QStringLiteral("Вече")});
        EXPECT_EQ(QFileInfo(workIndex()).size(), 2 + 1700);
    }
}

TEST_F(TermIndexTest, BytesAfterTheLastRecordAndAMissingTermFileStillLeaveTheIndexInUse)
{
    // A course that ships its index without the term file, the index longer than its records.
    std::vector<QString> records = {QString(), QStringLiteral("Дума  ,-.y")};
    // The file is 3402 bytes long, room for two records, but its count says 1. The count decides,
    // and the surplus bytes never become a term.
    env.writeFile(QStringLiteral("course/ini/therm.ndx"), EncodeTermIndex(records, 1) + QByteArray(1700, 'x'));
    LoadTermTable();
    EXPECT_EQ(terms(), QStringList{QStringLiteral("Дума")});
    EXPECT_FALSE(QFileInfo::exists(workIndex()));
}

TEST_F(TermIndexTest, AMissingTermFileLeavesTheTableEmptyAndWritesNothing)
{
    // SetUp gives empty folders, so neither a term file nor an index exists. This must pass
    // without a box, unlike a broken term file.
    LoadTermTable();
    EXPECT_EQ(ThermCount(), 0);
    EXPECT_TRUE(env.answers.texts().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(workIndex()));
}

TEST_F(TermIndexTest, ABrokenLineIsReportedAgainAtEveryOpeningUntilTheFileIsFixed)
{
    const QString termFile = writeTerms({"1,a,Вече,-.x", "2,Посадник,-.y", "3,a,Дума,-.z"});
    const QString message = QStringLiteral("Пропущена запятая: 2,Посадник,-.y");
    LoadTermTable();
    EXPECT_EQ(terms(), QStringList{QStringLiteral("Вече")});
    EXPECT_FALSE(QFileInfo::exists(workIndex())); // no index counts as current

    // The same run's next opening, and a new run, read the file again.
    ForgetIncompleteTermTable();
    LoadTermTable();
    // Stands for a new run: the table and its count are cleared together, as they would be at
    // program start.
    termTable() = TermTableState();
    ThermCount() = 0;
    LoadTermTable();
    EXPECT_EQ(env.answers.texts(), QStringList({message, message, message}));

    // Fixed: read whole, indexed, and no more messages.
    writeTerms({"1,a,Вече,-.x", "2,b,Посадник,-.y", "3,a,Дума,-.z"});
    setModified(termFile, +60);
    ForgetIncompleteTermTable();
    LoadTermTable();
    EXPECT_EQ(terms().size(), 3);
    // Still the three messages from before: the load of the mended file added none.
    EXPECT_EQ(env.answers.texts().size(), 3);
    EXPECT_TRUE(QFileInfo::exists(workIndex()));
}

// Commas after the dash belong to the definition, and a line with a comma but no dash is not an
// entry. Blanks inside the number are dropped, so " 1 2 " reads as 12.
TEST_F(TermIndexTest, LinesWithoutNumberAndKeyTakeTheTextBeforeTheDash)
{
    EXPECT_EQ(ParseTermLine(QStringLiteral("Вече,-.x")).term, QStringLiteral("Вече"));
    EXPECT_EQ(ParseTermLine(QStringLiteral("Вече,-.x, y")).term, QStringLiteral("Вече"));
    EXPECT_EQ(ParseTermLine(QStringLiteral("Вече,-.x")).kind, TermLine::Entry);
    EXPECT_EQ(ParseTermLine(QStringLiteral("просто текст, без")).kind, TermLine::NotAnEntry);
    EXPECT_EQ(ParseTermLine(QStringLiteral(" 1 2 ,k,Вече,-.x")).number, 12);
}

TEST_F(TermIndexTest, TheDemoCoursesGlossaryLoadsWithoutAMessage)
{
    // Only the program folder moves to the demo course; the work folder stays under the test's
    // root, so a rebuilt index is written there.
    shell::writableState().ProgramFolder = QStringLiteral(KRONAV_SOURCE_DIR "/demo/course");
    LoadTermTable();
    EXPECT_EQ(ThermCount(), 12);
    EXPECT_TRUE(env.answers.texts().isEmpty()) << env.answers.texts().join(u'|').toStdString();
    EXPECT_TRUE(terms().contains(QStringLiteral("Монархия")));
    EXPECT_FALSE(terms().contains(QStringLiteral("Пробный термин")));
}

// ---- the term cap ------------------------------------------------------------------

class RecordingJournal : public PlaceholderJournal {
public:
    // Prints instead of acting, because the exit test below can check the child process only
    // through its exit code and its stderr.
    void EndUserSession() override { std::fprintf(stderr, "EndUserSession\n"); }
};

// The pattern fixes the order of the quit: the box, the end of the user's session, then the
// closing step, which finds no index written. EXPECT_EXIT runs the block in a child process, so
// the doubles set there do not reach the rest of the test.
TEST_F(TermIndexTest, The2601stTermEndsTheProgramThroughItsOrderlyQuit)
{
    QStringList lines;
    // Every term carries its own number, so none is a repeat, and the leading 1 keeps each below
    // the limit of 100; all 2601 count towards the cap.
    for (int i = 1; i <= 2601; ++i)
        lines << QStringLiteral("1,k,Термин %1,-.определение").arg(i);
    writeTerms(lines);
    EXPECT_EXIT(
        {
            static RecordingJournal journalDouble;
            journal::setServices(&journalDouble);
            env.answers.onMessage = [](const plat::MessageRequest &r) {
                std::fprintf(stderr, "box %d %s\n", r.style, qPrintable(r.text));
            };
            plat::addClosingStep([] {
                std::fprintf(stderr, "index written: %d\n",
                             QFileInfo::exists(shell::state().WorkFolder + QStringLiteral("/ini/therm.ndx")));
            });
            LoadTermTable();
        },
        ::testing::ExitedWithCode(0), "box 16 Слишком много терминов(.|\n)*EndUserSession(.|\n)*index written: 0");

    // 2600 are taken.
    lines.removeLast();
    // The parent process continues with one line fewer, exactly at the cap: 2600 terms load and
    // the index takes 2 + 1700 * 2600 = 4420002 bytes.
    writeTerms(lines);
    LoadTermTable();
    EXPECT_EQ(ThermCount(), 2600);
    EXPECT_EQ(QFileInfo(workIndex()).size(), 2 + 1700 * 2600);
}

} // namespace
