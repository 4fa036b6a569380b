// The demo course as a teacher meets it, through kronrun with the real journal, reference
// library and stage: the classroom's journal zone, the journal's teacher row (no
// password), the panel with the registered pupil, the pupil's protocol in the viewer,
// looked at on the screen, and back through "Выход" and the journal's Esc.
#include "shell/writable_state.h"
#include "tests/tools/caption_ink.h"
#include "tests/tools/runner/runner_client.h"
#include "tests/tools/testenv.h"

#include "platform/text/text.h"
#include "shell/scramble.h"
#include "shell/state.h"

#include <QDir>
#include <QFile>
#include <QImage>

namespace {

class TeacherRun : public testenv::Test {
protected:
    std::string log() const { return last.lines.join(u'\n').toStdString(); }
    runner::RunResult last;
};

TEST_F(TeacherRun, TheTeacherOpensThePanelFromTheJournalAndReadsAPupilsProtocol)
{
    // A pupil registered and seated in row 1 earlier, with a protocol of one session;
    // the files are scrambled as the program keeps them.
    const QString work = env.folder(QStringLiteral("work"));
    env.folder(QStringLiteral("work/USERS"));
    shell::writableState().WorkFolder = work;
    shell::writableState().ScrambledFiles = true;
    ASSERT_TRUE(shell::WriteUserValue(QStringLiteral("petrov"), QStringLiteral("UN"), QStringLiteral("Петров Пётр")));
    ASSERT_TRUE(shell::WriteUserValue(QStringLiteral("petrov"), QStringLiteral("UR"), QStringLiteral("2")));
    ASSERT_TRUE(shell::WriteUserValue(QStringLiteral("petrov"), QStringLiteral("UM"), QStringLiteral("03")));
    ASSERT_TRUE(shell::WriteCommonValue(QStringLiteral("U1"), QStringLiteral("petrov")));
    QByteArray protocol;
    protocol += plat::toCp1251(QStringLiteral("14.12.2026 10:00:00 Вход в раздел 1\r\r\n"));
    for (int n = 1; n <= 20; ++n)
        protocol +=
            plat::toCp1251(QStringLiteral("10:%1:00 Просмотр термина Вече\r\r\n").arg(n, 2, 10, QLatin1Char('0')));
    protocol += plat::toCp1251(QStringLiteral("10:30:00 Конец работы\r\r\n\r\n"));
    env.writeFile(QStringLiteral("work/USERS/petrov.log"), protocol);

    const QString panelShot = env.root() + QStringLiteral("/panel.png");
    const QString logShot = env.root() + QStringLiteral("/protocol.png");
    const QStringList options = {QStringLiteral("--real"),  QStringLiteral("exercises,stage,reference,journal"),
                                 QStringLiteral("--set"),   QStringLiteral("FullInstall=1"),
                                 QStringLiteral("--limit"), QStringLiteral("120000")};
    const QStringList actions = {"1500 click FR_Klass.Jornal",
                                 "5000 click FR_Jorn.Uchenik(0)",
                                 "6000 choose FR_Prof.UserList 0",
                                 "6100 shot " + panelShot + " FR_Prof",
                                 "6200 click FR_Prof.СLog",
                                 "7000 shot " + logShot + " FR_Log",
                                 "7100 close FR_Log",
                                 "8000 click FR_Prof.LExit",
                                 "9000 key 27",
                                 "12000 key 115"};
    last =
        runner::runScript(runner::courseRun(QStringLiteral(KRONAV_SOURCE_DIR "/demo/course"), work, options, actions),
                          120000, runner::offscreenScreen(env.root(), 640, 480));
    EXPECT_EQ(last.exitCode, 0) << log() << last.errors.toStdString();
    EXPECT_TRUE(last.starting(QStringLiteral("box ")).isEmpty()) << log();
    EXPECT_TRUE(last.starting(QStringLiteral("action-error")).isEmpty()) << log();
    const qsizetype panel = last.find(QStringLiteral("action shot ") + panelShot);
    const qsizetype viewer = last.find(QStringLiteral("action shot ") + logShot, panel);
    ASSERT_GE(panel, 0) << log();
    ASSERT_GT(viewer, panel) << log();

    // The panel: the pupil's name and level in its list, selected (the highlight), on the
    // panel's grey; the viewer: the protocol's lines in black on white.
    const QImage shotPanel(panelShot), shotLog(logShot);
    ASSERT_FALSE(shotPanel.isNull());
    ASSERT_FALSE(shotLog.isNull());
    EXPECT_GT(testink::nearPixels(shotPanel, QColor(0xC0, 0xC0, 0xC0), 4), shotPanel.width() * shotPanel.height() / 4);
    // The pupils' list lies at 216, 16 (design twips 3240, 240 at scale 1); its first
    // entry shows the pupil, the working pupils' list (60..243) is empty (white).
    int marked = 0;
    for (int y = 18; y < 40; ++y)
        for (int x = 220; x < 395; ++x)
            if (shotPanel.pixelColor(x, y) != QColor(Qt::white))
                ++marked;
    EXPECT_GT(marked, 300) << "the pupil's entry";
    EXPECT_LT(testink::nearPixels(shotPanel, Qt::black, 90, QRect(16, 18, 170, 200)), 5) << "nobody works now";
    EXPECT_GT(testink::nearPixels(shotLog, Qt::black, 90, QRect(0, 0, shotLog.width() - 30, shotLog.height() / 2)),
              1000)
        << "the protocol's lines";
    EXPECT_LT(testink::nearPixels(shotLog, Qt::black, 30, QRect(0, shotLog.height() - 20, shotLog.width() / 2, 20)), 10)
        << "the window's background below the text box is the desktop's, not black";
    QDir().mkpath(QStringLiteral(KRONAV_BINARY_DIR "/screenshots"));
    for (const auto &[from, to] : {std::pair{panelShot, QStringLiteral("teacher_panel_demo.png")},
                                   std::pair{logShot, QStringLiteral("teacher_protocol_demo.png")}}) {
        QFile::remove(QStringLiteral(KRONAV_BINARY_DIR "/screenshots/") + to);
        QFile::copy(from, QStringLiteral(KRONAV_BINARY_DIR "/screenshots/") + to);
    }
}

// The teacher picks two pupils of three as Ctrl+click does and is asked about both; then
// reads one pupil's statistics, whose single document view counts 1.
TEST_F(TeacherRun, SeveralPupilsSelectedForDeletionAndTheStatisticsReportRead)
{
    const QString work = env.folder(QStringLiteral("work"));
    env.folder(QStringLiteral("work/USERS"));
    shell::writableState().WorkFolder = work;
    const QStringList names = {QStringLiteral("Алексеев Антон"), QStringLiteral("Борисова Вера"),
                               QStringLiteral("Волков Глеб")};
    for (int i = 0; i < names.size(); ++i) {
        const QString id = QStringLiteral("p%1").arg(i);
        ASSERT_TRUE(shell::WriteUserValue(id, QStringLiteral("UN"), names[i]));
        ASSERT_TRUE(shell::WriteCommonValue(QStringLiteral("U%1").arg(i + 1), id));
    }
    // Each pupil's protocol holds one session with one document viewed (the list shows the
    // pupils in the folder's order).
    for (int i = 0; i < names.size(); ++i)
        env.writeFile(
            QStringLiteral("work/USERS/p%1.log").arg(i),
            plat::toCp1251(QStringLiteral("10:00:00 14.12.2026 Вход в раздел 1\r\r\n10:05:00 Просмотр документа\r\r\n"
                                          "10:30:00 Конец работы\r\r\n\r\n")));
    const QStringList options = {QStringLiteral("--real"),  QStringLiteral("exercises,stage,reference,journal"),
                                 QStringLiteral("--set"),   QStringLiteral("FullInstall=1"),
                                 QStringLiteral("--limit"), QStringLiteral("120000")};
    const QStringList actions = {"1500 click FR_Klass.Jornal",
                                 "5000 click FR_Jorn.Uchenik(0)",
                                 "6000 select FR_Prof.UserList 0,2",
                                 "6050 answer No",
                                 "6100 click FR_Prof.LDelete",
                                 "6500 choose FR_Prof.UserList 1",
                                 "6600 click FR_Prof.AnLOg",
                                 "7000 probe Text:FR_Log.Log",
                                 "7100 close FR_Log",
                                 "8000 click FR_Prof.LExit",
                                 "9000 key 27",
                                 "12000 key 115"};
    last =
        runner::runScript(runner::courseRun(QStringLiteral(KRONAV_SOURCE_DIR "/demo/course"), work, options, actions),
                          120000, runner::offscreenScreen(env.root(), 640, 480));
    EXPECT_EQ(last.exitCode, 0) << log() << last.errors.toStdString();
    EXPECT_TRUE(last.starting(QStringLiteral("action-error")).isEmpty()) << log();
    const QStringList boxes = last.starting(QStringLiteral("box "));
    ASSERT_EQ(boxes.size(), 1) << log();
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("Вы уверены, что желаете удалить 2-х учеников?"))) << log();
    const QStringList report = last.starting(QStringLiteral("probe Text:FR_Log.Log="));
    ASSERT_EQ(report.size(), 1) << log();
    EXPECT_TRUE(report[0].contains(QStringLiteral("Просмотров документов: 1"))) << report[0].toStdString();
    EXPECT_TRUE(report[0].contains(QStringLiteral("Всего сеансов работы: 1\\r\\n"))) << report[0].toStdString();
    for (int i = 0; i < names.size(); ++i)
        EXPECT_TRUE(QFile::exists(work + QStringLiteral("/USERS/p%1.ini").arg(i))) << "answered No: nobody deleted";
}

