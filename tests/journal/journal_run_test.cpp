// The demo course as a pupil meets the journal, through kronrun with the real journal,
// reference library, exercises and stage: the classroom's journal zone, the registration
// the empty journal asks for, the password, the guide's introduction of section 1, the
// lecture, its test and the mark in the journal, looked at on the screen.
#include "shell/writable_state.h"
#include "tests/tools/caption_ink.h"
#include "tests/tools/runner/runner_client.h"
#include "tests/tools/testenv.h"

#include "journal/journal_store.h"
#include "journal/registration.h"
#include "platform/text/text.h"
#include "script/progress_digits.h"
#include "services/journal_services.h"
#include "shell/scramble.h"
#include "shell/state.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>

using namespace journal;

namespace {

class JournalRun : public testenv::Test {
protected:
    std::string log() const { return last.lines.join(u'\n').toStdString(); }
    // The first line at or after `from` that starts with `prefix`.
    qsizetype findStart(const QString &prefix, qsizetype from = 0) const
    {
        for (qsizetype i = std::max<qsizetype>(from, 0); i < last.lines.size(); ++i)
            if (last.lines[i].startsWith(prefix))
                return i;
        return -1;
    }
    runner::RunResult last;
};

// Pixels close to `c` inside `area`.
int count(const QImage &img, QColor c, QRect area, int tolerance = 60)
{
    return testink::nearPixels(img, c, tolerance, area);
}

// The classroom's journal zone, where the empty journal asks for a registration: Петров
// Пётр registers with the password "кот" (his steps run from 1.5 s to 2.6 s).
const QStringList kRegistration = {
    "1500 click FR_Klass.Jornal",      "2500 type FR_User.Surname Петров", "2501 type FR_User.Firstname Пётр",
    "2502 choose FR_User.Day 4",       "2503 choose FR_User.Mounth 2",     "2504 type FR_User.Year 2010",
    "2505 type FR_User.Password1 кот", "2506 type FR_User.Password2 кот",  "2600 click FR_User.OK"};

TEST_F(JournalRun, APupilRegistersLogsInHearsTheLectureTakesItsTestAndSeesTheMark)
{
    const QString work = env.folder(QStringLiteral("work"));
    const QString before = env.root() + QStringLiteral("/registered.png");
    const QString after = env.root() + QStringLiteral("/marked.png");
    const QStringList options = {QStringLiteral("--real"),  QStringLiteral("exercises,stage,reference,journal"),
                                 QStringLiteral("--set"),   QStringLiteral("HumorOff=0"),
                                 QStringLiteral("--set"),   QStringLiteral("FullInstall=1"),
                                 QStringLiteral("--limit"), QStringLiteral("300000")};
    const QStringList actions =
        kRegistration
        + QStringList{
            "12000 shot " + before,
            // Row 1's cell of section 1, the password in capitals; the guide introduces the section.
            "12100 click FR_Jorn.Ocenka(17)", "13000 type FR_Login.txtPassword КОТ", "13100 click FR_Login.cmdOK",
            // Section 1's menu: the paragraph; there its lecture, then its test.
            "20000 click FR_Photo.T(1)", "24000 click FR_Photo.T(1)", "60000 click FR_Photo.T(2)",
            "62000 click CheckPara.answ(0)", "62100 click CheckPara.invis",
            // The two tables, each put right by one drag.
            "73000 drag Tables.col2(0) Tables.col2(2)", "73100 click Tables.invis",
            "84000 drag Tables.col2(0) Tables.col2(1)", "84100 click Tables.invis", "95000 type CheckPara.Inp(0) вече",
            "95001 type CheckPara.Inp(1) посадник", "95100 click CheckPara.invis", "106000 click CheckPara.invis",
            // The test's last question, the crossword: every cell typed, then ready.
            "122000 type CrossWrd.W(0) п", "122001 type CrossWrd.W(1) о", "122002 type CrossWrd.W(2) с",
            "122003 type CrossWrd.W(3) а", "122004 type CrossWrd.W(4) д", "122005 type CrossWrd.W(5) н",
            "122006 type CrossWrd.W(6) и", "122007 type CrossWrd.W(7) к", "122008 type CrossWrd.W(8) в",
            "122009 type CrossWrd.W(9) е", "122010 type CrossWrd.W(10) ч", "122011 type CrossWrd.W(11) е",
            "122012 type CrossWrd.W(12) г", "122013 type CrossWrd.W(13) о", "122014 type CrossWrd.W(14) р",
            "122015 type CrossWrd.W(15) о", "122016 type CrossWrd.W(16) д", "122017 type CrossWrd.W(17) к",
            "122018 type CrossWrd.W(18) н", "122019 type CrossWrd.W(19) я", "122020 type CrossWrd.W(20) з",
            "122021 type CrossWrd.W(21) ь", "122100 click CrossWrd.invis", "128000 click CheckPara.invis",
            // Out of the paragraph (its "Выход" follows the album's item) and the section: the
            // journal again.
            "142000 click FR_Photo.T(4)", "147000 click FR_Photo.T(2)", "152000 shot " + after, "152100 key 27",
            "157000 key 115"};
    last =
        runner::runScript(runner::courseRun(QStringLiteral(KRONAV_SOURCE_DIR "/demo/course"), work, options, actions),
                          120000, runner::offscreenScreen(env.root(), 640, 480));
    EXPECT_EQ(last.exitCode, 0) << log();

    const qsizetype hint = findStart(QStringLiteral("box OK | Кронавия | Для получения доступа к материалам курса"));
    const qsizetype registered = last.find(QStringLiteral("action click FR_User.OK"), hint);
    const qsizetype entered = findStart(QStringLiteral("protocol "), registered);
    const qsizetype intro = last.find(QStringLiteral("level 2 opened \\TELVO\\A1"), entered);
    const qsizetype section = last.find(QStringLiteral("level 2 opened \\R1"), intro);
    const qsizetype lecture = last.find(QStringLiteral("level 4 opened \\P1\\P1"), section);
    const qsizetype marked = findStart(QStringLiteral("protocol Конец тестирования. Оценка - "), lecture);
    const qsizetype back = last.find(QStringLiteral("level 2 closed \\R1"), marked);
    ASSERT_GE(hint, 0) << log();
    EXPECT_GT(registered, hint) << log();
    ASSERT_GT(entered, registered) << log();
    EXPECT_TRUE(last.lines[entered].endsWith(QStringLiteral(" Вход в раздел 1"))) << log();
    EXPECT_GT(intro, entered) << log();
    EXPECT_GT(section, intro) << log();
    EXPECT_GT(lecture, section) << log();
    ASSERT_GT(marked, lecture) << log();
    EXPECT_GT(back, marked) << log();
    EXPECT_EQ(last.starting(QStringLiteral("box ")).size(), 1) << log();
    const int mark = QRegularExpression(QStringLiteral("Оценка - (\\d)")).match(last.lines[marked]).captured(1).toInt();

    // The password is in no pupil file, plain or in capitals.
    for (const QString &name : QDir(work + QStringLiteral("/USERS")).entryList(QDir::Files)) {
        QFile f(work + QStringLiteral("/USERS/") + name);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        EXPECT_FALSE(bytes.contains(plat::toCp1251(QStringLiteral("кот")))) << name.toStdString();
        EXPECT_FALSE(bytes.contains(plat::toCp1251(QStringLiteral("КОТ")))) << name.toStdString();
    }

    // The journal on the 640 x 480 screen: row 1 (top 110) shows the pupil's name in white
    // from x 56; its cell of section 1 (left 324) shows the mark in red once it was earned.
    const QImage first(before), second(after);
    ASSERT_EQ(first.size(), QSize(640, 480));
    ASSERT_EQ(second.size(), QSize(640, 480));
    const QRect name(56, 110, 240, 20), cell(324, 108, 26, 26), nextCell(353, 108, 26, 26);
    EXPECT_GT(count(first, Qt::white, name), 60);
    EXPECT_GT(count(second, Qt::white, name), 60);
    EXPECT_LT(count(first, QColor(255, 0, 0), cell), 3) << "no mark before the test";
    if (mark >= 2) {
        EXPECT_GT(count(second, QColor(255, 0, 0), cell), 20) << "the mark " << mark;
    }
    EXPECT_LT(count(second, QColor(255, 0, 0), nextCell), 3);
    EXPECT_GT(count(second, QColor(255, 0, 0), QRect(324, 80, 26, 26)), 20) << "row 0's sample mark";
    QDir().mkpath(QStringLiteral(KRONAV_BINARY_DIR "/screenshots"));
    QFile::remove(QStringLiteral(KRONAV_BINARY_DIR "/screenshots/journal_marked.png"));
    QFile::copy(after, QStringLiteral(KRONAV_BINARY_DIR "/screenshots/journal_marked.png"));
}

} // namespace

