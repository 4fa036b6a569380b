#include "platform/files/paths.h"
#include "platform/files/profile.h"
#include "platform/runtime/messages.h"
#include "platform/text/text.h"
#include "script/progress_digits.h"
#include "shell/writable_state.h"
#include "tests/journal/journal_helpers.h"

#include <QFile>
#include <functional>

using namespace journal;

namespace {

using journaltest::JournalTest;

class FillJournalTest : public JournalTest {
protected:
    void SetUp() override
    {
        JournalTest::SetUp();
        plat::setMessageSink(&env.answers);
    }
    void TearDown() override
    {
        plat::setMessageSink(nullptr);
        JournalTest::TearDown();
    }
    bool exists(const QString &name) const { return QFile::exists(users + QLatin1Char('/') + name); }
    // Someone else keeps row 1 so that no registration hint comes up.
    void occupyRowOne()
    {
        addPupil(QStringLiteral("keeper"), QStringLiteral("Яков"));
        ASSERT_TRUE(shell::WriteCommonValue(QStringLiteral("U1"), QStringLiteral("keeper")));
    }
};

const QString kHint =
    QStringLiteral("Для получения доступа к материалам курса необходимо зарегистрироваться. После "
                   "регистрации следует выбрать ячейку журнала напротив своего имени (раздел курса).");

TEST_F(FillJournalTest, ARowWhosePupilHasNoNameIsFreedAndOnlyItsReadFileDeleted)
{
    occupyRowOne();
    ASSERT_TRUE(shell::WriteUserValue(QStringLiteral("nameless"), QStringLiteral("UR"), QStringLiteral("2")));
    env.writeFile(QStringLiteral("work/USERS/nameless.log"), "protocol");
    ASSERT_TRUE(shell::WriteCommonValue(QStringLiteral("U3"), QStringLiteral("nameless")));

    // The file cannot be read: row and file stay, the row ignores clicks.
    files.failReads.insert(QStringLiteral("nameless"));
    JournalData data = FillJournal();
    EXPECT_EQ(common(QStringLiteral("U3")), QStringLiteral("nameless"));
    EXPECT_TRUE(exists(QStringLiteral("nameless.ini")));
    EXPECT_EQ(data.Rows[3].State, RowState::Unreadable);
    EXPECT_EQ(data.Rows[3].Id, QStringLiteral("nameless"));

    // Read again: it holds no name, so the row is freed and the file deleted.
    files.failReads.clear();
    data = FillJournal();
    EXPECT_EQ(common(QStringLiteral("U3")), QString());
    EXPECT_FALSE(exists(QStringLiteral("nameless.ini")));
    EXPECT_TRUE(exists(QStringLiteral("nameless.log")));
    EXPECT_EQ(data.Rows[3].State, RowState::Active);
    EXPECT_EQ(data.Rows[3].Cells[0].State, CellState::EmptyRow);
    EXPECT_TRUE(env.answers.records().empty());
}

// A seated pupil's file that a teacher opened and saved in another text form keeps its
// row, its marks and every byte; one that is no text at all (UTF-16 without its mark) is
// kept too, its row taken and named as a file that cannot be read, and never deleted.
TEST_F(FillJournalTest, APupilFileSavedByATextEditorKeepsItsRowAndMarksAndIsNeverDeleted)
{
    occupyRowOne();
    struct Case {
        const char *form;
        std::function<QByteArray(const QByteArray &)> save;
        bool readable;
    };
    const Case cases[] = {
        {"UTF-16 LE", [](const QByteArray &b) { return testenv::savedAsUnicode(plat::fromCp1251(b), true); }, true},
        {"UTF-16 BE", [](const QByteArray &b) { return testenv::savedAsUnicode(plat::fromCp1251(b), false); }, true},
        {"UTF-8", [](const QByteArray &b) { return "\xEF\xBB\xBF" + plat::fromCp1251(b).toUtf8(); }, true},
        {"UTF-16 without its mark",
         [](const QByteArray &b) { return testenv::savedAsUnicode(plat::fromCp1251(b), true, false); }, false},
    };
    for (const bool scrambled : {true, false}) {
        shell::writableState().ScrambledFiles = scrambled;
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.form) + (scrambled ? ", scrambled" : ", plain"));
            QFile::remove(users + QStringLiteral("/petrov.ini"));
            addPupil(QStringLiteral("petrov"), QStringLiteral("Петров Пётр"), QStringLiteral("2"));
            const int offset = script::SectionMarkOffset(1); // of UM "01"
            ASSERT_TRUE(shell::WriteUserValue(QStringLiteral("petrov"), QStringLiteral("R"),
                                              QString::number(4 + offset) + QString::number(5 + offset)));
            ASSERT_TRUE(shell::WriteCommonValue(QStringLiteral("U2"), QStringLiteral("petrov")));
            QFile f(users + QStringLiteral("/petrov.ini"));
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            const QByteArray saved = c.save(f.readAll());
            ASSERT_TRUE(f.resize(0) && f.seek(0) && f.write(saved) == saved.size());
            f.close();

