// The search window FR_Find driven with real keys and clicks while ShowFind waits: the
// hit list of a fixture course, the options and the alphabet, the 1000-hit limit, a
// click on the search label (and Esc) while the search runs, going to a lesson hit (the
// lecture viewer at the item) and to other hits (their command, and only it), Shift+F5.
#include "reference/writable_state.h"
#include "script/writable_state.h"
#include "services/journal_services.h"
#include "platform/forms/form.h"
#include "reference/fr_find.h"
#include "platform/forms/screen.h"
#include "platform/forms/vb.h"
#include "reference/term_index.h"
#include "reference/section_windows.h"
#include "reference/show_therm.h"
#include "reference/fr_therm.h"
#include "reference/reference_library.h"
#include "lecture/fr_menu.h"
#include "script/engine_state.h"
#include "lecture/fr_photo.h"
#include "shell/writable_state.h"
#include "tests/reference/reference_helpers.h"
#include "tests/reference/search_fixture.h"
#include "tests/tools/viewer_standin.h"
#include "services/works_services.h"
#include "tests/tools/stand_ins.h"
#include "reference/reference_state.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <deque>

using namespace reference;

namespace {

// The reference library with the windows that hits open replaced by a record of the
// target each was opened on.
struct RecordingLibrary : ReferenceLibrary {
    QStringList opened;
    // The tag is read at the moment of the call, so the record holds what the hit's command had
    // set by then. Each window has its own tag index.
    void ShowTherm() override { opened << QStringLiteral("Therm|") + script::engine().MenuButtonTag[3]; }
    void ShowPers() override { opened << QStringLiteral("Pers|") + script::engine().MenuButtonTag[4]; }
    void ShowDoc() override { opened << QStringLiteral("Doc|") + script::engine().MenuButtonTag[6]; }
    void ShowHron() override { opened << QStringLiteral("Hron|") + script::engine().MenuButtonTag[7]; }
};

// Keeps the protocol lines in order, so a test can check both the text of a search entry and that
// there was just one.
struct RecordingJournal : PlaceholderJournal {
    QStringList protocol;
    void WriteProtocol(const QString &text) override { protocol << text; }
};

// ShowFind blocks until the window closes, so the tests act from inside its event pump. Steps run
// one at a time when the window is idle; the watcher runs at pumps in between and can act during a
// search or while another window is open. Both are set up before ShowFind is called.
class FindWindow : public reftest::ReferenceTest {
protected:
    void SetUp() override
    {
        ReferenceTest::SetUp();
        lecture::FR_Photo().PicE(0).Move(0, 0, 640 * 15, 480 * 15);
        env.answers.clear();
        works::setServices(nullptr); // the stand-in lecture viewer
        reference::setServices(&library);
        journal::setServices(&journal);
        QDir().mkpath(env.folder(QStringLiteral("course/zast")));
        QFile::copy(QStringLiteral(KRONAV_SOURCE_DIR "/demo/course/zast/lupa.pic"),
                    env.root() + QStringLiteral("/course/zast/lupa.pic"));
        // The course is written before the test body runs, so a test can replace single files of
        // it, such as R1.TXT or therm.ini, before it opens the window.
        reftest::writeSearchCourse(env);
        env.clock.onDoEvents = [this] { pump(); };
    }
    void TearDown() override
    {
        // The hook is removed before anything else, because watch may still hold references to
        // local variables of the finished test and must not run while the windows are destroyed.
        env.clock.onDoEvents = nullptr;
        reference::setServices(nullptr);
        journal::setServices(nullptr);
        // The hits' commands leave their targets in these global tags, and the next test must
        // start without them.
        for (int i = 3; i <= 7; ++i)
            script::writableEngine().MenuButtonTag[i].clear();
        plat::destroyHost();
        ReferenceTest::TearDown();
    }

