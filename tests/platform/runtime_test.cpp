#include "platform/runtime/endprogram.h"
#include "platform/runtime/messages.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/translations.h"
#include "platform/files/handles.h"
#include "tests/tools/testenv.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTreeView>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QFile>
#include <cstdio>

namespace {

using RuntimeTest = testenv::Test;

TEST_F(RuntimeTest, LongTimedWaitRunsOnTheVirtualClock)
{
    QElapsedTimer real;
    real.start();
    const int64_t start = plat::runtime().elapsedMs();
    const double midnightStart = plat::runtime().secondsSinceMidnight();
    const uint64_t pumpsBefore = env.clock.doEventsCount();
    int polls = 0;
    const bool done = plat::waitUntil([&] {
        ++polls;
        return plat::runtime().elapsedMs() - start >= 65000;
    });
    EXPECT_TRUE(done);
    EXPECT_LT(real.elapsed(), 1000);
    EXPECT_EQ(plat::runtime().elapsedMs() - start, 65000);
    EXPECT_NEAR(plat::runtime().secondsSinceMidnight() - midnightStart, 65.0, 1e-6);
    // Every poll pumped events first.
    EXPECT_GE(env.clock.doEventsCount() - pumpsBefore, static_cast<uint64_t>(polls));
    EXPECT_FALSE(plat::waitUntil([] { return false; }, 100));
}

TEST_F(RuntimeTest, TimersFireOnTheVirtualClockAndCanStopThemselves)
{
    plat::Timer oneShot, repeating;
    int shots = 0, ticks = 0;
    oneShot.setInterval(1);
    oneShot.onTick = [&] {
        ++shots;
        oneShot.setEnabled(false);
    };
    oneShot.setEnabled(true);
    repeating.setInterval(1000);
    repeating.onTick = [&] { ++ticks; };
    repeating.setEnabled(true);
    plat::Sleep(5);
    EXPECT_EQ(shots, 1);
    EXPECT_EQ(ticks, 0);
    plat::Sleep(10000);
    EXPECT_EQ(shots, 1);
    EXPECT_EQ(ticks, 10);
    repeating.setInterval(0); // an interval of 0 silences the timer
    plat::Sleep(5000);
    EXPECT_EQ(ticks, 10);
}

TEST_F(RuntimeTest, ATimerMayBeDeletedByItsOwnHandler)
{
    // A form unloaded from its own timer's tick takes the timer with it.
    auto *owner = new QObject;
    auto *timer = new plat::Timer(owner);
    int ticks = 0, timeouts = 0;
    QObject::connect(timer, &plat::Timer::timeout, [&] { ++timeouts; });
    timer->setInterval(10);
    timer->onTick = [&] {
        ++ticks;
        delete owner;
    };
    timer->setEnabled(true);
    plat::Sleep(100);
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(timeouts, 0);
}

TEST(RealRuntime, TimerFiresInsideDoEventsSleepLoop)
{
    plat::Timer t;
    int ticks = 0;
    t.setInterval(1);
    t.onTick = [&] {
        ++ticks;
        t.setEnabled(false);
    };
    t.setEnabled(true);
    EXPECT_TRUE(plat::waitUntil([&] { return ticks > 0; }, 2000));
    plat::waitUntil([] { return false; }, 30);
    EXPECT_EQ(ticks, 1);
}

// A box cuts each line longer than 300 characters, whether its lines end at LF, CR LF or
// CR alone (a list of folders joined with CR): the short lines of a long text stay whole.
TEST_F(RuntimeTest, ABoxCutsEachLongLineWhateverEndsIt)
{
    const QString longLine(400, QChar(u'д')), cutLine = QString(299, QChar(u'д')) + u'…';
    for (const QString &end : {QStringLiteral("\n"), QStringLiteral("\r\n"), QStringLiteral("\r")}) {
        env.answers.clear();
        plat::MsgBox(QStringLiteral("Не удалось создать ни один из каталогов") + end + longLine + end
                     + QStringLiteral("/run/user/0") + end + QStringLiteral("/tmp"));
        ASSERT_EQ(env.answers.texts().size(), 1);
        EXPECT_EQ(env.answers.texts().front(), QStringLiteral("Не удалось создать ни один из каталогов") + end + cutLine
                                                   + end + QStringLiteral("/run/user/0") + end + QStringLiteral("/tmp"))
            << end.size();
    }
}

TEST_F(RuntimeTest, ScriptedAnswersRecordEveryBox)
{
    env.answers.answer(plat::vbCancel);
    EXPECT_EQ(plat::MsgBox(QStringLiteral("Вставьте диск"), plat::vbOKCancel + plat::vbExclamation), plat::vbCancel);
    // No scripted answer left: the default button answers.
    EXPECT_EQ(plat::MsgBox(QStringLiteral("Удалить?"), plat::vbYesNo + plat::vbQuestion + plat::vbDefaultButton2,
                           QStringLiteral("Журнал")),
              plat::vbNo);
    ASSERT_EQ(env.answers.records().size(), 2u);
    const auto &first = env.answers.records()[0];
    EXPECT_EQ(first.request.title, QStringLiteral("Кронавия"));
    EXPECT_EQ(first.request.buttons(), plat::vbOKCancel);
    EXPECT_EQ(first.request.icon(), plat::vbExclamation);
    EXPECT_EQ(env.answers.records()[1].line(), QStringLiteral("Журнал|292|Удалить?|7"));
}

// A line of a box longer than 300 characters is cut and ends with "…"; a line ends at LF,
// CR LF or CR alone, so that lines of folders broken with CR are each kept whole.
TEST_F(RuntimeTest, ABoxCutsEachLongLineAndKeepsItsLineEnds)
{
    const QString folder = QStringLiteral("/") + QString(120, u'f');
    const QString cut = QString(299, u'x') + u'…';
    const QString cutNow = QString(299, u'x') + QString(101, u'y'); // cut as `cut` shows it
    const struct {
        const char *what;
        QString text, shown;
    } cases[] = {
        {"short lines broken with CR", QStringLiteral("Каталоги:") + folder + u'\r' + folder + u'\r' + folder,
         QStringLiteral("Каталоги:") + folder + u'\r' + folder + u'\r' + folder},
        {"short lines broken with CR LF", folder + QStringLiteral("\r\n") + folder + QStringLiteral("\r\n") + folder,
         folder + QStringLiteral("\r\n") + folder + QStringLiteral("\r\n") + folder},
        {"a long line between lines broken with LF", folder + u'\n' + cutNow + u'\n' + folder,
         folder + u'\n' + cut + u'\n' + folder},
        {"a long line after a CR", folder + u'\r' + QString(299, u'x') + QStringLiteral("yy"), folder + u'\r' + cut},
        {"a long last line ended by a line end", cutNow + u'\n', cut + u'\n'},
        {"a line of 300 characters", QString(300, u'x') + u'\n' + folder, QString(300, u'x') + u'\n' + folder},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        env.answers.answer(plat::vbOK);
        plat::MsgBox(c.text);
        ASSERT_FALSE(env.answers.records().empty());
        EXPECT_EQ(env.answers.records().back().request.text.toStdString(), c.shown.toStdString());
    }
}

// A real box answers Esc as a pupil expects: "Отмена" where the box has it (the editor's
// "Работа изменена, сохранить её?" asks with "Да", "Нет" and "Отмена"), else "Нет".
TEST_F(RuntimeTest, EscOnARealBoxCancelsItOrSaysNo)
{
    struct Case {
        int style, answer;
    };
    for (const Case c : {Case{plat::vbYesNoCancel, plat::vbCancel}, Case{plat::vbOKCancel, plat::vbCancel},
                         Case{plat::vbYesNo, plat::vbNo}}) {
        SCOPED_TRACE(c.style);
        plat::setMessageSink(nullptr); // the program's own boxes
        bool escTaken = false;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            poll.stop();
            QWidget *keys = box->focusWidget() ? box->focusWidget() : box;
            QTest::keyClick(keys, Qt::Key_Escape);
            escTaken = !box->isVisible();
            if (!escTaken) // the box must still go, or the test would wait for ever
                box->buttons().constLast()->click();
        });
        poll.start();
        const int answer = plat::MsgBox(QStringLiteral("Работа изменена, сохранить её?"), c.style);
        plat::setMessageSink(&env.answers);
        EXPECT_TRUE(escTaken) << "Esc left the box open";
        EXPECT_EQ(answer, c.answer);
    }
}