// The yellow registration hint's place on a journal shot, and the rows of the page's grid
// lines (lighter than the page) in the names column right of the hint.
QRect hintBox(const QImage &img)
{
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixelColor(x, y) == QColor(255, 255, 0))
                box |= QRect(x, y, 1, 1);
    return box;
}
QList<int> gridLines(const QImage &img, int x)
{
    QList<int> lines;
    const int page = qGray(img.pixel(x, 125)); // inside row 1's band
    for (int y = 60; y < 440; ++y)
        if (qGray(img.pixel(x, y)) > page + 30)
            lines << y;
    return lines;
}

// The journal opens with the registration hint in the first free row, between the page's
// grid lines; the teacher deletes a pupil of rows 1 and 2, and back in the journal the hint
// stands in that pupil's row, the first free row now, and no longer where it stood.
TEST_F(TeacherRun, TheRegistrationHintStandsInTheFirstFreeRowAlsoAfterADeletion)
{
    const QString work = env.folder(QStringLiteral("work"));
    env.folder(QStringLiteral("work/USERS"));
    shell::writableState().WorkFolder = work;
    const QStringList names = {QStringLiteral("Алексеев Антон"), QStringLiteral("Борисова Вера")};
    for (int i = 0; i < names.size(); ++i) {
        const QString id = QStringLiteral("p%1").arg(i);
        ASSERT_TRUE(shell::WriteUserValue(id, QStringLiteral("UN"), names[i]));
        ASSERT_TRUE(shell::WriteCommonValue(QStringLiteral("U%1").arg(i + 1), id));
    }
    const QString opened = env.root() + QStringLiteral("/opened.png");
    const QString after = env.root() + QStringLiteral("/after.png");
    const QStringList options = {QStringLiteral("--real"),  QStringLiteral("exercises,stage,reference,journal"),
                                 QStringLiteral("--set"),   QStringLiteral("FullInstall=1"),
                                 QStringLiteral("--limit"), QStringLiteral("120000")};
    const QStringList actions = {"1500 click FR_Klass.Jornal",
                                 "4000 shot " + opened,
                                 "12000 click FR_Jorn.Uchenik(0)",
                                 "13000 choose FR_Prof.UserList 0",
                                 "13050 answer Yes",
                                 "13060 answer Yes",
                                 "13100 click FR_Prof.LDelete",
                                 "14000 click FR_Prof.LExit",
                                 "16000 shot " + after,
                                 "16100 key 27",
                                 "19000 key 115"};
    last =
        runner::runScript(runner::courseRun(QStringLiteral(KRONAV_SOURCE_DIR "/demo/course"), work, options, actions),
                          120000, runner::offscreenScreen(env.root(), 640, 480));
    EXPECT_TRUE(last.starting(QStringLiteral("action-error")).isEmpty()) << log();
    // The list's first entry was deleted: its pupil's row is the first free one now.
    const bool firstGone = !QFile::exists(work + QStringLiteral("/USERS/p0.ini"));
    const bool secondGone = !QFile::exists(work + QStringLiteral("/USERS/p1.ini"));
    ASSERT_NE(firstGone, secondGone) << "not one pupil deleted: " << log();
    const int freed = firstGone ? 1 : 2;
    const QImage first(opened), second(after);
    ASSERT_FALSE(first.isNull()) << log();
    ASSERT_FALSE(second.isNull()) << log();
    QDir().mkpath(QStringLiteral(KRONAV_BINARY_DIR "/screenshots"));
    for (const auto &[img, name] :
         {std::pair{first, "journal_hint.png"}, std::pair{second, "journal_hint_after_deletion.png"}})
        img.save(QStringLiteral(KRONAV_BINARY_DIR "/screenshots/") + QString::fromLatin1(name));
    // Rows at 80 + 30 i design pixels (scale 1), 20 high; the grid lines between them.
    const auto inRow = [](const QRect &box, int row) {
        return box.top() >= 80 + 30 * row - 2 && box.bottom() <= 100 + 30 * row + 2;
    };
    const QRect before = hintBox(first), moved = hintBox(second);
    ASSERT_FALSE(before.isEmpty()) << "no hint when the journal opened";
    EXPECT_TRUE(inRow(before, 3)) << before.top() << ".." << before.bottom();
    ASSERT_FALSE(moved.isEmpty()) << "no hint after the deletion";
    EXPECT_TRUE(inRow(moved, freed)) << moved.top() << ".." << moved.bottom();
    for (const auto &[img, box] : {std::pair{first, before}, std::pair{second, moved}}) {
        const QList<int> lines = gridLines(img, 310);
        ASSERT_GE(lines.size(), 10) << "no grid lines found";
        for (int y : lines)
            EXPECT_FALSE(y >= box.top() && y <= box.bottom()) << "the hint lies on the grid line at " << y;
    }
}

} // namespace
