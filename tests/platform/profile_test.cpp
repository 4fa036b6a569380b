#include "platform/files/profile.h"
#include "platform/text/text.h"
#include "tests/tools/testenv.h"

#include <QFile>
#include <QFileDevice>

namespace {

using ProfileTest = testenv::Test;

TEST_F(ProfileTest, ReadsDefaultsEmptiesAndAnyCase)
{
    const QString ini = env.writeText(QStringLiteral("a.ini"),
                                      QStringLiteral("; comment\n[VemraSoft]\nVDIR = C:\\Курс\\ \nEmpty=\n"
                                                     "Quoted=\"x y\"\n[Other]\nWAIT=3\n"));
    struct Case { const char *section; const char *key; const char *expect; };
    const Case cases[] = {
        {"VemraSoft", "VDIR", "C:\\Курс\\"},
        {"vemrasoft", "vdir", "C:\\Курс\\"},
        {"VemraSoft", "Empty", ""},
        {"VemraSoft", "WAIT", "dflt"},
        {"Other", "wait", "3"},
        {"Missing", "VDIR", "dflt"},
        {"VemraSoft", "Quoted", "x y"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(plat::readProfileString(ini, QString::fromUtf8(c.section), QString::fromUtf8(c.key),
                                          QStringLiteral("dflt")),
                  QString::fromUtf8(c.expect))
            << c.section << "/" << c.key;
    EXPECT_EQ(plat::readProfileString(env.root() + "/none.ini", "S", "K", "d"), QStringLiteral("d"));
}

TEST_F(ProfileTest, WriteKeepsOtherLinesAndSurvivesSpecialText)
{
    const QString ini = env.writeText(QStringLiteral("b.ini"),
                                      QStringLiteral("; keep me\n[VemraSoft]\nA=1\nB=2\n\n[Other]\nA=x\n"));
    const QString special = QStringLiteral("D:\\Курс;E:\\Ёлка\\;  a=b");
    ASSERT_TRUE(plat::writeProfileString(ini, "vemrasoft", "b", special));
    ASSERT_TRUE(plat::writeProfileString(ini, "VemraSoft", "C", "3"));
    ASSERT_TRUE(plat::writeProfileString(ini, "New", "K", "v"));
    EXPECT_EQ(plat::readProfileString(ini, "VemraSoft", "B", ""), special);
    EXPECT_EQ(plat::readProfileString(ini, "Other", "A", ""), QStringLiteral("x"));
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = plat::fromCp1251(f.readAll());
    EXPECT_EQ(text, QStringLiteral("; keep me\r\n[VemraSoft]\r\nA=1\r\nb=") + special +
                        QStringLiteral("\r\nC=3\r\n\r\n[Other]\r\nA=x\r\n[New]\r\nK=v\r\n"));
}

TEST_F(ProfileTest, NewFileHasCrLfAndLongValuesAreCut)
{
    const QString ini = env.root() + "/new.ini";
    const QString longValue(250, u'я');
    ASSERT_TRUE(plat::writeProfileString(ini, "VemraSoft", "Long", longValue));
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray raw = f.readAll();
    EXPECT_TRUE(raw.startsWith("[VemraSoft]\r\nLong="));
    EXPECT_TRUE(raw.endsWith("\r\n"));
    EXPECT_EQ(raw.count('\n'), raw.count("\r\n"));
    EXPECT_EQ(plat::readProfileString(ini, "VemraSoft", "Long", ""), longValue.left(199));
    ASSERT_TRUE(plat::writeProfileString(ini, "VemraSoft", "Exact", QString(199, u'x')));
    EXPECT_EQ(plat::readProfileString(ini, "VemraSoft", "Exact", "").size(), 199);
}

TEST_F(ProfileTest, FailedWritesAreReportedAndLoseNothing)
{
    EXPECT_FALSE(plat::writeProfileString(env.root() + "/missing/dir/x.ini", "S", "K", "v"));
    // A path that is a folder cannot be written, whatever the rights of the user.
    EXPECT_FALSE(plat::writeProfileString(env.folder("adir.ini"), "S", "K", "v"));
}

TEST_F(ProfileTest, ReadOnlyFileIsNotChanged)
{
    const QString ini = env.writeText(QStringLiteral("ro/c.ini"), QStringLiteral("[S]\nK=old\n"));
    QFile::setPermissions(env.root() + "/ro", QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    QFile::setPermissions(ini, QFileDevice::ReadOwner);
    if (QFile(ini).open(QIODevice::ReadWrite))
        GTEST_SKIP() << "running with rights that ignore permissions";
    EXPECT_FALSE(plat::writeProfileString(ini, "S", "K", "new"));
    EXPECT_EQ(plat::readProfileString(ini, "S", "K", ""), QStringLiteral("old"));
    QFile::setPermissions(env.root() + "/ro", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(ProfileTest, DeleteAndListKeys)
{
    const QString ini = env.writeText(QStringLiteral("d.ini"), QStringLiteral("[S]\nA=1\nB=2\n[T]\nC=3\n"));
    EXPECT_EQ(plat::profileKeys(ini, "s"), QStringList({"A", "B"}));
    ASSERT_TRUE(plat::deleteProfileKey(ini, "S", "a"));
    EXPECT_EQ(plat::profileKeys(ini, "S"), QStringList({"B"}));
    ASSERT_TRUE(plat::deleteProfileKey(ini, "S", ""));
    EXPECT_TRUE(plat::profileKeys(ini, "S").isEmpty());
    EXPECT_EQ(plat::readProfileString(ini, "T", "C", ""), QStringLiteral("3"));
}

} // namespace