TEST(MessageStyles, ResultsOfEveryButtonSet)
{
    EXPECT_EQ(plat::resultsOf(plat::vbOKOnly), std::vector<int>({plat::vbOK}));
    EXPECT_EQ(plat::resultsOf(plat::vbAbortRetryIgnore),
              std::vector<int>({plat::vbAbort, plat::vbRetry, plat::vbIgnore}));
    EXPECT_EQ(plat::defaultResultOf(plat::vbYesNoCancel + plat::vbDefaultButton3), plat::vbCancel);
    EXPECT_EQ(plat::defaultResultOf(plat::vbOKOnly + plat::vbDefaultButton3), plat::vbOK);
}

TEST(EndProgramDeathTest, RunsClosingStepsLatestFirstAndExitsWithCode)
{
    EXPECT_EXIT(
        {
            plat::addClosingStep([] { std::fputs("first\n", stderr); });
            plat::addClosingStep([] { std::fputs("second\n", stderr); });
            plat::EndProgram(3);
        },
        ::testing::ExitedWithCode(3), "second\nfirst");
}

TEST(EndProgramDeathTest, FlushesWrittenFiles)
{
    // A place the test and its child agree on: the child has temporary folders of its own.
    const QString path = qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/kronav_endprogram_flush.txt");
    QFile::remove(path);
    EXPECT_EXIT(
        {
            const int h = plat::openFile(path, plat::OpenCreate);
            plat::writeFile(h, "kept", 4);
            plat::EndProgram(0);
        },
        ::testing::ExitedWithCode(0), "");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("kept"));
    f.remove();
}

} // namespace