namespace {

// A seated pupil's file that a teacher opened in a text editor and saved as "Unicode": the
// journal shows her row and mark exactly as before, and the file stays as the editor left
// it. One that is no text at all (UTF-16 without its mark) keeps its row, which names the
// file that cannot be read; the file is never deleted.
TEST_F(JournalRun, APupilFileSavedAsUnicodeShowsAsBeforeAndOneThatIsNoTextIsNamedAndKept)
{
    const QString work = env.folder(QStringLiteral("work"));
    env.folder(QStringLiteral("work/USERS"));
    shell::writableState().WorkFolder = work;
    shell::writableState().ScrambledFiles = true;
    ASSERT_TRUE(shell::WriteUserValue(QStringLiteral("petrov"), QStringLiteral("UN"), QStringLiteral("Петров Пётр")));
    ASSERT_TRUE(shell::WriteUserValue(QStringLiteral("petrov"), QStringLiteral("UM"), QStringLiteral("03")));
    ASSERT_TRUE(shell::WriteUserValue(QStringLiteral("petrov"), QStringLiteral("R"),
                                      QString::number(4 + script::SectionMarkOffset(3))));
    ASSERT_TRUE(shell::WriteUserValue(QStringLiteral("ivanova"), QStringLiteral("UN"), QStringLiteral("Иванова Ия")));
    ASSERT_TRUE(shell::WriteCommonValue(QStringLiteral("U1"), QStringLiteral("petrov")));
    ASSERT_TRUE(shell::WriteCommonValue(QStringLiteral("U2"), QStringLiteral("ivanova")));
    const QString file = work + QStringLiteral("/USERS/petrov.ini");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = plat::fromCp1251(f.readAll());
    f.close();
    struct Form {
        const char *name;
        QByteArray bytes;
    };
    const Form forms[] = {{"code page", plat::toCp1251(text)},
                          {"unicode", testenv::savedAsUnicode(text)},
                          {"no mark", testenv::savedAsUnicode(text, true, false)}};
    QImage shots[3];
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(forms[i].name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(forms[i].bytes), forms[i].bytes.size());
        f.close();
        const QString shot = env.root() + QStringLiteral("/journal-%1.png").arg(i);
        const QStringList options = {QStringLiteral("--real"), QStringLiteral("exercises,stage,reference,journal"),
                                     QStringLiteral("--set"), QStringLiteral("FullInstall=1")};
        last = runner::runScript(runner::courseRun(QStringLiteral(KRONAV_SOURCE_DIR "/demo/course"), work, options,
                                                   {"1500 click FR_Klass.Jornal", "4000 shot " + shot + " FR_Jorn",
                                                    "4100 key 27", "7000 key 115"}),
                                 120000, runner::offscreenScreen(env.root(), 640, 480));
        EXPECT_EQ(last.exitCode, 0) << log();
        EXPECT_TRUE(last.starting(QStringLiteral("box ")).isEmpty()) << log();
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), forms[i].bytes) << "the file as it was left";
        f.close();
        QString seated;
        shell::ReadCommonValue(QStringLiteral("U1"), seated, QString());
        EXPECT_EQ(seated, QStringLiteral("petrov"));
        shots[i] = QImage(shot);
        ASSERT_FALSE(shots[i].isNull()) << log();
    }
    EXPECT_EQ(shots[1], shots[0]) << "the row and the mark as before";
    // Row 1 (top 110) names the file from x 56; its cell of section 1 (left 324) has no mark.
    const QRect name(56, 110, 240, 20), cell(324, 108, 26, 26);
    EXPECT_GT(count(shots[0], QColor(255, 0, 0), cell), 20) << "the mark 4";
    EXPECT_GT(count(shots[2], Qt::white, name), 60) << "the row names the file";
    EXPECT_NE(shots[2].copy(name), shots[0].copy(name));
    EXPECT_LT(count(shots[2], QColor(255, 0, 0), cell), 3);
    QDir().mkpath(QStringLiteral(KRONAV_BINARY_DIR "/screenshots"));
    QFile::remove(QStringLiteral(KRONAV_BINARY_DIR "/screenshots/journal_unreadable_pupil_file.png"));
    QFile::copy(env.root() + QStringLiteral("/journal-2.png"),
                QStringLiteral(KRONAV_BINARY_DIR "/screenshots/journal_unreadable_pupil_file.png"));
}

