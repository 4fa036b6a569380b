// A pupil's and a teacher's school day with the demo course, played through the real
// kronav32 on a real X display (Xvfb, 1280 x 1024), with no window manager and under
// openbox: the first run's installation, the pupil's registration and entry from the
// journal, § 1 with its first picture seen coming in while its transition plays, the
// reference windows of the paused lecture, the search's hits (a lecture text's and a
// document's), the works editor (a lecture item played from its viewer, a line typed,
// "Открыть" cancelled and tried on a missing file, the work saved and the editor closed),
// the teacher panel with a pupil's statistics, and the exit. The next day: the maps, the
// lecture-text viewer with the glossary from its link, § 1's test with its crossword and
// the examination to their marks. Every way back is checked on the X screen's pixels: the
// screen is again the one the window opened over (the panel's clock aside). Real message
// boxes, real keys and clicks. The full installation has its own test (InstallOnX).
#include "platform/text/text.h"
#include "shell/writable_state.h"
#include "tests/tools/file_trees.h"
#include "tests/tools/x_run.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

using testenv::firstPicturePixels;
using testenv::kFirstPicture;
using testenv::kFirstPictureSamples;

// Places on the 1280 x 1024 screen (scale 2) and in windows, as the demo lays them out.
constexpr int kPanelY = 1005; // the lecture's control panel
constexpr int kContinueX = 66, kNotesX = 185, kSearchX = 277;
// The search's first hit in its list.
constexpr int kFirstHitX = 313, kFirstHitY = 284;
// A hit in a document further down the list.
constexpr int kDocumentHitY = 314;
// A choice list's lines (design 40, 120 / 200 / 240 of the 640 x 480 frame).
constexpr int kChoiceX = 200, kChoice120 = 257, kChoice200 = 417, kChoice240 = 497;
// A test's question: its first answer's box, "Ответ готов", the box of a typed answer, the
// crossword's first square.
constexpr int kFirstAnswerX = 143, kFirstAnswerY = 266, kAnswerReadyX = 1079, kAnswerReadyY = 871;
constexpr int kTypedAnswerX = 857, kTypedAnswerY = 178, kCrosswordX = 98, kCrosswordY = 176;
// The examination's answer field, where the typed word shows.
const QRect kTypedAnswerField(772, 162, 170, 32);
// The journal's row 1: its cell of section 2.
constexpr int kSectionTwoX = 730, kRowOneY = 244;
// The lecture-text viewer of § 1: its link "вече".
const QRect kVecheLink(255, 98, 50, 26);

// Pixels of the second picture of § 1 (purple to red) in its place, sampled every 4th pixel.
int secondPicturePixels(const QImage &shot)
{
    int n = 0;
    for (int y = 122; y <= 546; y += 4)
        for (int x = 681; x <= 1246; x += 4) {
            const QColor c = shot.pixelColor(x, y);
            n += c.red() > c.green() + 30 && c.blue() > c.green() + 10;
        }
    return n;
}

// The control panel's lit buttons on the strip at the screen's bottom.
bool panelShown(const QImage &shot)
{
    int lit = 0;
    for (int y = shot.height() - 40; y < shot.height(); ++y)
        for (int x = 0; x < shot.width() / 2; ++x)
            lit += qGray(shot.pixel(x, y)) > 180;
    return lit > shot.width() / 2 * 40 / 3;
}

// Dark pixels (text) of an image.
int darkPixels(const QImage &img)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += qGray(img.pixel(x, y)) < 80;
    return n;
}

class XDay : public testenv::XRun {
protected:
    // A screen that has left `before` (more than `pixels` differ) and then settled.
    QImage leftAndSettled(const QImage &before, int pixels = 20000)
    {
        if (screenWhere([&](const QImage &s) { return changedBesideTheClock(before, s) > pixels; }).isNull())
            return QImage();
        return settledScreen();
    }

    // Whether the screen comes back to `before` within the time, the clock and up to
    // `slack` pixels (a blinking caret) aside. The last look is kept as a picture.
    // `aside` are places left out of the comparison (a button that keeps the focus, the
    // title bar of a window that is no longer the active one).
    bool comesBackTo(const QImage &before, const QString &what, int slack = 0, const QList<QRect> &aside = {})
    {
        const auto differing = [&](const QImage &s) {
            if (aside.isEmpty())
                return changedBesideTheClock(before, s);
            QImage a = before, b = s;
            for (QImage *img : {&a, &b})
                for (const QRect &r : aside)
                    for (int y = r.top(); y <= r.bottom() && y < img->height(); ++y)
                        for (int x = r.left(); x <= r.right() && x < img->width(); ++x)
                            img->setPixel(x, y, 0);
            return changedBesideTheClock(a, b);
        };
        const QImage back = screenWhere([&](const QImage &s) { return differing(s) <= slack; }, 30000);
        if (back.isNull()) {
            const QImage last = grab();
            last.save(QStringLiteral(KRONAV_BINARY_DIR "/screenshots/x_day_%1%2.png").arg(what, m_variant));
            before.save(QStringLiteral(KRONAV_BINARY_DIR "/screenshots/x_day_%1_before%2.png").arg(what, m_variant));
            ADD_FAILURE() << "the way back from " << what.toStdString()
                          << " does not give the screen before: " << differing(last) << " pixels differ";
            return false;
        }
        return true;
    }

    void click(int x, int y) { xdotool({"mousemove", QString::number(x), QString::number(y), "click", "1"}); }

    // Waits for the next command line that begins with `line` after what was read so far.
    bool next(const QString &line, int ms = 60000)
    {
        readTrace();
        return traceReaches(QStringLiteral("kronav commands: ") + line, ms, m_mark);
    }
    // Marks where the trace stands: the next waits look only after it.
    void mark()
    {
        readTrace();
        m_mark = m_trace.size();
    }

