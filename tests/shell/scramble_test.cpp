#include "platform/files/profile.h"
#include "platform/text/text.h"
#include "shell/scramble.h"
#include "shell/settings.h"
#include "tests/shell/shell_helpers.h"

#include <QFile>

namespace {

// An armour and XOR written here from the file format alone, so that files are checked
// against the format, not only against our own reader.
QByteArray armour(const QByteArray &bytes)
{
    QByteArray out;
    for (qsizetype i = 0; i < bytes.size(); i += 3) {
        QByteArray g = bytes.mid(i, 3);
        while (g.size() < 3)
            g.append(' ');
        const unsigned a = static_cast<unsigned char>(g[0]), b = static_cast<unsigned char>(g[1]),
                       c = static_cast<unsigned char>(g[2]);
        const unsigned d[4] = {a >> 2, ((a & 3) << 4) | (b >> 4), ((b & 15) << 2) | (c >> 6), c & 63};
        for (unsigned v : d)
            out.append(static_cast<char>(v == 0 ? 96 : v + 32));
    }
    return out;
}

QByteArray unarmour(const QByteArray &text)
{
    QByteArray out;
    for (qsizetype i = 0; i < text.size(); i += 4) {
        unsigned d[4];
        for (int k = 0; k < 4; ++k)
            d[k] = ((i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 32u) - 32u) & 63u;
        out.append(static_cast<char>((d[0] << 2) | (d[1] >> 4)));
        out.append(static_cast<char>(((d[1] << 4) | (d[2] >> 2)) & 255));
        out.append(static_cast<char>(((d[2] << 6) | d[3]) & 255));
    }
    return out;
}

QByteArray xorWith(QByteArray bytes, unsigned char key)
{
    for (char &c : bytes)
        c = static_cast<char>(c ^ key);
    return bytes;
}

class ScrambleTest : public shelltest::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        env.folder(QStringLiteral("work/USERS")); // made by the start-up
    }
    QString userFile() const { return env.root() + QStringLiteral("/work/USERS/Ivanov_I.ini"); }
    // The single stored line of a file written once: key and value as they stand.
    std::pair<QString, QString> storedEntry(const QString &file) const
    {
        const QStringList keys = plat::profileKeys(file, QStringLiteral("VemraSoft"));
        if (keys.size() != 1)
            return {};
        return {keys[0], plat::readProfileString(file, QStringLiteral("VemraSoft"), keys[0], QString())};
    }
};

TEST_F(ScrambleTest, PupilFileMatchesTheFormat)
{
    WriteUserValue(QStringLiteral("Ivanov_I"), QStringLiteral("UR"), QStringLiteral("1"));
    const auto [key, stored] = storedEntry(userFile());
    // "UR": two bytes XORed, a plain blank, 4 characters; "1" and two scrambled blanks.
    EXPECT_EQ(key, QString::fromLatin1(armour(xorWith("UR", kDefaultScrambleKey) + ' ')));
    EXPECT_EQ(stored.size(), 4);
    EXPECT_EQ(xorWith(unarmour(stored.toLatin1()), kDefaultScrambleKey), QByteArray("1  "));
    QString value;
    ReadUserIni(QStringLiteral("Ivanov_I"), QStringLiteral("UR"), value, QStringLiteral("1"));
    EXPECT_EQ(value, QStringLiteral("1"));
}

