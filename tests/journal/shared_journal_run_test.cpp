// One work folder shared by several computers, as a classroom has it, through kronrun with
// the real journal: two programs registering pupils at the same moment, each into the
// rows it clicked, then each pupil entering section 1 and taking its test; a work folder
// of the older scrambling key, whose pupils log in and next to whom new pupils register;
// and a registration killed at its pupil file's first write.
#include "journal/journal_store.h"
#include "journal/registration.h"
#include "platform/files/profile.h"
#include "platform/text/text.h"
#include "shell/scramble.h"
#include "shell/state.h"
#include "shell/writable_state.h"
#include "tests/tools/runner/runner_client.h"
#include "tests/tools/lock_holder.h"
#include "tests/tools/testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace journal;

namespace {

class SharedJournalRun : public testenv::Test {
protected:
    void SetUp() override
    {
        // The journal loop; section 1 is a test of only a script record (mark 5).
        env.writeText(QStringLiteral("course/Main.SCR"), QStringLiteral("Start:\nJorn\nGoto Start\n"));
        env.writeText(QStringLiteral("course/R1.SCR"), QStringLiteral("Test 1\n"));
        env.writeText(QStringLiteral("course/Side.SCR"), QStringLiteral("Wait 0\n"));
        env.writeText(QStringLiteral("course/ini/check1.ini"),
                      QStringLiteral("[PARAGRAPH1]\nASKTYPE=CALL\nCALL=\\Side\n?\n"));
        course = env.folder(QStringLiteral("course"));
        screen = runner::offscreenScreen(env.root(), 640, 480);
    }

    // A work folder whose users folder holds the given pupils (id, name) in rows.
    QString workWith(const QString &name, const QMap<int, QPair<QString, QString>> &rows,
                     uint8_t key = shell::kDefaultScrambleKey)
    {
        const QString work = env.folder(name);
        env.folder(name + QStringLiteral("/USERS"));
        shell::ShellState &s = shell::writableState();
        s.WorkFolder = work;
        s.UsersScrambleKey = key;
        for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
            EXPECT_TRUE(shell::WriteUserValue(it.value().first, QStringLiteral("UN"), it.value().second));
            EXPECT_TRUE(shell::WriteUserValue(it.value().first, QStringLiteral("UM"), QStringLiteral("01")));
            if (it.key() > 0) {
                EXPECT_TRUE(shell::WriteCommonValue(QStringLiteral("U%1").arg(it.key()), it.value().first));
            }
        }
        s.UsersScrambleKey = shell::kDefaultScrambleKey;
        return work;
    }

    QStringList arguments(const QString &work, const QStringList &actions) const
    {
        const QStringList options = {QStringLiteral("--real"),  QStringLiteral("exercises,stage,reference,journal"),
                                     QStringLiteral("--set"),   QStringLiteral("HumorOff=1"),
                                     QStringLiteral("--set"),   QStringLiteral("FullInstall=1"),
                                     QStringLiteral("--limit"), QStringLiteral("200000")};
        return runner::courseRun(course, work, options, actions);
    }

    // Reads a key of a pupil's file of the work folder, files as they are now.
    static QString pupilValue(const QString &work, const QString &id, const QString &key,
                              uint8_t usersKey = shell::kDefaultScrambleKey)
    {
        plat::forgetProfileFiles();
        shell::writableState().WorkFolder = work;
        shell::writableState().UsersScrambleKey = usersKey;
        QString value;
        shell::ReadUserIni(id, key, value, QString());
        shell::writableState().UsersScrambleKey = shell::kDefaultScrambleKey;
        return value;
    }
    static QString rowValue(const QString &work, int row, uint8_t usersKey = shell::kDefaultScrambleKey)
    {
        plat::forgetProfileFiles();
        shell::writableState().WorkFolder = work;
        shell::writableState().UsersScrambleKey = usersKey;
        QString value;
        shell::ReadCommonValue(QStringLiteral("U%1").arg(row), value, QString());
        shell::writableState().UsersScrambleKey = shell::kDefaultScrambleKey;
        return value;
    }
    static QString protocol(const QString &work, const QString &id)
    {
        QFile f(work + QStringLiteral("/USERS/") + id + QStringLiteral(".log"));
        return f.open(QIODevice::ReadOnly) ? plat::fromCp1251(f.readAll()) : QString();
    }

