#include "platform/files/profile.h"
#include "platform/text/text.h"
#include "shell/scramble.h"
#include "shell/settings.h"
#include "shell/writable_state.h"
#include "tests/shell/shell_helpers.h"
#include "tests/tools/child_processes.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>

using namespace shell;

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
    ASSERT_TRUE(WriteUserValue(QStringLiteral("Ivanov_I"), QStringLiteral("UR"), QStringLiteral("1")));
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
        ASSERT_TRUE(WriteCommonValue(QStringLiteral("VOLUME"), c.value));
        EXPECT_EQ(storedEntry(CommonUserFilePath()).second.size(), c.storedLength) << c.value.size();
        QString value = QStringLiteral("old");
        ReadCommonValue(QStringLiteral("VOLUME"), value, QStringLiteral("1"));
        EXPECT_EQ(value, c.readBack);
    }
    // 148 characters take 200 armoured characters, one more than a read returns.
    ASSERT_TRUE(WriteCommonValue(QStringLiteral("VOLUME"), v147 + u'я'));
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
    ASSERT_TRUE(WriteCommonValue(QStringLiteral("FIRSTLOAD"), QStringLiteral("12")));
    ReadCommonValue(QStringLiteral("FIRSTLOAD"), value, QString());
    EXPECT_EQ(value, QStringLiteral("12"));
}

TEST_F(ScrambleTest, EqualsSignInAnArmouredKeyIsWrittenW)
{
    // 'q' XOR 5 = 't' (116): its top six bits are 29, the armour character "=".
    const QByteArray armoured = armour(xorWith("qq", kDefaultScrambleKey) + ' ');
    ASSERT_TRUE(armoured.contains('='));
    ASSERT_TRUE(WriteUserFileValue(QStringLiteral("Ivanov_I"), QStringLiteral("qq"), QStringLiteral("x"),
                                   QStringLiteral(".ini")));
    const auto [key, stored] = storedEntry(userFile());
    EXPECT_EQ(key, QString::fromLatin1(QByteArray(armoured).replace('=', 'W')));
    EXPECT_FALSE(key.contains(u'='));
    QString value;
    ReadUserFileValue(QStringLiteral("Ivanov_I"), QStringLiteral("qq"), value, QString(), QStringLiteral(".ini"));
    EXPECT_EQ(value, QStringLiteral("x"));
}

