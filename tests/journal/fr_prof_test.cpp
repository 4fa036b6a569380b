// The teacher panel driven with real clicks on the virtual clock: its lists (who works
// now by LOG), the protocol and its statistics in the viewer, the grade sheet of the
// selected pupils, the deletion with its question and refusals, the full installation,
// and the way in and out through the journal's teacher row, looked at on the screen.
#include "journal/fr_jorn.h"
#include "journal/fr_log.h"
#include "journal/fr_prof.h"
#include "journal/grade_sheet.h"
#include "journal/teacher_panel.h"
#include "journal/writable_state.h"
#include "lecture/idle.h"
#include "lecture/writable_state.h"
#include "platform/files/paths.h"
#include "platform/forms/screen.h"
#include "platform/text/text.h"
#include "services/reference_services.h"
#include "shell/course.h"
#include "shell/writable_state.h"
#include "tests/journal/journal_helpers.h"
#include "tests/tools/modal_steps.h"
#include "tests/tools/caption_ink.h"
#include "tests/tools/file_trees.h"
#include "journal/journal_state.h"

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QPointer>
#include <QListWidget>
#include <QScrollBar>
#include <QTest>
#include <deque>
#include <functional>
#include <unistd.h>

using namespace journal;

KRON_FIXED_TEST_SCREEN(1024, 768);

namespace {

using journaltest::JournalTest;

const QString kEmpty = QStringLiteral("Список пользователей пуст");
const QString kSelect = QStringLiteral("Сначала надо выделить одного или нескольких учеников.");
const QString kNoLog = QStringLiteral("Нет протокола. Скорее всего, данный пользоватьель еще ни разу не работал.");

void click(QWidget *w) { QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center()); }

// A click on a list's entry (with Ctrl to add it to the selection).
void clickEntry(plat::ListBox *list, int row, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    const QRect r = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, mods, r.center());
}

// A double click: the first press makes the entry current, the second opens it.
void doubleClickEntry(plat::ListBox *list, int row)
{
    const QRect r = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
}

QStringList entries(const plat::ListBox *list)
{
    QStringList texts;
    for (int i = 0; i < list->ListCount(); ++i)
        texts << list->List(i);
    return texts;
}

// Dark pixels (text) inside a widget's area of a window's picture.
int textPixels(const QImage &shot, const QWidget *window, const QWidget *area)
{
    const QRect r(area->mapTo(window, QPoint(0, 0)), area->size());
    return testink::nearPixels(shot, Qt::black, 90, r.adjusted(2, 2, -2, -2));
}

class TeacherPanel : public JournalTest {
protected:
    void SetUp() override
    {
        JournalTest::SetUp();
        shell::writableState().ProgramFolder = env.folder(QStringLiteral("course"));
        shell::writableState().CourseTitle = QStringLiteral("Кронавия. Тарвион");
        shell::SetCourseTables();
        journal::setServices(&store);
        env.clock.onDoEvents = [this] { pump(); };
    }
    void TearDown() override
    {
        env.clock.onDoEvents = nullptr;
        if (panel)
            plat::Form::Unload(panel);
        delete journal;
        plat::destroyHost();
        journal::setServices(nullptr);
        setTeacherPanelHook(nullptr);
        JournalTest::TearDown();
    }

    // While a modal window waits, the next step runs once the window it names is shown.
    void whenShown(const QString &name, std::function<void(QWidget *)> step) { modal.whenShown(name, std::move(step)); }
    void pump() { modal.pump(); }

    FR_ProfForm *open()
    {
        panel = new FR_ProfForm;
        panel->Load();
        panel->Show();
        return panel;
    }
    // A pupil whose last protocol line was written `ago` seconds before now.
    void working(const QString &id, double ago)
    {
        const double now = plat::runtime().secondsSinceMidnight();
        ASSERT_TRUE(shell::WriteUserValue(id, QStringLiteral("LOG"), QString::number(now - ago, 'f', 2)));
    }
    QString writeProtocol(const QString &id, const QByteArray &bytes)
    {
        return env.writeFile(QStringLiteral("work/USERS/") + id + QStringLiteral(".log"), bytes);
    }
    QStringList boxes() const { return env.answers.texts(); }