    // The steps of one registration into an empty row, starting at `at` ms.
    static QStringList registration(int at, int row, const QString &firstName)
    {
        return {QStringLiteral("%1 click FR_Jorn.Uchenik(%2)").arg(at).arg(row),
                QStringLiteral("%1 type FR_User.Surname Ученик").arg(at + 100),
                QStringLiteral("%1 type FR_User.Firstname %2").arg(at + 101).arg(firstName),
                QStringLiteral("%1 choose FR_User.Day 0").arg(at + 102),
                QStringLiteral("%1 choose FR_User.Mounth 0").arg(at + 103),
                QStringLiteral("%1 type FR_User.Year 2010").arg(at + 104),
                QStringLiteral("%1 click FR_User.OK").arg(at + 200)};
    }
    static QString registeredId(const QString &firstName)
    {
        return MakePupilId(RegistrationDisplayName(QStringLiteral("Ученик"), firstName, QString()), 1, 1, 1, 2010);
    }
    // A click on the row's cell of section 1: the pupil enters it and takes its test.
    static QString entry(int at, int row)
    {
        return QStringLiteral("%1 click FR_Jorn.Ocenka(%2)").arg(at).arg(JournalCellIndex(row, 1));
    }

    QString course, screen;
};

const QStringList kNames = {QStringLiteral("Анна"),  QStringLiteral("Борис"), QStringLiteral("Вера"),
                            QStringLiteral("Глеб"),  QStringLiteral("Дина"),  QStringLiteral("Егор"),
                            QStringLiteral("Жанна"), QStringLiteral("Зоя")};

// Two programs on one work folder: A registers four pupils into rows 1-4 while B registers
// four into rows 5-8, then each pupil enters section 1 from the row and takes its test.
// Every pupil ends in the row that was clicked (or her program said the row was taken),
// and every test's mark (its protocol record) is in her own protocol.
TEST_F(SharedJournalRun, TwoProgramsRegisteringAtOnceKeepEachPupilInTheClickedRowAndEachMarkHerOwn)
{
    constexpr int kRounds = 20;
    int taken = 0;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        // Somebody sits in row 11 already, so neither journal asks for a registration.
        const QString work = workWith(QStringLiteral("work%1").arg(round),
                                      {{11, {QStringLiteral("seed"), QStringLiteral("Сидоров Сергей")}}});
        QProcess programs[2];
        for (int p = 0; p < 2; ++p) {
            QStringList actions;
            for (int n = 0; n < 4; ++n)
                actions << registration(1000 + 1000 * n, 1 + 4 * p + n, kNames[4 * p + n]);
            for (int n = 0; n < 4; ++n)
                actions << entry(10000 + 5000 * n, 1 + 4 * p + n);
            actions << QStringLiteral("40000 key 115");
            QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
            e.insert(QStringLiteral("QT_QPA_PLATFORM"), screen);
            programs[p].setProcessEnvironment(e);
            programs[p].setProgram(runner::runnerProgram());
            programs[p].setArguments(arguments(work, actions));
        }
        for (QProcess &p : programs)
            p.start();
        QStringList output[2];
        for (int p = 0; p < 2; ++p) {
            ASSERT_TRUE(programs[p].waitForFinished(120000)) << "program " << p << " did not end";
            output[p] = QString::fromUtf8(programs[p].readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
            EXPECT_EQ(programs[p].exitCode(), 0) << output[p].join(u'\n').toStdString();
        }
        for (int p = 0; p < 2; ++p) {
            const QString log = output[p].join(u'\n');
            const int refused = static_cast<int>(output[p].filter(QString::fromUtf16(kRowTaken)).size());
            taken += refused;
            int inRow = 0;
            for (int n = 0; n < 4; ++n) {
                const int row = 1 + 4 * p + n;
                const QString id = registeredId(kNames[4 * p + n]);
                if (rowValue(work, row) == id)
                    ++inRow;
            }
            EXPECT_EQ(inRow + refused, 4) << "program " << p << ":\n" << log.toStdString();
        }
        // Each pupil's test (its mark in the protocol) is in her own protocol, once.
        for (int i = 0; i < 8; ++i) {
            const QString id = registeredId(kNames[i]);
            const QString text = protocol(work, id);
            const bool seated = rowValue(work, 1 + i) == id;
            EXPECT_EQ(text.count(QStringLiteral("Вход в раздел 1")), seated ? 1 : 0) << kNames[i].toStdString();
            EXPECT_EQ(text.count(QStringLiteral("Конец тестирования. Оценка - 5.")), seated ? 1 : 0)
                << kNames[i].toStdString();
        }
        EXPECT_EQ(rowValue(work, 11), QStringLiteral("seed"));
        EXPECT_TRUE(protocol(work, QStringLiteral("seed")).isEmpty()) << "nobody worked as the seated pupil";
    }
    // Rows disjoint: a taken row can only come from a refill, which no longer seats anybody
    // while a registration is under way.
    EXPECT_EQ(taken, 0);
}

