/*
 * Drives the shell's settings code and compares what it leaves in shell::state() and in the
 * settings files. Most tests prepare the program state through writableState(), call one function
 * and then read the fields back. The edition comes first wherever it matters, because it picks
 * both the settings file and the course tables. Values pass through real files below env.root(),
 * so a key stored by one case is still there for the next case of the same test. Several tests
 * therefore depend on the order of their cases, or remove the file or reset the state in between.
 */
#include "platform/files/profile.h"
#include "platform/files/paths.h"
#include "platform/text/text.h"
#include "shell/course.h"
#include "shell/scramble.h"
#include "shell/settings.h"
#include "shell/writable_state.h"
#include "tests/shell/shell_helpers.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <algorithm>

using namespace shell;

namespace {

using SettingsTest = shelltest::ShellTest;

// A "#" ends the folder and starts the edition number. A leading "*" is dropped, and so is the
// separator before "#": "*C:\Course\#19" gives the folder "C:\Course" and edition 19.
TEST_F(SettingsTest, CommandLines)
{
    const QString here = QDir::currentPath();
    struct Case {
        QString line;
        int edition;
        QString folder;
        bool currentFolderMode;
    };
    // Without "#" the edition is 20 and the text is the folder, or the current folder when the
    // line is empty; a bare "#" gives edition 0. Only a capital W switches the current-folder mode
    // on: "w#19" names a folder "w".
    const Case cases[] = {
        {"#19", 19, here, false},
        {"*C:\\Course\\#19", 19, "C:\\Course", false},
        {"*/media/disc/#20", 20, "/media/disc", false},
        {"*C:\\#20", 20, "C:", false},
        {"*D:\\Мой курс", 20, "D:\\Мой курс", false},
        {"W#19", 19, here, true},
        {"w#19", 19, "w", false},
        {"", 20, here, false},
        {"#", 0, here, false},
        {"/opt/kronavia", 20, "/opt/kronavia", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        // The flag starts as the opposite of what is expected, so a parse that leaves it alone
        // fails in either direction.
        shell::writableState().CurrentFolderMode = !c.currentFolderMode;
        ParseMainCommandLine(c.line);
        EXPECT_EQ(shell::state().EditionNumber, c.edition);
        EXPECT_EQ(shell::state().ProgramFolder, c.folder);
        EXPECT_EQ(shell::state().CurrentFolderMode, c.currentFolderMode);
    }
}

// Each edition has a file of its own, so WAIT can be 5 for edition 19 and 7 for edition 20 at the
// same time.
TEST_F(SettingsTest, FileNameFollowsTheEditionAndLiesInTheWindowsFolder)
{
    shell::writableState().EditionNumber = 19;
    // IniFile gives the bare name; the folder and ".INI" come with SettingsFilePath.
    EXPECT_EQ(IniFile(), QStringLiteral("KRONAV19"));
    ASSERT_TRUE(WriteIni(QStringLiteral("WAIT"), QStringLiteral("5")));
    shell::writableState().EditionNumber = 20;
    ASSERT_TRUE(WriteIni(QStringLiteral("WAIT"), QStringLiteral("7")));
    EXPECT_TRUE(QFile::exists(env.root() + QStringLiteral("/windows/KRONAV19.INI")));
    EXPECT_EQ(SettingsFilePath(), env.root() + QStringLiteral("/windows/KRONAV20.INI"));
    // Going back to 19 after the write for 20 shows that the second write did not reach the first
    // file. A result of 7 would mean a shared file, 10 a missing key.
    shell::writableState().EditionNumber = 19;
    int16_t wait = 0;
    ReadIni(QStringLiteral("WAIT"), wait, QStringLiteral("10"));
    EXPECT_EQ(wait, 5);
    // The number is appended without padding, so edition 0 gives one digit.
    shell::writableState().EditionNumber = 0;
    EXPECT_EQ(IniFile(), QStringLiteral("KRONAV0"));
}

TEST_F(SettingsTest, ValuesReadBack)
{
    // 199 characters is the most that ReadIni returns. "Long" holds 202 and loses its "xyz";
    // "Exact" fills the limit and loses nothing.
    const QString v199 = QString(199, u'д');
    ASSERT_TRUE(WriteIni(QStringLiteral("Empty"), QString()));
    ASSERT_TRUE(WriteIni(QStringLiteral("Long"), v199 + QStringLiteral("xyz")));
    ASSERT_TRUE(WriteIni(QStringLiteral("Exact"), v199));
    ASSERT_TRUE(WriteIni(QStringLiteral("Blanks"), QStringLiteral("Times  New   Roman")));
    struct Case {
        const char *key;
        const char *fallback;
        QString expected;
    };
    // A key stored with an empty text counts as present: "Empty" reads as an empty text and not as
    // its default "1". "blanks" finds the key written as "Blanks", so case does not matter in key
    // names, and runs of blanks inside a value survive.
    const Case cases[] = {
        {"Empty", "1", QString()}, {"Missing", "Arial Cyr", QStringLiteral("Arial Cyr")}, {"Long", "", v199},
        {"Exact", "", v199},       {"blanks", "", QStringLiteral("Times  New   Roman")},
    };
    for (const Case &c : cases) {
        // The variable starts with a text no case expects, so a read that leaves it untouched
        // shows, even where the result should be empty.
        QString value = QStringLiteral("old");
        ReadIni(QString::fromLatin1(c.key), value, QString::fromLatin1(c.fallback));
        EXPECT_EQ(value, c.expected) << c.key;
    }
}

// The settings file is Windows-1251: a text with a letter outside it is stored so that it
// reads back as itself (never "jos?"), and every text it can hold is stored as before.
TEST_F(SettingsTest, EveryTextReadsBackAsItselfAndPlainOnesAreStoredAsBefore)
{
    struct Case {
        const char *name;
        QString text;
        QByteArray stored; // the line in the file
    };
    // 11 characters of path and 250 letters make 261, beyond both read limits. The "é" forces the
    // encoded form, whose bytes far outnumber the characters.
    const QString long1 = QStringLiteral("/home/josé/") + QString(250, u'к');
    // A text that fits the code page is stored as it is. Otherwise its UTF-8 bytes go between
    // "=?UTF-8?Q?" and "?=", with a blank as =20, "_" as =5F, "=" as =3D and "?" as =3F. A plain
    // text that already looks like this is encoded too, or reading would decode it into something
    // else.
    const Case cases[] = {
        {"a folder of the code page", QStringLiteral("C:\\Курс\\Ученики"),
         "VDIR=" + plat::toCp1251(QStringLiteral("C:\\Курс\\Ученики"))},
        {"a folder outside it", QStringLiteral("/home/josé/disc"), "VDIR==?UTF-8?Q?/home/jos=C3=A9/disc?="},
        {"a last letter whose bytes end in a no-break space", QStringLiteral("/tmp/voilà"),
         "VDIR==?UTF-8?Q?/tmp/voil=C3=A0?="},
        {"blanks, signs and other scripts", QStringLiteral(" a_b =? 漢字 "),
         "VDIR==?UTF-8?Q?=20a=5Fb=20=3D=3F=20=E6=BC=A2=E5=AD=97=20?="},
        {"a plain text that looks encoded", QStringLiteral("=?UTF-8?Q?x?="),
         "VDIR==?UTF-8?Q?=3D=3FUTF-8=3FQ=3Fx=3F=3D?="},
        // A line break would end the key's line: what follows would be a key of its own.
        {"line breaks and a tab", QStringLiteral("c\nXORKEY=3\r\n\tx"), "VDIR==?UTF-8?Q?c=0AXORKEY=3D3=0D=0A=09x?="},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteIni(QStringLiteral("VDIR"), c.text));
        // The raw bytes are checked as well as the value read back, since a matching pair of wrong
        // writer and reader would pass the second check alone. The "\r\n" in the search shows that
        // nothing follows the stored text on its line.
        QFile f(SettingsFilePath());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_TRUE(f.readAll().contains(c.stored + "\r\n"));
        QString value;
        ReadIni(QStringLiteral("VDIR"), value, QString());
        EXPECT_EQ(value, c.text);
        EXPECT_EQ(ReadIniUpTo(QStringLiteral("VDIR"), QString(), 200), c.text);
    }
    // Six writes of one key leave one key. An XORKEY in this list would mean that the line break
    // in the last case had split the value.
    EXPECT_EQ(plat::profileKeys(SettingsFilePath(), QStringLiteral("VemraSoft")), QStringList{QStringLiteral("VDIR")});
    // No caller writes a line break into any settings or pupil file.
    for (const QString &broken : {QStringLiteral("a\nB=1"), QStringLiteral("a\rB=1")}) {
        // The lower-level write refuses a line feed or a carriage return in the value and, below,
        // in the key. WriteIni gets such texts through because it encodes them first.
        EXPECT_FALSE(
            plat::writeProfileString(SettingsFilePath(), QStringLiteral("VemraSoft"), QStringLiteral("K"), broken));
        EXPECT_FALSE(
            plat::writeProfileString(SettingsFilePath(), QStringLiteral("VemraSoft"), broken, QStringLiteral("v")));
    }
    // The refused writes must leave no trace either, not even a shortened key "K" or "a".
    EXPECT_EQ(plat::profileKeys(SettingsFilePath(), QStringLiteral("VemraSoft")), QStringList{QStringLiteral("VDIR")});
    // The 199 characters of a read count the text, not its stored form; a read of 200
    // tells the longer one.
    ASSERT_TRUE(WriteIni(QStringLiteral("VDIR"), long1));
    QString value;
    ReadIni(QStringLiteral("VDIR"), value, QString());
    EXPECT_EQ(value, long1.left(199));
    EXPECT_EQ(ReadIniUpTo(QStringLiteral("VDIR"), QString(), 200), long1.left(200));
}

// A settings file whose VDIR someone filled with 60 MB: stored encoded it is read about as
// fast as stored plain (it once took seven times as long, all of it decoding what nobody
// keeps), and either way the reads keep the first characters of the text.
TEST_F(SettingsTest, AHugeEncodedValueCostsNoMoreThanAPlainOne)
{
    constexpr qsizetype kBytes = 60'000'000;
    // Each letter takes six bytes in the file, so the 60 MB hold about ten million of them, while
    // the reads keep 200 characters at most.
    const QByteArray letter = "=D1=8F"; // "я" in UTF-8, encoded
    QByteArray encoded = "=?UTF-8?Q?/home/";
    // Reserving once avoids repeated copying while the text grows. The 64 spare bytes take the
    // last letter, which may pass kBytes, and the closing "?=".
    encoded.reserve(kBytes + 64);
    while (encoded.size() < kBytes)
        encoded += letter;
    encoded += "?=";
    QByteArray plain = "/home/" + QByteArray(kBytes, 'a');
    // The six characters of "/home/" and 194 letters make 200, the longer of the two reads; the
    // shorter one is compared with its first 199.
    const QString expected = QStringLiteral("/home/") + QString(194, QChar(0x44F));
    // Writes the file itself rather than through WriteIni, so that the stored bytes are exactly
    // those given, and returns the time of one ReadIni and one ReadIniUpTo together.
    const auto secondsToRead = [&](const QByteArray &stored, const QString &expectedText) {
        QFile f(SettingsFilePath());
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("[VemraSoft]\r\nVDIR=" + stored + "\r\n");
        // Closing before the clock starts puts all the data into the file and keeps the writing
        // out of the measured time.
        f.close();
        QElapsedTimer clock;
        clock.start();
        QString value;
        ReadIni(QStringLiteral("VDIR"), value, QString());
        const QString longer = ReadIniUpTo(QStringLiteral("VDIR"), QString(), 200);
        const double seconds = clock.elapsed() / 1000.0;
        EXPECT_EQ(value, expectedText.left(199));
        EXPECT_EQ(longer.size(), 200);
        return seconds;
    };
    // The faster of two reads each, taken in turns: a busy machine's pause in one read does
    // not decide.
    double plainSeconds = 1e9;
    // Both start far above any real reading, so the first turn replaces them.
    double encodedSeconds = 1e9;
    for (int turn = 0; turn < 2; ++turn) {
        plainSeconds = std::min(plainSeconds, secondsToRead(plain, QString::fromLatin1(plain.left(200))));
        encodedSeconds = std::min(encodedSeconds, secondsToRead(encoded, expected));
    }
    // The fixed half second keeps small times from deciding: with a plain read of 0.1 s the
    // encoded one may take up to 0.7 s.
    EXPECT_LT(encodedSeconds, 2 * plainSeconds + 0.5) << "plain " << plainSeconds << " s";
}

// A text that is no number gives the default, and so does one that does not fit the type: 99999 is
// above 32767, the top of int16_t, and must give 0 instead of a wrapped value. A negative number
// is valid.
TEST_F(SettingsTest, NumbersTakeTheDefaultWhenTheTextIsNoNumber)
{
    ASSERT_TRUE(WriteIni(QStringLiteral("WAIT"), QStringLiteral("-3")));
    ASSERT_TRUE(WriteIni(QStringLiteral("Mouse"), QStringLiteral("yes")));
    ASSERT_TRUE(WriteIni(QStringLiteral("RolikStart"), QStringLiteral("7.5")));
    ASSERT_TRUE(WriteIni(QStringLiteral("Full"), QStringLiteral("99999")));
    // mouse and full start with values other than their defaults, so the zeros expected below must
    // have been written by the read.
    int16_t wait = 0, mouse = 5, full = 1;
    float from = 0, to = 0;
    ReadIni(QStringLiteral("WAIT"), wait, QStringLiteral("10"));
    ReadIni(QStringLiteral("Mouse"), mouse, QStringLiteral("0"));
    ReadIni(QStringLiteral("Full"), full, QStringLiteral("0"));
    ReadIni(QStringLiteral("RolikStart"), from, QStringLiteral("0"));
    // RolikStop was not stored, so the default text "24" is itself turned into the number.
    ReadIni(QStringLiteral("RolikStop"), to, QStringLiteral("24"));
    EXPECT_EQ(wait, -3);
    EXPECT_EQ(mouse, 0);
    EXPECT_EQ(full, 0);
    EXPECT_FLOAT_EQ(from, 7.5f);
    EXPECT_FLOAT_EQ(to, 24.0f);
}

TEST_F(SettingsTest, ScrambleKeyComesFromTheSettings)
{
    struct Case {
        const char *stored; // nullptr: key missing
        int key;
    };
    // The missing key has to come first, because the later cases leave an XORKEY in the file. 77
    // is taken as it stands; 0, 300 and a text that is no number all fall back to the default key.
    const Case cases[] = {{nullptr, kDefaultScrambleKey},
                          {"77", 77},
                          {"0", kDefaultScrambleKey},
                          {"300", kDefaultScrambleKey},
                          {"abc", kDefaultScrambleKey}};
    for (const Case &c : cases) {
        if (c.stored) {
            ASSERT_TRUE(WriteIni(QStringLiteral("XORKEY"), QString::fromLatin1(c.stored)));
        }
        // A different key is in place before each read, so a rejected value must bring back the
        // default and not merely leave the old key.
        shell::writableState().ScrambleKey = 1;
        ReadScrambleKey();
        EXPECT_EQ(shell::state().ScrambleKey, c.key) << (c.stored ? c.stored : "missing");
    }
}

TEST_F(SettingsTest, EditionTables)
{
    struct Case {
        int edition;
        bool oneDisc;
        int paragraph;
        int disc;
        int section;
    };
    // Neighbouring paragraphs mark the borders: in edition 19, paragraph 9 is on disc 1 in section
    // 2 and paragraph 10 on disc 2 in section 3. Past the last section the section is 0 while the
    // disc stays the last, as with 37. The one-disc layout moves paragraph 30 from disc 4 to 1 but
    // keeps section 7. Unknown editions give disc 1 and section 0.
    const Case cases[] = {
        {19, false, 9, 1, 2},  {19, false, 10, 2, 3}, {19, false, 29, 3, 6}, {19, false, 30, 4, 7},
        {19, false, 37, 4, 0}, {19, true, 30, 1, 7},  {20, false, 11, 1, 1}, {20, false, 17, 1, 2},
        {20, false, 18, 2, 2}, {20, false, 31, 3, 4}, {20, false, 41, 4, 6}, {20, false, 54, 4, 9},
        {20, false, 55, 4, 0}, {18, false, 29, 1, 5}, {18, false, 98, 2, 0}, {18, false, 48, 2, 7},
        {21, false, 0, 1, 0},  {21, false, 45, 1, 0}, {0, false, 5, 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "edition " << c.edition << " paragraph " << c.paragraph);
        // Clears the tables of the case before, which could otherwise answer for an edition that
        // has none.
        resetShellState();
        shell::writableState().EditionNumber = static_cast<int16_t>(c.edition);
        shell::writableState().OneDiscLayout = c.oneDisc;
        // The two lookups receive just a paragraph number, so the edition and the disc layout must
        // be set and the tables filled before they are asked.
        SetCourseTables();
        EXPECT_EQ(DiscOfParagraph(static_cast<int16_t>(c.paragraph)), c.disc);
        EXPECT_EQ(PartOfParagraph(static_cast<int16_t>(c.paragraph)), c.section);
    }
}

TEST_F(SettingsTest, CourseTitlesAndSectionTitles)
{
    struct Case {
        int edition;
        int section;
        QString courseTitle;
        QString sectionTitle; // "unchanged" when the section is not the edition's
    };
    const QString unchanged = QStringLiteral("unchanged");
    // Edition 20 names its sections by years, 19 and 18 by number. The cases on either side of the
    // valid range, 0 and 8 for edition 18 and 10 for edition 20, leave the title alone. An unknown
    // edition still gets the common start of the course title, with nothing after it.
    const Case cases[] = {
        {20, 1, "Кронавия. Тарвион", "1900-1916"}, {20, 9, "Кронавия. Тарвион", "1991-2000"},
        {20, 10, "Кронавия. Тарвион", unchanged},  {19, 9, "Кронавия. Мерисан", "Раздел 9"},
        {18, 7, "Кронавия. Ладорис", "Раздел 7"},  {18, 8, "Кронавия. Ладорис", unchanged},
        {18, 0, "Кронавия. Ладорис", unchanged},   {21, 1, "Кронавия. ", unchanged},
    };
    for (const Case &c : cases) {
        shell::writableState().EditionNumber = static_cast<int16_t>(c.edition);
        shell::writableState().CurrentSection = static_cast<int16_t>(c.section);
        SetCourseTitle();
        // SectionTitle reports through its argument and has no result to check, so a preset text
        // is how an untouched title is recognised.
        QString title = unchanged;
        SectionTitle(title);
        EXPECT_EQ(shell::state().CourseTitle, c.courseTitle);
        EXPECT_EQ(title, c.sectionTitle) << c.edition << "/" << c.section;
    }
}

TEST_F(SettingsTest, UnknownEditionLeavesTheTablesAtZero)
{
    shell::writableState().EditionNumber = 20;
    SetCourseTables();
    EXPECT_EQ(shell::state().FullInstallMB, 2500);
    // Entry 2 belongs to disc 4: paragraph 41 is where EditionTables finds that disc.
    EXPECT_EQ(shell::state().DiscFirstParagraph[2], 41);
    shell::writableState().EditionNumber = 19;
    SetCourseTables();
    EXPECT_EQ(shell::state().FullInstallMB, 30100);
    // The tables of edition 19 are still filled here; the zeros below are those of a fresh state,
    // which edition 21 must not change.
    resetShellState();
    shell::writableState().EditionNumber = 21;
    SetCourseTables();
    EXPECT_EQ(shell::state().ExtraDiscCount, 0);
    // An empty initialiser makes all ten entries zero, so this compares the whole table at once.
    EXPECT_EQ(shell::state().SectionStart, (std::array<int16_t, 10>{}));
}

} // namespace