    JournalStore store;
    QPointer<FR_ProfForm> panel;
    FR_JornForm *journal = nullptr;
    testenv::ModalSteps modal;
};

TEST_F(TeacherPanel, WithoutPupilsTheListsAreEmptyAndEveryOperationSaysSo)
{
    open();
    EXPECT_EQ(panel->Caption(), QStringLiteral("Кронавия. Тарвион. Режим преподавателя"));
    EXPECT_EQ(panel->UserList->ListCount(), 0);
    EXPECT_EQ(panel->LogList->ListCount(), 0);
    EXPECT_EQ(panel->UL->ListCount(), 0);
    EXPECT_TRUE(reference::appMinimized());
    click(panel->AnLOg);
    click(panel->CLog);
    click(panel->LView);
    click(panel->LDelete); // nothing selected: nothing asked
    EXPECT_EQ(boxes(), (QStringList{kEmpty, kEmpty, kSelect}));
}

// A name too long for the pupils' list wraps within its entry at its blanks and shows
// whole, never beyond the list's edge and without a scroll bar; the entry's tooltip holds
// all of it too.
TEST_F(TeacherPanel, ALongNameWrapsWithinItsEntryAndShowsWhole)
{
    addPupil(QStringLiteral("long"), QStringLiteral("ЩЕРБАТЮК-ЖМУРКИНА Ш.М"), QStringLiteral("2"));
    addPupil(QStringLiteral("short"), QStringLiteral("Яковлев Ян"), QStringLiteral("1"));
    open();
    ASSERT_EQ(panel->UserList->ListCount(), 2);
    const QString whole = QStringLiteral("ЩЕРБАТЮК-ЖМУРКИНА Ш.М, 2-й уровень");
    const int at = panel->UserList->item(0)->text() == whole ? 0 : 1;
    QListWidgetItem *entry = panel->UserList->item(at);
    EXPECT_EQ(entry->text(), whole);
    EXPECT_EQ(entry->toolTip(), whole);
    const QFontMetrics metrics(panel->UserList->font());
    ASSERT_GT(metrics.horizontalAdvance(whole), panel->UserList->viewport()->width()) << "the name is too long";
    const QRect place = panel->UserList->visualItemRect(entry);
    EXPECT_LE(place.right(), panel->UserList->viewport()->width());
    EXPECT_FALSE(panel->UserList->horizontalScrollBar()->isVisible());
    // The entry's ink (the panel's dark text) spans two lines, and the next entry starts
    // below it.
    panel->UserList->setCurrentRow(-1);
    plat::DoEvents();
    const QImage list = panel->UserList->viewport()->grab().toImage();
    int top = -1, bottom = -1;
    for (int y = place.top(); y <= place.bottom(); ++y)
        for (int x = 0; x < list.width(); ++x)
            if (qGray(list.pixel(x, y)) < 100) {
                top = top < 0 ? y : top;
                bottom = y;
                break;
            }
    EXPECT_GT(bottom - top, metrics.height()) << "the entry's text is on one line: cut";
    const QRect other = panel->UserList->visualItemRect(panel->UserList->item(1 - at));
    EXPECT_TRUE(other.top() >= place.bottom() || other.bottom() <= place.top()) << "the entries overlap";
    const QImage shot = panel->grab().toImage();
    QDir().mkpath(QStringLiteral(KRONAV_BINARY_DIR "/screenshots"));
    shot.save(QStringLiteral(KRONAV_BINARY_DIR "/screenshots/teacher_panel_long_name.png"));
}