// A work folder of the older scrambling key 16 with nine pupils in rows 1-9, as an older
// version left it (there rows 1 and 10 were one stored entry, so row 10 showed row 1's
// pupil and a pupil clicking it got the replacement list): each of the nine logs in
// through kronrun, then two new pupils register into rows 10 and 11 from the journal's
// registration form. Both keep their rows, the second registration frees the row of one
// old pupil (one row always stays free), who stays registered, and everything is written
// with the folder's key.
TEST_F(SharedJournalRun, AFolderOfTheOlderKeyKeepsRowsTenAndElevenForTwoNewPupils)
{
    QMap<int, QPair<QString, QString>> rows;
    for (int r = 1; r <= 9; ++r)
        rows.insert(r, {QStringLiteral("old%1").arg(r), QStringLiteral("Старый %1").arg(r)});
    const QString work = workWith(QStringLiteral("old"), rows, shell::kLegacyScrambleKey);
    QStringList actions;
    for (int r = 1; r <= 9; ++r)
        actions << entry(1000 + 3000 * r, r);
    actions << registration(42000, 10, QStringLiteral("Новая"));
    actions << registration(45000, 11, QStringLiteral("Вторая"));
    actions << QStringLiteral("50000 key 115");
    const runner::RunResult run = runner::runScript(arguments(work, actions), 120000, screen);
    const std::string log = run.lines.join(u'\n').toStdString();
    EXPECT_EQ(run.exitCode, 0) << log;
    EXPECT_TRUE(run.starting(QStringLiteral("box ")).isEmpty()) << log;
    EXPECT_TRUE(run.starting(QStringLiteral("action-error")).isEmpty()) << log;
    int freed = 0;
    for (int r = 1; r <= 9; ++r) {
        const QString id = QStringLiteral("old%1").arg(r);
        EXPECT_EQ(protocol(work, id).count(QStringLiteral("Вход в раздел 1")), 1) << r;
        EXPECT_EQ(protocol(work, id).count(QStringLiteral("Конец тестирования. Оценка - 5.")), 1) << r;
        EXPECT_EQ(pupilValue(work, id, QStringLiteral("LOG"), shell::kLegacyScrambleKey), QStringLiteral("0"))
            << "the session's keys are written with the folder's key";
        EXPECT_EQ(pupilValue(work, id, QStringLiteral("UN"), shell::kLegacyScrambleKey),
                  QStringLiteral("Старый %1").arg(r));
        const QString seated = rowValue(work, r, shell::kLegacyScrambleKey);
        if (seated.isEmpty())
            ++freed;
        else
            EXPECT_EQ(seated, id) << r;
    }
    EXPECT_EQ(freed, 1) << "one row stays free after the second registration\n" << log;
    const QStringList added = {registeredId(QStringLiteral("Новая")), registeredId(QStringLiteral("Вторая"))};
    EXPECT_EQ(rowValue(work, 10, shell::kLegacyScrambleKey), added[0]) << log;
    EXPECT_EQ(rowValue(work, 11, shell::kLegacyScrambleKey), added[1]) << log;
    EXPECT_EQ(pupilValue(work, added[0], QStringLiteral("UN"), shell::kLegacyScrambleKey),
              QStringLiteral("Ученик Новая"));
    EXPECT_EQ(pupilValue(work, added[1], QStringLiteral("UN"), shell::kLegacyScrambleKey),
              QStringLiteral("Ученик Вторая"));
    EXPECT_TRUE(pupilValue(work, added[0], QStringLiteral("UN")).isEmpty())
        << "written with the folder's key, not the new one";
}