TEST_F(ScrambleTest, KeyFromTheSettingsScramblesTheFiles)
{
    ASSERT_TRUE(WriteIni(QStringLiteral("XORKEY"), QStringLiteral("77")));
    ReadScrambleKey();
    ASSERT_TRUE(WriteUserValue(QStringLiteral("Ivanov_I"), QStringLiteral("PASS"), QStringLiteral("Сирень")));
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

namespace {

// Every key name the program stores in a pupil file (the journal's, the marks of sections
// and paragraphs, the works editor's panes) and in the common file (the journal's rows
// with their last section and pending prize, the volume and the launch count).
QStringList pupilKeyNames()
{
    QStringList names = {"UN", "UR",  "PA",      "SN", "FN", "SEN", "UM",        "UD",
                         "UY", "LOG", "LOGDATE", "LW", "R",  "XYZ", "Splitter1", "Splitter2"};
    for (int paragraph = 0; paragraph <= 99; ++paragraph)
        names << QStringLiteral("%1").arg(paragraph, 2, 10, QLatin1Char('0'));
    return names;
}

QStringList commonKeyNames()
{
    QStringList names = {"XYZ", "VOLUME", "FIRSTLOAD"};
    for (int row = 0; row <= 11; ++row)
        names << QStringLiteral("U%1").arg(row) << QStringLiteral("RAZ%1").arg(row) << QStringLiteral("PRZ%1").arg(row);
    return names;
}

// Writes each name with a value of its own and reads them all back: the names that came
// back with another name's value, as "a/b" (a stored under b's entry).
QStringList collisions(const QStringList &names, const std::function<void(const QString &, const QString &)> &write,
                       const std::function<QString(const QString &)> &read)
{
    for (const QString &name : names)
        write(name, QStringLiteral("v-") + name);
    QStringList found;
    for (const QString &name : names) {
        const QString value = read(name);
        if (value != QStringLiteral("v-") + name)
            found << name + u'/' + value.mid(2);
    }
    return found;
}

// A key name as an older version stored it under `key`: XORed, armoured (filled up with
// plain blanks), "=" written as "W".
QString olderStoredName(const QString &name, uint8_t key)
{
    QByteArray k = plat::toCp1251(name);
    for (char &c : k)
        c = static_cast<char>(c ^ key);
    int16_t count = static_cast<int16_t>(k.size());
    ArmourEncode(k, count, k);
    k.replace('=', 'W');
    return QString::fromLatin1(k);
}

} // namespace

// The armour fills a key name up with plain blanks: under the key 16 "0" XOR 16 is that
// blank, so "U10" stood as "U1" and the journal's tenth row was its first (17 did the same
// to "U11"). Such a name keeps its last character unscrambled, so under these keys, as
// under the default one, no two names the program writes are one entry, in either file.
// A setting of a key under which stored names would still not stand apart (160, for one)
// is refused with a message, and the default key is used.
TEST_F(ScrambleTest, NoTwoKeyNamesOfPupilOrCommonFilesAreOneStoredEntry)
{
    struct Case {
        const char *xorKey; // the setting; nullptr = none
        uint8_t forced;     // a key put in force without the setting; 0 = none
        bool refused;
    };
    const Case cases[] = {
        {nullptr, 0, false}, {"16", 0, false},     {"17", 0, false},
        {"160", 0, true},    {nullptr, 16, false}, {nullptr, 17, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.xorKey ? c.xorKey : c.forced ? "forced" : "default");
        QFile::remove(userFile());
        QFile::remove(CommonUserFilePath());
        ASSERT_TRUE(plat::deleteProfileKey(SettingsFilePath(), QStringLiteral("VemraSoft"), QStringLiteral("XORKEY")));
        if (c.xorKey) {
            ASSERT_TRUE(WriteIni(QStringLiteral("XORKEY"), QString::fromLatin1(c.xorKey)));
        }
        env.answers.clear();
        ReadScrambleKey();
        EXPECT_EQ(env.answers.texts(),
                  c.refused
                      ? QStringList{QStringLiteral("Ключ шифрования XORKEY=%1 не подходит: при нём записи журнала "
                                                   "смешиваются. Используется ключ 5.")
                                        .arg(QString::fromLatin1(c.xorKey))}
                      : QStringList());
        EXPECT_TRUE(KeyNamesStayApartUnder(c.forced ? c.forced : shell::state().ScrambleKey));
        if (c.forced)
            shell::writableState().ScrambleKey = shell::writableState().UsersScrambleKey = c.forced;
        const QString user = QStringLiteral("Ivanov_I");
        EXPECT_EQ(collisions(
                      pupilKeyNames(),
                      [&](const QString &k, const QString &v) { EXPECT_TRUE(WriteUserValue(user, k, v)); },
                      [&](const QString &k) {
                          QString v;
                          ReadUserIni(user, k, v, QString());
                          return v;
                      }),
                  QStringList())
            << (c.xorKey ? c.xorKey : "default");
        EXPECT_EQ(collisions(
                      commonKeyNames(), [](const QString &k, const QString &v) { EXPECT_TRUE(WriteCommonValue(k, v)); },
                      [](const QString &k) {
                          QString v;
                          ReadCommonValue(k, v, QString());
                          return v;
                      }),
                  QStringList())
            << (c.xorKey ? c.xorKey : "default");
    }
    // The program's own list of common-file names, by which it tells a folder's key.
    EXPECT_EQ(CommonFileKeyNames().size(), commonKeyNames().size());
    for (const QString &name : commonKeyNames())
        EXPECT_TRUE(CommonFileKeyNames().contains(name)) << name.toStdString();
    EXPECT_EQ(PupilFileKeyNames().size(), pupilKeyNames().size());
    for (const QString &name : pupilKeyNames())
        EXPECT_TRUE(PupilFileKeyNames().contains(name)) << name.toStdString();
}

// A work folder an older version wrote under the key 16 stays readable: its key is told
// from the common file's key names, and its pupils and rows read back as they were.
// A new folder, or one of the present key, uses the key of the settings.
TEST_F(ScrambleTest, AFolderWrittenWithTheOldKeyIsToldFromItsCommonFileAndStaysReadable)
{
    shell::writableState().ScrambleKey = shell::writableState().UsersScrambleKey =
        kLegacyScrambleKey; // as the older version wrote
    ASSERT_TRUE(WriteCommonValue(QStringLiteral("FIRSTLOAD"), QStringLiteral("7")));
    ASSERT_TRUE(WriteCommonValue(QStringLiteral("U2"), QStringLiteral("Ivanov_I")));
    ASSERT_TRUE(WriteUserValue(QStringLiteral("Ivanov_I"), QStringLiteral("UN"), QStringLiteral("Иванов Иван")));
    ASSERT_TRUE(QFile::exists(CommonUserFilePath()));

    ASSERT_TRUE(plat::deleteProfileKey(SettingsFilePath(), QStringLiteral("VemraSoft"), QStringLiteral("XORKEY")));
    ReadScrambleKey();
    EXPECT_EQ(shell::state().ScrambleKey, kDefaultScrambleKey);
    TellUsersScrambleKey();
    EXPECT_EQ(shell::state().UsersScrambleKey, kLegacyScrambleKey);
    QString row, name, volume;
    ReadCommonValue(QStringLiteral("U2"), row, QString());
    ReadUserIni(row, QStringLiteral("UN"), name, QString());
    EXPECT_EQ(row, QStringLiteral("Ivanov_I"));
    EXPECT_EQ(name, QStringLiteral("Иванов Иван"));
    // Writes go on in the folder's key: a new value reads back, the old ones stay.
    ASSERT_TRUE(WriteCommonValue(QStringLiteral("VOLUME"), QStringLiteral("40")));
    ReadCommonValue(QStringLiteral("VOLUME"), volume, QString());
    EXPECT_EQ(volume, QStringLiteral("40"));
    EXPECT_EQ(plat::profileKeys(CommonUserFilePath(), QStringLiteral("VemraSoft")).size(), 3);

    // Every name keeps the entry an older version wrote, but for the three that stood as
    // another there ("U10" as "U1", "RAZ10", "PRZ10"), which now have entries of their own.
    const QStringList apart = {QStringLiteral("U10"), QStringLiteral("RAZ10"), QStringLiteral("PRZ10")};
    for (const QString &name : CommonFileKeyNames())
        ASSERT_TRUE(WriteCommonValue(name, QStringLiteral("v")));
    for (const QString &name : PupilFileKeyNames())
        ASSERT_TRUE(WriteUserValue(row, name, QStringLiteral("v")));
    const QStringList common = plat::profileKeys(CommonUserFilePath(), QStringLiteral("VemraSoft"));
    const QStringList pupil = plat::profileKeys(UserFilePath(row), QStringLiteral("VemraSoft"));
    EXPECT_EQ(common.size(), CommonFileKeyNames().size());
    EXPECT_EQ(pupil.size(), PupilFileKeyNames().size());
    for (const QString &name : CommonFileKeyNames())
        EXPECT_TRUE(apart.contains(name)
                    || common.contains(olderStoredName(name, kLegacyScrambleKey), Qt::CaseInsensitive))
            << name.toStdString();
    for (const QString &name : PupilFileKeyNames())
        EXPECT_TRUE(pupil.contains(olderStoredName(name, kLegacyScrambleKey), Qt::CaseInsensitive))
            << name.toStdString();

    // Another work folder: a new one, then one written under the present key.
    shell::writableState().WorkFolder = env.folder(QStringLiteral("work2"));
    env.folder(QStringLiteral("work2/USERS"));
    TellUsersScrambleKey();
    EXPECT_EQ(shell::state().UsersScrambleKey, kDefaultScrambleKey) << "a new folder";
    ASSERT_TRUE(WriteCommonValue(QStringLiteral("FIRSTLOAD"), QStringLiteral("1")));
    TellUsersScrambleKey();
    EXPECT_EQ(shell::state().UsersScrambleKey, kDefaultScrambleKey);
}

// Two programs on one work folder (two computers on a shared folder) write 500 keys each
// into one pupil file and into the common file at once: not one is lost.
TEST_F(ScrambleTest, TwoProcessesWritingDistinctKeysIntoPupilAndCommonFilesLoseNone)
{
    constexpr int kKeys = 500;
    const auto key = [](int program, int n) { return QStringLiteral("K%1_%2").arg(program).arg(n); };
    ASSERT_TRUE(testenv::inChildProcesses(2, [&](int program) {
        for (int n = 0; n < kKeys; ++n) {
            const bool pupil = WriteUserValue(QStringLiteral("Ivanov_I"), key(program, n), QString::number(n));
            if (!pupil || !WriteCommonValue(key(program, n), QString::number(n))) {
                std::fprintf(stderr, "program %d: key %d not written into the %s file: %s\n", program, n,
                             pupil ? "common" : "pupil", std::strerror(errno));
                return false;
            }
        }
        return true;
    }));
    plat::forgetProfileFiles();
    int lostPupil = 0, lostCommon = 0;
    for (int program = 0; program < 2; ++program)
        for (int n = 0; n < kKeys; ++n) {
            QString pupil, common;
            ReadUserIni(QStringLiteral("Ivanov_I"), key(program, n), pupil, QStringLiteral("lost"));
            ReadCommonValue(key(program, n), common, QStringLiteral("lost"));
            lostPupil += pupil != QString::number(n);
            lostCommon += common != QString::number(n);
        }
    EXPECT_EQ(lostPupil, 0);
    EXPECT_EQ(lostCommon, 0);
}