            const JournalData data = FillJournal();
            EXPECT_EQ(common(QStringLiteral("U2")), QStringLiteral("petrov"));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), saved) << "the file as the editor left it";
            f.close();
            const JournalRowData &row = data.Rows[2];
            EXPECT_EQ(row.Id, QStringLiteral("petrov"));
            if (c.readable) {
                EXPECT_EQ(row.Caption, QStringLiteral("Петров Пётр, 2-й уровень"));
                EXPECT_EQ(row.Cells[0].Caption, QStringLiteral("4"));
                EXPECT_EQ(row.Cells[1].Caption, QStringLiteral("5"));
            } else {
                EXPECT_EQ(row.State, RowState::Unreadable);
                EXPECT_EQ(row.Caption, QStringLiteral("Не удалось прочитать файл petrov.ini"));
            }
            EXPECT_TRUE(env.answers.records().empty());
        }
    }
    // A mark written into the editor's file keeps the file's form and every other key.
    shell::writableState().ScrambledFiles = true;
    QFile::remove(users + QStringLiteral("/petrov.ini"));
    addPupil(QStringLiteral("petrov"), QStringLiteral("Петров Пётр"), QStringLiteral("2"));
    QFile f(users + QStringLiteral("/petrov.ini"));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const QByteArray saved = testenv::savedAsUnicode(plat::fromCp1251(f.readAll()), true);
    ASSERT_TRUE(f.resize(0) && f.seek(0) && f.write(saved) == saved.size());
    f.close();
    ASSERT_TRUE(shell::WriteUserValue(QStringLiteral("petrov"), QStringLiteral("R"),
                                      QString::number(3 + script::SectionMarkOffset(1))));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith("\xFF\xFE"));
    EXPECT_EQ(FillJournal().Rows[2].Cells[0].Caption, QStringLiteral("3"));
    EXPECT_EQ(FillJournal().Rows[2].Caption, QStringLiteral("Петров Пётр, 2-й уровень"));
}

TEST_F(FillJournalTest, AnIdThatIsNoBareFileNameFreesTheRowAndTouchesNothing)
{
    occupyRowOne();
    const QString outside = env.writeFile(QStringLiteral("work/x.ini"), "not a pupil");
    for (const QString &id :
         {QStringLiteral("..\\x"), QStringLiteral("../x"), QStringLiteral("c:x"), QStringLiteral("a\\..\\..\\x")}) {
        SCOPED_TRACE(id.toStdString());
        ASSERT_TRUE(shell::WriteCommonValue(QStringLiteral("U2"), id));
        const JournalData data = FillJournal();
        EXPECT_EQ(common(QStringLiteral("U2")), QString());
        EXPECT_TRUE(data.Rows[2].Id.isEmpty());
        QFile f(outside);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("not a pupil"));
    }
}

