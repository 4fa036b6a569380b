// The class journal, the registration form and the password prompt driven with real
// clicks and keys on the virtual clock: entering a section (busy pupil, password, the
// same pupil again, the guide's introduction once), cells that take no click, tips,
// registration with its checks and its refusal of a known pupil, passwords never stored.
#include "journal/fr_jorn.h"
#include "journal/fr_login.h"
#include "journal/fr_user.h"
#include "journal/journal_tips.h"
#include "journal/password.h"
#include "journal/writable_state.h"
#include "platform/forms/screen.h"
#include "platform/forms/vb.h"
#include "platform/runtime/trace.h"
#include "platform/text/text.h"
#include "script/progress_digits.h"
#include "shell/course.h"
#include "journal/registration.h"
#include "shell/writable_state.h"
#include "tests/journal/journal_helpers.h"
#include "tests/tools/as_owner.h"
#include "tests/tools/full_disk.h"
#include "tests/tools/modal_steps.h"
#include "journal/journal_state.h"

#include <QDir>
#include <QApplication>
#include <QDirIterator>
#include <QKeyEvent>
#include <QAbstractItemView>
#include <QLineEdit>
#include <QTest>
#include <deque>
#include <sys/stat.h>
#include <unistd.h>

using namespace journal;

KRON_FIXED_TEST_SCREEN(1024, 768);

namespace {

using journaltest::JournalTest;

const QString kBusy = QStringLiteral(
    "Кто-то уже работает под данным именем. Если нет, подождите 5 минут и попробуйте начать работу заново.");
const QString kWrong = QStringLiteral("Неправильный пароль, попробуйте ещё!");

// Types text into a box key by key, as the keyboard gives it (Cyrillic too).
void typeInto(plat::TextBox *box, const QString &text)
{
    QWidget *w = box->editor();
    w->setFocus();
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QApplication::sendEvent(w, &release);
    }
}

void click(QWidget *w) { QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center()); }

class JournalWindow : public JournalTest {
protected:
    void SetUp() override
    {
        JournalTest::SetUp();
        plat::setMessageSink(&env.answers);
        shell::writableState().ProgramFolder = env.folder(QStringLiteral("course"));
        shell::SetCourseTables();
        journal::setServices(&store);
        env.clock.onDoEvents = [this] { pump(); };
        plat::setTraceTopics(QStringLiteral("commands"));
        plat::setTraceObserver([this](plat::TraceTopic topic, const QString &text) {
            if (topic == plat::TraceTopic::Commands && text.startsWith(QLatin1String("Call ")))
                calls << text;
        });
    }
    void TearDown() override
    {
        env.clock.onDoEvents = nullptr;
        plat::setTraceObserver(nullptr);
        plat::setTraceTopics(QString());
        delete form;
        plat::destroyHost();
        journal::setServices(nullptr);
        plat::setMessageSink(nullptr);
        JournalTest::TearDown();
    }

    // While a modal window waits, the next step runs once the window it names is shown.
    void whenShown(const QString &name, std::function<void(QWidget *)> step) { modal.whenShown(name, std::move(step)); }
    void pump() { modal.pump(); }

    FR_JornForm *open()
    {
        delete form;
        plat::Screen::setMousePointer(plat::vbDefault);
        form = new FR_JornForm;
        plat::host().showHost();
        form->Load();
        QImage page(640, 480, QImage::Format_RGB32);
        page.fill(QColor(0x1e, 0x3a, 0x2f));
        form->setBackground(page);
        form->FXPhon->setVisible(true);
        form->setVisible(true);
        form->LExit->setVisible(true);
        return form;
    }
    plat::Image *cell(int row, int section)
    {
        return form->Ocenka[static_cast<size_t>(JournalCellIndex(row, section))];
    }
    void seat(const QString &id, const QString &name, int row)
    {
        addPupil(id, name);
        ASSERT_TRUE(shell::WriteCommonValue(QStringLiteral("U%1").arg(row), id));
    }
    QString protocol(const QString &id) const { return plat::fromCp1251(fileBytes(id + QStringLiteral(".log"))); }
    QStringList boxes() const { return env.answers.texts(); }

    JournalStore store;
    FR_JornForm *form = nullptr;
    testenv::ModalSteps modal;
    QStringList calls;
};

TEST_F(JournalWindow, APupilWorkingElsewhereWithinFiveMinutesCannotEnter)
{
    seat(QStringLiteral("ivan"), QStringLiteral("Иванов Иван"), 1);
    const double now = plat::runtime().secondsSinceMidnight();
    ASSERT_TRUE(
        shell::WriteUserValue(QStringLiteral("ivan"), QStringLiteral("LOG"), QString::number(now - 100, 'f', 2)));
    open();
    click(cell(1, 1));
    EXPECT_EQ(boxes(), QStringList{kBusy});
    EXPECT_EQ(form->LExit->Tag(), QString());
    EXPECT_EQ(currentUser(), QString());
    EXPECT_EQ(plat::Screen::MousePointer(), plat::vbDefault);

    env.answers.clear();
    ASSERT_TRUE(shell::WriteUserValue(QStringLiteral("ivan"), QStringLiteral("LOG"),
                                      QString::number(now - 301, 'f', 2).replace(u'.', u',')));
    click(cell(1, 1));
    EXPECT_TRUE(boxes().isEmpty());
    EXPECT_EQ(form->LExit->Tag(), QStringLiteral("Call \\R1"));
    EXPECT_EQ(currentUser(), QStringLiteral("ivan"));
    EXPECT_EQ(common(QStringLiteral("XYZ")), QStringLiteral("1"));
    EXPECT_EQ(common(QStringLiteral("RAZ1")), QStringLiteral("1"));
    EXPECT_TRUE(protocol(QStringLiteral("ivan")).contains(QStringLiteral(" Вход в раздел 1\r\r\n")));
}

