/*
 * Checks SortRecords, which sorts the first records of an array in place, counting from index 1.
 * Each test puts an extra entry before its records with withSlotZero, sorts, and compares the
 * whole array, so a moved slot 0 or a lost record shows as well as a wrong order. The larger tests
 * also take the depth of the sort's own stack through the optional third argument and hold it to a
 * limit.
 */
#include "shell/sortrecords.h"

#include <gtest/gtest.h>
#include <QRandomGenerator>
#include <QStringList>
#include <algorithm>

using namespace shell;

namespace {

constexpr int kRecordLength = 1700;

// A glossary record: the term, two blanks and the entry, filled up with blanks.
QString record(const QString &term, const QString &entry = QStringLiteral("текст"))
{
    // The last argument cuts a text that is too long, so every record has exactly kRecordLength
    // characters.
    return (term + QStringLiteral("  ") + entry).leftJustified(kRecordLength, QLatin1Char(' '), true);
}

// Index 0 is not a record: it must stay where it is.
std::vector<QString> withSlotZero(const QStringList &records)
{
    std::vector<QString> a{QStringLiteral("slot 0")};
    a.insert(a.end(), records.begin(), records.end());
    return a;
}

// The array must hold at least n + 1 entries, as slot 0 is skipped.
bool sortedFromOne(const std::vector<QString> &a, int n) { return std::is_sorted(a.begin() + 1, a.begin() + 1 + n); }

TEST(SortRecords, SmallCasesAndTheOrderOfCodeUnits)
{
    // The order is that of code units, not of the alphabet: "Ё" (U+0401) comes before "Е"
    // (U+0415), and "ё" (U+0451) after "я" (U+044F). "Рим" precedes "Римская" because the blank
    // after it is smaller than any letter.
    const struct {
        QStringList in;
        QStringList out;
    } cases[] = {
        {{}, {}},
        {{record("Ель")}, {record("Ель")}},
        {{record("Ель"), record("Ёж")}, {record("Ёж"), record("Ель")}},
        {{record("Римская империя"), record("Рим")}, {record("Рим"), record("Римская империя")}},
        {{record("ёж"), record("я"), record("Я"), record("а")}, {record("Я"), record("а"), record("я"), record("ёж")}},
        {{record("b"), record("B"), record("a"), record("A")}, {record("A"), record("B"), record("a"), record("b")}},
        // Eight records (r - l = 7): one partition, then insertion sorts.
        {{"h", "g", "f", "e", "d", "c", "b", "a"}, {"a", "b", "c", "d", "e", "f", "g", "h"}},
        {{"b", "a", "b", "a", "b", "a", "b", "a", "c"}, {"a", "a", "a", "a", "b", "b", "b", "b", "c"}},
    };
    for (const auto &c : cases) {
        auto a = withSlotZero(c.in);
        SortRecords(static_cast<int16_t>(c.in.size()), a);
        EXPECT_EQ(a, withSlotZero(c.out)) << c.in.join('|').toStdString();
    }
}

TEST(SortRecords, OnlyTheFirstCountRecordsAreTouched)
{
    // With a count of 2 only "d" and "c" change places; "b" and "a" stay behind them although they
    // are smaller.
    auto a = withSlotZero({"d", "c", "b", "a"});
    SortRecords(2, a);
    EXPECT_EQ(a, withSlotZero({"c", "d", "b", "a"}));
    SortRecords(100, a); // a count beyond the array stops at its end
    EXPECT_EQ(a, withSlotZero({"a", "b", "c", "d"}));
    // Here even slot 0 is missing, and the call must still return without touching anything.
    std::vector<QString> empty;
    SortRecords(5, empty);
    EXPECT_TRUE(empty.empty());
}

TEST(SortRecords, ReversedGlossaryWithinTheStackOf50Pairs)
{
    QStringList terms;
    for (int i = 0; i < 2600; ++i)
        terms << record(QStringLiteral("Термин %1").arg(i, 4, 10, QLatin1Char('0')));
    QStringList reversed = terms;
    std::reverse(reversed.begin(), reversed.end());
    auto a = withSlotZero(reversed);
    // Starts below any real depth, so the check for more than 0 also shows that SortRecords
    // reported one. Fifty pairs are 100 entries, hence the upper limit.
    int deepest = -1;
    SortRecords(2600, a, &deepest);
    EXPECT_EQ(a, withSlotZero(terms));
    EXPECT_GT(deepest, 0);
    EXPECT_LE(deepest, 100);
}

TEST(SortRecords, RandomRecordsWithDuplicatesMatchAStandardSort)
{
    // A fixed seed gives the same records on every run, so a failure can be repeated.
    QRandomGenerator rng(7);
    // The last size is the largest count an int16_t can pass.
    for (int n : {9, 50, 1000, 32767}) {
        QStringList in;
        // Drawing from about a third as many values as there are records forces duplicates: for 9
        // records the values are 0 to 3.
        for (int i = 0; i < n; ++i)
            in << QString::number(rng.bounded(n / 3 + 1));
        auto a = withSlotZero(in);
        int deepest = -1;
        SortRecords(static_cast<int16_t>(n), a, &deepest);
        EXPECT_TRUE(sortedFromOne(a, n)) << n;
        EXPECT_EQ(a[0], QStringLiteral("slot 0"));
        QStringList expected = in;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(a, withSlotZero(expected)) << n;
        EXPECT_LE(deepest, 2 * 15) << n; // 2 * log2(32767)
    }
}

} // namespace