TEST_F(FillJournalTest, PupilsInNoRowFillRowsAlphabeticallyUpToTenNamedRows)
{
    const QStringList names = {QStringLiteral("Лида"), QStringLiteral("Борис"), QStringLiteral("Вера")};
    for (int i = 0; i < names.size(); ++i)
        addPupil(QStringLiteral("p%1").arg(i), names[i]);
    JournalData data = FillJournal();
    EXPECT_EQ(data.Rows[1].Caption, QStringLiteral("Борис, 1-й уровень"));
    EXPECT_EQ(data.Rows[2].Caption, QStringLiteral("Вера, 1-й уровень"));
    EXPECT_EQ(data.Rows[3].Caption, QStringLiteral("Лида, 1-й уровень"));
    EXPECT_EQ(common(QStringLiteral("U1")), QStringLiteral("p1"));
    EXPECT_TRUE(data.ListUsers.isEmpty());
    EXPECT_EQ(data.Rows[1].State, RowState::Passive);
    EXPECT_EQ(data.Rows[4].State, RowState::Active);
    EXPECT_FALSE(data.AskedRegistration);

    for (int i = 3; i < 12; ++i)
        addPupil(QStringLiteral("q%1").arg(i, 2, 10, QLatin1Char('0')),
                 QStringLiteral("Ученик %1").arg(i, 2, 10, QLatin1Char('0')));
    data = FillJournal();
    // Ten rows are named, row 11 stays free for a registration, two pupils are listed.
    for (int r = 4; r <= 10; ++r)
        EXPECT_EQ(data.Rows[r].Caption, QStringLiteral("Ученик %1, 1-й уровень").arg(r - 1, 2, 10, QLatin1Char('0')))
            << r;
    EXPECT_TRUE(data.Rows[11].Id.isEmpty());
    EXPECT_EQ(common(QStringLiteral("U11")), QStringLiteral("<missing>"));
    ASSERT_EQ(data.ListUsers.size(), 2);
    EXPECT_EQ(data.ListUsers[0].Caption, QStringLiteral("Ученик 10, 1-й уровень"));
    EXPECT_EQ(data.ListUsers[1].FileName, QStringLiteral("q11.ini"));
    for (int r = 1; r <= 11; ++r)
        EXPECT_EQ(data.Rows[r].State, RowState::Active) << r;
}

// A pupil whose id stands in two rows keeps the first; the second is freed for another.
TEST_F(FillJournalTest, APupilInTwoRowsKeepsTheFirstAndTheSecondIsFreed)
{
    addPupil(QStringLiteral("p1"), QStringLiteral("Борис"));
    addPupil(QStringLiteral("p2"), QStringLiteral("Вера"));
    ASSERT_TRUE(shell::WriteCommonValue(QStringLiteral("U2"), QStringLiteral("p1")));
    ASSERT_TRUE(shell::WriteCommonValue(QStringLiteral("U5"), QStringLiteral("p1")));
    const JournalData data = FillJournal();
    EXPECT_EQ(data.Rows[2].Caption, QStringLiteral("Борис, 1-й уровень"));
    EXPECT_EQ(common(QStringLiteral("U5")), QString()) << "the second row freed";
    EXPECT_EQ(data.Rows[1].Caption, QStringLiteral("Вера, 1-й уровень")) << "the free row 1 takes the pupil in no row";
    EXPECT_TRUE(data.Rows[5].Id.isEmpty());
    EXPECT_EQ(data.Rows[5].State, RowState::Active);
    EXPECT_EQ(pupil(QStringLiteral("p1"), QStringLiteral("UN")), QStringLiteral("Борис"))
        << "the pupil stays registered";
}

// Case twins ("PETROV.INI" and "petrov.ini", as a folder copied from two computers may
// hold) are two pupils with two rows; an id in another case than its only file is the
// same pupil, whose second row is freed.
TEST_F(FillJournalTest, CaseTwinsAreTwoPupilsAndAnIdInAnotherCaseIsTheSameOne)
{
    // The program finds a name whatever its case, so each twin is made alone.
    addPupil(QStringLiteral("petrov"), QStringLiteral("Петрова Анна"));
    ASSERT_TRUE(QFile::rename(users + QStringLiteral("/petrov.ini"), users + QStringLiteral("/aside")));
    plat::clearPathCache();
    addPupil(QStringLiteral("PETROV"), QStringLiteral("Петров Пётр"));
    ASSERT_TRUE(QFile::rename(users + QStringLiteral("/aside"), users + QStringLiteral("/petrov.ini")));
    plat::clearPathCache();
    addPupil(QStringLiteral("sidorov"), QStringLiteral("Сидоров Иван"));
    ASSERT_TRUE(exists(QStringLiteral("PETROV.ini")) && exists(QStringLiteral("petrov.ini")));
    const char *const rows[] = {"PETROV", "petrov", "sidorov", "Sidorov"};
    for (int r = 0; r < 4; ++r)
        ASSERT_TRUE(shell::WriteCommonValue(QStringLiteral("U%1").arg(r + 1), QString::fromLatin1(rows[r])));
    const JournalData data = FillJournal();
    EXPECT_EQ(data.Rows[1].Caption, QStringLiteral("Петров Пётр, 1-й уровень"));
    EXPECT_EQ(data.Rows[2].Caption, QStringLiteral("Петрова Анна, 1-й уровень"));
    EXPECT_EQ(data.Rows[3].Caption, QStringLiteral("Сидоров Иван, 1-й уровень"));
    EXPECT_EQ(common(QStringLiteral("U2")), QStringLiteral("petrov"));
    EXPECT_EQ(common(QStringLiteral("U4")), QString()) << "the same pupil's second row freed";
    EXPECT_TRUE(data.ListUsers.isEmpty());
    EXPECT_TRUE(exists(QStringLiteral("PETROV.ini")) && exists(QStringLiteral("petrov.ini")));
}