// The guide's episode of the section the pupil entered last is the classroom's "Экзамен":
// after the journal's introduction of section 1 (the same script, read in the journal),
// the zone leads to the examination's first question, not to that introduction again.
TEST_F(JournalRun, TheExaminationZoneAfterASectionWasEnteredReachesTheExamination)
{
    const QString exam = env.root() + QStringLiteral("/exam.png");
    const QStringList options = {QStringLiteral("--real"),  QStringLiteral("exercises,stage,reference,journal"),
                                 QStringLiteral("--set"),   QStringLiteral("HumorOff=0"),
                                 QStringLiteral("--set"),   QStringLiteral("FullInstall=1"),
                                 QStringLiteral("--limit"), QStringLiteral("120000")};
    const QStringList actions =
        kRegistration
        + QStringList{"12100 click FR_Jorn.Ocenka(17)", "13000 type FR_Login.txtPassword кот",
                      "13100 click FR_Login.cmdOK",
                      // Section 1's menu: "Назад" to the journal, Esc to the classroom, then the guide
                      // and the pupil's password.
                      "20000 click FR_Photo.T(2)", "24000 key 27", "28000 click FR_Klass.FXTelvo",
                      "29000 type FR_Login.txtPassword кот", "29100 click FR_Login.cmdOK", "36000 shot " + exam,
                      "36100 click CheckPara.answ(0)", "36200 click CheckPara.invis", "40000 key 115"};
    last = runner::runScript(runner::courseRun(QStringLiteral(KRONAV_SOURCE_DIR "/demo/course"),
                                               env.folder(QStringLiteral("work")), options, actions),
                             120000, runner::offscreenScreen(env.root(), 640, 480));
    const qsizetype intro = last.find(QStringLiteral("level 2 opened \\TELVO\\A1"));
    const QString introLine =
        QStringLiteral("command Text \"Раздел 1: город на реке. Послушайте лекцию и пройдите контроль.\",80,200,1,10");
    const qsizetype introText = last.find(introLine, intro);
    const qsizetype zone = last.find(QStringLiteral("action click FR_Klass.FXTelvo"), introText);
    const qsizetype episode = last.find(QStringLiteral("level 1 opened \\Telvo\\a1"), zone);
    const qsizetype examination =
        last.find(QStringLiteral("protocol Начало итогового тестирования по курсу."), episode);
    EXPECT_GT(intro, 0) << log();
    EXPECT_GT(introText, intro) << log();
    ASSERT_GT(zone, introText) << log();
    EXPECT_GT(episode, zone) << log();
    EXPECT_GT(examination, episode) << log();
    EXPECT_LT(last.find(introLine, zone), 0) << "the zone played the section's introduction: " << log();
    const qsizetype firstTest = last.find(QStringLiteral("command Test 100"));
    EXPECT_TRUE(firstTest < 0 || firstTest > zone) << "the journal's introduction ran the examination: " << log();

    // The examination's first question on its board: the board's green and its white texts.
    const QImage shot(exam);
    ASSERT_FALSE(shot.isNull()) << log();
    EXPECT_GT(testink::nearPixels(shot, QColor(0x2b, 0x45, 0x36), 30), shot.width() * shot.height() / 5);
    EXPECT_GT(testink::nearPixels(shot, Qt::white, 40), 300);
    QDir().mkpath(QStringLiteral(KRONAV_BINARY_DIR "/screenshots"));
    QFile::remove(QStringLiteral(KRONAV_BINARY_DIR "/screenshots/journal_exam_zone.png"));
    QFile::copy(exam, QStringLiteral(KRONAV_BINARY_DIR "/screenshots/journal_exam_zone.png"));
}

