#include "platform/text/text.h"
#include "tests/journal/journal_helpers.h"

#include <QDir>
#include <QRegularExpression>
#include <random>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace journal;

namespace {

using journaltest::JournalTest;

QByteArray cp(const QString &text) { return plat::toCp1251(text); }

// One finished session of exactly `size` bytes: its entry record, one filler record and
// the end record with the empty line after it.
QByteArray session(int section, qsizetype size, bool finished = true)
{
    const QByteArray head = cp(QStringLiteral("10:00:00 01.12.2026 Вход в раздел %1\r\r\n").arg(section));
    const QByteArray tail = finished ? cp(QStringLiteral("10:30:00 Конец работы\r\r\n\r\n")) : QByteArray();
    const qsizetype filler = size - head.size() - tail.size() - 12;
    return head + "10:10:00 " + QByteArray(filler, 'a') + "\r\r\n" + tail;
}

class ProtocolTest : public JournalTest {
protected:
    void SetUp() override
    {
        JournalTest::SetUp();
        setCurrentUser(QStringLiteral("ivan1051220100"));
        id = currentUser();
    }
    void writeProtocol(const QByteArray &bytes) { env.writeFile(QStringLiteral("work/USERS/") + id + ".log", bytes); }
    QByteArray protocol() const { return fileBytes(id + QStringLiteral(".log")); }

    QString id;
    JournalStore store;
};

const QString kEntry = QStringLiteral("02.12.2026 Вход в раздел 4");

TEST_F(ProtocolTest, RecordIsTimeBlankTextThenCrCrLfInWindows1251AndLogHoldsTheTime)
{
    EXPECT_EQ(store.WriteProtocolRecord(kEntry), -1);
    const QByteArray bytes = protocol();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d $"))
                    .match(QString::fromLatin1(bytes.left(9)))
                    .hasMatch())
        << bytes.constData();
    EXPECT_EQ(bytes.mid(9), cp(kEntry) + "\r\r\n");
    EXPECT_TRUE(store.ProtocolOpen());
    // LOG is a plain decimal number of seconds since midnight.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d+$")).match(pupil(id, QStringLiteral("LOG"))).hasMatch())
        << pupil(id, QStringLiteral("LOG")).toStdString();
    EXPECT_EQ(LogSeconds(QStringLiteral("51933,5")), 51933.5);
    EXPECT_EQ(LogSeconds(QStringLiteral("51933.5")), 51933.5);
    EXPECT_EQ(LogSeconds(QStringLiteral("x")), 0);
}

// The cut happens when a session opens, drops whole finished sessions from the front and
// keeps the file as it is when nothing can be dropped.
TEST_F(ProtocolTest, SizeCutWhenASessionOpens)
{
    const QByteArray newRecord = cp(kEntry) + "\r\r\n";
    QByteArray ten;
    for (int s = 1; s <= 10; ++s)
        ten += session(s, 60000);
    ASSERT_EQ(ten.size(), 600000);
    QByteArray unfinished;
    for (int s = 1; s <= 10; ++s)
        unfinished += session(s, 60000, false);
    QByteArray exact;
    for (int s = 1; s <= 10; ++s)
        exact += session(s, 50000);
    ASSERT_EQ(exact.size(), kProtocolLimit);

    struct Case {
        const char *name;
        QByteArray before;
        bool failReplace;
        QByteArray kept;
    } cases[] = {
        {"ten sessions", ten, false, ten.mid(120000)},
        {"no end record", unfinished, false, unfinished},
        {"exactly the limit", exact, false, exact},
        {"failing rewrite", ten, true, ten},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        JournalStore fresh;
        files.failReplace = c.failReplace;
        setCurrentUser(id);
        writeProtocol(c.before);
        fresh.WriteProtocolRecord(kEntry);
        const QByteArray after = protocol();
        ASSERT_EQ(after.size(), c.kept.size() + 9 + newRecord.size());
        EXPECT_TRUE(after.startsWith(c.kept));
        EXPECT_EQ(after.mid(c.kept.size() + 9), newRecord);
    }
    EXPECT_TRUE(ten.mid(120000).startsWith(cp(QStringLiteral("10:00:00 01.12.2026 Вход в раздел 3\r"))));
    // Only the opening of a session cuts: further records of the session append.
    files.failReplace = false;
    JournalStore fresh;
    writeProtocol(ten);
    fresh.WriteProtocolRecord(kEntry);
    writeProtocol(ten); // grown meanwhile
    fresh.WriteProtocolRecord(QStringLiteral("Поиск x"));
    EXPECT_TRUE(protocol().startsWith(ten));
}

// The cut made from the file's tail keeps what the cut of the whole file keeps, whenever
// a finished session ends within that tail.
TEST(ProtocolTail, TheCutFromTheTailKeepsWhatTheWholeFileCutKeeps)
{
    std::mt19937 random(7);
    int compared = 0;
    for (int round = 0; round < 300; ++round) {
        QByteArray whole;
        while (whole.size() <= kProtocolLimit + 1000)
            whole += session(round % 9 + 1, std::uniform_int_distribution<int>(200, 90000)(random), random() % 5 != 0);
        const QByteArray tail = whole.right(kProtocolLimit + kProtocolEndLength);
        QByteArray kept;
        if (CutProtocolTail(tail, whole.size(), kept)) {
            ++compared;
            EXPECT_EQ(kept, CutProtocol(whole)) << "round " << round;
        } else {
            EXPECT_GT(CutProtocol(whole).size(), kProtocolLimit) << "round " << round;
        }
    }
    EXPECT_GT(compared, 200);
}