// A work folder of the older key 16 with nine pupils in rows 1-9 and two in no row, its
// rows written as an older version wrote them (there rows 1 and 10 were one stored entry,
// and row 10 showed row 1's pupil): rows 10 and 11 are free as in any folder, so the fill
// seats the first of the two in row 10 and keeps row 11 free, and row 1 keeps its pupil.
TEST_F(FillJournalTest, InAFolderOfTheOldKeyRowsOneAndTenAreTwoRows)
{
    shell::writableState().UsersScrambleKey = shell::kLegacyScrambleKey;
    for (int i = 1; i < 12; ++i)
        addPupil(QStringLiteral("q%1").arg(i, 2, 10, QLatin1Char('0')),
                 QStringLiteral("Ученик %1").arg(i, 2, 10, QLatin1Char('0')));
    for (int r = 1; r <= 9; ++r)
        ASSERT_TRUE(shell::WriteCommonValue(QStringLiteral("U%1").arg(r),
                                            QStringLiteral("q%1").arg(r, 2, 10, QLatin1Char('0'))));
    const JournalData data = FillJournal();
    for (int r = 1; r <= 10; ++r)
        EXPECT_EQ(data.Rows[r].Caption, QStringLiteral("Ученик %1, 1-й уровень").arg(r, 2, 10, QLatin1Char('0'))) << r;
    EXPECT_TRUE(data.Rows[11].Id.isEmpty());
    EXPECT_EQ(common(QStringLiteral("U1")), QStringLiteral("q01")) << "row 1 kept";
    EXPECT_EQ(common(QStringLiteral("U10")), QStringLiteral("q10"));
    EXPECT_EQ(plat::profileKeys(shell::CommonUserFilePath(), QStringLiteral("VemraSoft")).size(), 10)
        << "ten stored rows";
    ASSERT_EQ(data.ListUsers.size(), 1);
    EXPECT_EQ(data.ListUsers[0].FileName, QStringLiteral("q11.ini"));
}