// A stamp a crash left the day before, within five minutes of the same time of day, is no
// work now: the pupil enters. The entry stores today's date beside the new stamp, so the
// same stamp dated today turns a second entry away.
TEST_F(JournalWindow, AStampOfAnotherDayIsNoWorkNowAndAnEntryDatesItsOwn)
{
    seat(QStringLiteral("ivan"), QStringLiteral("Иванов Иван"), 1);
    const double now = plat::runtime().secondsSinceMidnight();
    const QString today = plat::runtime().now().date().toString(QStringLiteral("dd.MM.yyyy"));
    const QString yesterday = plat::runtime().now().date().addDays(-1).toString(QStringLiteral("dd.MM.yyyy"));
    ASSERT_TRUE(
        shell::WriteUserValue(QStringLiteral("ivan"), QStringLiteral("LOG"), QString::number(now - 100, 'f', 2)));
    ASSERT_TRUE(shell::WriteUserValue(QStringLiteral("ivan"), QStringLiteral("LOGDATE"), yesterday));
    open();
    click(cell(1, 1));
    EXPECT_TRUE(boxes().isEmpty()) << boxes().join(u'|').toStdString();
    EXPECT_EQ(currentUser(), QStringLiteral("ivan"));
    QString stored;
    shell::ReadUserIni(QStringLiteral("ivan"), QStringLiteral("LOGDATE"), stored, QString());
    EXPECT_EQ(stored, today);
    shell::ReadUserIni(QStringLiteral("ivan"), QStringLiteral("LOG"), stored, QString());
    EXPECT_NE(stored, QStringLiteral("0")) << "LOG keeps its form: the seconds of the day";
    EXPECT_GT(LogSeconds(stored), 0);
}

TEST_F(JournalWindow, TheSamePupilBackFromALectureEndsTheSectionAndEntersWithoutPasswordOrFetch)
{
    seat(QStringLiteral("ivan"), QStringLiteral("Иванов Иван"), 1);
    ASSERT_TRUE(
        shell::WriteUserValue(QStringLiteral("ivan"), QStringLiteral("PA"), HashPassword(QStringLiteral("кот"))));
    int prompts = 0;
    whenShown(QStringLiteral("FR_Login"), [&](QWidget *w) {
        ++prompts;
        auto *login = static_cast<FR_LoginForm *>(w);
        typeInto(login->txtPassword, QStringLiteral("Кот"));
        click(login->cmdOK);
    });
    open();
    click(cell(1, 1));
    ASSERT_EQ(form->LExit->Tag(), QStringLiteral("Call \\R1"));
    EXPECT_EQ(prompts, 1);

    // The journal comes back after "Call \R1" as a new window; the pupil still works.
    whenShown(QStringLiteral("FR_Login"), [&](QWidget *w) {
        ++prompts;
        static_cast<FR_LoginForm *>(w)->cmdCancel_Click();
    });
    open();
    click(cell(1, 2));
    EXPECT_EQ(form->LExit->Tag(), QStringLiteral("Call \\R2"));
    EXPECT_EQ(prompts, 1) << "no password asked again";
    EXPECT_EQ(setupRecorder.fetches, QStringList{QStringLiteral("ivan")});
    const QString log = protocol(QStringLiteral("ivan"));
    EXPECT_EQ(log.count(QStringLiteral("Вход в раздел")), 2) << log.toStdString();
    // The first section's session ends before the second one's entry (the pupil stays
    // logged in: nothing is sent).
    const qsizetype end = log.indexOf(QStringLiteral(" Конец работы\r\r\n\r\n"));
    EXPECT_GT(end, log.indexOf(QStringLiteral("Вход в раздел 1"))) << log.toStdString();
    EXPECT_LT(end, log.indexOf(QStringLiteral("Вход в раздел 2"))) << log.toStdString();
    EXPECT_EQ(log.count(QStringLiteral("Конец работы")), 1) << log.toStdString();
    EXPECT_EQ(currentUser(), QStringLiteral("ivan"));
    EXPECT_TRUE(setupRecorder.uploads.isEmpty());
}

TEST_F(JournalWindow, TheGuideIntroducesASectionOnceWhenItsScriptExists)
{
    env.writeText(QStringLiteral("course/TELVO/A3.scr"), QStringLiteral("' the guide\r\n"));
    seat(QStringLiteral("ivan"), QStringLiteral("Иванов Иван"), 1);
    open();
    click(cell(1, 3));
    EXPECT_EQ(calls, QStringList{QStringLiteral("Call \\TELVO\\A3")});
    EXPECT_EQ(pupil(QStringLiteral("ivan"), QStringLiteral("XYZ")), QStringLiteral("0010000000"));
    EXPECT_EQ(form->LExit->Tag(), QStringLiteral("Call \\R3"));

    open();
    click(cell(1, 3));
    EXPECT_EQ(calls.size(), 1) << "nothing the next time";
    // Section 2 has no script: nothing plays and its flag stays "0".
    open();
    click(cell(1, 2));
    EXPECT_EQ(calls.size(), 1);
    EXPECT_EQ(pupil(QStringLiteral("ivan"), QStringLiteral("XYZ")), QStringLiteral("0010000000"));
}

TEST_F(JournalWindow, CellsOfTheTeacherRowEmptyRowsAndAbsentSectionsTakeNoClickAndShowNoTip)
{
    shell::writableState().EditionNumber = 18; // seven sections
    shell::SetCourseTables();
    seat(QStringLiteral("ivan"), QStringLiteral("Иванов Иван"), 1);
    open();
    EXPECT_EQ(cell(0, 1)->Tag(), QStringLiteral("5")) << "the sample row";
    EXPECT_EQ(cell(0, 8)->Tag(), QString());
    for (const auto &[row, section] : {std::pair{0, 1}, {2, 1}, {1, 8}, {1, 9}}) {
        SCOPED_TRACE(row * 10 + section);
        click(cell(row, section));
        form->Ocenka_MouseMove(JournalCellIndex(row, section));
        plat::Sleep(600);
        EXPECT_EQ(form->LExit->Tag(), QString());
        EXPECT_FALSE(form->Help->Visible());
        EXPECT_TRUE(boxes().isEmpty());
        EXPECT_FALSE(QFile::exists(users + QStringLiteral("/ivan.log")));
    }
    EXPECT_EQ(cell(1, 8)->MousePointer(), plat::vbArrow) << "absent section: arrow";
    EXPECT_EQ(cell(2, 1)->MousePointer(), plat::vbDefault) << "empty row: normal";
    EXPECT_EQ(cell(1, 7)->MousePointer(), plat::vbCustom) << "enterable: the course's pointer";
}