// A pupil's day as the teacher's statistics read it: section 1 entered and left with
// "Назад", section 2 entered from the journal, § 2 heard to its end with its town-plan
// question answered right, out to the classroom; later a second login into section 1.
// Every entry ends with "Конец работы", § 2 gets its tick in the section's menu and its
// end record, and the statistics count three sessions, none broken off.
TEST_F(JournalRun, TwoSittingsInTwoSectionsGiveWholeSessionsAndTheHeardParagraphItsTick)
{
    const QString work = env.folder(QStringLiteral("work"));
    const QString menu = env.root() + QStringLiteral("/menu.png");
    const QStringList options = {QStringLiteral("--real"),  QStringLiteral("exercises,stage,reference,journal"),
                                 QStringLiteral("--set"),   QStringLiteral("HumorOff=0"),
                                 QStringLiteral("--set"),   QStringLiteral("FullInstall=1"),
                                 QStringLiteral("--media"), QStringLiteral("P1/P1.wav=8000"),
                                 QStringLiteral("--limit"), QStringLiteral("300000")};
    const QStringList actions =
        kRegistration
        + QStringList{"12100 click FR_Jorn.Ocenka(17)", "13000 type FR_Login.txtPassword кот",
                      "13100 click FR_Login.cmdOK",
                      // Section 1's menu: "Назад"; section 2 from the journal, its § 2.
                      "30000 click FR_Photo.T(2)", "34000 click FR_Jorn.Ocenka(16)", "50000 click FR_Photo.T(2)",
                      // The plan: the market and the pier (design points on the 640 x 480 frame), go on.
                      "80000 click FR_Photo.FXShape(2) 165 225", "80100 click FR_Photo.FXShape(2) 520 365",
                      "80200 click FR_Menu.Comm(1)", "100000 shot " + menu,
                      // "Назад", Esc to the classroom; the second sitting in section 1.
                      "100100 click FR_Photo.T(5)", "104000 key 27", "108000 click FR_Klass.Jornal",
                      "112000 click FR_Jorn.Ocenka(17)", "113000 type FR_Login.txtPassword кот",
                      "113100 click FR_Login.cmdOK", "130000 click FR_Photo.T(2)", "134000 key 27",
                      // The teacher's statistics of the pupil.
                      "138000 click FR_Klass.Jornal", "142000 click FR_Jorn.Uchenik(0)",
                      "143000 choose FR_Prof.UserList 0", "143100 click FR_Prof.AnLOg", "144000 probe Text:FR_Log.Log",
                      "144100 close FR_Log", "144200 click FR_Prof.LExit", "146000 key 27", "150000 key 115"};
    last =
        runner::runScript(runner::courseRun(QStringLiteral(KRONAV_SOURCE_DIR "/demo/course"), work, options, actions),
                          180000, runner::offscreenScreen(env.root(), 640, 480));
    EXPECT_EQ(last.exitCode, 0) << log();
    EXPECT_TRUE(last.starting(QStringLiteral("action-error")).isEmpty()) << log();
    const qsizetype lecture = last.find(QStringLiteral("level 3 opened \\P2\\P2"));
    const qsizetype check = last.find(QStringLiteral("command CheckHotspot 1+3"), lecture);
    ASSERT_GT(lecture, 0) << log();
    ASSERT_GT(check, lecture) << log();
    EXPECT_LT(last.find(QStringLiteral("protocol Неверный ответ при внутрилекционном контроле. "), check), 0) << log();

    // The protocol: every entry after the first follows an end, § 2 ended with its tick.
    QStringList records;
    for (const QString &line : last.starting(QStringLiteral("protocol ")))
        records << line.mid(9);
    const QStringList expected = {QStringLiteral("Вход в раздел 1"),
                                  QStringLiteral("Конец работы"),
                                  QStringLiteral("Вход в раздел 2"),
                                  QStringLiteral("Вход в §2. Второй параграф"),
                                  QStringLiteral("Работа с подпараграфом закончена. Выставлена \"галочка\"."),
                                  QStringLiteral("Конец работы"),
                                  QStringLiteral("Вход в раздел 1"),
                                  QStringLiteral("Конец работы")};
    QStringList kept; // the records above, in order, the dates of the entries cut
    for (const QString &r : records) {
        const QString plain = r.contains(QStringLiteral(" Вход в раздел ")) ? r.section(u' ', 1) : r;
        if (expected.contains(plain))
            kept << plain;
    }
    EXPECT_EQ(kept.join(QStringLiteral(" | ")).toStdString(), expected.join(QStringLiteral(" | ")).toStdString())
        << log();

    // The section's menu after § 2: its line carries the tick (a green mark left of the
    // text, design point 40, 200), § 1's line none.
    const QImage shot(menu);
    ASSERT_FALSE(shot.isNull()) << log();
    const auto green = [&shot](int designY) {
        int n = 0;
        for (int y = designY; y < designY + 24; ++y)
            for (int x = 40; x < 64; ++x) {
                const QColor p = shot.pixelColor(x, y);
                n += p.green() > p.red() + 40 && p.green() > p.blue() + 20;
            }
        return n;
    };
    EXPECT_GT(green(200), 100) << "no tick on § 2";
    EXPECT_LT(green(120), 10);
    QDir().mkpath(QStringLiteral(KRONAV_BINARY_DIR "/screenshots"));
    QFile::remove(QStringLiteral(KRONAV_BINARY_DIR "/screenshots/journal_section_tick.png"));
    QFile::copy(menu, QStringLiteral(KRONAV_BINARY_DIR "/screenshots/journal_section_tick.png"));

    const QStringList report = last.starting(QStringLiteral("probe Text:FR_Log.Log="));
    ASSERT_EQ(report.size(), 1) << log();
    EXPECT_TRUE(report[0].contains(QStringLiteral("Всего сеансов работы: 3\\r\\n"))) << report[0].toStdString();
    EXPECT_TRUE(report[0].contains(QStringLiteral("Аварийно завершенных сеансов: 0\\r\\n"))) << report[0].toStdString();
    EXPECT_TRUE(report[0].contains(QStringLiteral("Полностью прослушано лекций: 1\\r\\n"))) << report[0].toStdString();
}