    // At every event pump: first the watcher (it may act in the middle of a search), then
    // the next step once the window waits for the user.
    void pump()
    {
        // The watcher may press keys or click, and their handlers can pump events again. The flag
        // keeps it from being entered a second time from within itself.
        if (watch && !watching) {
            watching = true;
            watch();
            watching = false;
        }
        // Looked up after the watcher has run, since the watcher may have closed the window.
        FR_FindForm *f = FR_FindIfOpen();
        // The window counts as idle when it and its exit label are visible and the search label
        // reads "Поиск". During a search that label reads "Прервать", and while the lecture viewer
        // is open the form is hidden, so no step starts then.
        if (busy || !f || !f->LExit->Visible() || !f->isVisible() || steps.empty()
            || f->LFind->Caption() != QStringLiteral("Поиск"))
            return;
        // A step that starts a search pumps events until the search ends. Without this flag the
        // next step would begin inside the current one.
        busy = true;
        // The step is copied and removed before it runs: a reference into the queue would dangle
        // after pop_front, and a step that is running no longer counts as left over.
        auto step = steps.front();
        steps.pop_front();
        step(*f);
        busy = false;
    }
    void push(std::function<void(FR_FindForm &)> step) { steps.push_back(std::move(step)); }
    // Runs the window through the queued steps; the last step is Esc.
    void runWindow()
    {
        // Appended behind whatever the test has queued, so a test must push its own steps before
        // calling this. A failed ASSERT inside a step leaves that step alone, and this Esc still
        // ends the wait.
        push([](FR_FindForm &f) { QTest::keyClick(&f, Qt::Key_Escape); });
        ShowFind();
        EXPECT_TRUE(steps.empty()) << "steps left: " << steps.size();
        EXPECT_EQ(FR_FindIfOpen(), nullptr);
        EXPECT_FALSE(findOpen());
    }
    // Types like a keyboard with a Russian layout: a key event with its text per character.
    static void type(FR_FindForm &f, const QString &text)
    {
        for (QChar c : text) {
            // Qt's key codes for ASCII letters are those of the capitals, so "i" and "I" both give
            // Key_I. A Cyrillic letter gets Key_unknown, and the character itself travels as the
            // event's text.
            const Qt::Key key = c == u' '           ? Qt::Key_Space
                                : c.unicode() < 128 ? Qt::Key(c.toUpper().unicode())
                                                    : Qt::Key_unknown;
            QTest::sendKeyEvent(QTest::Click, f.Text1->editor(), key, QString(c), Qt::NoModifier);
        }
    }
    // Adds to what the field already holds and does not clear it, so a second search for "
    // Ярослав" after "Владимир" looks for both words. Return runs the whole search before this
    // comes back, and callers can check the list at once.
    static void search(FR_FindForm &f, const QString &text)
    {
        type(f, text);
        QTest::keyClick(f.Text1->editor(), Qt::Key_Return);
    }
    static void click(QWidget *w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }
    // The item's rectangle is in viewport coordinates, so the click goes to the viewport and not
    // to the list. The row must exist and be in view, as nothing is scrolled here.
    static void clickItem(plat::ListBox *list, int row)
    {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
    }
    static QStringList lines(const FR_FindForm &f)
    {
        QStringList l;
        for (int i = 0; i < f.List1->ListCount(); ++i)
            l << f.List1->List(i);
        return l;
    }
    // Grabs the whole host, so the picture shows the window together with what lies around and
    // under it.
    static void screenshot(const QString &name)
    {
        const QString dir = QStringLiteral(KRONAV_BINARY_DIR "/screenshots");
        QDir().mkpath(dir);
        EXPECT_TRUE(plat::host().grab().toImage().save(dir + u'/' + name));
    }

