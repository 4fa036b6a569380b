// The test window as a pupil meets it: the demo-like course runs "Test 1" in kronrun with
// the real exercises; the answers are clicked, the screen is looked at.
#include "tests/tools/caption_ink.h"
#include "tests/tools/runner/runner_client.h"
#include "tests/tools/testenv.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRect>

namespace {

// A test prepares a course folder, lets runner::runScript play it with timed actions such as "1000
// click CheckPara.answ(0)", and then judges the log lines and the screenshots left behind. Nothing
// is inspected inside the running program, so what a test needs to see must be logged or shot.
class CheckParaRun : public testenv::Test {
protected:
    void SetUp() override
    {
        env.writeText(QStringLiteral("course/Main.SCR"), QStringLiteral("Test 1\r\n"));
        env.writeText(QStringLiteral("course/ini/check.ini"),
                      QStringLiteral("[DEFAULT]\r\nRECTANGLE=600,900,8400,5000\r\n"
                                     "CAPTION=600,300,8400,500,Контрольные вопросы\r\nCAPFONTSIZE=14\r\n"
                                     "TEXTFONTSIZE=12\r\nANSWFONTSIZE=12\r\nHIDEBOX=7000,6500,2200,400\r\n"));
        // Four bytes are no playable sound: the file has to exist, and --media in run() gives its
        // length, 500.
        env.writeFile(QStringLiteral("course/zast/Error.wav"), "RIFF");
        QDir().mkpath(env.folder(QStringLiteral("work/USERS")));
    }
    runner::RunResult run(const QStringList &test, const QStringList &actions)
    {
        env.writeText(QStringLiteral("course/ini/check1.ini"),
                      test.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
        // HumorOff=1 keeps the clips away: a right answer passes silently and a wrong one plays
        // Error.wav, so the action times need not allow for a clip.
        QStringList options = {QStringLiteral("--real"),  QStringLiteral("exercises,stage"),
                               QStringLiteral("--set"),   QStringLiteral("HumorOff=1"),
                               QStringLiteral("--set"),   QStringLiteral("CurrentUser=ivan"),
                               QStringLiteral("--media"), QStringLiteral("zast/Error.wav=500"),
                               QStringLiteral("--limit"), QStringLiteral("120000")};
        last = runner::runScript(runner::courseRun(env.folder(QStringLiteral("course")),
                                                   env.folder(QStringLiteral("work")), options, actions));
        return last;
    }
    QString shot(const QString &name) const { return env.root() + u'/' + name; }
    std::string log() const { return last.lines.join(u'\n').toStdString(); }
    runner::RunResult last;
};

// Pixels of a colour close to `c` in the image (or in `area` of it).
int count(const QImage &img, QColor c, int tolerance = 40, QRect area = QRect())
{
    return testink::nearPixels(img, c, tolerance, area);
}

// A question ends at "?"; the digit after the bar is 1 for a right answer and 0 for a wrong one.
// answ(0) is therefore right and answ(1) wrong in both questions.
const QStringList kTwoQuestions = {"[PARAGRAPH1]",
                                   "TEXT=Первый вопрос",
                                   "ANSWER=да|1",
                                   "ANSWER=нет|0",
                                   "?",
                                   "TEXT=Второй вопрос",
                                   "ANSWER=да|1",
                                   "ANSWER=нет|0",
                                   "?"};

TEST_F(CheckParaRun, TwoChoiceQuestionsAnsweredByClicksGiveTheMarkAndTheWrongOneIsLogged)
{
    // A click on answ picks an answer and one on invis hands it in. The first question gets the
    // right answer; the 700 ms between 1300 and 2000 let the second one appear before its wrong
    // answer is clicked.
    run(kTwoQuestions,
        {QStringLiteral("1000 shot ") + shot("question.png"), QStringLiteral("1100 click CheckPara.answ(0)"),
         QStringLiteral("1200 shot ") + shot("marked.png"), QStringLiteral("1300 click CheckPara.invis"),
         QStringLiteral("2000 click CheckPara.answ(1)"), QStringLiteral("2100 click CheckPara.invis")});
    EXPECT_EQ(last.exitCode, 0) << log();
    EXPECT_GE(last.find(QStringLiteral("protocol Неверный ответ.  Вопрос: Второй вопрос")), 0) << log();
    EXPECT_GE(last.find(QStringLiteral(
                  "protocol Конец тестирования. Оценка - 4. Правильных ответов - 1. Число заданий - 2.")),
              0)
        << log();
    EXPECT_LT(last.find(QStringLiteral("protocol Неверный ответ.  Вопрос: Первый вопрос")), 0);

    // The page: white, with dark text for the caption, the question and the answers; the
    // clicked answer's box shows a green tick that was not there before.
    const QImage question(shot("question.png")), marked(shot("marked.png"));
    ASSERT_FALSE(question.isNull());
    // The page is the smallest rectangle round the pure white pixels; united with an empty
    // rectangle, the first pixel simply becomes it.
    QRect page;
    for (int y = 0; y < question.height(); ++y)
        for (int x = 0; x < question.width(); ++x)
            if (question.pixelColor(x, y) == Qt::white)
                page |= QRect(x, y, 1, 1);
    EXPECT_GT(page.width() * page.height(), question.width() * question.height() / 4);
    EXPECT_GT(count(question, Qt::black, 60, page.adjusted(2, 2, -2, -2)), 200); // the texts
    EXPECT_EQ(count(question, QColor(0, 120, 0), 30), 0);
    EXPECT_GT(count(marked, QColor(0, 120, 0), 30), 10);
}

TEST_F(CheckParaRun, FillInBoxesAndTermRowsAreJudged)
{
    // The first two fields name an entry: INCLUDE takes 1,1 and 2,1 as the two rows, while
    // ADDFALSE=3,1 puts Тиун in the choice without a row of its own.
    env.writeText(QStringLiteral("course/ini/therm.ini"),
                  QStringLiteral("1,1,Вече,- народное собрание\r\n2,1,Посадник,- выборный глава города\r\n"
                                 "3,1,Тиун,- управитель\r\n"));
    // The comma in the first blank separates accepted spellings, and киев passes for Киев, so case
    // does not count there. Two blanks make one question. Choosing Тиун for Посадник spoils the
    // second question, which gives 1 right of 2.
    run({"[PARAGRAPH1]", "TEXT=Столица Руси - <a>Киев,Kiev</a> и <a>Новгород</a>", "?", "ASKTYPE=THERM",
         "INCLUDE=1,1;2,1", "ADDFALSE=3,1", "?"},
        {QStringLiteral("1000 type CheckPara.Inp(0) киев"), QStringLiteral("1001 type CheckPara.Inp(1) Новгород"),
         QStringLiteral("1100 click CheckPara.invis"), QStringLiteral("2000 choose CheckPara.thermin(0) Вече"),
         QStringLiteral("2001 choose CheckPara.thermin(1) Тиун"), QStringLiteral("2100 click CheckPara.invis")});
    // A term question has no question text, hence the two spaces before the term that was missed.
    EXPECT_GE(last.find(QStringLiteral("protocol Неверный ответ.  Вопрос:  Термин: Посадник")), 0) << log();
    EXPECT_GE(last.find(QStringLiteral(
                  "protocol Конец тестирования. Оценка - 4. Правильных ответов - 1. Число заданий - 2.")),
              0)
        << log();
}

TEST_F(CheckParaRun, ATestOfOnlyAScriptRecordEndsInTheOpening)
{
    env.writeText(QStringLiteral("course/Side.SCR"), QStringLiteral("Wait 0\r\n"));
    run({"[PARAGRAPH1]", "ASKTYPE=CALL", "CALL=\\Side", "?"}, {});
    // The script record runs one level below the main script and counts as no question; with 0
    // questions the mark is 5.
    EXPECT_GE(last.find(QStringLiteral("level 1 opened \\Side")), 0) << log();
    EXPECT_GE(last.find(QStringLiteral(
                  "protocol Конец тестирования. Оценка - 5. Правильных ответов - 0. Число заданий - 0.")),
              0)
        << log();
}

TEST_F(CheckParaRun, ACrosswordSolvedByTypingGivesTheMarkFive)
{
    QImage page(640, 480, QImage::Format_RGB32);
    page.fill(QColor(0, 0, 200));
    // The format is named because Qt would otherwise go by the suffix, and .pic is none it can
    // write.
    page.save(env.folder(QStringLiteral("course/zast")) + QStringLiteral("/cross.pic"), "PNG");
    env.writeText(QStringLiteral("course/ini/cross.ini"),
                  QStringLiteral("[DEFAULT]\r\nFORMPICTURE=zast\\cross.pic\r\nHIDEBOX=7000,6500,2200,400\r\n"
                                 "[CROSSWRD1]\r\n[HORIZ]\r\n1;2;ДОМ;жильё\r\n[VERT]\r\n3;2;МИР;покой\r\n"));
    // ДОМ starts at 1;2 and reaches column 3, where МИР starts at 3;2, so the words share the
    // letter М. W(3) is not typed: it is that shared М, already entered through W(2).
    run({"[PARAGRAPH1]", "ASKTYPE=CROSS", "CROSSWORD=[crosswrd1]", "?"},
        {QStringLiteral("900 shot ") + shot("crossword_empty.png"), QStringLiteral("1000 type CrossWrd.W(0) д"),
         QStringLiteral("1001 type CrossWrd.W(1) о"), QStringLiteral("1002 type CrossWrd.W(2) м"),
         QStringLiteral("1003 type CrossWrd.W(4) и"), QStringLiteral("1004 type CrossWrd.W(5) р"),
         QStringLiteral("1100 shot ") + shot("crossword.png"), QStringLiteral("1200 click CrossWrd.invis")});
    EXPECT_EQ(last.exitCode, 0) << log();
    EXPECT_GE(last.find(QStringLiteral(
                  "protocol Конец тестирования. Оценка - 5. Правильных ответов - 3. Число заданий - 3.")),
              0)
        << log();

    // The grid as the pupil sees it: white cells on the blue page, five letters in them.
    const QImage grid(shot("crossword.png"));
    ASSERT_FALSE(grid.isNull());
    QRect cells;
    for (int y = 0; y < grid.height(); ++y)
        for (int x = 0; x < grid.width(); ++x)
            if (grid.pixelColor(x, y) == Qt::white)
                cells |= QRect(x, y, 1, 1);
    EXPECT_NEAR(cells.width(), 3 * 19 - 2, 4);  // three cells of ДОМ, borders aside
    EXPECT_NEAR(cells.height(), 3 * 19 - 2, 4); // three of МИР
    QDir().mkpath(QStringLiteral(KRONAV_BINARY_DIR "/screenshots"));
    // QFile::copy does not overwrite, so an earlier run's file has to go first.
    QFile::remove(QStringLiteral(KRONAV_BINARY_DIR "/screenshots/crossword_run.png"));
    QFile::copy(shot("crossword.png"), QStringLiteral(KRONAV_BINARY_DIR "/screenshots/crossword_run.png"));
    EXPECT_GT(count(grid, QColor(0, 0, 200), 10), grid.width() * grid.height() / 3); // the page
    EXPECT_GT(count(grid, Qt::white, 0, cells), 5 * 150);
    const QImage empty(shot("crossword_empty.png"));
    // `cells` was measured on the filled grid and is applied to both shots, so they must have the
    // same size.
    ASSERT_EQ(empty.size(), grid.size());
    // Dark borders count in both shots; taking the empty grid as the base leaves the letters,
    // which must add more than 40 dark pixels for the five.
    EXPECT_GT(count(grid, Qt::black, 90, cells), count(empty, Qt::black, 90, cells) + 5 * 8); // the letters
}

TEST_F(CheckParaRun, TheDemoExaminationZoneRunsTheFinalTest)
{
    // Options of its own, because run() would write questions into a course, while the demo course
    // is played as it stands. The limit of 20000 leaves room after the last action at 9000.
    const QStringList options = {QStringLiteral("--real"),  QStringLiteral("exercises,stage,reference"),
                                 QStringLiteral("--set"),   QStringLiteral("HumorOff=1"),
                                 QStringLiteral("--set"),   QStringLiteral("FullInstall=1"),
                                 QStringLiteral("--limit"), QStringLiteral("20000")};
    last = runner::runScript(runner::courseRun(
        QStringLiteral(KRONAV_SOURCE_DIR "/demo/course"), env.folder(QStringLiteral("work")), options,
        {QStringLiteral("1500 click FR_Klass.FXTelvo"), QStringLiteral("4000 shot ") + shot("exam.png"),
         QStringLiteral("4100 click CheckPara.answ(0)"), QStringLiteral("4200 click CheckPara.invis"),
         QStringLiteral("5100 click CheckPara.answ(1)"), QStringLiteral("5200 click CheckPara.invis"),
         QStringLiteral("6000 type CheckPara.Inp(0) Посадник"), QStringLiteral("6200 click CheckPara.invis"),
         QStringLiteral("9000 key 115")}));
    EXPECT_GE(last.find(QStringLiteral("level 1 opened \\Telvo\\a0")), 0) << log();
    EXPECT_GE(last.find(QStringLiteral(
                  "protocol Конец тестирования. Оценка - 4. Правильных ответов - 2. Число заданий - 3.")),
              0)
        << log();
    // The examination's page: the board with its white caption and question.
    const QImage exam(shot("exam.png"));
    ASSERT_FALSE(exam.isNull());
    EXPECT_GT(count(exam, QColor(0x2b, 0x45, 0x36), 30), exam.width() * exam.height() / 5); // the board
    EXPECT_GT(count(exam, Qt::white, 40), 300);                                             // its texts
}

} // namespace

namespace {

// The clip after a right answer stands 20 design pixels above the picture frame, which on
// this 640 x 480 screen starts at its top: the clip comes down onto the screen and shows
// whole (the fake player draws it in one grey, 320 x 240 at scale 1), its left where asked.
TEST_F(CheckParaRun, TheClipAfterARightAnswerShowsWholeOnTheScreen)
{
    env.writeFile(QStringLiteral("course/zast/anek5.avi"), "clip");
    env.writeText(QStringLiteral("course/ini/check1.ini"),
                  QStringLiteral("[PARAGRAPH1]\r\nTEXT=Первый вопрос\r\nANSWER=да|1\r\nANSWER=нет|0\r\n?\r\n"));
    // run() fixes HumorOff=1; this test needs 0 to get the clip. --media gives the clip its length
    // of 3000 and its 320 x 240 pixels, since the file itself holds four letters.
    const QStringList options = {QStringLiteral("--real"),  QStringLiteral("exercises,stage"),
                                 QStringLiteral("--set"),   QStringLiteral("HumorOff=0"),
                                 QStringLiteral("--set"),   QStringLiteral("CurrentUser=ivan"),
                                 QStringLiteral("--media"), QStringLiteral("zast/anek5.avi=3000x320x240"),
                                 QStringLiteral("--limit"), QStringLiteral("120000")};
    // The shot at 2000 falls inside the clip's run, which starts after the click at 1100 and lasts
    // 3000.
    last = runner::runScript(
        runner::courseRun(env.folder(QStringLiteral("course")), env.folder(QStringLiteral("work")), options,
                          {QStringLiteral("1000 click CheckPara.answ(0)"), QStringLiteral("1100 click CheckPara.invis"),
                           QStringLiteral("2000 shot ") + shot("clip.png")}),
        60000, runner::offscreenScreen(env.root(), 640, 480));
    EXPECT_GE(last.find(QStringLiteral("command Video \"\\zast\\anek5.avi\",190,-20,35,20,0")), 0) << log();
    const QImage clip(shot("clip.png"));
    ASSERT_FALSE(clip.isNull()) << log();
    QDir().mkpath(QStringLiteral(KRONAV_BINARY_DIR "/screenshots"));
    QFile::remove(QStringLiteral(KRONAV_BINARY_DIR "/screenshots/reaction_clip.png"));
    clip.save(QStringLiteral(KRONAV_BINARY_DIR "/screenshots/reaction_clip.png"));
    // The clip's colour: its run down its middle column and across its middle row.
    const QColor grey = clip.pixelColor(350, 120);
    // The sampled point (350, 120) is the clip's middle: 190 + 320 / 2 across and 0 + 240 / 2
    // down. White there would mean that the page was sampled instead.
    EXPECT_NE(grey, QColor(Qt::white));
    // Walks from `from` in steps of `step`, passes over other colours, stores the coordinate where
    // the grey starts and counts until it ends or the image does. Colours must match exactly; with
    // no match the count is 0 and *start stays -1.
    const auto run = [&clip, grey](QPoint from, QPoint step, int *start) {
        int n = 0;
        *start = -1;
        for (QPoint p = from; clip.rect().contains(p); p += step) {
            const bool inside = clip.pixelColor(p) == grey;
            if (inside && *start < 0)
                *start = step.x() ? p.x() : p.y();
            if (inside)
                ++n;
            else if (*start >= 0)
                break;
        }
        return n;
    };
    int first = -1, left = -1;
    const int rows = run(QPoint(350, 0), QPoint(0, 1), &first);
    const int columns = run(QPoint(0, 120), QPoint(1, 0), &left);
    // The clip was asked for at top -20. Cut off at the edge it would show 220 rows, so a start at
    // 0 and 240 rows together prove that it was moved down. 190 + 320 = 510 fits in 640, so the
    // left side stays.
    EXPECT_EQ(first, 0);
    EXPECT_EQ(rows, 240) << "the clip is not seen whole";
    EXPECT_EQ(left, 190);
    EXPECT_EQ(columns, 320);
}

} // namespace