// The examination as a pupil who last entered section 2 meets it: the classroom's
// "Экзамен" leads to it (the section's own episode) after the pupil's password, every
// question carries the examination's heading, and after the three right answers the mark
// is shown and kept: the protocol holds the examination's start, its end with the mark
// and the end of the work, and the course's final record (60) the mark 5.
TEST_F(JournalRun, TheExaminationAfterSectionTwoLogsThePupilInAndKeepsTheMark)
{
    const QString work = env.folder(QStringLiteral("work"));
    const QStringList options = {QStringLiteral("--real"),  QStringLiteral("exercises,stage,reference,journal"),
                                 QStringLiteral("--set"),   QStringLiteral("HumorOff=1"),
                                 QStringLiteral("--set"),   QStringLiteral("FullInstall=1"),
                                 QStringLiteral("--limit"), QStringLiteral("120000")};
    const QStringList actions =
        kRegistration
        + QStringList{
            "12100 click FR_Jorn.Ocenka(16)", "13000 type FR_Login.txtPassword кот", "13100 click FR_Login.cmdOK",
            // Section 2's menu: "Назад" to the journal, Esc to the classroom, then the guide
            // and the pupil's password.
            "20000 click FR_Photo.T(5)", "24000 key 27", "28000 click FR_Klass.FXTelvo",
            "29000 type FR_Login.txtPassword кот", "29100 click FR_Login.cmdOK", "36000 probe Caption:CheckPara.cap",
            "36100 click CheckPara.answ(0)", "36200 click CheckPara.invis", "40000 probe Caption:CheckPara.cap",
            "40100 click CheckPara.answ(0)", "40200 click CheckPara.invis", "44000 probe Caption:CheckPara.cap",
            "44100 type CheckPara.Inp(0) посадник", "44200 click CheckPara.invis", "50000 key 115"};
    last =
        runner::runScript(runner::courseRun(QStringLiteral(KRONAV_SOURCE_DIR "/demo/course"), work, options, actions),
                          120000, runner::offscreenScreen(env.root(), 640, 480));
    EXPECT_TRUE(last.starting(QStringLiteral("action-error")).isEmpty()) << log();
    const qsizetype zone = last.find(QStringLiteral("action click FR_Klass.FXTelvo"));
    const qsizetype episode = last.find(QStringLiteral("level 1 opened \\Telvo\\a2"), zone);
    ASSERT_GT(zone, 0) << log();
    ASSERT_GT(episode, zone) << log();
    EXPECT_GT(last.find(QStringLiteral("protocol Начало итогового тестирования по курсу."), episode), episode) << log();
    EXPECT_EQ(last.starting(QStringLiteral("probe Caption:CheckPara.cap=")),
              QStringList(3, QStringLiteral("probe Caption:CheckPara.cap=Экзамен по курсу")))
        << log();
    EXPECT_TRUE(last.starting(QStringLiteral("protocol Неверный ответ")).isEmpty()) << log();
    const QString result = QStringLiteral("Конец тестирования. Оценка - 5. Правильных ответов - 3. Число заданий - 3.");
    const QStringList boxes = last.starting(QStringLiteral("box "));
    ASSERT_EQ(boxes.size(), 2) << log(); // the registration's hint, then the mark
    EXPECT_TRUE(boxes[1].contains(result)) << boxes[1].toStdString();
    EXPECT_FALSE(boxes[1].contains(QStringLiteral("не записана"))) << boxes[1].toStdString();

    // The pupil's protocol: the examination is a session of its own after section 2's.
    const QString id = MakePupilId(RegistrationDisplayName(QStringLiteral("Петров"), QStringLiteral("Пётр"), QString()),
                                   1, 3, 5, 2010);
    QFile protocolFile(work + QStringLiteral("/USERS/") + id + QStringLiteral(".log"));
    ASSERT_TRUE(protocolFile.open(QIODevice::ReadOnly))
        << QDir(work + QStringLiteral("/USERS")).entryList().join(u' ').toStdString();
    QStringList records;
    for (const QString &line : plat::fromCp1251(protocolFile.readAll()).split(QStringLiteral("\r\r\n")))
        records << line.section(u' ', 1).trimmed();
    const QStringList tail =
        records.mid(records.lastIndexOf(QStringLiteral("Начало итогового тестирования по курсу.")));
    EXPECT_EQ(
        tail.mid(0, 3).join(u'|').toStdString(),
        QStringList({QStringLiteral("Начало итогового тестирования по курсу."), result, QStringLiteral("Конец работы")})
            .join(u'|')
            .toStdString())
        << records.join(u'|').toStdString();

    // The course's final record holds the mark 5 with the pupil's offset (born in March).
    shell::ShellState &s = shell::writableState();
    s.WorkFolder = work;
    shell::TellUsersScrambleKey();
    QString record;
    shell::ReadUserIni(id, QStringLiteral("60"), record, QString());
    setMarkShift(3);
    ASSERT_FALSE(record.isEmpty());
    EXPECT_EQ(script::DecodeProgress(record.at(0), 60), 5) << record.toStdString();
}

} // namespace