// Each fill gives every row and cell the pointer of its state: the window's cursor follows
// a row named, emptied and left as it was, never kept from an earlier state.
TEST_F(JournalWindow, EachFillShowsTheCursorOfEveryRowsAndCellsStateNow)
{
    seat(QStringLiteral("ivan"), QStringLiteral("Иванов Иван"), 1);
    open();
    const auto cursorsFollowPointers = [&](const char *when) {
        SCOPED_TRACE(when);
        for (int r = 1; r < FR_JornForm::kRows; ++r) {
            std::vector<plat::Image *> zones{form->Uchenik[static_cast<size_t>(r)]};
            for (int n = 1; n <= 9; ++n)
                zones.push_back(cell(r, n));
            for (plat::Image *z : zones) {
                const Qt::CursorShape expected = z->MousePointer() != plat::vbCustom ? Qt::ArrowCursor
                                                 : z->MouseIcon().isNull()           ? Qt::PointingHandCursor
                                                                                     : Qt::BitmapCursor;
                ASSERT_TRUE(z->widget()->testAttribute(Qt::WA_SetCursor)) << "row " << r;
                EXPECT_EQ(z->widget()->cursor().shape(), expected) << "row " << r << ", index " << z->Index();
            }
        }
    };
    cursorsFollowPointers("opened");
    EXPECT_EQ(cell(2, 1)->MousePointer(), plat::vbDefault) << "empty row";

    seat(QStringLiteral("petr"), QStringLiteral("Петров Пётр"), 2);
    form->Refill();
    EXPECT_EQ(cell(2, 1)->MousePointer(), plat::vbCustom) << "the row named: its cells enter";
    cursorsFollowPointers("a row named");

    form->Refill();
    cursorsFollowPointers("filled again as it was");

    ASSERT_TRUE(QFile::remove(users + QStringLiteral("/petr.ini")));
    form->Refill();
    EXPECT_EQ(cell(2, 1)->MousePointer(), plat::vbDefault) << "the row emptied";
    cursorsFollowPointers("the row emptied");
}

TEST_F(JournalWindow, CellTipsNameTheSectionItsParagraphsAndItsDiscs)
{
    const struct {
        int section;
        const char *disc;
    } cases[] = {{1, "Диск 1"}, {2, "Диски 1 и 2"}, {3, "Диск 2"}, {4, "Диски 2 и 3"}, {9, "Диск 4"}};
    for (const auto &c : cases)
        EXPECT_EQ(SectionDiscText(c.section), QString::fromUtf8(c.disc)) << c.section;

    seat(QStringLiteral("ivan"), QStringLiteral("Иванов Иван"), 1);
    open();
    shell::writableState().CurrentSection = 5;
    form->Ocenka_MouseMove(JournalCellIndex(1, 2));
    EXPECT_FALSE(form->Help->Visible()) << "shown 500 ms later";
    plat::Sleep(600);
    EXPECT_TRUE(form->Help->Visible());
    EXPECT_EQ(form->Help->Caption(), QStringLiteral("1917-1927\r§12-24\rДиски 1 и 2"));
    // The pointer passing over a cell chooses nothing: the section chosen stays.
    EXPECT_EQ(shell::state().CurrentSection, 5);
    shell::writableState().OneDiscLayout = true;
    form->Ocenka_MouseMove(JournalCellIndex(1, 3));
    EXPECT_EQ(form->Help->Caption(), QStringLiteral("1928-1938\r§25-29"));
}

// Fills the registration form; Day and month by position, as a pupil picks them.
void fill(FR_UserForm *u, const QString &surname, const QString &first, const QString &second, const QString &year,
          const QString &pw1 = QString(), const QString &pw2 = QString())
{
    typeInto(u->Surname, surname);
    typeInto(u->Firstname, first);
    typeInto(u->Secondname, second);
    u->Day->setListIndex(4);
    u->Mounth->setListIndex(2);
    typeInto(u->Year, year);
    typeInto(u->Password1, pw1);
    typeInto(u->Password2, pw2);
}

TEST_F(JournalWindow, RegistrationChecksTheEntriesThenWritesThePupilWithoutItsPassword)
{
    seat(QStringLiteral("keeper"), QStringLiteral("Яков"), 1);
    const QString thisYear = QString::number(plat::runtime().now().date().year());
    QStringList focusAfterOk;
    whenShown(QStringLiteral("FR_User"), [&](QWidget *w) {
        auto *u = static_cast<FR_UserForm *>(w);
        QApplication::setActiveWindow(u);
        fill(u, QStringLiteral("Петров"), QStringLiteral("Пётр"), QString(), QStringLiteral("1899"),
             QStringLiteral("Секрет"), QStringLiteral("Секрет"));
        for (const QString &year : {QStringLiteral("1899"), thisYear, QStringLiteral("abc")}) {
            u->Year->setText(year);
            click(u->OK);
            EXPECT_TRUE(u->isVisible()) << year.toStdString();
            EXPECT_EQ(QApplication::focusWidget(), u->Year->editor()) << year.toStdString();
        }
        u->Year->setText(QStringLiteral("1900"));
        u->Password2->setText(QStringLiteral("другой"));
        click(u->OK);
        EXPECT_TRUE(u->isVisible());
        EXPECT_EQ(u->Password1->Text(), QString());
        EXPECT_EQ(u->Password2->Text(), QString());
        typeInto(u->Password1, QStringLiteral("Секрет"));
        typeInto(u->Password2, QStringLiteral("Секрет"));
        click(u->OK);
        EXPECT_FALSE(u->isVisible());
    });
    open();
    click(form->Uchenik[2]);
    EXPECT_EQ(boxes(), QStringList{QStringLiteral("Ошибка при вводе пароля. Повторите")});
    const QString id = MakePupilId(QStringLiteral("Петров Пётр"), 1, 3, 5, 1900);
    EXPECT_EQ(common(QStringLiteral("U2")), id);
    EXPECT_EQ(form->Uchenik[2]->Tag(), QStringLiteral("Петров Пётр, 1-й уровень")) << "the journal filled again";
    EXPECT_TRUE(CheckPassword(QStringLiteral("СЕКРЕТ"), pupil(id, QStringLiteral("PA"))));

    // No file under USERS holds the password, plain or scrambled as a pupil value is.
    for (const QString &pw : {QStringLiteral("Секрет"), QStringLiteral("СЕКРЕТ")}) {
        QByteArray scrambled = plat::toCp1251(pw);
        shell::ScrambleBuffer(scrambled, static_cast<int32_t>(scrambled.size()));
        int16_t n = static_cast<int16_t>(scrambled.size());
        QByteArray armoured;
        shell::ArmourEncode(scrambled, n, armoured);
        QDirIterator it(users, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            const QByteArray bytes = f.readAll();
            for (const QByteArray &needle : {plat::toCp1251(pw), pw.toUtf8(), armoured.left(n)})
                EXPECT_FALSE(bytes.contains(needle)) << f.fileName().toStdString();
        }
    }
}