TEST_F(SettingsTest, ChosenFontsAreReadBackAtTheNextStartAndMissingOnesAreTheFirstVersions)
{
    ReadCourseFonts(); // nothing stored yet
    // A fresh state supplies the expected names, so the test keeps holding when the default fonts
    // change.
    const ShellState defaults;
    EXPECT_EQ(shell::state().FontArial, defaults.FontArial);
    EXPECT_EQ(shell::state().FontTimes, defaults.FontTimes);

    // The order is Arial, sans serif, Courier, Times. Four different names make a swapped pair
    // visible.
    StoreCourseFonts(QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans"),
                     QStringLiteral("DejaVu Sans Mono"), QStringLiteral("DejaVu Serif"));
    // Throws away the names in memory, as a restart would, so that the second read has to find
    // them in the file.
    shell::resetShellState();
    ReadCourseFonts();
    const ShellState &s = shell::state();
    EXPECT_EQ(QStringList({s.FontArial, s.FontSansSerif, s.FontCourier, s.FontTimes}),
              QStringList({"DejaVu Sans", "Liberation Sans", "DejaVu Sans Mono", "DejaVu Serif"}));
}

TEST_F(SettingsTest, StartSettingsAreWrittenBackAsTheyAreTaken)
{
    struct Case {
        const char *storedFtp; // nullptr: no key
        int16_t mode;
        const char *writtenFtp;
    };
    // A missing or unknown mode becomes 1, and ReadExchangeMode also puts the corrected value into
    // the file: "2" is replaced by "1".
    const Case cases[] = {{nullptr, 1, "1"}, {"2", 1, "1"}, {"0", 0, "0"}, {"1", 1, "1"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.storedFtp ? c.storedFtp : "none");
        // The case before wrote its mode back, so without this removal no later case would start
        // from a clean file.
        QFile::remove(SettingsFilePath());
        if (c.storedFtp) {
            ASSERT_TRUE(WriteIni(QStringLiteral("FTP"), QString::fromLatin1(c.storedFtp)));
        }
        ReadExchangeMode();
        EXPECT_EQ(shell::state().ExchangeMode, c.mode);
        QString written;
        // The fallback differs from every valid mode and so tells a key that was not written from
        // one that was.
        ReadIni(QStringLiteral("FTP"), written, QStringLiteral("missing"));
        EXPECT_EQ(written, QString::fromLatin1(c.writtenFtp));
    }

    // Only the start hour is stored. The stop hour takes its default of 24, and reading the hours
    // must also write that default back.
    ASSERT_TRUE(WriteIni(QStringLiteral("RolikStart"), QStringLiteral("8.5")));
    ReadBannerHours();
    EXPECT_FLOAT_EQ(shell::state().BannerFromHour, 8.5f);
    EXPECT_FLOAT_EQ(shell::state().BannerToHour, 24.0f);
    QString stop;
    // With an empty fallback, "24" can come from the file alone.
    ReadIni(QStringLiteral("RolikStop"), stop, QString());
    EXPECT_EQ(stop, QStringLiteral("24"));
}