    RecordingLibrary library;
    RecordingJournal journal;
    std::deque<std::function<void(FR_FindForm &)>> steps;
    // Called at each pump that is not already inside it, even when no search window is open, so a
    // watcher must check for itself that the window it wants exists.
    std::function<void()> watch;
    // Set while a step runs, which may span many nested pumps.
    bool busy = false;
    bool watching = false;
};

TEST_F(FindWindow, ListsTheHitsOfEveryKindAndSelectsTheFirst)
{
    bool looked = false;
    push([&](FR_FindForm &f) {
        EXPECT_TRUE(findOpen());
        EXPECT_FALSE(f.List1->Visible()) << "an empty hidden list at first";
        EXPECT_FALSE(f.Abc->Visible());
        search(f, QStringLiteral("Владимир"));
        // Hits come in a fixed order: lessons then documents, lecture by lecture, followed by
        // persons, dates and terms. Later tests pick rows of this list by number: row 2 is a
        // document, 6 a person, 8 a date and 12 a term.
        EXPECT_EQ(lines(f),
                  (QStringList{"§1.1 Крещение Руси", "§1.2 Ярослав", "§1 Документ 1: Повесть временных лет",
                               "§1 Документ 2: Устав о церкви", "§3-4.1 Пункт диапазона", "§3-4 Документ 1: Грамота",
                               "Персоналия: Владимир Святославич", "Персоналия: Ярослав Мудрый",
                               "Хронология: 988 Крещение  ", "Хронология: 988 ", "Хронология: 1015 Смерть  ",
                               "Термин: Русь", "Термин: Владимир : Call \\ini\\x"}));
        EXPECT_EQ(f.List1->ListIndex(), 0);
        EXPECT_TRUE(f.List1->Visible());
        EXPECT_TRUE(f.LGoto->Visible());
        EXPECT_EQ(f.LFind->Caption(), QStringLiteral("Поиск"));
        EXPECT_EQ(f.LFind->Tag(), QString());
        EXPECT_EQ(searchQuery().Mode, SearchMode::Phrase) << "the mode after loading";
        plat::Sleep(3000); // the background's blinds have opened
        screenshot(QStringLiteral("find_window.png"));
        looked = true;
    });
    runWindow();
    EXPECT_TRUE(looked);
    EXPECT_TRUE(env.answers.texts().isEmpty());
    EXPECT_EQ(searchQuery().SearchWords, QStringList{QStringLiteral("Владимир")}) << "the query outlives the window";
    // A single entry, made of the label's word and the query as typed.
    EXPECT_EQ(journal.protocol, QStringList{QStringLiteral("Поиск Владимир")});
}

TEST_F(FindWindow, NothingFoundGivesTheHintAndABlankQuerySearchesNothing)
{
    push([](FR_FindForm &f) {
        search(f, QStringLiteral("Святополк"));
        EXPECT_EQ(f.List1->ListCount(), 0);
        // The field is emptied first because typing appends; otherwise the query would be both
        // names run together.
        f.Text1->setText(QString());
        search(f, QStringLiteral("Ярослав"));
        EXPECT_EQ(f.List1->ListCount(), 2);
        f.Text1->setText(QStringLiteral("   "));
        // Return is sent by itself, as the blanks are already in the field. The two lines of the
        // previous search must survive, which shows that a blank query does not even clear the
        // list.
        QTest::keyClick(f.Text1->editor(), Qt::Key_Return);
        EXPECT_EQ(f.List1->ListCount(), 2) << "blanks only: the list keeps its lines";
    });
    runWindow();
    // The list holds exactly one message, so neither the successful search nor the blank one added
    // another.
    EXPECT_EQ(env.answers.texts(),
              QStringList{QStringLiteral(
                  "Поисковый образ не найден. Попробуйте его изменить. Например, можно поставить в конце "
                  "слова * (звездочку), чтобы программа искала введенное слово со всеми возможными "
                  "окончаниями, или отключить режим \"Искать cловосочетание\".")});
}

TEST_F(FindWindow, TheOptionsShowWithABlankAndAtMostOneIsOn)
{
    push([](FR_FindForm &f) {
        type(f, QStringLiteral("Петр"));
        EXPECT_FALSE(f.slsoch->Visible());
        EXPECT_FALSE(f.answ->Visible());
        // The field now reads "Петр I". The blank makes it more than one word, and with that the
        // two options appear.
        type(f, QStringLiteral(" I"));
        ASSERT_TRUE(f.slsoch->Visible());
        EXPECT_TRUE(f.answ->Visible());
        // One click and the state expected after it. A null option means no click, which checks
        // the state the options first appear in.
        struct Step {
            plat::FxLabel *option;
            const char *slsoch, *answ;
            SearchMode mode;
        };
        // The rows run in sequence, each starting from the state the last one left. Switching one
        // option on puts the other off, and a click on the one that is on leaves both off, which
        // is the all-words mode.
        const Step table[] = {
            {nullptr, "1", "0", SearchMode::Phrase},
            {f.answ, "0", "1", SearchMode::AnyWord},
            {f.slsoch, "1", "0", SearchMode::Phrase},
            {f.slsoch, "0", "0", SearchMode::AllWords}, // the option that is on goes off
            {f.answ, "0", "1", SearchMode::AnyWord},
        };
        for (const Step &s : table) {
            if (s.option)
                click(s.option);
            EXPECT_EQ(f.slsoch->Tag(), QString::fromLatin1(s.slsoch));
            EXPECT_EQ(f.answ->Tag(), QString::fromLatin1(s.answ));
            EXPECT_EQ(f.Mode(), s.mode);
            // The option's picture must follow its tag, so what the pupil sees agrees with the
            // mode used.
            EXPECT_EQ(f.answ->Picture(), (s.answ[0] == '1' ? f.PicYes : f.PicNo)->Picture());
        }
    });
    runWindow();
}

TEST_F(FindWindow, TheAlphabetTypesForPupilsWhoUseTheMouseOnly)
{
    // Set before the window opens, because the first step already expects the alphabet to be
    // visible.
    shell::writableState().MouseOnly = 1;
    push([](FR_FindForm &f) {
        ASSERT_TRUE(f.Abc->Visible());
        // Rows 0 to 31 run from А to Я, then come the star at 32, the blank at 33 and "<" at 34,
        // which makes 35.
        ASSERT_EQ(f.Abc->ListCount(), 35);
        EXPECT_EQ(f.Abc->List(0), QStringLiteral("А"));
        EXPECT_EQ(f.Abc->List(31), QStringLiteral("Я"));
        EXPECT_EQ(f.Abc->List(32), QStringLiteral("*"));
        EXPECT_EQ(f.Abc->List(33), QStringLiteral(" "));
        // Deleting from an empty field must leave it empty and do no harm.
        clickItem(f.Abc, 34); // "<" on an empty query
        EXPECT_EQ(f.Text1->Text(), QString());
        clickItem(f.Abc, 0);
        // The four clicks on rows 0, 33, 1 and 32 give "А", blank, "Б" and star. The blank brings
        // up the options just as a typed one does, and "<" then takes off the star alone.
        clickItem(f.Abc, 33);
        clickItem(f.Abc, 1);
        clickItem(f.Abc, 32);
        EXPECT_EQ(f.Text1->Text(), QStringLiteral("А Б*"));
        EXPECT_TRUE(f.slsoch->Visible());
        clickItem(f.Abc, 34);
        EXPECT_EQ(f.Text1->Text(), QStringLiteral("А Б"));
        plat::Sleep(3000);
        screenshot(QStringLiteral("find_window_alphabet.png"));
    });
    runWindow();
}

TEST_F(FindWindow, TheThousandAndFirstHitStopsWithItsMessageAndAThousandLines)
{
    QStringList lecture{QStringLiteral("§1. Много")};
    // One hit in each of 1001 items: the first thousand fill the list up to "§1.1000", and item
    // 1001 is the one that triggers the message.
    for (int k = 1; k <= 1001; ++k)
        lecture << QStringLiteral("#1.%1. Пункт").arg(k) << QStringLiteral("Владимир");
    reftest::writeLines(env, QStringLiteral("ini/R1.TXT"), lecture);
    push([](FR_FindForm &f) {
        search(f, QStringLiteral("Владимир"));
        EXPECT_EQ(f.List1->ListCount(), 1000);
        EXPECT_EQ(f.hits.HitCount, 1000);
        EXPECT_EQ(f.List1->List(999), QStringLiteral("§1.1000 Пункт"));
        EXPECT_EQ(f.LFind->Caption(), QStringLiteral("Поиск"));
    });
    runWindow();
    EXPECT_EQ(env.answers.texts(), QStringList{QStringLiteral("Найдено более 1000 вкючений. Поиск прекращен.")});
}

// A hit in each of 18 files: the list shows the first at once and takes the others in a
// few batches, where it grew and was painted again at the event pump of every file.
TEST_F(FindWindow, HitsFoundWhileTheSearchRunsJoinTheListInAFewBatchesAndAllAreListedAtItsEnd)
{
    // Nine lectures and nine documents with one hit each give at least 18 hits. The fixture's
    // other files may add more, hence the lower bound in the check below.
    for (int n = 1; n <= 9; ++n) {
        reftest::writeLines(
            env, QStringLiteral("ini/R%1.TXT").arg(n),
            {QStringLiteral("§%1. Глава").arg(n), QStringLiteral("#%1.1. Пункт").arg(n), QStringLiteral("Владимир")});
        reftest::writeLines(env, QStringLiteral("P%1/Doc.txt").arg(n),
                            {QStringLiteral("ДОКУМЕНТ 1"), QStringLiteral("Грамота"), QStringLiteral("Владимир")});
    }
    QStringList shownWhileRunning;
    // Notes the list's length while the search runs, and again when it differs from the last one
    // noted. The number of entries is therefore the number of sizes seen, not of pumps.
    watch = [&] {
        FR_FindForm *f = FR_FindIfOpen();
        if (f && f->LFind->Caption() == QStringLiteral("Прервать") && f->List1->ListCount() > 0
            && (shownWhileRunning.isEmpty() || shownWhileRunning.last() != QString::number(f->List1->ListCount())))
            shownWhileRunning << QString::number(f->List1->ListCount());
    };
    push([&](FR_FindForm &f) {
        search(f, QStringLiteral("Владимир"));
        EXPECT_GE(f.hits.HitCount, 18);
        // The list may lag behind the hits during the search, so the last batch must have been
        // added before the search returns.
        EXPECT_EQ(lines(f), f.hits.Lines) << "every hit listed once the search has ended";
        EXPECT_EQ(f.List1->ListIndex(), 0);
    });
    runWindow();
    ASSERT_FALSE(shownWhileRunning.isEmpty()) << "the first hit shows while the search runs";
    EXPECT_EQ(shownWhileRunning.first(), QStringLiteral("1"));
    // The batches come every 100 ms: only a search slower than a second makes ten.
    EXPECT_LT(shownWhileRunning.size(), 10)
        << "list sizes seen at the pumps: " << shownWhileRunning.join(u' ').toStdString();
}

TEST_F(FindWindow, AClickOnTheSearchLabelWhileItRunsStopsItWithoutHintAndKeepsTheHits)
{
    bool clicked = false;
    // Waits for the first listed hit, so the stop falls in the middle of a search that has results
    // to keep. The flag limits it to one click; without it the second search would be stopped as
    // well.
    watch = [&] {
        FR_FindForm *f = FR_FindIfOpen();
        if (clicked || !f || f->LFind->Caption() != QStringLiteral("Прервать") || f->List1->ListCount() == 0)
            return;
        clicked = true;
        click(f->LFind);
    };
    push([&](FR_FindForm &f) {
        search(f, QStringLiteral("Владимир"));
        EXPECT_TRUE(clicked);
        // Both hits are in the first lecture file. The stop takes effect between files, so the
        // rest of that file is still searched and its second hit is listed.
        EXPECT_EQ(lines(f), (QStringList{"§1.1 Крещение Руси", "§1.2 Ярослав"})) << "stopped at the next file";
        EXPECT_EQ(f.LFind->Caption(), QStringLiteral("Поиск"));
        EXPECT_EQ(f.LFind->Tag(), QString());
        // The query is now "Владимир Ярослав", searched as a phrase. It finds nothing and gives
        // the one hint counted at the end, which also shows that the earlier stop does not carry
        // over.
        search(f, QStringLiteral(" Ярослав")); // the next search runs whole again
        EXPECT_EQ(f.List1->ListCount(), 0) << "phrase: no line has both in this order";
    });
    runWindow();
    EXPECT_EQ(env.answers.texts().size(), 1)
        << "only the hint of the last search: " << env.answers.texts().join(u'|').toStdString();
}

TEST_F(FindWindow, EscWhileTheSearchRunsStopsItAndClosesTheWindow)
{
    bool pressed = false;
    watch = [&] {
        FR_FindForm *f = FR_FindIfOpen();
        if (pressed || !f || f->List1->ListCount() == 0)
            return;
        pressed = true;
        // Sent to the form itself while the search is still running inside the step's Return key.
        QTest::keyClick(f, Qt::Key_Escape);
    };
    push([](FR_FindForm &f) { search(f, QStringLiteral("Владимир")); });
    // Called directly and not through runWindow, whose queued Esc would be left over: the watcher
    // has already closed the window by then.
    ShowFind();
    EXPECT_TRUE(pressed);
    EXPECT_EQ(FR_FindIfOpen(), nullptr);
    EXPECT_FALSE(findOpen());
    EXPECT_TRUE(env.answers.texts().isEmpty());
}

TEST_F(FindWindow, GoingToALessonHitOpensTheLectureViewerAtTheItem)
{
    reftest::writeLines(
        env, QStringLiteral("ini/R3.TXT"),
        {QStringLiteral("§7. Седьмой"), QStringLiteral("#7,5. Пункт с запятой"), QStringLiteral("Владимир")});
    QString title, text;
    // Runs while the click on the go label waits for the viewer to close. It reads the viewer and
    // closes it with Esc. An empty title means ready for the next viewer, so each step clears it
    // before going to another hit.
    watch = [&] {
        FR_ViewStandIn *v = ViewerStandInIfOpen();
        if (!v || !v->isVisible() || !title.isEmpty())
            return;
        title = v->Title->Caption();
        text = v->Text->Text();
        EXPECT_FALSE(FR_FindIfOpen()->isVisible()) << "the search window is hidden meanwhile";
        screenshot(QStringLiteral("find_lesson_hit.png"));
        QTest::keyClick(v, Qt::Key_Escape);
    };
    push([&](FR_FindForm &f) {
        search(f, QStringLiteral("Владимир"));
        clickItem(f.List1, 1);
        click(f.LGoto);
        // The click returns after the viewer has closed, so the watcher has filled in title and
        // text by now.
        EXPECT_EQ(title, QStringLiteral("#1.2. Ярослав (текст лекции)"));
        EXPECT_EQ(text, QStringLiteral("Ярослав Мудрый, сын Владимира.\r\nКнязь (Владимир) упомянут снова.\r\n"));
        EXPECT_TRUE(f.isVisible()) << "shown again";
        title.clear();
        clickItem(f.List1, 4); // in R2, by its offset
        // A double click on the row goes to the hit without the go label.
        QTest::mouseDClick(f.List1->viewport(), Qt::LeftButton, {}, f.List1->visualItemRect(f.List1->item(4)).center());
        EXPECT_EQ(title, QStringLiteral("#3-4.1. Пункт диапазона (текст лекции)"));
        title.clear();
        // The added lecture file is listed after the rows of the range 3-4, so its hit takes row
        // 6, where the fixture's first person stood. If the order changed, the click below would
        // test the wrong hit.
        ASSERT_EQ(f.List1->List(6), QStringLiteral("§7,5 Пункт с запятой"));
        clickItem(f.List1, 6);
        click(f.LGoto);
        EXPECT_EQ(title, QStringLiteral("#7,5. Пункт с запятой (текст лекции)"))
            << "a comma in the item shifts no argument";
    });
    runWindow();
    // Lesson hits go to the viewer alone; none of the four recorded windows may open for them.
    EXPECT_TRUE(library.opened.isEmpty());
}

TEST_F(FindWindow, GoingToOtherHitsRunsTheirCommandAndCourseTextAddsNoCommand)
{
    // A script that must never run: the term's text names it after " : ".
    env.writeText(QStringLiteral("course/ini/x.SCR"), QStringLiteral("Pers Вызван\r\nPers\r\n"));
    push([&](FR_FindForm &f) {
        // Opened from the lecture's panel, which stays under it, disabled.
        lecture::FR_Menu().setEnabled(false);
        lecture::FR_Menu().Show();
        search(f, QStringLiteral("Владимир"));
        // One row of each other kind: document, person, date and term. The search window must be
        // back after each, or the next click would have nothing to act on.
        for (int row : {2, 6, 8, 12}) {
            clickItem(f.List1, row);
            click(f.LGoto);
            EXPECT_TRUE(f.isVisible());
        }
        EXPECT_TRUE(lecture::FR_Menu().isVisible()) << "the control panel stays, as under every reference window";
        EXPECT_FALSE(lecture::FR_Menu().isEnabled());
    });
    runWindow();
    // Exactly four entries. Had the text after " : " in the term been run as a command, the script
    // would have added a "Pers|Вызван" entry. The term's target carries that text unchanged.
    EXPECT_EQ(library.opened,
              (QStringList{"Doc|\\P1\\Doc.txt,1;", "Pers|Владимир Святославич", "Hron|988 *Крещение~~988 *Крещение",
                           "Therm|Владимир : Call \\ini\\x+Владимир : Call \\ini\\x"}));
}

TEST_F(FindWindow, AGlossaryHitOnATermHoldingACommaOpensThatTerm)
{
    // The term is what the glossary lists: everything after the key, commas included.
    reftest::writeLines(env, QStringLiteral("ini/therm.ini"),
                        {QStringLiteral("1,1,Вече, народное собрание,-Сход горожан.")});
    push([&](FR_FindForm &f) {
        // The test replaced the whole glossary file, and this word stands in the explanation of
        // its one entry, so a single line is expected.
        search(f, QStringLiteral("Сход"));
        ASSERT_EQ(lines(f), QStringList{QStringLiteral("Термин: Вече, народное собрание")});
        clickItem(f.List1, 0);
        click(f.LGoto);
    });
    runWindow();
    // Both halves of the target hold the complete term. A split at its comma would leave just
    // "Вече".
    EXPECT_EQ(library.opened, QStringList{QStringLiteral("Therm|Вече, народное собрание+Вече, народное собрание")});
}

// The search with the real glossary behind its hits: the glossary window opens, is closed
// with Esc from the keyboard, and the search must come back on top with the keyboard.
class FindOverGlossary : public FindWindow {
protected:
    // Records the target first and then opens the real window, which blocks until it is closed, so
    // the record exists even while the glossary is showing.
    struct Library : RecordingLibrary {
        void ShowTherm() override
        {
            RecordingLibrary::ShowTherm();
            ReferenceLibrary::ShowTherm();
        }
    };
    void SetUp() override
    {
        FindWindow::SetUp();
        // The term table is shared by all windows and outlives them. It is emptied here and again
        // in TearDown, so terms read from one test's course do not reach another.
        termTable() = TermTableState();
        QFile::copy(QStringLiteral(KRONAV_SOURCE_DIR "/demo/course/zast/drower.pic"),
                    env.root() + QStringLiteral("/course/zast/drower.pic"));
        // Must follow the base SetUp, which installs the recording library that opens no window.
        reference::setServices(&glossary);
    }
    void TearDown() override
    {
        termTable() = TermTableState();
        FindWindow::TearDown();
    }
    // A key as the keyboard delivers it: to the widget that has the focus (the host when
    // none has).
    static void press(Qt::Key key)
    {
        QWidget *to = QApplication::focusWidget();
        QTest::keyClick(to ? to : static_cast<QWidget *>(&plat::host()), key);
    }
    // The screen shows the form at the control's place: the form is on top there.
    static bool showsOnTop(QWidget &form, QWidget &control)
    {
        const QPoint at = control.mapTo(&form, control.rect().center());
        const QImage screen = plat::host().grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage own = form.grab().toImage().convertToFormat(QImage::Format_RGB32);
        return screen.pixel(form.mapTo(&plat::host(), at)) == own.pixel(at) && control.isVisible();
    }
    // Closes the glossary window from the keyboard once it waits, after checking that it
    // shows on top, with its exit label, and holds the keyboard.
    void closeGlossaryWhenShown()
    {
        // Makes the watcher ready again, so this can be called once for each glossary window a
        // test opens.
        escSent = false;
        watch = [this] {
            FR_ThermForm *w = ThermWindow(referenceState().ThermDepth);
            // The default mouse pointer is part of the condition: the window may be visible before
            // it has finished loading.
            if (escSent || !w || !w->isVisible() || !w->LExit->isVisible()
                || plat::Screen::MousePointer() != plat::vbDefault)
                return;
            escSent = true;
            glossaryOnTop = showsOnTop(*w, *w->LExit) && showsOnTop(*w, *w->Therm[0]);
            glossaryKeyboard = plat::holdsKeyboard(*w);
            // Taken before the window closes, for the test to save afterwards.
            glossaryShot = plat::host().grab().toImage();
            if (glossaryKeyboard)
                press(Qt::Key_Escape);
            else
                w->LExit_Click(); // the key would go elsewhere: close it all the same
        };
    }
    // Searches a word found only in the glossary and goes to its hit.
    void goToGlossaryHit()
    {
        // The click on the go label returns after the watcher has closed the glossary. The second
        // step can start no sooner than that, when the search window is idle again.
        push([this](FR_FindForm &f) {
            search(f, QStringLiteral("Страна"));
            ASSERT_EQ(lines(f), QStringList{QStringLiteral("Термин: Русь")});
            clickItem(f.List1, 0);
            click(f.LGoto);
        });
        push([this](FR_FindForm &f) {
            // Dropping the watcher is possible here because pump has returned from it before it
            // starts a step; a function must not be replaced while it runs.
            watch = nullptr;
            searchOnTop = showsOnTop(f, *f.LExit) && showsOnTop(f, *f.List1);
            searchKeyboard = plat::holdsKeyboard(f);
            searchShot = plat::host().grab().toImage();
            // Esc where the keyboard is: it must close the search, nothing else. Where the
            // keyboard is elsewhere (the lecture screen would run End), the test ends the
            // search itself after recording the fault.
            if (searchKeyboard)
                press(Qt::Key_Escape);
            // A tag on the exit label is the sign that closing was asked for. If Esc did not set
            // it, the handler is called directly so that ShowFind returns and the test can report.
            escClosedSearch = !f.LExit->Tag().isEmpty();
            if (!escClosedSearch)
                f.LExit_Click();
        });
    }