TEST_F(JournalWindow, RegisteringAKnownPupilAgainIsRefusedAndChangesNoByte)
{
    seat(QStringLiteral("keeper"), QStringLiteral("Яков"), 1);
    PupilEntries e{QStringLiteral("Петров"), QStringLiteral("Пётр"), QString(), 5, 3, 2001, 1, QStringLiteral("кот")};
    QString id;
    ASSERT_EQ(RegisterPupil(e, 3, QDateTime::currentDateTime(), &id), RegistrationResult::Registered);
    const QByteArray before = fileBytes(id + QStringLiteral(".ini"));
    const QByteArray all = fileBytes(QStringLiteral("All.txt"));
    bool focused = false;
    whenShown(QStringLiteral("FR_User"), [&](QWidget *w) {
        auto *u = static_cast<FR_UserForm *>(w);
        QApplication::setActiveWindow(u);
        fill(u, QStringLiteral("Петров"), QStringLiteral("Пётр"), QString(), QStringLiteral("2001"));
        click(u->OK);
        EXPECT_TRUE(u->isVisible());
        focused = QApplication::focusWidget() == u->Surname->editor();
        click(u->Cancel);
    });
    open();
    click(form->Uchenik[2]);
    EXPECT_EQ(boxes(), QStringList{QStringLiteral("Такой ученик уже зарегистрирован.")});
    EXPECT_TRUE(focused);
    EXPECT_EQ(fileBytes(id + QStringLiteral(".ini")), before);
    EXPECT_EQ(fileBytes(QStringLiteral("All.txt")), all);
}

// A registration the disk cannot take whole, through the form: on a full disk and under a
// file-size limit that lets the pupil file through but not the common file, OK shows
// "Не удалось записать данные ученика.", the form stays open, no pupil file is left and the
// common file is byte for byte the old one.
TEST_F(JournalWindow, ARegistrationTheDiskCannotTakeSaysSoAndLeavesTheFilesAsTheyWere)
{
    for (const long sizeLimit : {-1L, 1024L}) {
        SCOPED_TRACE(sizeLimit < 0 ? "full disk" : "1 KiB file-size limit");
        const testenv::FullDiskResult run = testenv::onFullDisk(
            users,
            [&] {
                seat(QStringLiteral("keeper"), QStringLiteral("Яков"), 1);
                for (int r = 1; r <= 11; ++r) // prizes pending: a common file over 1 KiB
                    ASSERT_TRUE(shell::WriteCommonValue(QStringLiteral("PRZ%1").arg(r), QString(120, QChar(u'п'))));
            },
            [&]() -> QString {
                const QByteArray all = fileBytes(QStringLiteral("All.txt"));
                // The journal's rows lock (All.lck) comes with the journal and holds no data.
                const auto files = [&] {
                    QStringList names = QDir(users).entryList(QDir::Files);
                    names.removeAll(QStringLiteral("All.lck"));
                    return names;
                };
                const QStringList before = files();
                bool stayed = false;
                whenShown(QStringLiteral("FR_User"), [&](QWidget *w) {
                    auto *u = static_cast<FR_UserForm *>(w);
                    QApplication::setActiveWindow(u);
                    fill(u, QStringLiteral("Петров"), QStringLiteral("Пётр"), QString(), QStringLiteral("2001"));
                    click(u->OK);
                    stayed = u->isVisible();
                    click(u->Cancel);
                });
                open();
                click(form->Uchenik[2]);
                if (boxes() != QStringList{QStringLiteral("Не удалось записать данные ученика.")})
                    return QStringLiteral("boxes: ") + boxes().join(u'|');
                if (!stayed)
                    return QStringLiteral("the form closed");
                if (files() != before)
                    return QStringLiteral("files now: ") + files().join(u' ');
                if (fileBytes(QStringLiteral("All.txt")) != all)
                    return QStringLiteral("the common file changed");
                return QString();
            },
            sizeLimit);
        EXPECT_EQ(run.failure, QString()) << (run.mounted ? "full tmpfs" : "size limit");
    }
}

// Any account that can write the shared USERS folder can put something at the name of the
// journal's rows lock (USERS/All.lck): a folder with content, a pipe, a link to
// /etc/passwd, a dangling link, a file of its own that only it may read. Each used to
// block every registration for good. Now the registration of another account replaces it,
// never following it, and goes through; a link's target is left as it was. Where the name
// cannot be cleared (a sticky USERS folder keeps another account's file) the registration
// says why instead of only "Не удалось записать данные ученика.", and writes nothing.
TEST_F(JournalWindow, AnythingButALockFileAtTheRowsLockIsReplacedAndTheRegistrationGoesThrough)
{
    const QString lock = users + QStringLiteral("/All.lck");
    const QByteArray name = QFile::encodeName(lock);
    const QString nowhere = env.root() + QStringLiteral("/nowhere/All.lck");
    QFile passwd(QStringLiteral("/etc/passwd"));
    ASSERT_TRUE(passwd.open(QIODevice::ReadOnly));
    const QByteArray passwdBefore = passwd.readAll();
    const QString cannotLock = QStringLiteral("Не удалось записать данные ученика: нельзя создать файл ")
                               + plat::shownPath(lock) + QStringLiteral(". Нет прав на запись в каталог ")
                               + plat::shownPath(users) + u'.';
    struct Planting {
        const char *what;
        std::function<bool()> plant;
        mode_t usersMode;     // 01777: a sticky folder, where only a file's owner may remove it
        bool needsOtherOwner; // the thing must belong to an account other than the registering one
    };
    const Planting plantings[] = {
        {"a folder with content",
         [&] {
             return ::mkdir(name.constData(), 0777) == 0
                    && QFile(lock + QStringLiteral("/x")).open(QIODevice::WriteOnly);
         },
         0777, false},
        {"a pipe", [&] { return ::mkfifo(name.constData(), 0666) == 0; }, 0777, false},
        {"a link to /etc/passwd", [&] { return ::symlink("/etc/passwd", name.constData()) == 0; }, 0777, false},
        {"a dangling link", [&] { return ::symlink(QFile::encodeName(nowhere).constData(), name.constData()) == 0; },
         0777, false},
        {"another account's unreadable file",
         [&] {
             QFile f(lock);
             return f.open(QIODevice::WriteOnly) && f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
         },
         0777, true},
        {"another account's unreadable file in a sticky folder",
         [&] {
             QFile f(lock);
             return f.open(QIODevice::WriteOnly) && f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
         },
         01777, true},
    };
    for (const Planting &p : plantings) {
        SCOPED_TRACE(p.what);
        if (p.needsOtherOwner && ::geteuid() != 0) {
            ADD_FAILURE() << "needs root to plant a file of another account";
            continue;
        }
        QDir(users).removeRecursively();
        QDir().mkpath(users);
        seat(QStringLiteral("keeper"), QStringLiteral("Яков"), 1);
        ASSERT_TRUE(p.plant());
        const QByteArray rowsBefore = fileBytes(QStringLiteral("All.txt"));
        // The folder is shared, as the start program leaves it: everyone may write it.
        ::chmod(QFile::encodeName(users).constData(), p.usersMode);
        ::chmod(QFile::encodeName(env.root() + QStringLiteral("/work")).constData(), 0755);
        for (const QString &file : QDir(users).entryList({QStringLiteral("*.ini"), QStringLiteral("*.txt")}))
            ::chmod(QFile::encodeName(users + u'/' + file).constData(), 0666);
        const bool sticky = p.usersMode & S_ISVTX;
        const QStringList expected = sticky ? QStringList{cannotLock} : QStringList{};
        // The registration runs as another account ("nobody" when the test runs as root).
        alarm(120); // a registration that hangs on a pipe ends the test program
        const bool asExpected = testenv::asOwnerWith(env.root(), env.folder(QStringLiteral("elsewhere")), 0700,
                                                     env.root() + QStringLiteral("/elsewhere/x"), 0600, [&] {
                                                         bool closed = false;
                                                         whenShown(QStringLiteral("FR_User"), [&](QWidget *w) {
                                                             auto *u = static_cast<FR_UserForm *>(w);
                                                             QApplication::setActiveWindow(u);
                                                             fill(u, QStringLiteral("Петров"), QStringLiteral("Пётр"),
                                                                  QString(), QStringLiteral("2001"));
                                                             click(u->OK);
                                                             closed = !u->isVisible();
                                                             if (!closed)
                                                                 click(u->Cancel);
                                                         });
                                                         open();
                                                         click(form->Uchenik[2]);
                                                         return boxes() == expected && closed == !sticky;
                                                     });
        alarm(0);
        EXPECT_TRUE(asExpected) << "the registration said something else or its form stayed";
        const QString id = MakePupilId(QStringLiteral("Петров Пётр"), 1, 3, 5, 2001);
        if (sticky) {
            EXPECT_EQ(fileBytes(QStringLiteral("All.txt")), rowsBefore);
            EXPECT_FALSE(QFile::exists(shell::UserFilePath(id)));
        } else {
            EXPECT_EQ(common(QStringLiteral("U2")), id);
            struct stat info {};
            ASSERT_EQ(::lstat(name.constData(), &info), 0);
            EXPECT_TRUE(S_ISREG(info.st_mode)) << "a plain lock file stands in its place";
        }
        EXPECT_FALSE(QFileInfo::exists(nowhere)) << "a dangling link is never followed";
        ASSERT_TRUE(passwd.seek(0));
        EXPECT_EQ(passwd.readAll(), passwdBefore) << "a link is never followed";
        ::chmod(QFile::encodeName(users).constData(), 0700);
    }
}