// The entries' sizes are kept from one opening to the next: with a scroll bar (two widths
// asked) and a name that wraps, a second opening shows the very pixels of the first, and
// a name changed meanwhile takes its own size.
TEST_F(TeacherPanel, ASecondOpeningShowsThePanelAsTheFirstAndARenamedPupilAtItsOwnSize)
{
    for (int n = 0; n < 30; ++n)
        addPupil(QStringLiteral("p%1").arg(n, 2, 10, QLatin1Char('0')), QStringLiteral("Ученик%1 Иван").arg(n));
    addPupil(QStringLiteral("long"), QStringLiteral("ЩЕРБАТЮК-ЖМУРКИНА Ш.М"), QStringLiteral("2"));
    const auto shown = [&] {
        open();
        plat::DoEvents();
        EXPECT_TRUE(panel->UserList->verticalScrollBar()->isVisible());
        // The long name within the list narrowed by the scroll bar, on two lines.
        for (int i = 0; i < panel->UserList->ListCount(); ++i) {
            const QRect place = panel->UserList->visualItemRect(panel->UserList->item(i));
            EXPECT_LE(place.right(), panel->UserList->viewport()->width()) << i;
            if (panel->UserList->List(i).startsWith(QStringLiteral("ЩЕРБАТЮК"))) {
                EXPECT_GT(place.height(), QFontMetrics(panel->UserList->font()).height() * 3 / 2);
            }
        }
        const QImage shot = panel->grab().toImage();
        plat::Form::Unload(panel);
        return shot;
    };
    const QImage first = shown();
    const QImage second = shown();
    ASSERT_FALSE(first.isNull());
    EXPECT_TRUE(first == second) << "the second opening differs from the first";

    // The short name grown long: its entry wraps onto a second line at the next opening.
    ASSERT_TRUE(
        shell::WriteUserValue(QStringLiteral("p00"), QStringLiteral("UN"), QStringLiteral("ЩЕРБАТЮК-ЖМУРКИНА Ш.А")));
    open();
    int shortAt = -1, longAt = -1;
    for (int i = 0; i < panel->UserList->ListCount(); ++i) {
        if (panel->UserList->List(i) == QStringLiteral("ЩЕРБАТЮК-ЖМУРКИНА Ш.А, 1-й уровень"))
            shortAt = i;
        if (panel->UserList->List(i) == QStringLiteral("Ученик1 Иван, 1-й уровень"))
            longAt = i;
    }
    ASSERT_GE(shortAt, 0);
    ASSERT_GE(longAt, 0);
    const int renamed = panel->UserList->visualItemRect(panel->UserList->item(shortAt)).height();
    const int oneLine = panel->UserList->visualItemRect(panel->UserList->item(longAt)).height();
    EXPECT_GT(renamed, oneLine * 3 / 2) << "the renamed pupil's entry kept the old name's size";
}