// A protocol of 2 GiB is cut at the section entry from its tail alone: the memory the
// program holds grows by far less than the file.
TEST_F(ProtocolTest, AHugeProtocolIsCutFromItsTailWithoutReadingItWhole)
{
    const QString path = QDir(users).filePath(id + QStringLiteral(".log"));
    const QByteArray first = session(1, 60000), second = session(2, 60000);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(qint64(2) << 30)); // sparse: takes no disk
        ASSERT_TRUE(f.seek(qint64(2) << 30));
        f.write(first + second);
    }
    struct rusage before, after;
    ::getrusage(RUSAGE_SELF, &before);
    store.WriteProtocolRecord(kEntry);
    ::getrusage(RUSAGE_SELF, &after);
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 100 * 1024) << "kilobytes";
    const QByteArray bytes = protocol();
    EXPECT_TRUE(bytes.startsWith(second));
    EXPECT_EQ(bytes.mid(second.size() + 9), cp(kEntry) + "\r\r\n");
}

// Every account may write the pupils' folder: a link put at a pupil's protocol or file
// never gets a record or a key into the file it points to, and a pipe hangs nothing.
TEST_F(ProtocolTest, LinksAndPipesInTheUsersFolderAreNeverWrittenThrough)
{
    const QByteArray secret = "secret\r\n";
    const QString outside = env.writeFile(QStringLiteral("outside.txt"), secret);
    const QByteArray target = QFile::encodeName(outside);
    ASSERT_EQ(::symlink(target.constData(), QFile::encodeName(QDir(users).filePath(id + ".log")).constData()), 0);
    ASSERT_EQ(::symlink(target.constData(), QFile::encodeName(QDir(users).filePath(id + ".ini")).constData()), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(QDir(users).filePath(QStringLiteral("pipe.ini"))).constData(), 0600), 0);
    ASSERT_TRUE(shell::WriteCommonValue(QStringLiteral("U3"), QStringLiteral("pipe")));
    store.WriteProtocolRecord(kEntry); // appends a record, writes LOG
    store.EndUserSession();
    EXPECT_EQ(QFile(outside).size(), secret.size());
    QFile f(outside);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), secret);
    const JournalData data = FillJournal(1);
    EXPECT_EQ(data.Rows[3].State, RowState::Unreadable) << "a pipe is kept, never read";
    EXPECT_TRUE(data.ListUsers.isEmpty()) << "links and pipes are no pupils";
}

TEST_F(ProtocolTest, EndUserSessionEndsTheFileClearsLogAndUploadsOnce)
{
    store.WriteProtocolRecord(kEntry);
    store.EndUserSession();
    EXPECT_TRUE(protocol().endsWith(cp(QStringLiteral(" Конец работы\r\r\n\r\n"))));
    EXPECT_EQ(pupil(id, QStringLiteral("LOG")), QStringLiteral("0"));
    EXPECT_EQ(currentUser(), QString());
    EXPECT_EQ(setupRecorder.uploads, QStringList{id}); // the upload sees the pupil
    EXPECT_FALSE(store.ProtocolOpen());
}

TEST_F(ProtocolTest, NobodyWorkingWritesNothing)
{
    setCurrentUser(QString());
    EXPECT_EQ(store.WriteProtocolRecord(kEntry), 0);
    store.EndUserSession();
    store.StoreLastWork();
    EXPECT_FALSE(QFile::exists(users + QLatin1Char('/') + id + ".log"));
    EXPECT_FALSE(QFile::exists(users + QLatin1Char('/') + id + ".ini"));
    EXPECT_TRUE(QDir(users).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(setupRecorder.uploads.isEmpty());
}

TEST_F(ProtocolTest, AProtocolThatCannotBeWrittenIsSkipped)
{
    // The protocol's name is taken by a folder: nothing can be appended, work goes on.
    env.folder(QStringLiteral("work/USERS/") + id + ".log");
    EXPECT_EQ(store.WriteProtocolRecord(kEntry), -1);
    store.EndUserSession();
    EXPECT_EQ(pupil(id, QStringLiteral("LOG")), QStringLiteral("0"));
    EXPECT_EQ(setupRecorder.uploads.size(), 1);
}

TEST_F(ProtocolTest, LastWorkDateAndLevelText)
{
    const QString today = plat::runtime().now().date().toString(QStringLiteral("dd.MM.yyyy"));
    EXPECT_EQ(GetLastWorkDate(id), today);
    ASSERT_TRUE(shell::WriteUserValue(id, QStringLiteral("LW"), QStringLiteral("01.02.2025")));
    EXPECT_EQ(GetLastWorkDate(id), QStringLiteral("01.02.2025"));
    store.StoreLastWork();
    EXPECT_EQ(pupil(id, QStringLiteral("LW")), today);

    struct {
        const char *level;
        const char16_t *text;
    } levels[] = {{nullptr, u"Оля, 1-й уровень"}, {"2", u"Оля, 2-й уровень"}, {"7", u"Оля, 3-й уровень"}};
    for (const auto &l : levels) {
        if (l.level) {
            ASSERT_TRUE(shell::WriteUserValue(id, QStringLiteral("UR"), QString::fromLatin1(l.level)));
        }
        QString name = QStringLiteral("Оля");
        AppendLevelText(id, name);
        EXPECT_EQ(name, QString::fromUtf16(l.text));
    }
}

} // namespace