// OK with a birthday not chosen: the form stays, no box, and the list that is missing
// takes the focus open, so that the pupil sees what to choose.
TEST_F(JournalWindow, OkWithoutABirthdayOpensTheListThatIsMissing)
{
    const struct {
        const char *what;
        int day, month;
    } cases[] = {{"no day", -1, 2}, {"no month", 4, -1}, {"neither", -1, -1}};
    seat(QStringLiteral("keeper"), QStringLiteral("Яков"), 1);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        bool opened = false, stayed = false, otherOpen = true;
        whenShown(QStringLiteral("FR_User"), [&](QWidget *w) {
            auto *u = static_cast<FR_UserForm *>(w);
            QApplication::setActiveWindow(u);
            fill(u, QStringLiteral("Петров"), QStringLiteral("Пётр"), QString(), QStringLiteral("2001"));
            u->Day->setListIndex(c.day);
            u->Mounth->setListIndex(c.month);
            click(u->OK);
            plat::ComboBox *missing = c.day < 0 ? u->Day : u->Mounth;
            plat::ComboBox *other = c.day < 0 ? u->Mounth : u->Day;
            opened = missing->view()->isVisible();
            otherOpen = other->view()->isVisible();
            stayed = u->isVisible();
            missing->hidePopup();
            click(u->Cancel);
        });
        open();
        click(form->Uchenik[2]);
        EXPECT_TRUE(opened);
        EXPECT_FALSE(otherOpen);
        EXPECT_TRUE(stayed);
        EXPECT_TRUE(boxes().isEmpty()) << boxes().join(u'|').toStdString();
        EXPECT_EQ(common(QStringLiteral("U2")), QStringLiteral("<missing>"));
    }
}