// LOG within 2400 s of the time of day either way lists the pupil as working; "0" (a
// finished session), a stamp from before midnight and one dated another day do not.
TEST_F(TeacherPanel, WorkingNowMeansALogLineWithinFortyMinutesOfTheTimeOfDay)
{
    struct Case {
        const char *log;
        double now;
        bool works;
    };
    const Case cases[] = {{"33601.00", 36000, true}, {"33600", 36000, false}, {"0", 36000, false},
                          {"38399,5", 36000, true},  {"38400", 36000, false}, {"85800", 600, false},
                          {"abc", 36000, false},     {"", 36000, false}};
    const QDate day = plat::runtime().now().date();
    for (const Case &c : cases) {
        EXPECT_EQ(WorksNow(QString::fromLatin1(c.log), c.now), c.works) << c.log << " at " << c.now;
        // Dated today it is the same; dated another day (a crash's stamp) it is no work now.
        EXPECT_EQ(WorksNow(QString::fromLatin1(c.log), c.now, day.toString(QStringLiteral("dd.MM.yyyy"))), c.works)
            << c.log << " at " << c.now << " today";
        EXPECT_FALSE(
            WorksNow(QString::fromLatin1(c.log), c.now, day.addDays(-1).toString(QStringLiteral("dd.MM.yyyy"))))
            << c.log << " at " << c.now << " yesterday";
    }

    addPupil(QStringLiteral("a"), QStringLiteral("Антонов Антон"), QStringLiteral("2"));
    addPupil(QStringLiteral("b"), QStringLiteral("Борисов Борис"));
    addPupil(QStringLiteral("c"), QStringLiteral("Васильев Василий"), QStringLiteral("3"));
    addPupil(QStringLiteral("d"), QStringLiteral("Григорьев Григорий"));
    working(QStringLiteral("a"), 2399);
    working(QStringLiteral("b"), 2400);
    ASSERT_TRUE(shell::WriteUserValue(QStringLiteral("c"), QStringLiteral("LOG"), QStringLiteral("0")));
    open();
    ASSERT_EQ(panel->UL->ListCount(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(panel->UserList->ItemData(i), i);
        EXPECT_TRUE(panel->UL->List(i).size() == 1);
    }
    EXPECT_TRUE(entries(panel->UserList).contains(QStringLiteral("Васильев Василий, 3-й уровень")));
    ASSERT_EQ(entries(panel->LogList), QStringList{QStringLiteral("Антонов Антон, 2-й уровень")});
    EXPECT_EQ(panel->UL->List(panel->LogList->ItemData(0)), QStringLiteral("a"));
    plat::Form::Unload(panel);

    // Written at 23:50, the panel opened at 00:10 of the next day: 85200 s apart.
    ASSERT_TRUE(shell::WriteUserValue(QStringLiteral("d"), QStringLiteral("LOG"), QStringLiteral("85800")));
    env.clock.advance((24 * 3600 - 36000 + 600) * 1000LL);
    ASSERT_EQ(plat::runtime().secondsSinceMidnight(), 600);
    open();
    EXPECT_EQ(panel->LogList->ListCount(), 0);
}

TEST_F(TeacherPanel, DeletionAsksByCountRefusesAWorkingPupilAndDeletesTheOthers)
{
    EXPECT_EQ(DeletionQuestion(1, QStringLiteral("Иванов Иван, 1-й уровень")),
              QStringLiteral("Вы уверены, что желаете удалить ученика Иванов Иван, 1-й уровень?"));
    const QString counted[] = {{},
                               {},
                               QStringLiteral("Вы уверены, что желаете удалить 2-х учеников?"),
                               QStringLiteral("Вы уверены, что желаете удалить 3-х учеников?"),
                               QStringLiteral("Вы уверены, что желаете удалить 4-х учеников?"),
                               QStringLiteral("Вы уверены, что желаете удалить 5 учеников?")};
    for (int n = 2; n <= 5; ++n)
        EXPECT_EQ(DeletionQuestion(n, QString()), counted[n]);
    EXPECT_EQ(DeletionQuestion(12, QString()), QStringLiteral("Вы уверены, что желаете удалить 12 учеников?"));

    // Two selected by clicks, one working now; a third pupil has the working one's name
    // and level and is refused too; No first changes nothing.
    addPupil(QStringLiteral("a"), QStringLiteral("Антонов Антон"));
    addPupil(QStringLiteral("b"), QStringLiteral("Борисов Борис"));
    addPupil(QStringLiteral("twin"), QStringLiteral("Борисов Борис"));
    working(QStringLiteral("b"), 60);
    writeProtocol(QStringLiteral("a"), "10:00:00 a\r\r\n");
    env.folder(QStringLiteral("work/USERS/a"));
    open();
    const QStringList texts = entries(panel->UserList);
    const int a = static_cast<int>(texts.indexOf(QStringLiteral("Антонов Антон, 1-й уровень")));
    const int b = static_cast<int>(texts.indexOf(QStringLiteral("Борисов Борис, 1-й уровень")));
    clickEntry(panel->UserList, a);
    clickEntry(panel->UserList, b, Qt::ControlModifier);
    ASSERT_EQ(panel->UserList->SelCount(), 2);
    env.answers.answer(plat::vbNo);
    click(panel->LDelete);
    EXPECT_EQ(boxes(), QStringList{QStringLiteral("Вы уверены, что желаете удалить 2-х учеников?")});
    EXPECT_EQ(env.answers.records()[0].request.style, plat::vbYesNo);
    EXPECT_TRUE(QFile::exists(users + QStringLiteral("/a.ini")));

    env.answers.clear();
    env.answers.answer(plat::vbYes);
    click(panel->LDelete);
    EXPECT_EQ(boxes(),
              (QStringList{
                  QStringLiteral("Вы уверены, что желаете удалить 2-х учеников?"),
                  QStringLiteral("Пользователя Борисов Борис, 1-й уровень удалять нельзя. Он сейчас работает !!!")}));
    EXPECT_FALSE(QFile::exists(users + QStringLiteral("/a.ini")));
    EXPECT_FALSE(QFile::exists(users + QStringLiteral("/a.log")));
    EXPECT_TRUE(QDir(users + QStringLiteral("/a")).exists()) << "the pupil's folder is left in place";
    EXPECT_TRUE(QFile::exists(users + QStringLiteral("/b.ini")));
    EXPECT_EQ(panel->UserList->ListCount(), 2) << "the lists are filled again";
    EXPECT_FALSE(entries(panel->UserList).contains(QStringLiteral("Антонов Антон, 1-й уровень")));

    // The namesake of the working pupil is refused as well.
    env.answers.clear();
    env.answers.answer(plat::vbYes);
    for (int i = 0; i < panel->UserList->ListCount(); ++i)
        panel->UserList->setSelected(i, true);
    click(panel->LDelete);
    EXPECT_EQ(boxes().size(), 3);
    EXPECT_TRUE(QFile::exists(users + QStringLiteral("/twin.ini")));
}

// A pupil file that cannot be deleted keeps the pupil listed, with one message for him;
// his protocol is not touched.
TEST_F(TeacherPanel, APupilFileThatCannotBeDeletedKeepsThePupilAndSaysSoOnce)
{
    addPupil(QStringLiteral("a"), QStringLiteral("Антонов Антон"));
    addPupil(QStringLiteral("b"), QStringLiteral("Борисов Борис"));
    writeProtocol(QStringLiteral("a"), "10:00:00 a\r\r\n");
    files.failRemoves.insert(QStringLiteral("a"));
    open();
    clickEntry(panel->UserList, 0);
    clickEntry(panel->UserList, 1, Qt::ControlModifier);
    env.answers.answer(plat::vbYes);
    click(panel->LDelete);
    EXPECT_EQ(boxes(), (QStringList{QStringLiteral("Вы уверены, что желаете удалить 2-х учеников?"),
                                    QStringLiteral("Не удалось удалить ученика Антонов Антон, 1-й уровень.")}));
    EXPECT_EQ(entries(panel->UserList), QStringList{QStringLiteral("Антонов Антон, 1-й уровень")});
    EXPECT_TRUE(QFile::exists(users + QStringLiteral("/a.log")));
    EXPECT_FALSE(QFile::exists(users + QStringLiteral("/b.ini")));
}

// The protocol of the current entry in the viewer, captioned with the entry's text, its
// lines on the screen; a pupil without one, or no current entry, gets the message.
TEST_F(TeacherPanel, TheProtocolOfTheCurrentEntryShowsInTheViewer)
{
    addPupil(QStringLiteral("a"), QStringLiteral("Антонов Антон"));
    addPupil(QStringLiteral("b"), QStringLiteral("Борисов Борис"));
    working(QStringLiteral("a"), 10);
    QByteArray protocol;
    for (int n = 0; n < 30; ++n)
        protocol +=
            plat::toCp1251(QStringLiteral("10:%1:00 Просмотр термина Вече\r\r\n").arg(n, 2, 10, QLatin1Char('0')));
    writeProtocol(QStringLiteral("a"), protocol);
    open();
    click(panel->CLog);
    EXPECT_EQ(boxes(), QStringList{kSelect});

    const int a = static_cast<int>(entries(panel->UserList).indexOf(QStringLiteral("Антонов Антон, 1-й уровень")));
    QString caption, shown;
    QImage shot;
    int textInBox = 0;
    auto look = [&](QWidget *w) {
        auto *log = static_cast<FR_LogForm *>(w);
        caption = log->Caption();
        shown = log->Log->Text();
        shot = log->grab().toImage();
        textInBox = textPixels(shot, log, log->Log);
        log->close();
    };
    whenShown(QStringLiteral("FR_Log"), look);
    clickEntry(panel->UserList, a);
    click(panel->CLog);
    EXPECT_EQ(caption, QStringLiteral("Антонов Антон, 1-й уровень. Протокол работы"));
    EXPECT_TRUE(shown.startsWith(QStringLiteral("10:00:00 Просмотр термина Вече\r\n\r\n10:01:00")))
        << shown.toStdString();
    EXPECT_GT(textInBox, 200) << "the protocol's lines are on the screen";

    // The working list's double click shows the same pupil's protocol.
    caption.clear();
    whenShown(QStringLiteral("FR_Log"), look);
    doubleClickEntry(panel->LogList, 0);
    EXPECT_EQ(caption, QStringLiteral("Антонов Антон, 1-й уровень. Протокол работы"));

    // No protocol: the stored message, byte for byte.
    env.answers.clear();
    const int b = static_cast<int>(entries(panel->UserList).indexOf(QStringLiteral("Борисов Борис, 1-й уровень")));
    clickEntry(panel->UserList, b);
    click(panel->CLog);
    click(panel->AnLOg);
    EXPECT_EQ(boxes(), (QStringList{kNoLog, kNoLog}));
}

TEST_F(TeacherPanel, StatisticsShowTheAnalysisReportWithoutTheScrollBar)
{
    QLocale::setDefault(QLocale::c());
    addPupil(QStringLiteral("a"), QStringLiteral("Антонов Антон"));
    writeProtocol(QStringLiteral("a"),
                  plat::toCp1251(QStringLiteral("15.12.2026 10:00:00 Вход в раздел 1\r\r\n"
                                                "10:10:00 Просмотр хронологии\r\r\n"
                                                "10:30:00 x\r\r\n10:45:00 Конец работы\r\r\n\r\n")));
    open();
    QString caption, report;
    bool bar = true;
    int text = 0;
    whenShown(QStringLiteral("FR_Log"), [&](QWidget *w) {
        auto *log = static_cast<FR_LogForm *>(w);
        caption = log->Caption();
        report = log->Log->Text();
        bar = log->VScroll1->isVisible();
        text = textPixels(log->grab().toImage(), log, log->Log);
        log->close();
    });
    clickEntry(panel->UserList, 0);
    click(panel->AnLOg);
    EXPECT_EQ(caption, QStringLiteral("Результаты анализа протокола работы"));
    EXPECT_TRUE(
        report.startsWith(QStringLiteral("Всего дней работы: 1\r\nОбщая продолжительность работы: 0.5 часов\r\n")))
        << report.toStdString();
    EXPECT_TRUE(report.endsWith(QStringLiteral("Просмотров хронологии: 1")));
    EXPECT_FALSE(bar);
    EXPECT_GT(text, 200);
    QLocale::setDefault(QLocale::system());
}

// Another account than the one that made the files, for as long as it lives: as root the
// process's effective account is "nobody" meanwhile.
struct TeacherAccount {
    explicit TeacherAccount(bool switchAccount) : switched(switchAccount && ::seteuid(65534) == 0) {}
    ~TeacherAccount()
    {
        if (switched)
            (void)!::seteuid(0);
    }
    const bool switched;
};

// A protocol that cannot be read (a link, another account's closed file, a file over the
// reader's bound) is said to be unreadable by the viewer and the analysis alike: an empty
// viewer or an analysis of nothing would say the pupil had never worked.
TEST_F(TeacherPanel, AProtocolThatCannotBeReadIsSaidSoByTheViewerAndTheAnalysis)
{
    addPupil(QStringLiteral("a"), QStringLiteral("Антонов Антон"));
    const QByteArray line = plat::toCp1251(QStringLiteral("15.12.2026 10:00:00 Вход в раздел 1\r\r\n"));
    const QString real = env.writeFile(QStringLiteral("elsewhere.log"), line);
    const QString protocol = env.root() + QStringLiteral("/work/USERS/a.log");
    const auto write = [&] {
        QFile f(protocol);
        return f.open(QIODevice::WriteOnly) && f.write(line) == line.size();
    };
    // The teacher's account reads the panel; as root (as CI runs) it is "nobody" for the
    // clicks, so that a root-owned 0600 protocol is another account's.
    const bool root = ::geteuid() == 0;
    struct Case {
        const char *what;
        std::function<bool()> make;
        bool analysedOnly; // the viewer pages a huge file without reading it whole
    };
    const Case cases[] = {
        {"a link",
         [&] { return ::symlink(QFile::encodeName(real).constData(), QFile::encodeName(protocol).constData()) == 0; },
         false},
        {"another account's closed file",
         [&] { return write() && ::chmod(QFile::encodeName(protocol).constData(), root ? 0600 : 0000) == 0; }, false},
        {"an oversized file",
         [&] {
             QFile f(protocol);
             return write() && f.resize(qint64(300) << 20); // a hole: 300 MB that take no disc
         },
         true},
    };
    open();
    testenv::openTreeToEveryAccount(env.root()); // the teacher reaches every folder
    for (const Case &c : cases) {
        QFile::remove(protocol);
        ASSERT_TRUE(c.make()) << c.what;
        int windows = 0;
        modal.clear();
        whenShown(QStringLiteral("FR_Log"), [&](QWidget *w) {
            ++windows;
            w->close();
        });
        env.answers.clear();
        clickEntry(panel->UserList, 0);
        {
            const TeacherAccount teacher(root);
            if (!c.analysedOnly)
                click(panel->CLog);
            click(panel->AnLOg);
        }
        const QString said = QStringLiteral("Не удалось прочитать протокол работы ") + plat::shownPath(protocol) + u'.';
        EXPECT_EQ(windows, 0) << c.what << ": neither a viewer nor a report";
        EXPECT_EQ(boxes(), c.analysedOnly ? QStringList{said} : (QStringList{said, said})) << c.what;
    }
}

// The grade sheet of the selected pupils in the list's order, whatever order they were
// clicked in; the full installation goes to the installer.
TEST_F(TeacherPanel, GradeSheetOfTheSelectionInListOrderAndTheFullInstallation)
{
    addPupil(QStringLiteral("a"), QStringLiteral("Антонов Антон"));
    addPupil(QStringLiteral("b"), QStringLiteral("Борисов Борис"));
    addPupil(QStringLiteral("c"), QStringLiteral("Васильев Василий"));
    open();
    const int last = panel->UserList->ListCount() - 1;
    clickEntry(panel->UserList, last);
    clickEntry(panel->UserList, 0, Qt::ControlModifier);
    click(panel->LView);
    const QStringList ids = {panel->UL->List(panel->UserList->ItemData(0)),
                             panel->UL->List(panel->UserList->ItemData(last))};
    ASSERT_EQ(panel->SelectedIds(), ids);
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_EQ(boxes()[0], GradeSheetText(ids));
    EXPECT_TRUE(boxes()[0].startsWith(panel->UserList->List(0) + QStringLiteral(". Последний сеанс: ")));

    click(panel->FullInstall);
    EXPECT_EQ(setupRecorder.fullInstalls, 1);
    EXPECT_TRUE(panel->Visible()) << "the panel stays";
}

// The journal's teacher row opens the panel (no password); the panel shows its pupils
// on the screen; a pupil deleted there is gone from the journal after "Выход".
TEST_F(TeacherPanel, TheJournalsTeacherRowOpensThePanelAndItsExitRefillsTheJournal)
{
    setTeacherPanelHook(OpenTeacherPanel);
    addPupil(QStringLiteral("a"), QStringLiteral("Антонов Антон"));
    addPupil(QStringLiteral("b"), QStringLiteral("Борисов Борис"));
    ASSERT_TRUE(shell::WriteCommonValue(QStringLiteral("U1"), QStringLiteral("a")));
    ASSERT_TRUE(shell::WriteCommonValue(QStringLiteral("U2"), QStringLiteral("b")));
    working(QStringLiteral("b"), 5);
    lecture::idleState().IdleSince = 0;
    journal = new FR_JornForm;
    plat::host().showHost();
    journal->Load();
    QImage page(640, 480, QImage::Format_RGB32);
    page.fill(QColor(0x1e, 0x3a, 0x2f));
    journal->setBackground(page);
    journal->FXPhon->setVisible(true);
    journal->setVisible(true);
    ASSERT_EQ(journal->Uchenik[1]->Tag(), QStringLiteral("Антонов Антон, 1-й уровень"));

    QImage shot;
    int users = 0, working = 0, grey = 0;
    bool wasOpen = false;
    whenShown(QStringLiteral("FR_Prof"), [&](QWidget *w) {
        auto *p = static_cast<FR_ProfForm *>(w);
        wasOpen = journalState().TeacherPanelOpen == 1 && FR_ProfIfOpen() == p;
        shot = p->grab().toImage();
        users = textPixels(shot, p, p->UserList);
        working = textPixels(shot, p, p->LogList);
        grey = testink::nearPixels(
            shot, QColor(0xC0, 0xC0, 0xC0), 4,
            QRect(p->LView->x(), p->LDelete->y() + p->LDelete->height() + 4, p->LView->width(), 20));
        const int a = static_cast<int>(entries(p->UserList).indexOf(QStringLiteral("Антонов Антон, 1-й уровень")));
        clickEntry(p->UserList, a);
        env.answers.answer(plat::vbYes);
        click(p->LDelete);
        click(p->LExit);
    });
    click(journal->Uchenik[0]);
    EXPECT_TRUE(wasOpen);
    EXPECT_GT(users * 2, working * 3) << "two names in the pupils' list, one among those working";
    EXPECT_GT(working, 50);
    EXPECT_GT(grey, 100) << "the panel's grey";
    EXPECT_EQ(FR_ProfIfOpen(), nullptr);
    EXPECT_EQ(journalState().TeacherPanelOpen, 0);
    EXPECT_FALSE(reference::appMinimized());
    EXPECT_GT(lecture::idleState().IdleSince, 0);
    EXPECT_FALSE(QFile::exists(this->users + QStringLiteral("/a.ini")));
    EXPECT_NE(journal->Uchenik[1]->Tag(), QStringLiteral("Антонов Антон, 1-й уровень"));
    for (int r = 1; r < FR_JornForm::kRows; ++r)
        EXPECT_NE(journal->Uchenik[static_cast<size_t>(r)]->Tag(), QStringLiteral("Антонов Антон, 1-й уровень"));
    QDir().mkpath(QStringLiteral(KRONAV_BINARY_DIR "/screenshots"));
    shot.save(QStringLiteral(KRONAV_BINARY_DIR "/screenshots/teacher_panel.png"));

    // Esc closes it as "Выход" does.
    whenShown(QStringLiteral("FR_Prof"), [&](QWidget *w) { QTest::keyClick(w, Qt::Key_Escape); });
    click(journal->Uchenik[0]);
    EXPECT_EQ(FR_ProfIfOpen(), nullptr);
    EXPECT_EQ(journalState().TeacherPanelOpen, 0);
}

} // namespace
