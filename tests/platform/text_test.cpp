/*
 * Checks the text helpers against fixed tables: conversion to and from Windows-1251, upper and
 * lower case, reading numbers from the start of a text, padding with zeros and choosing a Russian
 * plural. The tests share no state and can run in any order. The number table runs each text
 * through three functions at once, so one row shows how the parsed value is then rounded and
 * limited for 16 and 32 bits.
 */
#include "platform/text/text.h"

#include <gtest/gtest.h>

namespace {

TEST(Cp1251, EveryByteRoundTrips)
{
    // The bytes include 0x98, to which Windows-1251 assigns no character; it too must become one
    // distinct character and return unchanged.
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    const QString text = plat::fromCp1251(all);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(plat::toCp1251(text), all);
    // One byte gives one QChar, so a byte's value is also its index in the text.
    EXPECT_EQ(text.mid(0xC0, 1), QStringLiteral("А"));
    EXPECT_EQ(text.mid(0xFF, 1), QStringLiteral("я"));
    EXPECT_EQ(text.mid(0xA8, 1), QStringLiteral("Ё"));
    EXPECT_EQ(text.mid(0xB8, 1), QStringLiteral("ё"));
    EXPECT_EQ(text.mid(0xB9, 1), QStringLiteral("№"));
    // A character outside the code page is lost: it becomes a question mark.
    EXPECT_EQ(plat::toCp1251(QStringLiteral("日")), QByteArray("?"));
}

// Ё and ё lie at 0xA8 and 0xB8, outside the run from 0xC0 to 0xFF and only 0x10 apart, so the
// offset of 0x20 between the other letters' cases doesn't fit them.
TEST(Cp1251, CyrillicCase)
{
    EXPECT_EQ(plat::upperCase(QStringLiteral("ёлка, Ёж и ягода abc")), QStringLiteral("ЁЛКА, ЁЖ И ЯГОДА ABC"));
    EXPECT_EQ(plat::lowerCase(QStringLiteral("ЁЛКА АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ")),
              QStringLiteral("ёлка абвгдежзийклмнопрстуфхцчшщъыьэюя"));
    // Only what the code page holds changes: ß has no upper case there.
    EXPECT_EQ(plat::upperCase(QStringLiteral("ß")), QStringLiteral("ß"));
}

TEST(Numbers, LeadingNumberAndRounding)
{
    struct Case {
        const char *text;
        double number;
        int16_t asInt;
        int32_t asLong;
    };
    // Reading stops at the first character that can't continue the number, and a text without one
    // gives 0. Halves round to the even neighbour: 2.5 gives 2, 3.5 gives 4. A value out of range
    // stops at the limit: 40000 becomes 32767 as a 16-bit number.
    const Case cases[] = {
        {"", 0, 0, 0},
        {"abc", 0, 0, 0},
        {"  12abc", 12, 12, 12},
        {"-3.5", -3.5, -4, -4},
        {"2.5", 2.5, 2, 2},
        {"3.5", 3.5, 4, 4},
        {"+7", 7, 7, 7},
        {"0.5", 0.5, 0, 0},
        {".75x", 0.75, 1, 1},
        {"1.2.3", 1.2, 1, 1},
        {"-", 0, 0, 0},
        {"40000", 40000, 32767, 40000},
        {"-40000", -40000, -32768, -40000},
        {"5000000000", 5e9, 32767, 2147483647},
    };
    for (const Case &c : cases) {
        const QString t = QString::fromUtf8(c.text);
        EXPECT_DOUBLE_EQ(plat::leadingNumber(t), c.number) << c.text;
        EXPECT_EQ(plat::textToInt(t), c.asInt) << c.text;
        EXPECT_EQ(plat::textToLong(t), c.asLong) << c.text;
    }
    // The range is judged after rounding: 32767.6 would become 32768 and fails, while 32767.4
    // becomes 32767 and fits.
    bool ok = true;
    plat::toInt16(32767.6, &ok);
    EXPECT_FALSE(ok);
    plat::toInt16(32767.4, &ok);
    EXPECT_TRUE(ok);
}

TEST(Numbers, FormatZeros)
{
    EXPECT_EQ(plat::formatZeros(5, 2), QStringLiteral("05"));
    // The width is a minimum, so a longer number keeps its digits.
    EXPECT_EQ(plat::formatZeros(123, 2), QStringLiteral("123"));
    EXPECT_EQ(plat::formatZeros(0, 3), QStringLiteral("000"));
}

TEST(Numbers, ACountTakesTheRussianWordFormOfItsLastTwoDigits)
{
    const struct {
        qint64 count;
        // 11 to 14 take the form for many whatever their last digit, so 111 differs from 101, and
        // 1022 goes by its 22. The sign is ignored: -3 reads as 3.
        const char *word;
    } cases[] = {{0, "файлов"},   {1, "файл"},     {2, "файла"},    {3, "файла"},   {4, "файла"},
                 {5, "файлов"},   {10, "файлов"},  {11, "файлов"},  {12, "файлов"}, {14, "файлов"},
                 {20, "файлов"},  {21, "файл"},    {22, "файла"},   {25, "файлов"}, {101, "файл"},
                 {111, "файлов"}, {112, "файлов"}, {1022, "файла"}, {4091, "файл"}, {-3, "файла"}};
    for (const auto &c : cases)
        EXPECT_EQ(
            plat::russianPlural(c.count, QStringLiteral("файл"), QStringLiteral("файла"), QStringLiteral("файлов")),
            QString::fromUtf8(c.word))
            << c.count;
}

} // namespace
