// The table exercise as a pupil meets it: "Test 1" of a small course runs in kronrun with
// the real exercises, the cells are dragged with the mouse, the screen is looked at.
#include "tests/tools/runner/runner_client.h"
#include "tests/tools/testenv.h"

#include <QColor>
#include <QDir>
#include <QImage>

namespace {

// Runs a small course from start to end with timed mouse actions and judges it from outside, by
// the exit code, the logged lines and the screenshots. SetUp writes the parts of the course that
// stay the same, run() adds the table file, starts the program and keeps the outcome in last,
// which the log helpers read; they say nothing useful before a run. The demo test starts its run
// itself and fills last in the same way. This colour fills the background picture and is looked
// for again in the screenshots.
const QColor kBoard(0x2b, 0x45, 0x36);

class TablesRun : public testenv::Test {
protected:
    void SetUp() override
    {
        // The files form a chain: Main.SCR starts test 1, check1.ini holds its one question, and
        // that question names the section [TABLE 1] of table.ini. The lines given to run() must
        // therefore open a section of that name, unless the test wants the read to fail.
        env.writeText(QStringLiteral("course/Main.SCR"), QStringLiteral("Test 1\r\n"));
        env.writeText(QStringLiteral("course/ini/check.ini"),
                      QStringLiteral("[DEFAULT]\r\nHIDEBOX=7000,6500,2200,400\r\n"));
        env.writeText(QStringLiteral("course/ini/check1.ini"),
                      QStringLiteral("[PARAGRAPH1]\r\nASKTYPE=TABLE\r\nTABLE=[TABLE 1]\r\n?\r\n"));
        QImage board(640, 480, QImage::Format_RGB32);
        board.fill(kBoard);
        board.save(env.folder(QStringLiteral("course/zast")) + QStringLiteral("/board.pic"), "PNG");
        env.writeFile(QStringLiteral("course/zast/Error.wav"), "RIFF");
        QDir().mkpath(env.folder(QStringLiteral("work/USERS")));
    }
    // The table lines are put after the [DEFAULT] keys, so a section inherits the board, the
    // rectangle and the fonts and can replace what it needs, as CAPTEXT does with the caption.
    runner::RunResult run(const QStringList &table, const QStringList &actions)
    {
        env.writeText(QStringLiteral("course/ini/table.ini"),
                      QStringLiteral("[DEFAULT]\r\nFORMPICTURE=zast\\board.pic\r\nRECTANGLE=900,1200,7800,4000\r\n"
                                     "CAPTION=600,300,8400,600,Таблица\r\nCAPFONTSIZE=20\r\nCAPTEXTCOLOR=Белый\r\n"
                                     "TEXTFONTSIZE=15\r\nHIDEBOX=6900,6300,2400,480\r\n")
                          + table.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
        const QStringList options = {QStringLiteral("--real"),  QStringLiteral("exercises,stage"),
                                     QStringLiteral("--set"),   QStringLiteral("HumorOff=1"),
                                     QStringLiteral("--set"),   QStringLiteral("CurrentUser=ivan"),
                                     QStringLiteral("--media"), QStringLiteral("zast/Error.wav=500"),
                                     QStringLiteral("--limit"), QStringLiteral("60000")};
        last = runner::runScript(runner::courseRun(env.folder(QStringLiteral("course")),
                                                   env.folder(QStringLiteral("work")), options, actions));
        return last;
    }
    // Used both in the action that takes the picture and when it is loaded, so the two always name
    // the same file.
    QString shot(const QString &name) const { return env.root() + u'/' + name; }
    std::string log() const { return last.lines.join(u'\n').toStdString(); }
    // The index of the first line that contains `text`, -1 when none.
    qsizetype lineWith(const QString &text) const
    {
        for (qsizetype i = 0; i < last.lines.size(); ++i)
            if (last.lines.at(i).contains(text))
                return i;
        return -1;
    }
    runner::RunResult last;
};

// The bounding box of the white pixels of an image.
QRect whiteArea(const QImage &img)
{
    // Starts as a null rectangle, which uniting replaces by the first pixel found. With no white
    // pixel it stays null, and the size checks of the caller fail.
    QRect r;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixelColor(x, y) == Qt::white)
                r |= QRect(x, y, 1, 1);
    return r;
}

TEST_F(TablesRun, AClassTablePutRightByOneDragGivesFive)
{
    // The first row asks for "1121" and starts as 11, 22; the second asks for "1222" and starts as
    // 12, 21. Swapping the two cells of the second column puts both right at once. The second
    // picture has to be taken before the click, because the check closes the table.
    run({"[TABLE 1]", "CAPTEXT=Города и должности", "PROPORTION=1;1", "Города;Посадник", "Должности;Новгород",
         "CORRECT=1;-2", "CORRECT=2;-1"},
        {QStringLiteral("1000 shot ") + shot("before.png"), QStringLiteral("1100 drag Tables.col2(0) Tables.col2(1)"),
         QStringLiteral("1200 shot ") + shot("after.png"), QStringLiteral("1300 click Tables.invis")});
    EXPECT_EQ(last.exitCode, 0) << log();
    EXPECT_GE(last.find(QStringLiteral("action drag Tables.col2(0) Tables.col2(1)")), 0) << log();
    EXPECT_GE(last.find(QStringLiteral(
                  "protocol Конец тестирования. Оценка - 5. Правильных ответов - 1. Число заданий - 1.")),
              0)
        << log();
    EXPECT_EQ(lineWith(QStringLiteral("protocol Неверный ответ")), -1) << log();

    // The table: white cells with black text and frames, over the board; the drag changed
    // the second column's pixels and left the first column's alone.
    const QImage before(shot("before.png")), after(shot("after.png"));
    // These stop the test, because an image that failed to load has no pixels to ask for.
    ASSERT_FALSE(before.isNull());
    ASSERT_FALSE(after.isNull());
    const QRect table = whiteArea(before);
    // Without a real area the loops below would run over nothing, and the check that the left side
    // did not change would pass unearned.
    ASSERT_GT(table.width(), 300);
    ASSERT_GT(table.height(), 20);
    EXPECT_EQ(before.pixelColor(table.left() - 10, table.center().y()), kBoard);
    int dark = 0;
    for (int y = table.top(); y <= table.bottom(); ++y)
        for (int x = table.left(); x <= table.right(); ++x)
            dark += before.pixelColor(x, y).lightness() < 80 ? 1 : 0;
    EXPECT_GT(dark, 200) << "the texts and frames";
    // The shares are 1;1, so the columns meet at the middle. The three pixels left of it are
    // counted with the right side, which keeps the shared frame line out of the strict check for
    // the first column.
    const int middle = table.center().x();
    int changedLeft = 0, changedRight = 0;
    for (int y = table.top(); y <= table.bottom(); ++y)
        for (int x = table.left(); x <= table.right(); ++x)
            if (before.pixel(x, y) != after.pixel(x, y))
                ++(x < middle - 3 ? changedLeft : changedRight);
    EXPECT_EQ(changedLeft, 0);
    EXPECT_GT(changedRight, 50);
}

TEST_F(TablesRun, ARowWithoutKeyShowsTheStructureErrorAndTheTestEnds)
{
    // Two rows but one CORRECT line. The table still loads and is shown; the error comes when the
    // click starts the check and the second row has no key.
    run({"[TABLE 1]", "PROPORTION=1;1", "a;b", "c;d", "CORRECT=1;-1"}, {QStringLiteral("1000 click Tables.invis")});
    EXPECT_EQ(last.exitCode, 0) << log();
    const qsizetype box = lineWith(QStringLiteral("Ошибки в структуре файла."));
    // Has to stop the test when nothing is found, since the index is used to fetch the line.
    ASSERT_GE(box, 0) << log();
    EXPECT_TRUE(last.lines.at(box).startsWith(QStringLiteral("box OK,Critical"))) << log();
    const qsizetype end = lineWith(QStringLiteral("protocol Конец тестирования."));
    // The test is closed in the ordinary way after the box, with the table counted as one task and
    // none right.
    EXPECT_GT(end, box) << log();
    EXPECT_GE(last.find(QStringLiteral(
                  "protocol Конец тестирования. Оценка - 4. Правильных ответов - 0. Число заданий - 1.")),
              0)
        << log();
}

TEST_F(TablesRun, ATableThatCannotBeReadEndsTheProgram)
{
    // The section has another name than the question asks for. No actions are needed, as the
    // program ends by itself.
    run({"[TABLE 2]", "PROPORTION=1;1"}, {});
    const qsizetype missing =
        lineWith(QStringLiteral("Ошибка при чтении описания таблицы. Не найдена строка [TABLE 1]"));
    // Stops here when the box is missing: compared with -1, the next check would hold for a second
    // box found anywhere.
    ASSERT_GE(missing, 0) << log();
    EXPECT_GT(
        last.find(QStringLiteral("box OK,Critical | Контрольные вопросы | Ошибкa чтения файла ini\\table.ini -> OK")),
        missing)
        << log();
    // A failing exit code and no closing line in the protocol show that the program stopped, not
    // just the test.
    EXPECT_NE(last.exitCode, 0) << log();
    EXPECT_EQ(lineWith(QStringLiteral("protocol Конец тестирования.")), -1) << log();
}

TEST_F(TablesRun, TheDemoTablesArePutRightByOneDragEach)
{
    QDir().mkpath(env.folder(QStringLiteral("demo")));
    env.writeText(QStringLiteral("demo/Main.SCR"), QStringLiteral("Test 1\r\n"));
    const QStringList options = {QStringLiteral("--real"),  QStringLiteral("exercises,stage"),
                                 QStringLiteral("--set"),   QStringLiteral("HumorOff=1"),
                                 QStringLiteral("--set"),   QStringLiteral("CurrentUser=ivan"),
                                 QStringLiteral("--limit"), QStringLiteral("8000")};
    // The first question is answered by a click, then come two tables. Each is put right by one
    // swap in the second column, rows 0 and 2 first, then rows 0 and 1.
    last = runner::runScript(runner::courseRun(
        env.folder(QStringLiteral("demo")), env.folder(QStringLiteral("work")), options,
        {QStringLiteral("1000 click CheckPara.answ(0)"), QStringLiteral("1100 click CheckPara.invis"),
         QStringLiteral("2000 drag Tables.col2(0) Tables.col2(2)"), QStringLiteral("2100 click Tables.invis"),
         QStringLiteral("3000 drag Tables.col2(0) Tables.col2(1)"), QStringLiteral("3100 click Tables.invis")}));
    const qsizetype second = last.find(QStringLiteral("action drag Tables.col2(0) Tables.col2(1)"));
    ASSERT_GE(second, 0) << log();
    // The search starts at the second drag, because the same click is also logged for the first
    // table. A result of -1 fails here too.
    EXPECT_GT(last.find(QStringLiteral("action click Tables.invis"), second), second) << log();
    EXPECT_EQ(lineWith(QStringLiteral("action-error")), -1) << log();
    EXPECT_EQ(lineWith(QStringLiteral("protocol Неверный ответ")), -1) << log();
    EXPECT_EQ(lineWith(QStringLiteral("box ")), -1) << log();
}

} // namespace