// A registration killed the moment its new pupil file takes its name (kronrun ended by
// SIGKILL there, as a program killed or a computer switched off ends it) leaves no empty
// pupil file behind (one used to stay for good), the rows as they were, and the next run
// registers the same pupil whole.
TEST_F(SharedJournalRun, ARegistrationKilledAsItsPupilFileIsMadeLeavesNoEmptyFile)
{
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    if (strace.isEmpty())
        GTEST_SKIP() << "strace is needed to stop the program at that step";
    const QString work =
        workWith(QStringLiteral("work"), {{1, {QStringLiteral("first"), QStringLiteral("Первая Анна")}}});
    const QString id = registeredId(QStringLiteral("Новая"));
    const QString pupilFile = work + QStringLiteral("/USERS/") + id + QStringLiteral(".ini");
    QStringList actions = registration(1000, 2, QStringLiteral("Новая"));
    actions << QStringLiteral("5000 key 115");
    // strace kills the program as it enters its first call that puts a file at a name: the
    // pupil file's first write (nothing before it renames or links a file), which its
    // trace must show.
    const QString calls = QStringLiteral("rename,renameat,renameat2,link,linkat");
    const QString trace = env.root() + QStringLiteral("/strace.txt");
    QProcess killed;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("QT_QPA_PLATFORM"), screen);
    // The killed run never removes its temporary tree: it goes with the test's folder.
    e.insert(QStringLiteral("TMPDIR"), env.folder(QStringLiteral("tmp")));
    killed.setProcessEnvironment(e);
    killed.setProgram(strace);
    killed.setArguments(QStringList{QStringLiteral("-f"), QStringLiteral("-qq"), QStringLiteral("-s"),
                                    QStringLiteral("4096"), QStringLiteral("-o"), trace, QStringLiteral("-e"),
                                    QStringLiteral("trace=") + calls, QStringLiteral("-e"),
                                    QStringLiteral("inject=") + calls + QStringLiteral(":signal=KILL"),
                                    QStringLiteral("--"), runner::runnerProgram()}
                        + arguments(work, actions));
    killed.start();
    ASSERT_TRUE(killed.waitForFinished(120000));
    const QString log = QString::fromUtf8(killed.readAllStandardOutput() + killed.readAllStandardError());
    if (log.contains(QStringLiteral("PTRACE")) || log.contains(QStringLiteral("ptrace")))
        GTEST_SKIP() << "strace cannot trace here: " << log.toStdString();
    ASSERT_EQ(killed.exitStatus(), QProcess::CrashExit) << "never killed:\n" << log.toStdString();
    QFile traced(trace);
    ASSERT_TRUE(traced.open(QIODevice::ReadOnly));
    const QString calledAt = QString::fromUtf8(traced.readAll()).section(u'\n', 0, 0);
    ASSERT_TRUE(calledAt.contains(u'"' + pupilFile + u'"')) << "killed elsewhere: " << calledAt.toStdString();
    EXPECT_FALSE(QFileInfo::exists(pupilFile)) << QFileInfo(pupilFile).size() << " bytes\n" << log.toStdString();
    EXPECT_EQ(rowValue(work, 1), QStringLiteral("first"));
    EXPECT_TRUE(rowValue(work, 2).isEmpty());

    const runner::RunResult next = runner::runScript(arguments(work, actions), 120000, screen);
    const std::string nextLog = next.lines.join(u'\n').toStdString();
    EXPECT_EQ(next.exitCode, 0) << nextLog;
    EXPECT_TRUE(next.starting(QStringLiteral("box ")).isEmpty()) << nextLog;
    EXPECT_EQ(rowValue(work, 2), id) << nextLog;
    EXPECT_EQ(pupilValue(work, id, QStringLiteral("UN")), QStringLiteral("Ученик Новая"));
    EXPECT_EQ(rowValue(work, 1), QStringLiteral("first"));
}

// Another program holds the lock of the common file (All.txt) for as long as it likes:
// a pupil still enters her section from the journal (the journal's own notes of the row
// and section are given up after a few seconds, and the pupil is told they were not
// written), and a registration says it could not be written; nothing freezes.
TEST_F(SharedJournalRun, ACommonFileLockedByAnotherProgramNeitherFreezesTheJournalNorLosesAPupil)
{
    const QString work =
        workWith(QStringLiteral("work"), {{1, {QStringLiteral("first"), QStringLiteral("Первая Анна")}}});
    testenv::LockHolder holder(work + QStringLiteral("/USERS/All.txt"));
    ASSERT_TRUE(holder.held());
    QStringList actions = {entry(1000, 1)};
    actions << registration(20000, 2, QStringLiteral("Вторая"));
    actions << QStringLiteral("30000 click FR_User.Cancel") << QStringLiteral("40000 key 115");
    const runner::RunResult run = runner::runScript(arguments(work, actions), 90000, screen);
    holder.release();
    const std::string log = run.lines.join(u'\n').toStdString();
    EXPECT_EQ(run.exitCode, 0) << log;
    EXPECT_EQ(protocol(work, QStringLiteral("first")).count(QStringLiteral("Конец тестирования. Оценка - 5.")), 1)
        << log;
    const QStringList boxes = run.starting(QStringLiteral("box "));
    ASSERT_EQ(boxes.size(), 2) << log; // the section entry's notes, then the registration
    for (const QString &box : boxes)
        EXPECT_TRUE(box.contains(QString::fromUtf16(kPupilDataNotWritten))) << log;
    const qsizetype firstBox = run.lines.indexOf(boxes[0]);
    EXPECT_LT(firstBox, run.find(QStringLiteral("command Call \\R1"))) << log;
    EXPECT_GT(run.find(QStringLiteral("action click FR_User.OK")), firstBox) << log;
    EXPECT_EQ(rowValue(work, 1), QStringLiteral("first"));
}

} // namespace