TEST_F(SettingsTest, LaunchesAreCountedInTheCommonFileUpTo30000)
{
    struct Case {
        const char *stored;
        int16_t after;
    };
    // An empty value counts as no launches yet. The count stops at 30000, which keeps it within
    // int16_t: 29999 goes up once more, 30000 stays.
    const Case cases[] = {{"", 1}, {"7", 8}, {"29999", 30000}, {"30000", 30000}};
    env.folder(QStringLiteral("work/USERS")); // made by the start-up
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        ASSERT_TRUE(WriteCommonValue(QStringLiteral("FIRSTLOAD"), QString::fromLatin1(c.stored)));
        ReadLaunchCount();
        // CountLaunch goes on from the count just read, so the read has to come before it.
        CountLaunch();
        EXPECT_EQ(shell::state().LaunchCount, c.after);
        // Spoils the count in memory; the second read then shows that CountLaunch stored the new
        // number and did not just raise the field.
        shell::writableState().LaunchCount = -1;
        ReadLaunchCount();
        EXPECT_EQ(shell::state().LaunchCount, c.after);
    }
}

TEST_F(SettingsTest, AStartCountsAtMostTwoSeconds)
{
    // A negative time is not taken as it is or as zero but counts as the full two seconds, like
    // one that is too long.
    const double cases[][2] = {{0.5, 0.5}, {2.0, 2.0}, {2.5, 2.0}, {-86000.0, 2.0}};
    for (const auto &c : cases) {
        SetStartupSeconds(c[0]);
        EXPECT_DOUBLE_EQ(shell::state().StartupSeconds, c[1]) << c[0];
    }
}