TEST_F(FillJournalTest, MarksAreReadWithTheRowsOwnOffsetAndAbsentSectionsShowNothing)
{
    addPupil(QStringLiteral("may"), QStringLiteral("Майя"), QStringLiteral("3"), QStringLiteral("05"));
    ASSERT_TRUE(shell::WriteUserValue(QStringLiteral("may"), QStringLiteral("R"), QStringLiteral("412")));
    addPupil(QStringLiteral("odd"), QStringLiteral("Остап"), QStringLiteral("1"), QStringLiteral("zz"));
    ASSERT_TRUE(shell::WriteUserValue(QStringLiteral("odd"), QStringLiteral("R"),
                                      QStringLiteral("5x") + QString(500, QLatin1Char('9'))));
    ASSERT_TRUE(shell::WriteCommonValue(QStringLiteral("U1"), QStringLiteral("may")));
    ASSERT_TRUE(shell::WriteCommonValue(QStringLiteral("U2"), QStringLiteral("odd")));
    setMarkShift(2); // another pupil's value does not change the rows

    ASSERT_EQ(script::SectionMarkOffset(5), 1);
    JournalData data = FillJournal();
    const auto &may = data.Rows[1];
    EXPECT_EQ(may.Caption, QStringLiteral("Майя, 3-й уровень"));
    EXPECT_EQ(may.Cells[0].Caption, QStringLiteral("3"));
    EXPECT_EQ(may.Cells[1].Caption, QString());
    EXPECT_EQ(may.Cells[2].Caption, QString());
    EXPECT_EQ(may.Cells[3].State, CellState::Enterable);
    // A non-numeric UM counts 0, a non-digit mark counts 0.
    EXPECT_EQ(data.Rows[2].Cells[0].Caption, QStringLiteral("5"));
    EXPECT_EQ(data.Rows[2].Cells[1].Caption, QString());
    // A stored digit of 6 to 9 shows, as the grade sheet lists it.
    EXPECT_EQ(data.Rows[2].Cells[2].Caption, QStringLiteral("9"));
    EXPECT_EQ(JournalCellIndex(1, 1), 17);
    EXPECT_EQ(JournalCellIndex(1, 9), 9);

    // An edition with seven sections.
    shell::writableState().SectionStart[8] = -1;
    shell::writableState().SectionStart[9] = -1;
    data = FillJournal();
    for (int r = 1; r <= 2; ++r) {
        EXPECT_EQ(data.Rows[r].Cells[6].State, CellState::Enterable);
        EXPECT_EQ(data.Rows[r].Cells[7].State, CellState::AbsentSection);
        EXPECT_EQ(data.Rows[r].Cells[8].State, CellState::AbsentSection);
        EXPECT_EQ(data.Rows[r].Cells[8].Caption, QString());
    }
}

TEST_F(FillJournalTest, NobodyRegisteredAsksForARegistrationUnlessTheIdleDemoRuns)
{
    for (int demo : {0, 1, -1}) {
        SCOPED_TRACE(demo);
        env.answers.clear();
        QList<int> clicked;
        const JournalData data = FillJournal(demo, [&](int row) { clicked << row; });
        if (demo == 0) {
            ASSERT_EQ(env.answers.records().size(), 1u);
            EXPECT_EQ(env.answers.records()[0].request.text, kHint);
            EXPECT_EQ(clicked, QList<int>{1});
            EXPECT_TRUE(data.AskedRegistration);
        } else {
            EXPECT_TRUE(env.answers.records().empty());
            EXPECT_TRUE(clicked.isEmpty());
            EXPECT_FALSE(data.AskedRegistration);
        }
    }
}

TEST_F(FillJournalTest, AChosenEntryPutsItsOwnPupilIntoTheRow)
{
    for (int i = 0; i < 12; ++i)
        addPupil(QStringLiteral("k%1").arg(i, 2, 10, QLatin1Char('0')),
                 QStringLiteral("Кира %1").arg(i, 2, 10, QLatin1Char('0')));
    const JournalData data = FillJournal();
    ASSERT_EQ(data.ListUsers.size(), 2);
    const ReplacementEntry chosen = data.ListUsers[1];
    // Another computer registers pupils meanwhile; the folder lists them first.
    for (int i = 0; i < 5; ++i)
        addPupil(QStringLiteral("a%1").arg(i), QStringLiteral("Аня %1").arg(i));
    ASSERT_TRUE(PlaceReplacement(chosen, 4));
    const JournalData after = FillJournal();
    EXPECT_EQ(after.Rows[4].Caption, chosen.Caption);
    EXPECT_EQ(after.Rows[4].Id + QStringLiteral(".ini"), chosen.FileName);

    // A pupil whose file went away is not placed.
    QFile::remove(users + QStringLiteral("/a0.ini"));
    EXPECT_FALSE(PlaceReplacement(ReplacementEntry{QStringLiteral("Аня 0"), QStringLiteral("a0.ini")}, 5));
}

TEST_F(FillJournalTest, GarbageInTheCommonFileNeverCrashes)
{
    ASSERT_TRUE(shell::WriteCommonValue(QStringLiteral("U1"), QString(140, QChar(0x44f))));
    ASSERT_TRUE(shell::WriteCommonValue(QStringLiteral("U2"), QStringLiteral("*?<>|")));
    env.writeFile(QStringLiteral("work/USERS/broken.ini"), QByteArray(5000, '\xff'));
    const JournalData data = FillJournal(1);
    EXPECT_TRUE(data.Rows[1].Id.isEmpty());
    EXPECT_TRUE(data.Rows[2].Id.isEmpty());
}

} // namespace