    void playTheDay(bool withManager);
    void playTheSecondDay(bool withManager);

    // Plays a day under openbox; skips where it is not installed.
    void underOpenbox(const std::function<void(bool withManager)> &day)
    {
        QProcess manager;
        if (!startWindowManager(manager))
            GTEST_SKIP() << "openbox is not installed (scripts/install-deps.sh brings it)";
        day(true);
        m_program.kill();
        m_program.waitForFinished(10000);
        manager.terminate();
        manager.waitForFinished(3000);
    }

    // "Ответ готов" on a test's question: the answer's clip starts, plays out, and the next
    // question (or what follows the test) stands still. On a busy machine the click can
    // come before the button is up (the question still coming); it reaches the page then
    // and starts no clip, and is given again. The answer is judged once, so a second
    // click that comes late only beeps.
    void answerReady()
    {
        const QString clip = QStringLiteral("kronav commands: Video \"\\zast\\anek");
        for (int tries = 1;; ++tries) {
            mark();
            click(kAnswerReadyX, kAnswerReadyY);
            if (traceReaches(clip, 30000, m_mark))
                break;
            ASSERT_LT(tries, 3) << "no clip after the answer: " << m_trace.mid(m_mark).toStdString();
            settledScreen();
        }
        const qsizetype started = m_trace.indexOf(clip, m_mark);
        ASSERT_TRUE(traceReaches(QStringLiteral("kronav commands: Video\n"), 120000, started))
            << "the answer's clip did not end: " << m_trace.mid(started).toStdString();
        settledScreen();
    }

    // Ticks the first answer of the question shown, once its box is up: a click before
    // the question has come goes nowhere, and a second click on a tick would take it away,
    // so the tick is waited for before the box is clicked again.
    void tickFirstAnswer()
    {
        const QRect box(kFirstAnswerX - 20, kFirstAnswerY - 20, 40, 40);
        const auto ticked = [&box](const QImage &s) {
            int green = 0;
            for (int y = box.top(); y <= box.bottom(); ++y)
                for (int x = box.left(); x <= box.right(); ++x) {
                    const QColor c = s.pixelColor(x, y);
                    green += c.green() > 90 && c.red() < 60 && c.blue() < 60;
                }
            return green > 20;
        };
        for (int tries = 1;; ++tries) {
            click(kFirstAnswerX, kFirstAnswerY);
            if (!screenWhere(ticked, 30000).isNull())
                return;
            ASSERT_LT(tries, 3) << "the first answer shows no tick";
            settledScreen();
        }
    }

    // The answers are typed in Russian: "посадник", its letters on keys of their own.
    void keysForPosadnik()
    {
        ASSERT_NO_FATAL_FAILURE(keysOfTheirOwn({"Cyrillic_pe", "Cyrillic_o", "Cyrillic_es", "Cyrillic_a", "Cyrillic_de",
                                                "Cyrillic_en", "Cyrillic_i", "Cyrillic_ka"}));
    }
    void typePosadnik()
    {
        xdotool({"key", "--delay", "100", "Cyrillic_pe", "Cyrillic_o", "Cyrillic_es", "Cyrillic_a", "Cyrillic_de",
                 "Cyrillic_en", "Cyrillic_i", "Cyrillic_ka"});
    }

    // The demo's examination from its first question on: the two choices answered right
    // and the last answer typed, its "Ответ готов" not yet clicked.
    void answerTheExamination()
    {
        for (int question = 1; question <= 2; ++question) {
            SCOPED_TRACE(question);
            ASSERT_NO_FATAL_FAILURE(tickFirstAnswer());
            ASSERT_NO_FATAL_FAILURE(answerReady());
        }
        // On a busy machine the last answer's clip may still be ending: the word is typed
        // once the answer field is up (white), and typed again only if it showed nowhere.
        const auto fieldUp = [](const QImage &s) { return qGray(s.pixel(kTypedAnswerX, kTypedAnswerY)) > 240; };
        const auto wordShown = [](const QImage &s) { return darkPixels(s.copy(kTypedAnswerField)) > 100; };
        ASSERT_FALSE(screenWhere(fieldUp, 60000).isNull()) << "no answer field";
        click(kTypedAnswerX, kTypedAnswerY);
        typePosadnik();
        if (screenWhere(wordShown).isNull()) {
            click(kTypedAnswerX, kTypedAnswerY);
            typePosadnik();
            ASSERT_FALSE(screenWhere(wordShown).isNull()) << "the typed answer shows nowhere";
        }
    }

    // The classroom of run `run` with the pupil "Петров Пётр" (password "cat") in row 1,
    // who entered section 1 last, so that the guide leads to the examination; then
    // "Экзамен", the password, and the examination's first question standing still.
    void enterTheExaminationAsPetrov(int run)
    {
        const QImage classroom = startInTheClassroom(run, [] {
            shell::writableState().ScrambledFiles = true;
            ASSERT_TRUE(shell::WriteUserValue("petrov", "UN", QStringLiteral("Петров Пётр")));
            ASSERT_TRUE(shell::WriteUserValue("petrov", "UR", "2"));
            ASSERT_TRUE(shell::WriteUserValue("petrov", "UM", "03"));
            ASSERT_TRUE(shell::WriteUserValue("petrov", "PA", "CAT"));
            ASSERT_TRUE(shell::WriteCommonValue("U1", "petrov"));
            // Row 1 entered section 1 last: the guide leads to its examination.
            ASSERT_TRUE(shell::WriteCommonValue("XYZ", "1"));
            ASSERT_TRUE(shell::WriteCommonValue("RAZ1", "1"));
        });
        ASSERT_FALSE(classroom.isNull());
        m_mark = 0;
        click(600, 64);
        ASSERT_TRUE(windowShows(QStringLiteral("Ввод пароля"), 20000)) << "no password box";
        settledScreen();
        mark();
        xdotool({"type", "--delay", "50", "cat"});
        xdotool({"key", "Return"});
        ASSERT_TRUE(next("Test 100")) << m_trace.mid(m_mark).toStdString();
        settledScreen();
    }

