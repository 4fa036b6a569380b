// The chronology table: records, the binary index and its checks, the page requests.
#include "platform/files/paths.h"
#include "platform/text/text.h"
#include "reference/writable_state.h"
#include "script/writable_state.h"
#include "tests/reference/reference_helpers.h"
#include "reference/reference_state.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

using namespace reference;

namespace {

using reftest::ChronoTest;

// Lines start .. start + count - 1 of the table, the way the window asks for them.
QString fetch(int16_t start, int16_t count)
{
    // The query "-1" asks by number, so the start is taken as it stands. FindChronology writes to
    // its query and its start, hence the local string and a start passed by value, whose changes
    // are dropped here.
    QString query = QStringLiteral("-1");
    QString text;
    FindChronology(query, start, count, text);
    return text;
}

// Both ends are included, and the last line ends in CR as well, the form in which fetched text
// comes back.
QString joined(int first, int last)
{
    QString text;
    for (int n = first; n <= last; ++n)
        text += reftest::fixtureLine(n) + u'\r';
    return text;
}

void setModified(const QString &path, const QDateTime &when)
{
    // ReadWrite keeps the contents, where WriteOnly alone would empty the file before its time is
    // set.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
}

// The file starts with the record count in two bytes, low byte first, and the records follow. The
// count is not checked against the records, so a header that lies can be built: -3 becomes FD FF.
QByteArray indexBytes(int16_t count, const QByteArray &records)
{
    QByteArray file;
    file.append(static_cast<char>(count & 0xFF));
    file.append(static_cast<char>((count >> 8) & 0xFF));
    return file + records;
}

// Pads with blanks to the fixed record length. A longer text is not cut, so it has to fit.
QByteArray record(const QByteArray &text) { return text + QByteArray(kChronoRecordSize - text.size(), ' '); }

TEST_F(ChronoTest, LinesSplitIntoThirtyCharacterRecordsAndJoinBack)
{
    // Seven letters nine times are 63, plus two. In CP1251 a letter takes one byte, so the 65
    // characters split as 29 + 29 + 7 bytes; the first two records end in "#" for "goes on", and
    // 23 blanks fill the third.
    const QString long65 = QString(QStringLiteral("Событие")).repeated(9) + QStringLiteral("ab"); // 65
    ASSERT_EQ(long65.size(), 65);
    QByteArray records;
    AppendChronoRecords(records, long65);
    const QByteArray bytes = plat::toCp1251(long65);
    EXPECT_EQ(records, bytes.mid(0, 29) + "#" + bytes.mid(29, 29) + "#" + bytes.mid(58) + QByteArray(23, ' '));

    struct Case {
        const char *name;
        QStringList lines;
        QString back;
        int records;
    };
    // A full record whose own last character is "#" looks just like one that goes on, so the line
    // after it is read as its continuation.
    const QString x30 = QString(29, u'x') + u'#';
    const Case cases[] = {
        {"65 characters: three records", {long65}, long65 + u'\r', 3 + 1},
        {"exactly 30: one record", {QString(30, u'y')}, QString(30, u'y') + u'\r', 1 + 1},
        {"31: two records", {QString(31, u'z')}, QString(31, u'z') + u'\r', 2 + 1},
        {"trailing blanks lost, leading kept",
         {QStringLiteral("  1917 год   ")},
         QStringLiteral("  1917 год\r"),
         1 + 1},
        {"30 ending in # joins the next line",
         {x30, QStringLiteral("next")},
         QString(29, u'x') + QStringLiteral("next\r"),
         2 + 1},
    };
    for (const Case &c : cases) {
        // The table loaded for the previous case is freed, so that this case's own text is read.
        FreeChronology();
        writeChronology(c.lines);
        EXPECT_EQ(fetch(1, 1), c.back) << c.name;
        EXPECT_EQ(referenceState().ChronoCount, c.records) << c.name; // + the closing blank record
    }
}

TEST_F(ChronoTest, AnEmptyTextGivesAnIndexOfOneBlankRecord)
{
    env.writeFile(QStringLiteral("course/ini/hronolog.txt"), QByteArray());
    EXPECT_EQ(fetch(1, 5), QStringLiteral("\r"));
    EXPECT_EQ(referenceState().ChronoCount, 1);
    QByteArray index;
    // The text lies in the course folder, but the index built from it goes into the work folder.
    ASSERT_TRUE(plat::readWholeFile(env.root() + QStringLiteral("/work/ini/hronolog.ndx"), index));
    EXPECT_EQ(index, indexBytes(1, QByteArray(30, ' ')));
    EXPECT_EQ(index.size(), 2 + 30);
}

TEST_F(ChronoTest, QueriesFetchByYearSearchTextAndNumber)
{
    writeChronology(reftest::fixtureLines(120));
    struct Case {
        const char *query;
        int16_t start;
        int16_t count;
        int16_t startOut;
        QString text;
        const char *cut;
    };
    const Case cases[] = {
        {"1917", 0, 30, 40, joined(40, 69), "1917"},
        {"1916", 0, 30, 40, joined(40, 69), "1916"},
        {"1880", 0, 3, 4, joined(4, 6), "1880"},
        {"1917~~пояснение", 0, 30, 40, joined(40, 69), "1917"},
        {"1917 *abc", 0, 30, 51, reftest::fixtureLine(40) + u'\r' + joined(52, 80), "1917 *abc"},
        {"1917 *нет такого", 0, 30, kChronoYearNotFound, reftest::fixtureLine(40) + u'\r', "1917 *нет такого"},
        {"2500", 0, 30, kChronoYearNotFound, QString(), "2500"},
        {"*abc", 0, 30, 1, joined(1, 30), "*abc"},
        {"", 7, 2, 1, joined(1, 2), ""},
        {"-1", 5, 2, 5, joined(5, 6), "-1"},
        {"-1", 119, 5, 119, joined(119, 120) + u'\r', "-1"}, // the closing blank record is an empty line
        {"-1", 500, 2, 500, QString(), "-1"},
    };
    for (const Case &c : cases) {
        QString query = QString::fromUtf8(c.query);
        int16_t start = c.start;
        // Old contents show whether a query that finds nothing really clears the text.
        QString text = QStringLiteral("old");
        FindChronology(query, start, c.count, text);
        EXPECT_EQ(start, c.startOut) << c.query;
        EXPECT_EQ(text, c.text) << c.query;
        EXPECT_EQ(query, QString::fromUtf8(c.cut)) << c.query;
    }
}

TEST_F(ChronoTest, AnOlderIndexIsRebuiltIntoTheWorkFolderAndOneOfEqualAgeIsUsed)
{
    const QString text = writeChronology(reftest::fixtureLines(60));
    const QDateTime textTime = QFileInfo(text).lastModified();
    // An index in the program folder that says something else.
    const QString stale =
        env.writeFile(QStringLiteral("course/ini/HRONOLOG.NDX"),
                      indexBytes(2, record(plat::toCp1251(QStringLiteral("из индекса"))) + record("")));
    const QString rebuilt = env.root() + QStringLiteral("/work/ini/hronolog.ndx");

    setModified(stale, textTime.addSecs(-60));
    EXPECT_EQ(fetch(1, 1), reftest::fixtureLine(1) + u'\r') << "older index: rebuilt from the text";
    ASSERT_TRUE(QFileInfo::exists(rebuilt));
    QByteArray table;
    ASSERT_TRUE(ReadChronoIndex(rebuilt, table));
    // Sixty lines of one record and the closing blank one.
    EXPECT_EQ(table.size() / 30, 61);

    // The work folder's index is found first from now on; of equal age, it is used.
    FreeChronology();
    ASSERT_TRUE(plat::writeWholeFile(rebuilt,
                                     indexBytes(2, record(plat::toCp1251(QStringLiteral("из индекса"))) + record(""))));
    // Equal times are the boundary: an index is rebuilt when it is older than the text, not when
    // it is of the same age.
    setModified(rebuilt, textTime);
    EXPECT_EQ(fetch(1, 1), QStringLiteral("из индекса\r")) << "index as old as the text: used";
    EXPECT_EQ(referenceState().ChronoCount, 2);
}

TEST_F(ChronoTest, ATruncatedOrLyingIndexIsRebuiltNeverReadPastItsEnd)
{
    const QString text = writeChronology(reftest::fixtureLines(10));
    const QString index = env.folder(QStringLiteral("work/ini")) + QStringLiteral("/hronolog.ndx");
    struct Case {
        const char *name;
        QByteArray bytes;
    };
    const QByteArray two = record("one") + record("two");
    // Between them the cases break the header itself, the sign of the count and its agreement with
    // the length. The last claims 32767 records of 30 bytes, 983010 bytes, where 60 are present.
    const Case cases[] = {
        {"empty file", QByteArray()},
        {"one byte", QByteArray(1, '\x02')},
        {"count 0", indexBytes(0, QByteArray())},
        {"negative count", indexBytes(-3, two)},
        {"count above the records", indexBytes(5, two)},
        {"records cut short", indexBytes(2, two.left(45))},
        {"count 32767, 60 bytes", indexBytes(32767, two)},
    };
    for (const Case &c : cases) {
        FreeChronology();
        ASSERT_TRUE(plat::writeWholeFile(index, c.bytes)) << c.name;
        // Newer than the text, so age gives no reason to rebuild and the contents alone must.
        setModified(index, QFileInfo(text).lastModified().addSecs(60));
        EXPECT_EQ(fetch(1, 2), reftest::fixtureLine(1) + u'\r' + reftest::fixtureLine(2) + u'\r') << c.name;
        EXPECT_EQ(referenceState().ChronoCount, 11) << c.name;
        QByteArray table;
        EXPECT_TRUE(ReadChronoIndex(index, table)) << c.name << ": the index was written anew";
    }
}

TEST_F(ChronoTest, AnIndexWithBytesAfterItsRecordsIsUsedAlsoWithoutItsText)
{
    // A course that ships the index alone, longer than its records (an older index left them).
    env.writeFile(QStringLiteral("course/ini/hronolog.ndx"),
                  indexBytes(2, record(plat::toCp1251(QStringLiteral("1900 Начало"))) + record("") + "xyz"));
    EXPECT_EQ(fetch(1, 1), QStringLiteral("1900 Начало\r"));
    EXPECT_EQ(referenceState().ChronoCount, 2);
    EXPECT_EQ(ChronoRecords().size(), 2 * kChronoRecordSize) << "only the records counted";
}

TEST_F(ChronoTest, NothingToReadLeavesTheTableEmptyAndTriesAgainLater)
{
    EXPECT_EQ(fetch(1, 3), QString());
    EXPECT_EQ(referenceState().ChronoCount, 0);
    // No FreeChronology in between: an empty table does not count as loaded, so the next request
    // looks for the files again.
    writeChronology({QStringLiteral("1900 Начало")});
    EXPECT_EQ(fetch(1, 1), QStringLiteral("1900 Начало\r"));
}

TEST_F(ChronoTest, ConditionLinesOfTheTextApplyWhileTheIndexIsBuilt)
{
    script::writableLineFilter().ContentVariant = 2;
    // "Z 1" and "Z 2" start lines meant for one variant, and a bare "Z" ends them. With variant 2
    // set, the line under "Z 1" must not reach the table.
    writeChronology({QStringLiteral("1900 Общее"), QStringLiteral("Z 1"), QStringLiteral("1901 Только первый"),
                     QStringLiteral("Z 2"), QStringLiteral("1902 Только второй"), QStringLiteral("Z"),
                     QStringLiteral("1903 Снова общее")});
    QString query = QStringLiteral("1900");
    int16_t start = 0;
    QString text;
    FindChronology(query, start, 10, text);
    EXPECT_FALSE(text.contains(QStringLiteral("Только первый"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Только второй"))) << text.toStdString();
}

TEST_F(ChronoTest, ATextLongerThanTheCountCanHoldIsCutAtAWholeLine)
{
    QStringList lines;
    for (int i = 0; i < 11000; ++i)
        lines << QString(65, u'a'); // three records each: 33000 in all
    writeChronology(lines);
    EXPECT_EQ(fetch(1, 1), QString(65, u'a') + u'\r');
    // The count is an int16_t, so 33000 records do not fit. 10922 lines of three records make
    // 32766; one line more would make 32769, past 32767.
    EXPECT_EQ(referenceState().ChronoCount, 32766);
    QByteArray table;
    EXPECT_TRUE(ReadChronoIndex(env.root() + QStringLiteral("/work/ini/hronolog.ndx"), table));
    EXPECT_EQ(table.size(), 32766 * 30);
}

} // namespace