#include "platform/runtime/shellopen.h"

namespace {

TEST(ShellOpen, OnlyWebAndMailAddressesOpen)
{
    QStringList opened;
    plat::setUrlOpener([&](const QString &a) {
        opened << a;
        return true;
    });
    struct Case {
        const char *address;
        bool opens;
    };
    const Case cases[] = {
        {"http://example.org/a", true},
        {" https://example.org ", true},
        {"mailto:teacher@example.org", true},
        {"file:///etc/passwd", false},
        {"/usr/bin/xterm", false},
        {"C:\\Windows\\calc.exe", false},
        {"javascript:alert(1)", false},
        {"", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(plat::openUrl(QString::fromUtf8(c.address)), c.opens) << c.address;
    EXPECT_EQ(opened.size(), 3);
    plat::setUrlOpener(nullptr);
}

// Qt's own file dialog, as a program shows it after its start: its buttons and labels in
// Russian, not in English.
TEST(QtTranslations, QtsFileDialogSpeaksRussianOnceTheProgramHasLoadedThem)
{
    ASSERT_TRUE(plat::loadQtTranslations()) << "qt6-translations-l10n (scripts/install-deps.sh) is not installed";
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    const QDialogButtonBox *buttons = dialog.findChild<QDialogButtonBox *>();
    ASSERT_NE(buttons, nullptr);
    const QString open = buttons->button(QDialogButtonBox::Open)->text();
    const QString cancel = buttons->button(QDialogButtonBox::Cancel)->text();
    EXPECT_EQ(open, QString::fromUtf8("&Открыть"));
    EXPECT_EQ(cancel, QString::fromUtf8("Отмена"));
    const QLabel *lookIn = dialog.findChild<QLabel *>(QStringLiteral("lookInLabel"));
    ASSERT_NE(lookIn, nullptr);
    EXPECT_NE(lookIn->text(), QStringLiteral("Look in:"));
}

// Its file list names a folder's type and the dates in Russian too, on a system whose
// locale names no language (as a test machine's or a bare X session's).
TEST(QtTranslations, QtsFileDialogListsFoldersAndDatesInRussian)
{
    ASSERT_TRUE(plat::loadQtTranslations()) << "qt6-translations-l10n (scripts/install-deps.sh) is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Работы")));
    QFileDialog dialog(nullptr, QString(), dir.path());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    plat::showRussianDates(dialog);
    const auto *view = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
    ASSERT_NE(view, nullptr);
    QAbstractItemModel *model = view->model();
    const QModelIndex root = view->rootIndex();
    QElapsedTimer t;
    t.start();
    while (model->rowCount(root) < 1 && t.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_EQ(model->rowCount(root), 1);
    EXPECT_EQ(model->index(0, 0, root).data().toString(), QStringLiteral("Работы"));
    EXPECT_EQ(model->index(0, 2, root).data().toString(), QStringLiteral("Папка"));
    const QString date = model->index(0, 3, root).data().toString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d$")).match(date).hasMatch())
        << date.toStdString();
}

} // namespace