    QString m_variant;
    qsizetype m_mark = 0;
};

void XDay::playTheDay(bool withManager)
{
    if (m_program.state() != QProcess::NotRunning) {
        m_program.kill();
        m_program.waitForFinished(10000);
    }
    m_variant = withManager ? QStringLiteral("_wm") : QString();
    const QString name = withManager ? QStringLiteral("wm") : QStringLiteral("plain");
    const QString course = env.root() + "/course_" + name;
    testenv::copyTree(QStringLiteral(KRONAV_SOURCE_DIR "/demo/course"), course);
    // The first picture's iris takes 4 ms a step, well under half a second: a look at the
    // X screen takes that long on a busy machine and would miss it. Ten times slower it
    // still ends within the paragraph's first seconds, and the looks fall inside it.
    {
        QFile script(course + "/P1/P1.SCR");
        ASSERT_TRUE(script.open(QIODevice::ReadOnly));
        QByteArray text = script.readAll();
        script.close();
        ASSERT_EQ(text.count(",30,50,22,4\r\n"), 1);
        text.replace(",30,50,22,4\r\n", ",30,50,22,40\r\n");
        ASSERT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
        script.write(text);
    }
    // The lecture's last wait is where the click pauses it.
    ASSERT_NO_FATAL_FAILURE(lengthenParagraphOnesLastWait(course));
    const QString home = env.folder("home_" + name);
    // The Cyrillic letters the search is typed with get keys of their own first.
    ASSERT_NO_FATAL_FAILURE(keysOfTheirOwn({"Cyrillic_em", "Cyrillic_o", "Cyrillic_es", "Cyrillic_te"}));
    QProcessEnvironment e = xEnvironment();
    e.insert("HOME", home);                                        // the installer offers the work folder there
    e.insert("KRONAV_WINDOWS_DIR", env.folder("windows_" + name)); // no settings: a first run
    e.insert("KRONAV_TRACE", "commands");
    m_trace.clear();
    m_mark = 0;
    // The first run: the installer, "Начать установку" (the minimal installation).
    const QString inst = startFirstRun(e, course);
    ASSERT_FALSE(inst.isEmpty()) << "no installer window; the program "
                                 << (m_program.state() == QProcess::NotRunning ? "ended" : "runs")
                                 << ", its trace: " << m_trace.toStdString()
                                 << m_program.readAllStandardError().toStdString();
    xdotool({"mousemove", "--window", inst, "120", "262", "click", "1"}); // 2400 x 420 twips at 600, 3720
    ASSERT_TRUE(next("Klass")) << "the installation did not lead to the classroom: " << m_trace.toStdString();
    settledScreen();

    // A first pupil: the journal zone, the box that points to the registration, the form.
    click(808, 816);
    ASSERT_TRUE(windowShows(QStringLiteral("Кронавия"), 20000)) << "no hint box";
    settledScreen();
    xdotool({"key", "Return"});
    const QString form = QStringLiteral("Регистрация пользователя");
    ASSERT_TRUE(windowShows(form, 20000)) << "no registration form";
    settledScreen();
    xdotool({"type", "--delay", "30", "Ivanov"});
    // Name, the patronymic left empty, the first day and month of the lists, the year.
    xdotool({"key", "Tab"});
    xdotool({"type", "--delay", "30", "Ivan"});
    xdotool({"key", "--delay", "50", "Tab", "Tab", "Down", "Tab", "Down", "Tab"});
    xdotool({"type", "--delay", "30", "2012"});
    xdotool({"key", "Return"});
    ASSERT_TRUE(windowGoes(form)) << "the registration form stays";
    settledScreen();

    // The pupil's row (the first under the teacher's), section 1: no password, the section.
    mark();
    click(673, 244);
    ASSERT_TRUE(next("Select \"§ 1. Первый параграф\"")) << m_trace.mid(m_mark).toStdString();
    settledScreen();
    mark();
    click(kChoiceX, kChoice120);
    ASSERT_TRUE(next("Select \"1. Город на реке\"")) << m_trace.mid(m_mark).toStdString();
    settledScreen();

    // § 1: its first picture comes in with its transition (an iris), seen on the screen
    // part by part: looks at it while it plays stand between the screen before and the
    // whole picture.
    mark();
    click(kChoiceX, kChoice120);
    ASSERT_TRUE(next("Pic1 \\P1\\1.pic", 30000)) << m_trace.mid(m_mark).toStdString();
    QList<QImage> looks;
    QList<qint64> lookedAt; // ms after the command line, for the message
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 30000) {
            const QImage shot = grab();
            if (shot.isNull())
                break;
            looks << shot.copy(kFirstPicture);
            lookedAt << t.elapsed();
            if (firstPicturePixels(shot) > kFirstPictureSamples * 9 / 10)
                break;
        }
    }
    QStringList counts;
    int part = 0;
    for (qsizetype i = 0; i < looks.size(); ++i) {
        const QImage &look = looks[i];
        int n = 0;
        for (int y = 0; y < look.height(); y += 4)
            for (int x = 0; x < look.width(); x += 4) {
                const QColor c = look.pixelColor(x, y);
                n += c.green() > c.red() + 15 && c.blue() > c.red();
            }
        counts << QStringLiteral("%1 at %2 ms").arg(n).arg(lookedAt[i]);
        part += n > 0 && n < kFirstPictureSamples * 9 / 10;
    }
    ASSERT_FALSE(looks.isEmpty());
    EXPECT_GT(part, 0)
        << "the first picture came whole at once, no part of its transition seen; teal samples of the looks: "
        << counts.join(QStringLiteral(", ")).toStdString();

    // Paused once its three pictures stand: a click brings the control panel.
    // The click comes at once, not after a still screen: the lecture's last wait is the
    // time it has; the screen settles once the panel is up.
    ASSERT_TRUE(next("Wait 30")) << m_trace.mid(m_mark).toStdString();
    click(640, 300);
    if (screenWhere(panelShown).isNull()) {
        grab().save(QStringLiteral(KRONAV_BINARY_DIR "/screenshots/x_day_no_panel%1.png").arg(m_variant));
        FAIL() << "the click brought no control panel: " << m_trace.mid(m_mark).toStdString();
    }
    const QImage paused = settledScreen();

    // The reference windows of the panel, each closed with Esc: the paused lecture again.
    struct Reference {
        const char *name;
        int x;
    };
    for (const Reference &r : {Reference{"glossary", 369}, Reference{"persons", 485}, Reference{"documents", 611},
                               Reference{"chronology", 740}, Reference{"additional", 905}}) {
        SCOPED_TRACE(r.name);
        click(r.x, kPanelY);
        const QImage opened = leftAndSettled(paused);
        ASSERT_FALSE(opened.isNull()) << "no window over the lecture";
        // Windows opened side by side close one Esc each.
        for (int esc = 0; esc < 3; ++esc) {
            const QImage before = grab();
            xdotool({"key", "Escape"});
            const QImage after =
                screenWhere([&](const QImage &s) { return changedBesideTheClock(before, s) > 0; }, 20000);
            settledScreen();
            if (after.isNull() || changedBesideTheClock(paused, grab()) == 0)
                break;
        }
        comesBackTo(paused, QString::fromLatin1(r.name));
    }

    // The search from the panel: a word of the lecture texts, its first hit opened with a
    // double click and closed with Esc (the hit list as it was), the search closed with Esc
    // (the paused lecture as it was).
    click(kSearchX, kPanelY);
    const QImage search = leftAndSettled(paused);
    ASSERT_FALSE(search.isNull()) << "no search window";
    xdotool({"key", "--delay", "100", "Cyrillic_em", "Cyrillic_o", "Cyrillic_es", "Cyrillic_te", "Return"});
    ASSERT_FALSE(leftAndSettled(search, 300).isNull()) << "no hits listed";
    click(kFirstHitX, kFirstHitY);
    const QImage hits = settledScreen();
    mark();
    xdotool({"mousemove", QString::number(kFirstHitX), QString::number(kFirstHitY), "click", "--repeat", "2", "--delay",
             "80", "1"});
    ASSERT_TRUE(next(QString())) << "the hit opened nothing";
    ASSERT_FALSE(leftAndSettled(hits).isNull()) << "no window for the hit";
    xdotool({"key", "Escape"});
    // The chosen hit's line shows whether the list has the keyboard: that line aside.
    comesBackTo(hits, QStringLiteral("the search's hit"), 0, {QRect(78, kFirstHitY - 18, 930, 36)});
    // A hit in a document: the document window (its book's pages, not a black screen),
    // and Esc back to the list.
    click(kFirstHitX, kDocumentHitY);
    const QImage docHits = settledScreen();
    mark();
    xdotool({"mousemove", QString::number(kFirstHitX), QString::number(kDocumentHitY), "click", "--repeat", "2",
             "--delay", "80", "1"});
    ASSERT_TRUE(next("Doc \"\\P1\\Doc.txt,"))
        << "the document hit opened no document: " << m_trace.mid(m_mark).toStdString();
    EXPECT_FALSE(screenWhere([](const QImage &s) { return testenv::pagePixels(s) > 1500; }).isNull())
        << "the document hit shows no document's pages";
    settledScreen();
    xdotool({"key", "Escape"});
    comesBackTo(docHits, QStringLiteral("the search's document hit"), 0, {QRect(78, kDocumentHitY - 18, 930, 36)});
    xdotool({"key", "Escape"});
    comesBackTo(paused, QStringLiteral("the search"));

    // The works editor from the panel: the album's viewer above the pupil's work.
    mark();
    click(kNotesX, kPanelY);
    ASSERT_TRUE(next("Album")) << m_trace.mid(m_mark).toStdString();
    const QImage frame = leftAndSettled(paused, 500000);
    ASSERT_FALSE(frame.isNull()) << "no viewer and editor over the lecture";

    // "Вид" -> "Прослушать лекцию": the entry in view plays on the lecture screen, and
    // the viewer and the editor come back.
    mark();
    click(195, 32);
    xdotool({"key", "--delay", "200", "Down", "Return"});
    ASSERT_TRUE(next("Call \\P1\\P1_1")) << m_trace.mid(m_mark).toStdString();
    // The item's own screen: its one picture, without the second one of the paused lecture.
    EXPECT_FALSE(screenWhere([](const QImage &s) {
                     return firstPicturePixels(s) > kFirstPictureSamples * 9 / 10 && secondPicturePixels(s) == 0;
                 }).isNull())
        << "the lecture item does not show on the screen";
    // The two windows as they were; which of them is the active one (its title bar) may
    // differ.
    EXPECT_TRUE(
        comesBackTo(frame, QStringLiteral("the lecture item"), 0, {QRect(0, 0, 1280, 25), QRect(0, 478, 1280, 26)}));
    settledScreen();

    // A line typed into the work's first text cell.
    click(669, 564);
    xdotool({"type", "--delay", "30", "Moya rabota"});
    const QImage typed = leftAndSettled(frame, 300);
    ASSERT_FALSE(typed.isNull()) << "the typing shows nowhere";

    // "Работа" and its item.
    const auto workMenu = [&](int item) {
        click(35, 511);
        QStringList keys{"key", "--delay", "200"};
        for (int i = 0; i <= item; ++i)
            keys << "Down";
        xdotool(keys << "Return");
    };

    // "Сохранить" writes the pupil's work without a dialog.
    workMenu(2);
    const QStringList works = QDir(home + "/KRONAV20/USERS").entryList({"*"}, QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(works.size(), 1);
    const QString saved = home + "/KRONAV20/USERS/" + works[0] + "/01.rft";
    {
        QElapsedTimer t;
        t.start();
        while (!(QFileInfo(saved).size() > 0) && t.elapsed() < 20000)
            QThread::msleep(100);
    }
    EXPECT_GT(QFileInfo(saved).size(), 0) << "the work was not saved";

    // "Работа" -> "Открыть", cancelled: the work stays as it was.
    const QString openTitle = QStringLiteral("Открытие работы");
    workMenu(1);
    ASSERT_TRUE(windowShows(openTitle, 20000)) << "no open dialog";
    settledScreen();
    xdotool({"key", "Escape"});
    ASSERT_TRUE(windowGoes(openTitle));
    comesBackTo(typed, QStringLiteral("the cancelled open dialog"), 60);

    // A missing file named: the dialog's own box, closed with Enter; the name field has the
    // keyboard again.
    workMenu(1);
    const QString dialog = windowShown(openTitle, 20000);
    ASSERT_FALSE(dialog.isEmpty()) << "no open dialog";
    settledScreen();
    xdotool({"key", "ctrl+a"});
    xdotool({"type", "--delay", "30", "nothere.rft"});
    xdotool({"key", "Return"});
    {
        QElapsedTimer t;
        t.start();
        while (visibleWindows(openTitle) < 2 && t.elapsed() < 20000)
            QThread::msleep(200);
    }
    ASSERT_EQ(visibleWindows(openTitle), 2) << "no box for the missing file";
    settledScreen();
    xdotool({"key", "Return"});
    {
        QElapsedTimer t;
        t.start();
        while (visibleWindows(openTitle) > 1 && t.elapsed() < 20000)
            QThread::msleep(200);
    }
    settledScreen();
    const QImage beforeKeys = grabOf(dialog);
    xdotool({"type", "--delay", "50", "WWW"});
    QImage afterKeys;
    {
        QElapsedTimer t;
        t.start();
        do {
            QThread::msleep(100);
            afterKeys = grabOf(dialog);
        } while (testenv::XRun::changedBesideTheClock(beforeKeys, afterKeys) <= 150 && t.elapsed() < 20000);
    }
    EXPECT_GT(changedBesideTheClock(beforeKeys, afterKeys), 150) << "after the box the keys did not reach the dialog";
    xdotool({"key", "Escape"});
    ASSERT_TRUE(windowGoes(openTitle));
    comesBackTo(typed, QStringLiteral("the open dialog after the box"), 60);

    // "Выход" leads back to the paused lecture, its pictures all there.
    click(302, 511);
    comesBackTo(paused, QStringLiteral("the works editor"));

    // The lecture goes on to its end; out of the paragraph and the section to the journal.
    mark();
    click(kContinueX, kPanelY);
    ASSERT_TRUE(next("Select \"Выход\"")) << m_trace.mid(m_mark).toStdString();
    settledScreen();
    mark();
    click(kChoiceX, kChoice240);
    ASSERT_TRUE(next("Select \"Назад\"")) << m_trace.mid(m_mark).toStdString();
    settledScreen();
    mark();
    click(kChoiceX, kChoice200);
    ASSERT_TRUE(next("End")) << m_trace.mid(m_mark).toStdString();
    const QImage journalAgain = settledScreen();

    // The teacher's row: the panel; the pupil chosen, "Статистика работы ученика".
    click(300, 180);
    const QString panelTitle = QStringLiteral("Режим преподавателя");
    const QString panel = windowShown(panelTitle, 20000);
    ASSERT_FALSE(panel.isEmpty()) << "no teacher panel";
    settledScreen();
    xdotool({"mousemove", "--window", panel, "565", "46", "click", "1"});
    // The button takes the focus as it is pressed (here let go beside it, so it does not
    // act): the screen that the statistics open over.
    xdotool({"mousemove", "--window", panel, "1039", "242", "mousedown", "1", "mousemove", "--window", panel, "1039",
             "420", "mouseup", "1"});
    const QImage chosen = settledScreen();
    // When the statistics close, the pointer stands over the button: its look aside.
    const QRect button = QRect(835, 220, 410, 45).translated(geometry(panel).topLeft());
    xdotool({"mousemove", "--window", panel, "1039", "242", "click", "1"});
    const QString statsTitle = QStringLiteral("Результаты анализа протокола работы");
    const QString stats = windowShown(statsTitle, 20000);
    ASSERT_FALSE(stats.isEmpty()) << "no statistics";
    settledScreen();
    EXPECT_GT(darkPixels(grabOf(stats)), 2000) << "the statistics show no lines";
    xdotool({"key", "Escape"});
    ASSERT_TRUE(windowGoes(statsTitle));
    comesBackTo(chosen, QStringLiteral("the statistics"), 0, {button});
    xdotool({"key", "Escape"});
    ASSERT_TRUE(windowGoes(panelTitle));
    comesBackTo(journalAgain, QStringLiteral("the teacher panel"));

    // The journal's "Выход", the classroom's "Выход": the program ends.
    mark();
    click(1128, 903);
    ASSERT_TRUE(next("Klass")) << m_trace.mid(m_mark).toStdString();
    settledScreen();
    click(143, 376);
    EXPECT_TRUE(m_program.waitForFinished(60000)) << "the classroom's exit did not end the program";
    EXPECT_EQ(m_program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_program.exitCode(), 0);
}

