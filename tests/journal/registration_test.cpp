// Registration without its window: display names, birth years, the row freed for the next
// pupil, the refusal of a pupil already registered; password hashes and older plain ones.
#include "journal/password.h"
#include "journal/registration.h"
#include "platform/files/paths.h"
#include "platform/files/profile.h"
#include "tests/journal/journal_helpers.h"
#include "tests/tools/child_processes.h"
#include "tests/tools/full_disk.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <csignal>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace journal;

namespace {

using journaltest::JournalTest;

QString letters(int n) { return QString(n, QChar(u'б')); }

TEST(RegistrationName, TheFirstFormThatFitsTwentyOneCharacters)
{
    struct Case {
        int surname, first, second;
        QString expected;
    };
    const QString s12 = letters(12), s15 = letters(15), s16 = letters(16), s18 = letters(18);
    const Case cases[] = {
        {12, 5, 9, s12 + " " + letters(5)},                          // 28 in all: surname and first name (18)
        {15, 6, 5, s15 + " б. б."},                                  // 22 without the second name: initials (21)
        {16, 6, 5, s16},                                             // initials would be 22: surname alone
        {18, 6, 0, s18 + " б."},                                     // no second name: one initial (21)
        {5, 4, 6, letters(5) + " " + letters(4) + " " + letters(6)}, // the whole name fits
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        const QString name = RegistrationDisplayName(letters(c.surname), letters(c.first), letters(c.second));
        EXPECT_EQ(name, c.expected);
        EXPECT_LE(name.size(), 21);
    }
    EXPECT_EQ(RegistrationDisplayName(QStringLiteral(" Петров "), QStringLiteral("Пётр"), QString()),
              QStringLiteral("Петров  Пётр"))
        << "the boxes are joined as typed, only the whole is trimmed";
}

TEST(RegistrationYear, From1900ToLastYear)
{
    const struct {
        const char *text;
        bool accepted;
    } cases[] = {{"1899", false}, {"1900", true}, {"2025", true},   {"2026", false},
                 {"abc", false},  {"", false},    {" 1990 ", true}, {"19x0", false}};
    for (const auto &c : cases)
        EXPECT_EQ(RegistrationYearAccepted(QString::fromLatin1(c.text), 2026), c.accepted) << c.text;
}

class RegistrationTest : public JournalTest {
protected:
    const QDateTime now{QDate(2026, 12, 15), QTime(10, 0)};
    // Rows 1..11 named, each with its last work.
    void fillRows(const QMap<int, QString> &lastWork)
    {
        for (int r = 1; r <= 11; ++r) {
            const QString id = QStringLiteral("p%1").arg(r);
            addPupil(id, QStringLiteral("Ученик %1").arg(r));
            ASSERT_TRUE(
                shell::WriteUserValue(id, QStringLiteral("LW"), lastWork.value(r, QStringLiteral("01.06.2026"))));
            ASSERT_TRUE(shell::WriteCommonValue(QStringLiteral("U%1").arg(r), id));
        }
    }
};

TEST_F(RegistrationTest, TheLastFreeRowTakenFreesTheRowOfTheOldestWork)
{
    struct Case {
        const char *name;
        QMap<int, QString> lastWork;
        int freeRow; // 0: a row stays free, nothing cleared
        int expected;
    };
    const Case cases[] = {
        {"oldest date", {{4, "01.01.2020"}, {7, "01.01.2021"}}, -1, 4},
        {"equal oldest dates: the first", {{3, "02.02.2019"}, {6, "02.02.2019"}}, -1, 3},
        {"not dates: the last one not a date or older than every date before it",
         {{2, "abc"}, {5, "01.01.2000"}, {8, "когда-то"}, {9, "01.01.1999"}, {11, "01.01.2025"}},
         -1,
         9},
        {"a free row: nothing cleared", {{4, "01.01.2020"}}, 7, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(users).removeRecursively();
        QDir().mkpath(users);
        fillRows(c.lastWork);
        if (c.freeRow > 0) {
            ASSERT_TRUE(shell::WriteCommonValue(QStringLiteral("U%1").arg(c.freeRow), QString()));
        }
        EXPECT_EQ(RegistrationRowToFree(11, now), c.expected);
    }
    // Through the registration into row 1, the last free one (the new pupil's, never a
    // candidate): the oldest work's row is cleared.
    QDir(users).removeRecursively();
    QDir().mkpath(users);
    fillRows({{4, "01.01.2020"}});
    ASSERT_TRUE(shell::WriteCommonValue(QStringLiteral("U1"), QString()));
    PupilEntries e{QStringLiteral("Новиков"), QStringLiteral("Олег"), QString(), 5, 3, 2010, 2, QString()};
    QString id;
    ASSERT_EQ(RegisterPupil(e, 1, now, &id), RegistrationResult::Registered);
    EXPECT_EQ(common(QStringLiteral("U1")), id);
    EXPECT_EQ(common(QStringLiteral("U4")), QString());
    EXPECT_EQ(pupil(QStringLiteral("p4"), QStringLiteral("UN")), QStringLiteral("Ученик 4")) << "still registered";
    EXPECT_EQ(currentUser(), QString());
}

TEST_F(RegistrationTest, KeysAsWrittenAndAnExistingPupilIsRefusedUntouched)
{
    PupilEntries e{QStringLiteral("Петров"), QStringLiteral("Пётр"), QStringLiteral("Ильич"), 7, 11, 2011, 3,
                   QStringLiteral("Кот")};
    QString id;
    ASSERT_EQ(RegisterPupil(e, 2, now, &id), RegistrationResult::Registered);
    EXPECT_EQ(id, MakePupilId(QStringLiteral("Петров Пётр Ильич"), 3, 11, 7, 2011));
    const struct {
        const char *key, *value;
    } keys[] = {{"UR", "3"},      {"UN", "Петров Пётр Ильич"},
                {"SN", "Петров"}, {"FN", "Пётр"},
                {"SEN", "Ильич"}, {"UM", "11"},
                {"UD", "07"},     {"UY", "2011"}};
    for (const auto &k : keys)
        EXPECT_EQ(pupil(id, QString::fromLatin1(k.key)), QString::fromUtf8(k.value)) << k.key;
    EXPECT_TRUE(IsPasswordHash(pupil(id, QStringLiteral("PA"))));
    EXPECT_EQ(common(QStringLiteral("U2")), id);

    const QByteArray before = fileBytes(id + QStringLiteral(".ini"));
    const QByteArray common = fileBytes(QStringLiteral("All.txt"));
    e.Password = QStringLiteral("новый");
    EXPECT_EQ(RegisterPupil(e, 5, now), RegistrationResult::AlreadyRegistered);
    EXPECT_EQ(fileBytes(id + QStringLiteral(".ini")), before);
    EXPECT_EQ(fileBytes(QStringLiteral("All.txt")), common);

    // Both passwords empty: PA stays empty (no prompt later).
    PupilEntries open{QStringLiteral("Сидоров"), QStringLiteral("Иван"), QString(), 1, 1, 2012, 1, QString()};
    ASSERT_EQ(RegisterPupil(open, 3, now, &id), RegistrationResult::Registered);
    EXPECT_EQ(pupil(id, QStringLiteral("PA")), QString());
}

// The row clicked was taken by another computer while the form was open: nothing is
// written and the caller is told so; with the journal's rows lock held by another program
// past the wait, the registration gives up and writes nothing either.
TEST_F(RegistrationTest, ARowTakenMeanwhileOrARowsLockHeldElsewhereWritesNothing)
{
    addPupil(QStringLiteral("other"), QStringLiteral("Другой Ученик"));
    ASSERT_TRUE(shell::WriteCommonValue(QStringLiteral("U2"), QStringLiteral("other")));
    const QByteArray rowsBefore = fileBytes(QStringLiteral("All.txt"));
    PupilEntries e{QStringLiteral("Петров"), QStringLiteral("Пётр"), QString(), 7, 11, 2011, 1, QString()};
    QString id;
    EXPECT_EQ(RegisterPupil(e, 2, now, &id), RegistrationResult::RowTaken);
    EXPECT_FALSE(QFile::exists(shell::UserFilePath(id)));
    EXPECT_EQ(fileBytes(QStringLiteral("All.txt")), rowsBefore);

    int held[2];
    ASSERT_EQ(pipe(held), 0);
    const pid_t holder = fork();
    if (holder == 0) {
        const JournalRowsLock rows;
        (void)!write(held[1], rows.held() ? "1" : "0", 1);
        pause();
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(held[0], &c, 1), 1);
    EXPECT_EQ(c, '1');
    QString why;
    EXPECT_EQ(RegisterPupil(e, 3, now, &id, &why), RegistrationResult::RowsNotLocked);
    EXPECT_EQ(why, QStringLiteral("Журнал класса занят другой программой (файл ")
                       + plat::shownPath(users + QStringLiteral("/All.lck"))
                       + QStringLiteral("). Повторите регистрацию немного позже."));
    EXPECT_FALSE(QFile::exists(shell::UserFilePath(id)));
    EXPECT_EQ(fileBytes(QStringLiteral("All.txt")), rowsBefore);
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    EXPECT_EQ(RegisterPupil(e, 3, now, &id), RegistrationResult::Registered) << "the lock went with its holder";
    EXPECT_EQ(common(QStringLiteral("U3")), id);
}

// One computer registers pupils into the rows clicked (11, 10, ... 4) while another fills
// its journal again and again: the fill never seats a pupil whose registration is under
// way elsewhere, so each pupil ends in the row that was clicked and in no other. The other
// computer draws its journal between fills, as a journal screen does: fills back to back
// with nothing between would hold the rows lock nearly all the time, and on a busy machine
// a registration then waits in vain and is told to try again later.
TEST_F(RegistrationTest, AFillOnAnotherComputerNeverMovesAPupilBeingRegistered)
{
    const QString done = env.root() + QStringLiteral("/registered");
    ASSERT_TRUE(testenv::inChildProcesses(2, [&](int program) {
        if (program == 1) {
            while (!QFile::exists(done)) {
                FillJournal(1);
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            return true;
        }
        bool ok = true;
        for (int n = 0; n < 8; ++n) {
            const PupilEntries e{QStringLiteral("Ученик%1").arg(QChar(u'А' + n)),
                                 QStringLiteral("Иван"),
                                 QString(),
                                 1,
                                 1,
                                 2010,
                                 1,
                                 QString()};
            ok = RegisterPupil(e, 11 - n, now) == RegistrationResult::Registered && ok;
        }
        QFile(done).open(QIODevice::WriteOnly);
        return ok;
    }));
    plat::forgetProfileFiles();
    FillJournal(1);
    for (int n = 0; n < 8; ++n) {
        const QString id = MakePupilId(QStringLiteral("Ученик%1 Иван").arg(QChar(u'А' + n)), 1, 1, 1, 2010);
        for (int r = 1; r <= 11; ++r)
            EXPECT_EQ(common(QStringLiteral("U%1").arg(r)) == id, r == 11 - n) << n << " in row " << r;
    }
}

// A registration that the disk cannot take whole is none: on a full disk, and under a
// file-size limit that lets the small pupil file through but not the larger common file
// (the pupil once kept a file without a row, and nobody was told), the new pupil's file
// goes again, the common file and another pupil's file stay byte for byte, and the result
// is Failed, which the form shows as "Не удалось записать данные ученика.".
TEST_F(RegistrationTest, ARegistrationTheDiskCannotTakeWholeLeavesNoTrace)
{
    const struct {
        const char *name;
        long sizeLimit; // -1: a full file system
    } cases[] = {{"full disk", -1}, {"1 KiB file-size limit", 1024}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const testenv::FullDiskResult run = testenv::onFullDisk(
            users,
            [&] {
                addPupil(QStringLiteral("p1"), QStringLiteral("Ученик 1"));
                ASSERT_TRUE(shell::WriteCommonValue(QStringLiteral("U1"), QStringLiteral("p1")));
                for (int r = 1; r <= 11; ++r) // prizes pending: a common file over 1 KiB
                    ASSERT_TRUE(shell::WriteCommonValue(QStringLiteral("PRZ%1").arg(r), QString(120, QChar(u'п'))));
            },
            [&]() -> QString {
                const QByteArray common = fileBytes(QStringLiteral("All.txt"));
                const QByteArray other = fileBytes(QStringLiteral("p1.ini"));
                if (common.size() <= 1024)
                    return QStringLiteral("the common file holds only %1 bytes").arg(common.size());
                const PupilEntries e{
                    QStringLiteral("Новиков"), QStringLiteral("Олег"), QString(), 5, 3, 2010, 2, QString()};
                QString id;
                const RegistrationResult result = RegisterPupil(e, 2, now, &id);
                if (result != RegistrationResult::Failed)
                    return QStringLiteral("result %1").arg(int(result));
                if (QFile::exists(users + u'/' + id + QStringLiteral(".ini")))
                    return QStringLiteral("the new pupil's file stayed");
                if (fileBytes(QStringLiteral("All.txt")) != common)
                    return QStringLiteral("the common file changed");
                if (fileBytes(QStringLiteral("p1.ini")) != other)
                    return QStringLiteral("another pupil's file changed");
                if (!currentUser().isEmpty())
                    return QStringLiteral("CurrentUser ") + currentUser();
                return QString();
            },
            c.sizeLimit);
        EXPECT_EQ(run.failure, QString()) << (run.mounted ? "full tmpfs" : "size limit");
    }
}

TEST(Password, HashesIgnoreCaseAndOlderPlainValuesCompareUpperCased)
{
    const QString hash = HashPassword(QStringLiteral("кот"));
    EXPECT_TRUE(IsPasswordHash(hash));
    EXPECT_LT(hash.size(), 147);
    EXPECT_NE(hash, HashPassword(QStringLiteral("кот"))) << "salted";
    const struct {
        const char *typed, *stored;
        bool right;
    } cases[] = {
        {"КОТ", "кот", true}, {"кОт", "КОТ", true},   {"кот", "кит", false}, {"ёж", "ЁЖ", true},
        {"Abc", "aBC", true}, {"кот ", "кот", false}, {"", "кот", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(CheckPassword(QString::fromUtf8(c.typed), QString::fromUtf8(c.stored)), c.right);
        EXPECT_EQ(CheckPassword(QString::fromUtf8(c.typed), HashPassword(QString::fromUtf8(c.stored))), c.right);
    }
    EXPECT_EQ(HashPassword(QString()), QString());
}

// An older plain password that merely begins like a hash is still a plain password: only
// the whole form of a hash counts as one.
TEST(Password, APlainPasswordBeginningLikeAHashCanBeTyped)
{
    const QString hash = HashPassword(QStringLiteral("кот"));
    for (const QString &plain : {QStringLiteral("$argon2id$"), QStringLiteral("$argon2id$кот"),
                                 QString(hash).replace(QStringLiteral("$v=19$"), QStringLiteral("$v=19x$"))}) {
        EXPECT_FALSE(IsPasswordHash(plain)) << plain.toStdString();
        EXPECT_TRUE(CheckPassword(plain, plain)) << plain.toStdString();
    }
    EXPECT_TRUE(IsPasswordHash(hash));
}

// Two programs on one work folder register five pupils each at the same time, each into
// the first free row its journal shows (and, told that the other took that row meanwhile,
// into the next one the journal then shows): all ten pupils keep their files and, once
// the journal fills again, ten rows are named.
TEST_F(RegistrationTest, TwoProgramsRegisteringFivePupilsEachGiveTenRows)
{
    ASSERT_TRUE(testenv::inChildProcesses(2, [&](int program) {
        for (int n = 0; n < 5; ++n) {
            const PupilEntries e{QStringLiteral("Ученик%1").arg(QChar(u'А' + 5 * program + n)),
                                 QStringLiteral("Иван"),
                                 QString(),
                                 1,
                                 1,
                                 2010,
                                 1,
                                 QString()};
            RegistrationResult result = RegistrationResult::RowTaken;
            for (int attempt = 0; attempt < 11 && result == RegistrationResult::RowTaken; ++attempt) {
                const JournalData data = FillJournal(1);
                int row = 1;
                while (row <= 11 && !data.Rows[row].Id.isEmpty())
                    ++row;
                if (row > 11)
                    return false;
                result = RegisterPupil(e, row, now);
            }
            if (result != RegistrationResult::Registered)
                return false;
        }
        return true;
    }));
    plat::forgetProfileFiles();
    const JournalData data = FillJournal(1);
    QStringList named;
    for (int r = 1; r <= 11; ++r)
        if (!data.Rows[r].Caption.isEmpty())
            named << data.Rows[r].Caption;
    EXPECT_EQ(named.size(), 10) << named.join(u'|').toStdString();
    EXPECT_TRUE(data.ListUsers.isEmpty());
    EXPECT_EQ(QDir(users).entryList({QStringLiteral("*.ini")}, QDir::Files).size(), 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(named.contains(QStringLiteral("Ученик%1 Иван, 1-й уровень").arg(QChar(u'А' + i)))) << i;
}

} // namespace