TEST_F(ScrambleTest, StoredLengthsAndValuesReadBack)
{
    struct Case {
        QString value;
        int storedLength;
        QString readBack;
    };
    const QString v147 = QString(147, u'я');
    const Case cases[] = {
        {"ab", 4, "ab"},
        {"abc", 4, "abc"},
        {"abcd", 8, "abcd"},
        {"Пароль 12", 12, "Пароль 12"},
        {"  с краёв  ", 16, "с краёв"},
        {v147, 196, v147},
        {"", 0, ""},
    };
    for (const Case &c : cases) {
        QFile::remove(CommonUserFilePath());
        WriteCommonValue(QStringLiteral("VOLUME"), c.value);
        EXPECT_EQ(storedEntry(CommonUserFilePath()).second.size(), c.storedLength) << c.value.size();
        QString value = QStringLiteral("old");
        ReadCommonValue(QStringLiteral("VOLUME"), value, QStringLiteral("1"));
        EXPECT_EQ(value, c.readBack);
    }
    // 148 characters take 200 armoured characters, one more than a read returns.
    WriteCommonValue(QStringLiteral("VOLUME"), v147 + u'я');
    QString value;
    ReadCommonValue(QStringLiteral("VOLUME"), value, QString());
    EXPECT_NE(value, v147 + u'я');
    EXPECT_TRUE(value.startsWith(v147.left(140)));
}

TEST_F(ScrambleTest, DefaultsComeBackUndecoded)
{
    QString value;
    ReadCommonValue(QStringLiteral("FIRSTLOAD"), value, QStringLiteral("0000000000"));
    EXPECT_EQ(value, QStringLiteral("0000000000"));
    ReadUserIni(QStringLiteral("nobody"), QStringLiteral("R"), value, QStringLiteral(" 7 "));
    EXPECT_EQ(value, QStringLiteral("7"));
    WriteCommonValue(QStringLiteral("FIRSTLOAD"), QStringLiteral("12"));
    ReadCommonValue(QStringLiteral("FIRSTLOAD"), value, QString());
    EXPECT_EQ(value, QStringLiteral("12"));
}

TEST_F(ScrambleTest, EqualsSignInAnArmouredKeyIsWrittenW)
{
    // 'd' XOR 16 = 't' (116): its top six bits are 29, the armour character "=".
    const QByteArray armoured = armour(xorWith("dd", kDefaultScrambleKey) + ' ');
    ASSERT_TRUE(armoured.contains('='));
    WriteUserFileValue(QStringLiteral("Ivanov_I"), QStringLiteral("dd"), QStringLiteral("x"), QStringLiteral(".ini"));
    const auto [key, stored] = storedEntry(userFile());
    EXPECT_EQ(key, QString::fromLatin1(QByteArray(armoured).replace('=', 'W')));
    EXPECT_FALSE(key.contains(u'='));
    QString value;
    ReadUserFileValue(QStringLiteral("Ivanov_I"), QStringLiteral("dd"), value, QString(), QStringLiteral(".ini"));
    EXPECT_EQ(value, QStringLiteral("x"));
}

TEST_F(ScrambleTest, KeyFromTheSettingsScramblesTheFiles)
{
    WriteIni(QStringLiteral("XORKEY"), QStringLiteral("77"));
    ReadScrambleKey();
    WriteUserValue(QStringLiteral("Ivanov_I"), QStringLiteral("PASS"), QStringLiteral("Сирень"));
    const auto [key, stored] = storedEntry(userFile());
    EXPECT_EQ(key, QString::fromLatin1(armour(xorWith("PASS", 77))));
    EXPECT_EQ(plat::fromCp1251(xorWith(unarmour(stored.toLatin1()), 77)), QStringLiteral("Сирень"));
}

TEST_F(ScrambleTest, ArmourAndScrambleBuffers)
{
    QByteArray text("\0\0\0abcd", 7), out;
    int16_t count = 7;
    ArmourEncode(text, count, out);
    EXPECT_EQ(count, 12);
    EXPECT_EQ(out, QByteArray("````") + armour("abcd"));
    int32_t back = count;
    ArmourDecode(out, back, out);
    EXPECT_EQ(back, 9);
    EXPECT_EQ(out, text + "  ");
    QByteArray buffer("abc");
    ScrambleBuffer(buffer, 2);
    EXPECT_EQ(buffer, xorWith("ab", kDefaultScrambleKey) + 'c');
    DescrambleBuffer(buffer, 2);
    ScrambleBuffer(buffer, 0);
    ScrambleBuffer(buffer, 50); // never beyond the buffer
    DescrambleBuffer(buffer, 3);
    EXPECT_EQ(buffer, QByteArray("abc"));
}

} // namespace