// The next day of the pupil, registered already (row 1, no password): the maps, section 2's
// texts with the lecture-text viewer and the glossary opened from its link, § 1's test
// with the crossword to its mark, the examination to its mark, and the exit. The full
// installation, as long as this day on its own, has its test in InstallOnX.
void XDay::playTheSecondDay(bool withManager)
{
    if (m_program.state() != QProcess::NotRunning) {
        m_program.kill();
        m_program.waitForFinished(10000);
    }
    m_variant = withManager ? QStringLiteral("_2_wm") : QStringLiteral("_2");
    ASSERT_NO_FATAL_FAILURE(keysForPosadnik());
    const int run = withManager ? 2 : 1;
    const QImage classroom = startInTheClassroom(run, [] {
        shell::writableState().ScrambledFiles = true;
        ASSERT_TRUE(shell::WriteUserValue("petrov", "UN", QStringLiteral("Петров Пётр")));
        ASSERT_TRUE(shell::WriteUserValue("petrov", "UR", "2"));
        ASSERT_TRUE(shell::WriteUserValue("petrov", "UM", "03"));
        ASSERT_TRUE(shell::WriteCommonValue("U1", "petrov"));
    });
    ASSERT_FALSE(classroom.isNull());
    m_mark = 0;

    // "Карты": the map with its caption; a click enlarges it, Esc gives the map back, and
    // "Назад" the classroom.
    mark();
    click(176, 800);
    ASSERT_TRUE(next("Select \"Назад\"")) << m_trace.mid(m_mark).toStdString();
    ASSERT_FALSE(screenWhere([](const QImage &s) {
                     const auto [first, last] = testenv::columnsOfColour(s, 300, testenv::mapColour);
                     return first >= 0 && last - first > 1000;
                 }).isNull())
        << "the map did not come";
    const QImage map = settledScreen();
    int caption = 0;
    for (int y = 888; y < 958; ++y)
        for (int x = 100; x < 940; ++x)
            caption += qGray(map.pixel(x, y)) > 200;
    EXPECT_GT(caption, 300) << "no caption under the map";
    click(640, 300);
    ASSERT_FALSE(screenWhere([](const QImage &s) { return qGray(s.pixel(640, 90)) < 40; }).isNull())
        << "the map was not shown enlarged";
    settledScreen();
    xdotool({"key", "Escape"});
    comesBackTo(map, QStringLiteral("the enlarged map"));
    mark();
    click(1053, 898);
    ASSERT_TRUE(next("Klass")) << m_trace.mid(m_mark).toStdString();
    comesBackTo(classroom, QStringLiteral("the maps"));

    // The journal, the pupil's section 2.
    click(808, 816);
    ASSERT_FALSE(leftAndSettled(classroom).isNull()) << "no journal";
    mark();
    click(kSectionTwoX, kRowOneY);
    ASSERT_TRUE(next("Select \"Контроль к § 1\"")) << m_trace.mid(m_mark).toStdString();
    const QImage sectionMenu = settledScreen();

    // "Тексты и литература", "Текст лекции § 1": the viewer; its link "вече" opens the
    // glossary, Esc gives the viewer back drawn (the visited link aside, now red), and Esc
    // on the viewer the texts' menu on its picture.
    mark();
    click(kChoiceX, 577);
    ASSERT_TRUE(next("Select \"Назад\",40,360")) << m_trace.mid(m_mark).toStdString();
    const QImage texts = settledScreen();
    mark();
    click(kChoiceX, kChoice120);
    ASSERT_TRUE(next("ViewPar")) << m_trace.mid(m_mark).toStdString();
    const QImage viewer = leftAndSettled(texts);
    ASSERT_FALSE(viewer.isNull()) << "no lecture-text viewer";
    mark();
    click(kVecheLink.center().x(), kVecheLink.center().y());
    ASSERT_TRUE(next("Therm")) << m_trace.mid(m_mark).toStdString();
    ASSERT_FALSE(leftAndSettled(viewer).isNull()) << "no glossary over the viewer";
    xdotool({"key", "Escape"});
    comesBackTo(viewer, QStringLiteral("the glossary from the viewer's link"), 0, {kVecheLink});
    xdotool({"key", "Escape"});
    comesBackTo(texts, QStringLiteral("the lecture-text viewer"));
    mark();
    click(kChoiceX, 737);
    ASSERT_TRUE(next("Select \"Контроль к § 1\"")) << m_trace.mid(m_mark).toStdString();
    comesBackTo(sectionMenu, QStringLiteral("the texts' menu"));

    // "Контроль к § 1": the first answer right, the tables, the gaps and the terms left
    // as they come, the crossword's first word typed. The section's menu shows the mark,
    // and the protocol holds the test.
    mark();
    click(240, 337);
    ASSERT_TRUE(next("Test 1")) << m_trace.mid(m_mark).toStdString();
    ASSERT_FALSE(leftAndSettled(sectionMenu).isNull()) << "no question";
    ASSERT_NO_FATAL_FAILURE(tickFirstAnswer());
    for (int question = 1; question <= 5; ++question) {
        SCOPED_TRACE(question);
        ASSERT_NO_FATAL_FAILURE(answerReady());
    }
    const QImage crossword = grab();
    click(kCrosswordX, kCrosswordY);
    typePosadnik();
    EXPECT_FALSE(leftAndSettled(crossword, 300).isNull()) << "the word typed shows nowhere in the crossword";
    mark();
    click(kAnswerReadyX, kAnswerReadyY);
    ASSERT_TRUE(next("Select \"Контроль к § 1\""))
        << "the test did not end in the section's menu: " << m_trace.mid(m_mark).toStdString();
    // The menu is drawn after its line has run: the mark is waited for.
    const auto markShown = [](const QImage &s) {
        int red = 0;
        for (int y = 240; y < 288; ++y)
            for (int x = 80; x < 128; ++x) {
                const QColor c = s.pixelColor(x, y);
                red += c.red() > 150 && c.green() < 80 && c.blue() < 80;
            }
        return red > 500;
    };
    EXPECT_FALSE(screenWhere(markShown).isNull()) << "no mark beside § 1 in the section's menu";
    settledScreen();
    const QString log = env.root() + QStringLiteral("/work%1/USERS/petrov.log").arg(run);
    const auto protocol = [&] {
        QFile f(log);
        return f.open(QIODevice::ReadOnly) ? plat::fromCp1251(f.readAll()) : QString();
    };
    EXPECT_TRUE(protocol().contains(QStringLiteral("Начало тестирования по §1."))) << protocol().toStdString();
    EXPECT_TRUE(protocol().contains(QStringLiteral("Конец тестирования. Оценка - "))) << protocol().toStdString();

    // Out to the classroom; "Экзамен": three right answers, the mark in its box, the
    // protocol's lines, and the classroom again.
    mark();
    click(kChoiceX, 657);
    ASSERT_TRUE(next("End")) << m_trace.mid(m_mark).toStdString();
    settledScreen();
    mark();
    xdotool({"key", "Escape"});
    ASSERT_TRUE(next("Klass")) << m_trace.mid(m_mark).toStdString();
    comesBackTo(classroom, QStringLiteral("the journal"));
    mark();
    click(600, 64);
    ASSERT_TRUE(next("Test 100")) << m_trace.mid(m_mark).toStdString();
    settledScreen();
    ASSERT_NO_FATAL_FAILURE(answerTheExamination());
    click(kAnswerReadyX, kAnswerReadyY);
    const QString box = windowShown(QStringLiteral("Кронавия"), 120000);
    ASSERT_FALSE(box.isEmpty()) << "no mark shown after the examination: " << m_trace.mid(m_mark).toStdString();
    EXPECT_TRUE(protocol().contains(QStringLiteral("Начало итогового тестирования по курсу.")))
        << protocol().toStdString();
    EXPECT_TRUE(protocol().contains(
        QStringLiteral("Конец тестирования. Оценка - 5. Правильных ответов - 3. Число заданий - 3.")))
        << protocol().toStdString();
    settledScreen();
    mark();
    xdotool({"key", "Return"});
    ASSERT_TRUE(next("Klass")) << m_trace.mid(m_mark).toStdString();
    settledScreen();

    // The classroom's "Выход": the program ends.
    click(143, 376);
    EXPECT_TRUE(m_program.waitForFinished(60000)) << "the classroom's exit did not end the program";
    EXPECT_EQ(m_program.exitCode(), 0);
}