namespace {

// A pupil in section 1 opens § 1 and its lecture "1. Город на реке", then leaves the
// paragraph with "Выход", the section with "Назад" and the journal with Esc; the teacher's
// statistics read the pupil's protocol. Broken off with Esc, the lecture gives exactly one
// line "...галочка не выставлена..." and the statistics count one lecture not heard whole;
// heard to its end, it gives its tick's line and none of those.
struct LeftLecture {
    const char *name;
    const char *leftAt; // when Esc breaks the lecture off (nullptr: it is heard to its end)
    int heard, unheard; // the lines of each kind, and the statistics' counts of them
};

const LeftLecture kLeftLectures[] = {
    {"broken off with Esc", "27000 key 27", 0, 1},
    {"heard to its end", nullptr, 1, 0},
};

void PrintTo(const LeftLecture &c, std::ostream *os) { *os << c.name; }

class LeftLectureRun : public JournalRun, public ::testing::WithParamInterface<LeftLecture> {};

TEST_P(LeftLectureRun, OneLectureGivesOneLineAndTheStatisticsCountIt)
{
    const LeftLecture &c = GetParam();
    SCOPED_TRACE(c.name);
    const QStringList options = {QStringLiteral("--real"),  QStringLiteral("exercises,stage,reference,journal"),
                                 QStringLiteral("--set"),   QStringLiteral("HumorOff=0"),
                                 QStringLiteral("--set"),   QStringLiteral("FullInstall=1"),
                                 QStringLiteral("--limit"), QStringLiteral("300000")};
    QStringList actions = kRegistration
                          + QStringList{"12100 click FR_Jorn.Ocenka(17)", "13000 type FR_Login.txtPassword кот",
                                        "13100 click FR_Login.cmdOK",
                                        // Section 1's menu: § 1; there its lecture.
                                        "20000 click FR_Photo.T(1)", "24000 click FR_Photo.T(1)"};
    if (c.leftAt)
        actions << QString::fromUtf8(c.leftAt);
    // "Выход" of the paragraph, "Назад" of the section, Esc to the classroom; the statistics.
    actions << QStringList{"40000 click FR_Photo.T(4)",
                           "44000 click FR_Photo.T(2)",
                           "48000 key 27",
                           "52000 click FR_Klass.Jornal",
                           "56000 click FR_Jorn.Uchenik(0)",
                           "57000 choose FR_Prof.UserList 0",
                           "57100 click FR_Prof.AnLOg",
                           "58000 probe Text:FR_Log.Log",
                           "58100 close FR_Log",
                           "58200 click FR_Prof.LExit",
                           "60000 key 27",
                           "64000 key 115"};
    last = runner::runScript(runner::courseRun(QStringLiteral(KRONAV_SOURCE_DIR "/demo/course"),
                                               env.folder(QStringLiteral("work")), options, actions),
                             180000, runner::offscreenScreen(env.root(), 640, 480));
    EXPECT_TRUE(last.starting(QStringLiteral("action-error")).isEmpty()) << log();
    // The lecture ran (level 4, under the paragraph's menu), then the menu was left.
    const qsizetype back = last.find(QStringLiteral("level 4 closed \\P1\\P1"));
    ASSERT_GT(back, 0) << log();
    EXPECT_GT(last.find(QStringLiteral("level 3 closed \\P1\\Menu"), back), back) << log();
    EXPECT_EQ(last.starting(QStringLiteral("protocol Работа с подпараграфом закончена. Выставлена")).size(), c.heard)
        << log();
    EXPECT_EQ(last.starting(QStringLiteral("protocol Работа с подпараграфом закончена, но")).size(), c.unheard)
        << log();
    const QStringList report = last.starting(QStringLiteral("probe Text:FR_Log.Log="));
    ASSERT_EQ(report.size(), 1) << log();
    EXPECT_TRUE(report[0].contains(QStringLiteral("Полностью прослушано лекций: %1\\r\\n").arg(c.heard)))
        << report[0].toStdString();
    EXPECT_TRUE(report[0].contains(QStringLiteral("Неполностью прослушано лекций: %1\\r\\n").arg(c.unheard)))
        << report[0].toStdString();
}

INSTANTIATE_TEST_SUITE_P(Lectures, LeftLectureRun, ::testing::ValuesIn(kLeftLectures),
                         [](const ::testing::TestParamInfo<LeftLecture> &info) {
                             return info.index == 0 ? std::string("BrokenOff") : std::string("HeardWhole");
                         });

} // namespace