// Every write of the journal the disk cannot take, as the pupil meets it: on a full disk
// (or, where nothing can be mounted, under a file-size limit of 0 bytes) the section
// entry, a protocol line, a mark and the last work's date each say "Не удалось записать
// данные ученика." once, and the pupil file, the common file and the protocol stay byte
// for byte as they were: a protocol line that half fits is taken back.
TEST_F(JournalWindow, EveryJournalWriteTheDiskCannotTakeSaysSoAndKeepsTheFilesWhole)
{
    const QString ivan = QStringLiteral("ivan");
    const struct {
        const char *what;
        std::function<void()> step;
    } cases[] = {
        {"the section entry",
         [&] {
             open();
             click(cell(1, 1));
         }},
        {"a protocol line",
         [&] {
             setCurrentUser(ivan);
             journal::services().WriteProtocol(QStringLiteral("Просмотр хронологии"));
         }},
        {"a mark",
         [&] {
             setCurrentUser(ivan);
             script::WritePupilValue(script::ParagraphKey(5), QStringLiteral("5") + QString(35, u'0'));
         }},
        {"the last work",
         [&] {
             setCurrentUser(ivan);
             journal::services().StoreLastWork();
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const testenv::FullDiskResult run = testenv::onFullDisk(
            users,
            [&] {
                seat(ivan, QStringLiteral("Иванов Иван"), 1);
                const JournalRowsLock rows; // the rows lock file comes with the journal
                // A protocol ending 6 bytes before a page's end: a line half fits.
                env.writeFile(QStringLiteral("work/USERS/ivan.log"), QByteArray(4090, 'x'));
            },
            [&]() -> QString {
                const QStringList names = QDir(users).entryList(QDir::Files | QDir::Hidden);
                QList<QByteArray> before;
                for (const QString &name : names)
                    before << fileBytes(name);
                c.step();
                if (boxes() != QStringList{QString::fromUtf16(kPupilDataNotWritten)})
                    return QStringLiteral("boxes: ") + boxes().join(u'|');
                if (QDir(users).entryList(QDir::Files | QDir::Hidden) != names)
                    return QStringLiteral("files now: ") + QDir(users).entryList(QDir::Files | QDir::Hidden).join(u' ');
                for (int i = 0; i < names.size(); ++i)
                    if (names[i] != QLatin1String(".filler") && fileBytes(names[i]) != before[i])
                        return names[i] + QStringLiteral(" changed");
                return QString();
            });
        EXPECT_EQ(run.failure, QString()) << (run.mounted ? "full tmpfs" : "size limit");
    }
}

TEST_F(JournalWindow, AnOlderPlainPasswordIsAcceptedInCapitalsAndStoredAsAHash)
{
    seat(QStringLiteral("ivan"), QStringLiteral("Иванов Иван"), 1);
    ASSERT_TRUE(shell::WriteUserValue(QStringLiteral("ivan"), QStringLiteral("PA"), QStringLiteral("кот")));
    whenShown(QStringLiteral("FR_Login"), [&](QWidget *w) {
        auto *login = static_cast<FR_LoginForm *>(w);
        EXPECT_EQ(login->Caption(), QStringLiteral("Ввод пароля"));
        typeInto(login->txtPassword, QStringLiteral("КОТ"));
        QTest::keyClick(login->txtPassword->editor(), Qt::Key_Return);
    });
    open();
    click(cell(1, 1));
    EXPECT_EQ(form->LExit->Tag(), QStringLiteral("Call \\R1"));
    const QString stored = pupil(QStringLiteral("ivan"), QStringLiteral("PA"));
    EXPECT_TRUE(IsPasswordHash(stored));
    EXPECT_TRUE(CheckPassword(QStringLiteral("кот"), stored));
    EXPECT_FALSE(fileBytes(QStringLiteral("ivan.ini")).contains(plat::toCp1251(QStringLiteral("кот"))));
}

TEST_F(JournalWindow, WrongPasswordsAreAskedAgainUntilCancelAndNobodyIsLoggedIn)
{
    seat(QStringLiteral("ivan"), QStringLiteral("Иванов Иван"), 1);
    ASSERT_TRUE(
        shell::WriteUserValue(QStringLiteral("ivan"), QStringLiteral("PA"), HashPassword(QStringLiteral("кот"))));
    bool succeeded = true;
    whenShown(QStringLiteral("FR_Login"), [&](QWidget *w) {
        auto *login = static_cast<FR_LoginForm *>(w);
        for (const QString &typed : {QStringLiteral("пёс"), QStringLiteral("кит"), QStringLiteral("кто")}) {
            typeInto(login->txtPassword, typed);
            click(login->cmdOK);
            EXPECT_TRUE(login->isVisible());
            EXPECT_EQ(login->txtPassword->SelLength(), login->txtPassword->Text().size()) << "typed over";
            login->txtPassword->setText(QString());
        }
        click(login->cmdCancel);
        succeeded = login->LoginSucceeded;
    });
    open();
    click(cell(1, 1));
    EXPECT_FALSE(succeeded);
    ASSERT_EQ(env.answers.records().size(), 3u);
    for (const auto &r : env.answers.records()) {
        EXPECT_EQ(r.request.text, kWrong);
        EXPECT_EQ(r.request.title, QStringLiteral("Ввод пароля"));
    }
    EXPECT_EQ(currentUser(), QString());
    EXPECT_EQ(form->LExit->Tag(), QString());
    EXPECT_FALSE(QFile::exists(users + QStringLiteral("/ivan.log")));
}

// The password dialog as the pupil sees it: "Пароль:" stands on the dialog's own face, no
// white box of its own behind the word.
TEST_F(JournalWindow, ThePasswordCaptionStandsOnTheDialogsFace)
{
    seat(QStringLiteral("ivan"), QStringLiteral("Иванов Иван"), 1);
    ASSERT_TRUE(
        shell::WriteUserValue(QStringLiteral("ivan"), QStringLiteral("PA"), HashPassword(QStringLiteral("кот"))));
    QImage dialog;
    QRect caption;
    whenShown(QStringLiteral("FR_Login"), [&](QWidget *w) {
        auto *login = static_cast<FR_LoginForm *>(w);
        plat::DoEvents();
        dialog = login->grab().toImage();
        caption = login->lblLabels1->geometry();
        click(login->cmdCancel);
    });
    open();
    click(cell(1, 1));
    ASSERT_FALSE(dialog.isNull());
    QDir().mkpath(QStringLiteral(KRONAV_BINARY_DIR "/screenshots"));
    dialog.save(QStringLiteral(KRONAV_BINARY_DIR "/screenshots/login_dialog.png"));
    const QColor face = dialog.pixelColor(2, dialog.height() - 3);
    int white = 0, ink = 0;
    for (int y = caption.top(); y <= caption.bottom(); ++y)
        for (int x = caption.left(); x <= caption.right(); ++x) {
            const QColor c = dialog.pixelColor(x, y);
            white += c == QColor(Qt::white) && face != QColor(Qt::white);
            ink += qGray(c.rgb()) < 100;
        }
    EXPECT_EQ(white, 0) << "the caption stands on a white box; the face is " << face.name().toStdString();
    EXPECT_GT(ink, 30) << "no caption";
}

TEST_F(JournalWindow, TheOnScreenAlphabetTypesIntoTheLastBoxAndDeletesOnlyWhatIsThere)
{
    shell::writableState().MouseOnly = 1;
    auto *u = new FR_UserForm;
    u->Load();
    u->Show();
    QApplication::setActiveWindow(u);
    ASSERT_TRUE(u->Abc->isVisible());
    const auto press = [&](const QString &entry) {
        const QList<QListWidgetItem *> found = u->Abc->findItems(entry, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << entry.toStdString();
        u->Abc->scrollToItem(found[0]);
        const QRect r = u->Abc->visualItemRect(found[0]);
        QTest::mouseClick(u->Abc->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    };
    u->Surname->SetFocus();
    press(QStringLiteral("<"));
    EXPECT_EQ(u->Surname->Text(), QString());
    press(QStringLiteral("Ю"));
    press(QStringLiteral("Я"));
    EXPECT_EQ(u->Surname->Text(), QStringLiteral("ЮЯ"));
    press(QStringLiteral("<"));
    EXPECT_EQ(u->Surname->Text(), QStringLiteral("Ю"));
    // The year takes the alphabet's digits too.
    u->Year->SetFocus();
    press(QStringLiteral("1"));
    press(QStringLiteral("9"));
    EXPECT_EQ(u->Year->Text(), QStringLiteral("19"));
    // As a pupil sees it: the form, with the alphabet along its right edge.
    QDir().mkpath(QStringLiteral(KRONAV_BINARY_DIR "/screenshots"));
    const QImage shot = u->grab().toImage();
    EXPECT_TRUE(shot.save(QStringLiteral(KRONAV_BINARY_DIR "/screenshots/registration_alphabet.png")));
    EXPECT_EQ(shot.pixelColor(u->Abc->geometry().center()), QColor(Qt::white));
    plat::Form::Unload(u);
}

TEST_F(JournalWindow, ANamedRowOffersThePupilsInNoRowAndTheTeacherRowWaitsForThePanel)
{
    // Twelve pupils: ten rows named, row 11 free, two listed.
    for (int n = 1; n <= 12; ++n)
        addPupil(QStringLiteral("p%1").arg(n), QStringLiteral("Ученик %1").arg(n, 2, 10, QLatin1Char('0')));
    open();
    ASSERT_EQ(form->data().ListUsers.size(), 2);
    for (int r = 1; r <= 10; ++r)
        EXPECT_EQ(form->Uchenik[r]->Tag(), QStringLiteral("Ученик %1, 1-й уровень").arg(r, 2, 10, QLatin1Char('0')));
    EXPECT_EQ(form->Uchenik[11]->Tag(), QString());
    EXPECT_EQ(form->Uchenik[2]->MousePointer(), plat::vbCustom) << "named rows offer the list";
    click(form->Uchenik[2]);
    ASSERT_TRUE(form->ListUsers->isVisible());
    ASSERT_EQ(form->ListUsers->ListCount(), 3);
    EXPECT_EQ(form->ListUsers->List(0), QStringLiteral("Ученик 02, 1-й уровень")) << "the row's own entry";
    form->ListUsers->setListIndex(0);
    EXPECT_FALSE(form->ListUsers->isVisible());
    EXPECT_EQ(common(QStringLiteral("U2")), QStringLiteral("p2"));

    click(form->Uchenik[2]);
    form->ListUsers->setListIndex(2);
    EXPECT_EQ(common(QStringLiteral("U2")), QStringLiteral("p12"));
    EXPECT_EQ(form->Uchenik[2]->Tag(), QStringLiteral("Ученик 12, 1-й уровень"));

    // Row 0: the journal waits while the panel is open, then fills its rows again.
    int opened = 0;
    plat::Timer closing;
    closing.setInterval(100);
    closing.onTick = [&] {
        closing.setEnabled(false);
        journalState().TeacherPanelOpen = 0;
    };
    setTeacherPanelHook([&] {
        ++opened;
        EXPECT_FALSE(form->Uchenik[0]->isEnabled());
        closing.setEnabled(true);
    });
    const int64_t start = plat::runtime().elapsedMs();
    click(form->Uchenik[0]);
    setTeacherPanelHook(nullptr);
    EXPECT_EQ(opened, 1);
    EXPECT_GE(plat::runtime().elapsedMs() - start, 100);
    EXPECT_TRUE(form->Uchenik[0]->isEnabled());
    EXPECT_EQ(plat::Screen::MousePointer(), plat::vbDefault);
}

// A name with characters the single-byte pupil files cannot hold is refused with a message
// naming them; nothing is written until they are replaced.
TEST_F(JournalWindow, ANameWithCharactersTheFilesCannotHoldIsRefusedNamingThem)
{
    seat(QStringLiteral("keeper"), QStringLiteral("Яков"), 1);
    whenShown(QStringLiteral("FR_User"), [&](QWidget *w) {
        auto *u = static_cast<FR_UserForm *>(w);
        QApplication::setActiveWindow(u);
        fill(u, QStringLiteral("Zo"), QStringLiteral("Анна"), QString(), QStringLiteral("2001"), QStringLiteral("ab"),
             QStringLiteral("ab"));
        // Password boxes show "*" for each character, as the system does.
        EXPECT_EQ(static_cast<QLineEdit *>(u->Password1->editor())->displayText(), QStringLiteral("**"));
        u->Surname->setText(QStringLiteral("Zoë😀ë"));
        click(u->OK);
        EXPECT_TRUE(u->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), u->Surname->editor());
        EXPECT_EQ(QDir(users).entryList({QStringLiteral("*.ini")}, QDir::Files),
                  QStringList{QStringLiteral("keeper.ini")});
        u->Surname->setText(QStringLiteral("Зоя"));
        click(u->OK);
        EXPECT_FALSE(u->isVisible());
    });
    open();
    click(form->Uchenik[2]);
    EXPECT_EQ(boxes(),
              QStringList{QStringLiteral("Журнал не может сохранить эти знаки: ë😀. Замените их, пожалуйста.")});
    EXPECT_EQ(form->Uchenik[2]->Tag(), QStringLiteral("Зоя Анна, 1-й уровень"));
    EXPECT_EQ(CharactersOutsideCodePage(QStringLiteral("Ёлка? №1 — «да»")), QString())
        << "the code page's own characters";
}

// A name too long for its row is cut with "…" before the level text, which stays whole;
// the row's tooltip holds the whole caption.
TEST_F(JournalWindow, ALongNameIsCutBeforeItsLevelTextAndWholeInTheTooltip)
{
    seat(QStringLiteral("long"), QStringLiteral("ЩЕРБАТЮК-ЖМУРКИНА Ш.М"), 1);
    seat(QStringLiteral("short"), QStringLiteral("Ян"), 2);
    open();
    const QString whole = QStringLiteral("ЩЕРБАТЮК-ЖМУРКИНА Ш.М, 1-й уровень");
    EXPECT_EQ(form->Uchenik[1]->Tag(), whole);
    EXPECT_EQ(form->Uchenik[1]->toolTip(), whole);
    EXPECT_EQ(form->Uchenik[2]->toolTip(), QString()) << "a caption that fits has no tooltip";
    const QImage page = form->FXPhon->Picture();
    QDir().mkpath(QStringLiteral(KRONAV_BINARY_DIR "/screenshots"));
    page.save(QStringLiteral(KRONAV_BINARY_DIR "/screenshots/journal_long_name.png"));
    // The row's ink ends within the row: nothing is drawn past its right edge.
    const plat::Image &u = *form->Uchenik[1];
    const int x0 = int((u.Left() - form->FXPhon->Left()) / 15), y0 = int((u.Top() - form->FXPhon->Top()) / 15);
    const int right = x0 + int(u.Width() / 15);
    int inside = 0, beyond = 0;
    for (int y = y0; y < y0 + int(u.Height() / 15); ++y)
        for (int x = x0; x < std::min(page.width(), right + 60); ++x)
            if (page.valid(x, y) && qGray(page.pixel(x, y)) > 200)
                ++(x < right ? inside : beyond);
    EXPECT_GT(inside, 50);
    EXPECT_EQ(beyond, 0);
}

// A class registers one pupil after another through the journal: the first through the
// hint shown to an empty journal, the others by a click on the next free row. Every row,
// the tenth too, takes its pupil and shows the name; the eleventh registration fills the
// last free row and, as one row always stays free, the pupil who worked longest ago
// (row 1) leaves its row for the list. A twelfth takes that row the same way.
TEST_F(JournalWindow, ElevenPupilsRegisteredOneAfterAnotherEachGetARowAndShowTheirNames)
{
    const auto name = [](int n) { return QStringLiteral("Ученик%1").arg(QChar(u'А' + n)); };
    const auto caption = [&](int n) { return name(n) + QStringLiteral(" Иван, 1-й уровень"); };
    const auto registers = [&](int n) {
        whenShown(QStringLiteral("FR_User"), [&, n](QWidget *w) {
            auto *u = static_cast<FR_UserForm *>(w);
            QApplication::setActiveWindow(u);
            fill(u, name(n), QStringLiteral("Иван"), QString(), QStringLiteral("2001"));
            click(u->OK);
            EXPECT_FALSE(u->isVisible()) << n;
        });
    };
    registers(1);
    open(); // nobody registered: the hint, then the form for row 1
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_EQ(form->Uchenik[1]->Tag(), caption(1));
    for (int n = 2; n <= 11; ++n) {
        registers(n);
        click(form->Uchenik[n]);
        ASSERT_TRUE(modal.empty()) << "no registration form for row " << n;
        EXPECT_EQ(form->Uchenik[n]->Tag(), caption(n)) << "row " << n;
        for (int r = n == 11 ? 2 : 1; r <= n; ++r)
            EXPECT_EQ(form->Uchenik[r]->Tag(), caption(r)) << "row " << r << " after registration " << n;
    }
    // Ten named rows, the pupil of row 1 offered by the list of every row.
    EXPECT_EQ(form->Uchenik[1]->Tag(), QString());
    ASSERT_EQ(form->data().ListUsers.size(), 1);
    EXPECT_EQ(form->data().ListUsers[0].Caption, caption(1));

    // On the journal's picture every named row, the tenth and eleventh too, holds ink.
    const QImage page = form->FXPhon->Picture();
    QDir().mkpath(QStringLiteral(KRONAV_BINARY_DIR "/screenshots"));
    page.save(QStringLiteral(KRONAV_BINARY_DIR "/screenshots/journal_eleven_pupils.png"));
    const auto inkInRow = [&](int r) {
        const plat::Image &u = *form->Uchenik[r];
        const int x0 = int((u.Left() - form->FXPhon->Left()) / 15), y0 = int((u.Top() - form->FXPhon->Top()) / 15);
        int ink = 0;
        for (int y = y0; y < y0 + int(u.Height() / 15); ++y)
            for (int x = x0; x < x0 + int(u.Width() / 15); ++x)
                ink += page.valid(x, y) && qGray(page.pixel(x, y)) > 200;
        return ink;
    };
    EXPECT_EQ(inkInRow(1), 0);
    for (int r = 2; r <= 11; ++r)
        EXPECT_GT(inkInRow(r), 20) << "row " << r;

    // The twelfth: row 1 is the free one; it takes it, and row 2's pupil goes to the list.
    registers(12);
    click(form->Uchenik[1]);
    ASSERT_TRUE(modal.empty());
    EXPECT_EQ(form->Uchenik[1]->Tag(), caption(12));
    EXPECT_EQ(form->Uchenik[2]->Tag(), QString());
    ASSERT_EQ(form->data().ListUsers.size(), 2);
    EXPECT_EQ(form->data().ListUsers[0].Caption, caption(1));
    EXPECT_EQ(form->data().ListUsers[1].Caption, caption(2));
    EXPECT_EQ(QDir(users).entryList({QStringLiteral("*.ini")}, QDir::Files).size(), 12);
}

} // namespace

namespace {

// A picture whose every pixel differs from its neighbours: a page put back at a wrong
// place shows.
QImage noisyPage(int width, int height)
{
    QImage page(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            page.setPixel(x, y, qRgb((x * 7 + y * 3) % 256, (x * 13) % 256, (y * 11 + x) % 256));
    return page;
}

} // namespace

// The page is kept from one drawing to the next, the picture put back where ink was: after
// names shortened, lengthened and gone and marks changed, it is pixel for pixel the page a
// journal opened anew draws.
TEST_F(JournalWindow, ThePageDrawnAgainEqualsTheOneAFreshJournalDraws)
{
    seat(QStringLiteral("a"), QStringLiteral("ЩЕРБАТЮК-ЖМУРКИНА Ш.М"), 1);
    seat(QStringLiteral("b"), QStringLiteral("Борисов Борис"), 2);
    seat(QStringLiteral("c"), QStringLiteral("Ян"), 3);
    ASSERT_TRUE(shell::WriteUserValue(QStringLiteral("a"), QStringLiteral("R"), QStringLiteral("555443322")));
    ASSERT_TRUE(shell::WriteUserValue(QStringLiteral("c"), QStringLiteral("R"), QStringLiteral("5")));
    const QImage background = noisyPage(640, 480);
    const auto fresh = [&] {
        delete form;
        form = new FR_JornForm;
        plat::host().showHost();
        form->Load();
        form->setBackground(background);
        return form->FXPhon->Picture();
    };
    const QImage first = fresh();
    ASSERT_FALSE(form->Ocenka[static_cast<size_t>(JournalCellIndex(1, 1))]->Tag().isEmpty()) << "a mark is drawn";
    struct Change {
        const char *what;
        std::function<void()> make;
    };
    const Change changes[] = {
        {"a long name shortened, its marks gone",
         [&] {
             ASSERT_TRUE(shell::WriteUserValue(QStringLiteral("a"), QStringLiteral("UN"), QStringLiteral("Ли")));
             ASSERT_TRUE(shell::WriteUserValue(QStringLiteral("a"), QStringLiteral("R"), QStringLiteral("000000000")));
         }},
        {"a short name lengthened, a mark added",
         [&] {
             ASSERT_TRUE(shell::WriteUserValue(QStringLiteral("c"), QStringLiteral("UN"),
                                               QStringLiteral("Яковлева-Щербатюк Янина")));
             ASSERT_TRUE(shell::WriteUserValue(QStringLiteral("c"), QStringLiteral("R"), QStringLiteral("5000000004")));
         }},
        {"a pupil gone", [&] { ASSERT_TRUE(QFile::remove(users + QStringLiteral("/b.ini"))); }},
    };
    for (const Change &c : changes) {
        delete form;
        form = new FR_JornForm;
        plat::host().showHost();
        form->Load();
        form->setBackground(background);
        const QImage before = form->FXPhon->Picture();
        c.make();
        form->Refill();
        const QImage again = form->FXPhon->Picture();
        EXPECT_NE(again, before) << c.what << ": the change shows";
        EXPECT_EQ(again, fresh()) << c.what;
    }
    EXPECT_NE(first, fresh());
}