// The share (0 to 1) of the picture frame's pixels, sampled every 4th and `aside` left
// out, that show the course's 640 x 480 picture `file` as the frame shows it at scale 2
// (each colour within a JPEG's and a scaling's error).
double shareOfPicture(const QImage &screen, const QString &file, const QRect &aside)
{
    const QImage picture = QImage(file).scaled(1280, 960, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (picture.isNull() || screen.width() < 1280 || screen.height() < 960)
        return 0;
    int alike = 0, all = 0;
    for (int y = 0; y < 960; y += 4)
        for (int x = 0; x < 1280; x += 4) {
            if (aside.contains(x, y))
                continue;
            const QColor a = screen.pixelColor(x, y), b = picture.pixelColor(x, y);
            ++all;
            alike += std::abs(a.red() - b.red()) < 24 && std::abs(a.green() - b.green()) < 24
                     && std::abs(a.blue() - b.blue()) < 24;
        }
    return all ? double(alike) / all : 0;
}

// The examination from the classroom by a pupil with a password, with no window manager
// and under openbox: "Экзамен", the password, three answers and "Ответ готов". The mark's
// box stands over the examination's own screen, the guide's studio that the test window
// stood on, never over what looks like an empty persons window (the guide's episode once
// used the persons window's background).
TEST_F(XDay, TheExaminationsMarkStandsOverItsOwnScreen)
{
    ASSERT_NO_FATAL_FAILURE(keysForPosadnik());
    withAndWithoutWindowManager([&](bool withManager) {
        m_variant = withManager ? QStringLiteral("_exam_wm") : QStringLiteral("_exam");
        ASSERT_NO_FATAL_FAILURE(enterTheExaminationAsPetrov(withManager ? 2 : 1));
        ASSERT_NO_FATAL_FAILURE(answerTheExamination());
        settledScreen();
        mark();
        click(kAnswerReadyX, kAnswerReadyY);
        const QString box = windowShown(QStringLiteral("Кронавия"), 120000);
        ASSERT_FALSE(box.isEmpty()) << "no mark shown after the examination: " << m_trace.mid(m_mark).toStdString();
        waitUntilDrawn(box);
        const QImage marked = settledScreen();
        // The box with a window manager's frame and shadow.
        const QRect aside = geometry(box).adjusted(-40, -60, 40, 40);
        const double studio = shareOfPicture(marked, course + "/zast/studio.pic", aside);
        const double persons = shareOfPicture(marked, course + "/zast/foto.pic", aside);
        if (studio < 0.8 || persons > 0.2)
            marked.save(QStringLiteral(KRONAV_BINARY_DIR "/screenshots/x_day%1_mark.png").arg(m_variant));
        EXPECT_GT(studio, 0.8) << "round the mark the screen is not the guide's studio the examination stood on";
        EXPECT_LT(persons, 0.2) << "the mark stands over the persons window's page";
        m_program.kill();
        m_program.waitForFinished(10000);
    });
}

// The start-up's words on its black screen: looks at the X screen while the program starts
// show the wait message in white across the middle of the black screen, with nothing else
// on it, and once it has come every look shows it until the classroom does: never a black
// screen without a word.
TEST_F(XDay, TheStartUpsMessageStandsOnTheBlackScreenUntilTheClassroom)
{
    copyDemoCourse();
    ASSERT_NO_FATAL_FAILURE(freshStart(1));
    m_trace.clear();
    ASSERT_NO_FATAL_FAILURE(launchProgram());
    // The message's place: a 40-pixel line from the middle of the screen down.
    const QRect line(0, 512, 1280, 40);
    enum class Look { Black, Message, Other };
    const auto look = [&line](const QImage &s) {
        int white = 0, elsewhere = 0, first = s.width(), last = -1;
        for (int y = 0; y < s.height(); y += 2)
            for (int x = 0; x < s.width(); x += 2) {
                const QColor c = s.pixelColor(x, y);
                if (!line.contains(x, y)) {
                    elsewhere += c.red() + c.green() + c.blue() > 30;
                } else if (c.red() > 200 && c.green() > 200 && c.blue() > 200) {
                    ++white;
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
            }
        if (elsewhere > 0)
            return Look::Other;
        // Letters, centred.
        return white > 60 && first > 320 && last < 960 ? Look::Message : white == 0 ? Look::Black : Look::Other;
    };
    QImage message;
    int blackAfterMessage = 0, looks = 0;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < kStartMs && m_program.state() == QProcess::Running) {
        const QImage shot = grab();
        if (shot.isNull())
            continue;
        ++looks;
        const Look seen = look(shot);
        if (seen == Look::Message && message.isNull())
            message = shot;
        else if (seen == Look::Black && !message.isNull())
            ++blackAfterMessage;
        else if (seen == Look::Other && !message.isNull())
            break; // the classroom comes
        else if (seen == Look::Other) {
            readTrace(); // the classroom without a message before it
            if (m_trace.contains(QStringLiteral("kronav commands: Klass")))
                break;
        }
    }
    if (!message.isNull())
        message.save(QStringLiteral(KRONAV_BINARY_DIR "/screenshots/x_day_startup_message.png"));
    ASSERT_FALSE(message.isNull()) << "no look of " << looks << " at the starting screen showed its message";
    EXPECT_EQ(blackAfterMessage, 0) << "the screen went black without a word before the classroom";
    EXPECT_TRUE(traceReaches(QStringLiteral("kronav commands: Klass"), kStartMs)) << m_trace.toStdString();
}

// "Ответ готов" on the examination's first question, then clicks on the test window as
// its reaction clip starts (every fifth of a second for a second and a half, given with
// the answer in one run of xdotool, so that some come while the clip still opens): the
// clip is cut short with no box saying it failed, and the next question comes and takes
// its answer.
TEST_F(XDay, AClickAsTheExaminationsFirstClipStartsIsNoClipError)
{
    ASSERT_NO_FATAL_FAILURE(enterTheExaminationAsPetrov(1));
    ASSERT_NO_FATAL_FAILURE(tickFirstAnswer());
    mark();
    QStringList clicks{"mousemove", QString::number(kAnswerReadyX), QString::number(kAnswerReadyY), "click", "1"};
    for (int i = 0; i < 8; ++i)
        clicks << "sleep"
               << "0.2"
               << "mousemove"
               << "640"
               << "700"
               << "click"
               << "1";
    xdotool(clicks);
    ASSERT_TRUE(next("Video \"\\zast\\anek")) << "no clip after the answer: " << m_trace.mid(m_mark).toStdString();
    // The next question takes its answer: no box stands over the examination.
    settledScreen();
    ASSERT_NO_FATAL_FAILURE(tickFirstAnswer());
    EXPECT_EQ(windowOf(QStringLiteral("^Кронавия$")), QString()) << "a box stands over the examination";
    readTrace();
    EXPECT_FALSE(m_trace.mid(m_mark).contains(QStringLiteral("Error Video"))) << m_trace.mid(m_mark).toStdString();
    // Whether a click came while the clip still opened (the media trace says so) is
    // the machine's timing: said, not required.
    std::printf("a click came while the clip opened: %s\n",
                m_trace.mid(m_mark).contains(QStringLiteral("Another media command came first")) ? "yes" : "no");
    m_program.kill();
    m_program.waitForFinished(10000);
}

TEST_F(XDay, TheNextDaysMapsTextsTestAndExaminationComeBackDrawnWithoutAWindowManager) { playTheSecondDay(false); }

TEST_F(XDay, TheNextDaysMapsTextsTestAndExaminationComeBackDrawnUnderOpenbox)
{
    underOpenbox([this](bool withManager) { playTheSecondDay(withManager); });
}

TEST_F(XDay, TheDemoCoursesDayPlaysWithEveryWayBackDrawnAsBeforeWithoutAWindowManager) { playTheDay(false); }

TEST_F(XDay, TheDemoCoursesDayPlaysWithEveryWayBackDrawnAsBeforeUnderOpenbox)
{
    underOpenbox([this](bool withManager) { playTheDay(withManager); });
}

} // namespace