    // Separate from the base fixture's library, so a test can tell which of the two was called.
    Library glossary;
    bool glossaryOnTop = false, glossaryKeyboard = false, searchOnTop = false, searchKeyboard = false;
    bool escSent = false, escClosedSearch = false;
    QImage glossaryShot, searchShot;
};

TEST_F(FindOverGlossary, AfterAGlossaryHitClosesTheSearchIsOnTopAndEscClosesIt)
{
    // Armed before ShowFind, since the glossary opens inside that call. runWindow is not used
    // because the second queued step closes the search itself.
    closeGlossaryWhenShown();
    goToGlossaryHit();
    ShowFind();
    EXPECT_TRUE(steps.empty());
    EXPECT_TRUE(glossaryOnTop);
    EXPECT_TRUE(glossaryKeyboard);
    EXPECT_TRUE(searchOnTop) << "the search comes back over the lecture screen";
    EXPECT_TRUE(searchKeyboard) << "and Esc reaches it";
    EXPECT_TRUE(escClosedSearch);
    EXPECT_EQ(FR_FindIfOpen(), nullptr) << "Esc closed the search";
    EXPECT_EQ(library.opened, QStringList{}) << "the hit went to the real glossary";
    EXPECT_EQ(glossary.opened, QStringList{QStringLiteral("Therm|Русь+Русь")});
    EXPECT_FALSE(script::engine().ScriptJump) << "no End ran on the lecture screen";
    screenshot(QStringLiteral("find_after_glossary.png"));
    // This picture was taken when the search came back; the screenshot above shows the screen
    // after it closed.
    searchShot.save(QStringLiteral(KRONAV_BINARY_DIR "/screenshots/find_back_after_glossary.png"));
}

TEST_F(FindOverGlossary, TheKeptGlossaryWindowComesBackOnTopWithItsExitForAHit)
{
    // A glossary window opened and closed before: it is kept, hidden, at depth 1.
    script::writableEngine().MenuButtonTag[3] = QStringLiteral("Русь");
    closeGlossaryWhenShown();
    // Called without a search window, so pump finds no step to run and the watcher alone closes
    // the glossary.
    glossary.ShowTherm();
    ASSERT_TRUE(glossaryOnTop);
    ASSERT_NE(ThermWindow(1), nullptr);
    // Cleared so that the checks below speak of the second opening and not of the first.
    glossaryOnTop = glossaryKeyboard = false;
    closeGlossaryWhenShown();
    goToGlossaryHit();
    ShowFind();
    EXPECT_TRUE(steps.empty());
    EXPECT_TRUE(glossaryOnTop) << "the kept window shows over the search, with its exit";
    EXPECT_TRUE(glossaryKeyboard);
    EXPECT_TRUE(searchOnTop);
    EXPECT_TRUE(searchKeyboard);
    EXPECT_TRUE(escClosedSearch);
    EXPECT_EQ(FR_FindIfOpen(), nullptr);
    glossaryShot.save(QStringLiteral(KRONAV_BINARY_DIR "/screenshots/find_kept_glossary.png"));
}

TEST_F(FindWindow, ShiftF5PlaysTheCourseDemonstrationScriptsInTurn)
{
    // The file that must play second is written first, and its name is in capitals. By character
    // code "B" comes before "a", so the expected order needs a comparison that ignores case.
    env.writeText(QStringLiteral("course/ANEK/B.SCR"), QStringLiteral("Pers Второй\r\nPers\r\n"));
    env.writeText(QStringLiteral("course/ANEK/a.scr"), QStringLiteral("Pers Первый\r\nPers\r\n"));
    push([](FR_FindForm &f) { QTest::keyClick(&f, Qt::Key_F5, Qt::ShiftModifier); });
    // Starts once the search window is idle again, after both scripts have ended.
    push([](FR_FindForm &f) { EXPECT_TRUE(f.isVisible()); });
    runWindow();
    EXPECT_EQ(library.opened, (QStringList{"Pers|Первый", "Pers|Второй"}));
}

} // namespace
