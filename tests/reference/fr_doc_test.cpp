// The document window and its opener, driven through real clicks and keys while the
// opener waits: the target, the spreads, the links (web, "Call ", further windows), the
// stack of windows, F3 and printing chosen documents.

#include "reference/fr_doc.h"
#include "reference/fr_therm.h"
#include "reference/linked_text.h"
#include "reference/reference_library.h"
#include "reference/show_therm.h"
#include "reference/writable_state.h"
#include "script/writable_state.h"
#include "shell/writable_state.h"
#include "tests/reference/glossary_helpers.h"

#include "lecture/fr_menu.h"
#include "platform/forms/form.h"
#include "platform/forms/screen.h"
#include "platform/forms/vb.h"
#include "platform/print/printer.h"
#include "platform/runtime/shellopen.h"
#include "script/engine_state.h"
#include "lecture/fr_photo.h"
#include "services/works_services.h"
#include "tests/tools/stand_ins.h"
#include "reference/reference_state.h"

#include <QDir>
#include <QTest>
#include <functional>

using namespace reference;

namespace {

// Keeps each editor request as "file|argument" instead of opening anything, so that the F3 test
// can compare the file it was given.
class EditorWorks : public PlaceholderWorks {
public:
    void RunEditor(const QString &file, const QString &argument) override { runs << file + u'|' + argument; }
    QStringList runs;
};

// The library as installed, with the person window counted (it is not built here).
class Library : public ReferenceLibrary {
public:
    void ShowPers() override { ++persons; }
    int persons = 0;
};

using Step = std::function<void(FR_DocForm &)>;

// Lines of a document file: documents 1 .. count, each a header and `body` lines.
QStringList documents(int count, int body)
{
    // The first line stands before any header, so it belongs to no document. The result has 1 +
    // count * (1 + body) lines; a body of 0 leaves just the headers.
    QStringList lines{QStringLiteral("Документы к параграфу")};
    for (int d = 1; d <= count; ++d) {
        lines << QStringLiteral("ДОКУМЕНТ %1").arg(d);
        for (int i = 1; i <= body; ++i)
            lines << QStringLiteral("Текст %1, строка %2.").arg(d).arg(i);
    }
    return lines;
}

// Runs the window inside its own waiting loop: open() hangs the steps on the clock's event hook,
// and ShowDoc calls them while it waits. Services, engine state, printer and host are shared by
// the whole program, so SetUp puts them in place and TearDown takes the services, the host and the
// engine state down again.
class DocWindowTest : public reftest::GlossaryTest {
protected:
    void SetUp() override
    {
        GlossaryTest::SetUp();
        // The menu bar's button pictures, for links that reach the menu bar.
        for (const QString &name : QDir(QStringLiteral(KRONAV_SOURCE_DIR "/demo/course/ZAST")).entryList(QDir::Files))
            env.writeFile(QStringLiteral("course/ZAST/") + name,
                          readAll(QStringLiteral(KRONAV_SOURCE_DIR "/demo/course/ZAST/") + name));
        script::resetEngineState();
        works::setServices(&works);
        reference::setServices(&library);
        plat::setPrintToPdfOnly(true); // the tests' printer, whatever this computer has
        // Links of levels 1 to 3 show by default; a test that wants fewer lowers this before it
        // opens a window.
        shell::writableState().CurrentLevel = QStringLiteral("3");
        lecture::FR_PhotoForm &photo = lecture::FR_Photo();
        photo.PicE(0).Move(2880, 600, 9600, 7200);
        plat::host().showHost();
        env.writeFile(QStringLiteral("course/zast/papka.pic"),
                      readAll(QStringLiteral(KRONAV_SOURCE_DIR "/demo/course/zast/papka.pic")));
        writeTerms({"Глоссарий", "1,a,Вече,-.Народное собрание.", "2,b,Посадник,-.Глава города."});
    }
    void TearDown() override
    {
        // The hook looks at windows, so it goes before the host that holds them. The services
        // point at members of this fixture and a link opener may hold a test's locals by
        // reference, so they must not stay set after the test.
        env.clock.onDoEvents = nullptr;
        plat::setUrlOpener(nullptr);
        plat::destroyHost();
        reference::setServices(nullptr);
        works::setServices(nullptr);
        script::resetEngineState();
        GlossaryTest::TearDown();
    }
    static QByteArray readAll(const QString &path)
    {
        // A file that cannot be opened gives empty bytes and no failure, so a wrong path shows up
        // only later, as a missing picture.
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void writeDocs(const QString &relative, const QStringList &lines)
    {
        env.writeText(QStringLiteral("course/") + relative, lines.join(u'\n') + u'\n');
    }

    // Opens the documents of `target`; each step runs on the window now on top once it is
    // idle. When the steps are done the windows left are closed with their exit labels.
    void open(const QString &target, std::vector<Step> steps)
    {
        // ShowDoc takes its target from this tag and not from a parameter.
        script::writableEngine().MenuButtonTag[6] = target;
        size_t next = 0;
        env.clock.onDoEvents = [&] {
            if (plat::Screen::MousePointer() != plat::vbDefault)
                return; // the opener or a handler is busy
            // The window at the current depth is the one on top. A tag on its exit label means
            // that closing has already been asked for, so such a window gets no further step.
            FR_DocForm *top = DocWindow(referenceState().DocDepth);
            if (!top || !top->Visible() || !top->LExit->Tag().isEmpty() || top->LExit->isHidden())
                return;
            if (ThermWindow(referenceState().ThermDepth) && ThermWindow(referenceState().ThermDepth)->Visible())
                return; // a glossary window on top: its own step closes it
            // The index moves on before the step runs. A step that opens another window waits
            // inside that window's loop, where this hook is called again: it must find the next
            // step there and not start the same one twice.
            if (next < steps.size())
                steps[next++](*top);
            else
                top->LExit->setTag(QStringLiteral("1"));
        };
        // Returns when the first window has closed, so the steps have run by then. The hook holds
        // locals of this function by reference and is cleared straight after.
        ShowDoc();
        env.clock.onDoEvents = nullptr;
        EXPECT_EQ(next, steps.size()) << "steps left when the window closed";
    }

    // A point near the corner, so that narrow link labels are hit too.
    static void click(QWidget *w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(2, 2)); }
    static void key(FR_DocForm &w, Qt::Key k) { QTest::keyClick(&w, k); }
    // The index of the link label whose caption is `caption`, -1 when none is in use.
    static int linkNamed(FR_DocForm &w, const QString &caption)
    {
        // Goes only over the labels this document uses. The tests hand the result straight to
        // FXPod, so the caption must be that of a link in use.
        for (int i = 0; i < w.DocLinkCount; ++i)
            if (w.FXPod(i)->Caption() == caption)
                return i;
        return -1;
    }
    // The picture is there to be looked at; the check is just that it could be saved.
    void screenshot(const QString &name)
    {
        const QString dir = QStringLiteral(KRONAV_BINARY_DIR "/screenshots");
        QDir().mkpath(dir);
        EXPECT_TRUE(plat::host().grab().toImage().save(dir + u'/' + name));
    }

    EditorWorks works;
    Library library;
};

TEST_F(DocWindowTest, TheTargetGivesTheWindowItsFileAndFilter)
{
    writeDocs(QStringLiteral("P12/Doc.txt"), documents(3, 2));
    open(QStringLiteral("\\P12\\Doc.txt,3~~x"), {[&](FR_DocForm &w) {
             EXPECT_EQ(w.DocFile, QStringLiteral("\\P12\\Doc.txt"));
             EXPECT_EQ(w.DocFilter, QStringLiteral(";3"));
             // ";3" lacks the ";" that ends a number: only the lines before the first header.
             EXPECT_TRUE(w.FXR->Caption().startsWith(QStringLiteral("Документы к параграфу\r")));
             EXPECT_FALSE(w.FXR->Caption().contains(QStringLiteral("ДОКУМЕНТ")));
             EXPECT_EQ(referenceState().DocDepth, 1);
         }});
    // A closed document window is gone and not merely hidden, unlike the glossary window, which is
    // kept for the next use.
    EXPECT_EQ(referenceState().DocDepth, 0);
    EXPECT_EQ(DocWindow(1), nullptr);

    open(QStringLiteral("\\P12\\Doc.txt,1;3;"), {[&](FR_DocForm &w) {
             EXPECT_EQ(w.ListDoc->Text(), QStringLiteral("1;3"));
             EXPECT_TRUE(w.FXR->Caption().contains(QStringLiteral("Текст 3, строка 2.")));
             EXPECT_FALSE(w.FXR->Caption().contains(QStringLiteral("Текст 2")));
         }});
    // An empty target opens nothing; a missing file opens empty pages.
    int opened = 0;
    // The hook only counts here. A count of 0 means that ShowDoc came back without waiting for
    // events at all, so no window was opened.
    script::writableEngine().MenuButtonTag[6].clear();
    env.clock.onDoEvents = [&] { ++opened; };
    ShowDoc();
    env.clock.onDoEvents = nullptr;
    EXPECT_EQ(opened, 0);
    open(QStringLiteral("\\P12\\none.txt"), {[&](FR_DocForm &w) {
             EXPECT_TRUE(w.FXR->Caption().isEmpty());
             EXPECT_EQ(w.DocLinkCount, 0);
             click(w.LExit);
         }});
}

TEST_F(DocWindowTest, PagesTurnSpreadBySpreadAndStopAtTheLastPageWithText)
{
    writeDocs(QStringLiteral("P1/Doc.txt"), documents(1, 700));
    open(QStringLiteral("\\P1\\Doc.txt"), {[&](FR_DocForm &w) {
             const int L = w.DocLinesPerPage;
             // Inside a step a failed assertion leaves that step alone; the hook goes on with the
             // next one or closes the window.
             ASSERT_GT(L, 10);
             EXPECT_DOUBLE_EQ(w.FXT->Height(), L * w.DocLineHeight) << "whole lines a page";
             // The last spread is worked out from the wrapped lines, since their number depends on
             // the font. At least ten are needed for the ten turns below.
             const int last = static_cast<int>((w.Book.lines.size() - 1) / (2 * static_cast<size_t>(L)));
             EXPECT_GE(last, 10);
             EXPECT_TRUE(w.FXT->Caption().startsWith(w.Book.lines[static_cast<size_t>(L)] + u'\r'));
             // Transitions take time on the runtime's clock, so a turn without them would leave
             // this value as it is.
             const int64_t before = plat::runtime().elapsedMs();
             click(w.FXT);
             EXPECT_EQ(w.DocSpread, 1);
             EXPECT_GT(plat::runtime().elapsedMs(), before) << "the pages came in with their transitions";
             EXPECT_EQ(w.FXT->propInt(plat::FxProp::Effect), 0) << "later drawing goes without one";
             EXPECT_TRUE(
                 w.FXR->Caption().startsWith(w.Book.lines[static_cast<size_t>(2 * L)] + QStringLiteral("\r\n")));
             key(w, Qt::Key_PageDown);
             // End goes one spread on and does not jump to the last: click, PageDown and End make
             // 1, 2 and 3.
             key(w, Qt::Key_End);
             EXPECT_EQ(w.DocSpread, 3);
             key(w, Qt::Key_Home);
             EXPECT_EQ(w.DocSpread, 0) << "Home on spread 3 returns to the first";
             for (int i = 0; i < 10; ++i)
                 key(w, Qt::Key_PageDown);
             EXPECT_EQ(w.DocSpread, 10);
             // Home goes back eight spreads and stops at 0, so 3 becomes 0 above while 10 becomes
             // 2 here.
             key(w, Qt::Key_Home);
             EXPECT_EQ(w.DocSpread, 2) << "eight turns back";
             key(w, Qt::Key_PageUp);
             click(w.FXR);
             EXPECT_EQ(w.DocSpread, 0);
             click(w.FXR);
             EXPECT_EQ(w.DocSpread, 0) << "no spread before the first";
             while (w.DocSpread < last)
                 key(w, Qt::Key_PageDown);
             EXPECT_FALSE(w.FXR->Caption().isEmpty());
             key(w, Qt::Key_PageDown);
             EXPECT_EQ(w.DocSpread, last) << "no spread of empty pages after the last";
         }});
}

TEST_F(DocWindowTest, LinkLabelsLieOverTheirWordsOnTheSpreadThatShowsThem)
{
    // Without body lines there are two lines, the opening one and the header, so the first link
    // stands in row 2 of the left page.
    QStringList lines = documents(1, 0);
    lines << QStringLiteral("См. <a1Therm Вече+Вече>народное вече</a> здесь.");
    for (int i = 0; i < 200; ++i)
        lines << QStringLiteral("строка %1").arg(i);
    lines << QStringLiteral("<a2Pers Пётр>Пётр Первый</a> и <a9Pers x>не ссылка</a>");
    writeDocs(QStringLiteral("P1/Doc.txt"), lines);
    // Level 2 still lets the second link through, while the one marked 9 stays as words.
    shell::writableState().CurrentLevel = QStringLiteral("2");
    open(QStringLiteral("\\P1\\Doc.txt"), {[&](FR_DocForm &w) {
             ASSERT_EQ(w.DocLinkCount, 2) << "level 9 is text for a level-2 user";
             plat::FxLabel *first = w.FXPod(0);
             EXPECT_TRUE(first->Visible());
             EXPECT_EQ(first->Caption(), QStringLiteral("народное вече"));
             EXPECT_DOUBLE_EQ(first->Top(), w.FXT->Top() + 2 * w.DocLineHeight);
             // The label starts where the words before it end, rounded to a whole unit, so
             // measuring in another font would put it beside its word.
             EXPECT_DOUBLE_EQ(first->Left(),
                              w.FXR->Left() + std::round(MeasureIn(w.FXR->font())(QStringLiteral("См. "))))
                 << "measured in the font the page paints with";
             // The page's font; only the blanks of a caption of several words may be drawn
             // narrower, so that the label covers no more than the dotted word.
             QFont labelFont = first->font();
             // Word spacing is the one property allowed to differ. It is copied over first so that
             // the comparison covers the rest of the font, and is checked on its own below.
             labelFont.setWordSpacing(w.FXR->font().wordSpacing());
             EXPECT_EQ(labelFont, w.FXR->font());
             EXPECT_LE(first->font().wordSpacing(), 0);
             EXPECT_TRUE(w.FXR->Caption().contains(QStringLiteral("народное.вече")));
             plat::FxLabel *second = w.FXPod(1);
             EXPECT_FALSE(second->Visible());
             // The line number comes from the window, because wrapping decides how many lines
             // precede the link.
             const int line = w.Links[1].line;
             const int spread = line / (2 * w.DocLinesPerPage);
             while (w.DocSpread < spread)
                 click(w.FXT);
             EXPECT_FALSE(first->Visible());
             EXPECT_TRUE(second->Visible());
             // The remainder is the line's place within its spread; from one page's worth of lines
             // on it lies on the right.
             const bool right = line % (2 * w.DocLinesPerPage) >= w.DocLinesPerPage;
             EXPECT_DOUBLE_EQ(second->Left(), right ? w.FXT->Left() : w.FXR->Left());
             EXPECT_TRUE(w.Book.lines[static_cast<size_t>(line)].contains(QStringLiteral("не ссылка")));
             screenshot(QStringLiteral("doc_window_links.png"));
         }});
}

TEST_F(DocWindowTest, AWebLinkGoesOnlyToTheLinkOpenerAndACallLinkHidesTheMenuBarMeanwhile)
{
    writeDocs(QStringLiteral("P1/Doc.txt"),
              {QStringLiteral("ДОКУМЕНТ 1"), QStringLiteral("<a1x http://a.b>сайт</a> <a1Call :Doc>ещё раз</a>")});
    QStringList opened;
    // Notes the address and reports success, so no browser starts and the window has no reason to
    // show a message.
    plat::setUrlOpener([&](const QString &u) {
        opened << u;
        return true;
    });
    lecture::FR_Menu().Show();
    // Starts as true so that the check after the window closes fails if the second step was not
    // reached.
    bool menuDuringCall = true;
    open(QStringLiteral("\\P1\\Doc.txt"), {[&](FR_DocForm &w) {
                                               click(w.FXPod(linkNamed(w, QStringLiteral("сайт"))));
                                               EXPECT_EQ(opened, QStringList{QStringLiteral("http://a.b")});
                                               EXPECT_TRUE(env.answers.texts().isEmpty())
                                                   << env.answers.texts().join(u'|').toStdString();
                                               EXPECT_EQ(referenceState().DocDepth, 1);
                                               // This click does not come back until the window it
                                               // opens has closed, so the next step runs inside it.
                                               // The menu bar is shown before the document opens,
                                               // which makes both its absence there and its return
                                               // afterwards visible.
                                               click(w.FXPod(linkNamed(w, QStringLiteral("ещё раз"))));
                                           },
                                           [&](FR_DocForm &w) {
                                               // The "Call " link's command opened a second window; the menu bar is
                                               // away.
                                               EXPECT_EQ(referenceState().DocDepth, 2);
                                               EXPECT_EQ(&w, DocWindow(2));
                                               menuDuringCall = lecture::FR_Menu().Visible();
                                               key(w, Qt::Key_Escape);
                                           },
                                           [&](FR_DocForm &w) {
                                               EXPECT_EQ(&w, DocWindow(1));
                                               click(w.LExit);
                                           }});
    EXPECT_FALSE(menuDuringCall);
    EXPECT_TRUE(lecture::FR_Menu().Visible()) << "back after the command";
}

// The limit of five belongs to document windows alone: from the fifth, a link to a further
// document is dropped without a message, while the person and the glossary links still work.
TEST_F(DocWindowTest, ASixthDocumentWindowIsRefusedWhileOtherKindsStillOpen)
{
    writeDocs(QStringLiteral("P1/Doc.txt"),
              {QStringLiteral("ДОКУМЕНТ 1"), QStringLiteral("<a1Doc>дальше</a> <a1Pers Пётр : Pers>Пётр</a> "
                                                            "<a1Therm Вече : Therm>вече</a>")});
    std::vector<Step> steps;
    // Five steps go down one window at a time. The one at depth 5 clicks the same link with no
    // effect, so the sixth step finds window 5 still on top. The depth is captured by value, since
    // the loop is over when the steps run.
    for (int d = 1; d <= 5; ++d)
        steps.push_back([d](FR_DocForm &w) {
            EXPECT_EQ(referenceState().DocDepth, d);
            click(w.FXPod(linkNamed(w, QStringLiteral("дальше"))));
        });
    QPointer<FR_ThermForm> glossary;
    steps.push_back([&](FR_DocForm &w) {
        // The link was dropped at depth 5 without a word; this window is still on top.
        EXPECT_EQ(referenceState().DocDepth, 5);
        EXPECT_EQ(&w, DocWindow(5));
        EXPECT_TRUE(env.answers.texts().isEmpty()) << env.answers.texts().join(u'|').toStdString();
        click(w.FXPod(linkNamed(w, QStringLiteral("Пётр"))));
        EXPECT_EQ(library.persons, 1);
        // The usual hook stands back while a glossary window is visible, and then nothing would
        // close it. This one closes the glossary itself and passes the other calls on to the usual
        // hook, which it copies before taking its place.
        env.clock.onDoEvents = [&, outer = env.clock.onDoEvents] {
            FR_ThermForm *t = ThermWindow(1);
            if (t && t->Visible() && t->LExit->Tag().isEmpty() && plat::Screen::MousePointer() == plat::vbDefault) {
                glossary = t;
                EXPECT_EQ(referenceState().ThermDepth, 1);
                click(t->LExit);
                return;
            }
            outer();
        };
        click(w.FXPod(linkNamed(w, QStringLiteral("вече"))));
        // The click returns once the glossary has closed. QPointer turns null when its object is
        // deleted, so a value that is still set shows that the window was only put away, and the
        // second click must bring back the same one.
        EXPECT_FALSE(glossary.isNull()) << "the glossary opened over the fifth document window";
        const FR_ThermForm *kept = glossary.data();
        click(w.FXPod(linkNamed(w, QStringLiteral("вече"))));
        EXPECT_EQ(ThermWindow(1), kept) << "the depth-1 glossary window is reused";
        EXPECT_EQ(referenceState().DocDepth, 5);
    });
    open(QStringLiteral("\\P1\\Doc.txt"), steps);
    EXPECT_EQ(referenceState().DocDepth, 0);
    EXPECT_EQ(referenceState().ThermDepth, 0);
    for (int d = 1; d <= 5; ++d)
        EXPECT_EQ(DocWindow(d), nullptr);
}

// The second window is opened from the first and closed again. The target read last is then B's,
// so printing and F3 must go by the file kept in the window itself.
TEST_F(DocWindowTest, F3AndPrintingInALowerWindowUseThatWindowsOwnFile)
{
    writeDocs(QStringLiteral("P1/A.txt"), {QStringLiteral("ДОКУМЕНТ 1"), QStringLiteral("Первая книга"),
                                           QStringLiteral("<a1Doc \\P1\\B.txt : Doc>другая</a>")});
    writeDocs(QStringLiteral("P1/B.txt"), {QStringLiteral("ДОКУМЕНТ 1"), QStringLiteral("Вторая книга")});
    QString printed;
    open(QStringLiteral("\\P1\\A.txt"), {[&](FR_DocForm &w) { click(w.FXPod(0)); },
                                         [&](FR_DocForm &w) {
                                             EXPECT_EQ(w.DocFile, QStringLiteral("\\P1\\B.txt"));
                                             click(w.LExit);
                                         },
                                         [&](FR_DocForm &w) {
                                             EXPECT_EQ(referenceState().DocDepth, 1);
                                             w.FXPrint_Click();
                                             // The text is read here because it belongs to the
                                             // print just made, before F3 goes to the editor.
                                             printed = testenv::pdfPages(plat::lastPrintFile()).join(u'\f');
                                             key(w, Qt::Key_F3);
                                         }});
    EXPECT_TRUE(printed.contains(QStringLiteral("Первая книга"))) << printed.toStdString();
    EXPECT_FALSE(printed.contains(QStringLiteral("Вторая")));
    // The editor gets the path under the work folder with an empty argument, so the entry ends in
    // a bare "|".
    EXPECT_EQ(works.runs, QStringList{shell::state().WorkFolder + QStringLiteral("\\P1\\A.txt|")});
}

TEST_F(DocWindowTest, PrintingTwoChosenDocumentsPutsTheHeaderOnEveryPage)
{
    QStringList lines{QStringLiteral("Документы к параграфу")};
    // Two documents of 41 lines each have to run over one printed page, or the header on later
    // pages would not be tested.
    for (int d = 1; d <= 6; ++d) {
        lines << QStringLiteral("ДОКУМЕНТ %1").arg(d);
        for (int i = 1; i <= 40; ++i)
            lines << QStringLiteral("Текст документа номер %1, строка %2, со <a1Therm Вече>ссылкой</a> внутри.")
                         .arg(d)
                         .arg(i);
    }
    writeDocs(QStringLiteral("P12/Doc.txt"), lines);
    shell::writableState().CourseTitle = QStringLiteral("Демонстрационный курс");
    open(QStringLiteral("\\P12\\Doc.txt"), {[&](FR_DocForm &w) {
             EXPECT_EQ(w.ListDoc->Text(), QStringLiteral("1;2;3;4;5;6"));
             QTest::mouseMove(w.FXPrint, QPoint(3, 3));
             // Moving over FXPrint is what brings up the number box and its label.
             w.FXPrint_MouseMove();
             EXPECT_TRUE(w.ListDoc->Visible());
             EXPECT_TRUE(w.FXLabel1->Visible());
             // "05" names document 5, for a leading zero does not count.
             w.ListDoc->setText(QStringLiteral("2;05"));
             // Turns a page after the numbers are typed, so the printing below also shows that
             // they outlast the turn, and that it does not go back to spread 0.
             click(w.FXT);
             const int spread = w.DocSpread;
             click(w.FXPrint);
             EXPECT_EQ(w.DocSpread, spread) << "printing leaves the pages as they were";
             screenshot(QStringLiteral("doc_window_print.png"));
             // The number box shows whole on the screen, its lower edge too: what the
             // screen shows where it stands is the box drawn alone.
             const QRect box(w.ListDoc->mapTo(&plat::host(), QPoint()), w.ListDoc->size());
             // Both pictures are brought to one pixel format, so that a difference means a
             // difference in colour and not in how the pixels are stored.
             const QImage onScreen = plat::host().grab(box).toImage().convertToFormat(QImage::Format_RGB32);
             const QImage alone = w.ListDoc->grab().toImage().convertToFormat(QImage::Format_RGB32);
             ASSERT_EQ(onScreen.size(), alone.size());
             int cut = 0;
             // Compares the three lowest rows, where a box cut short by its surroundings would
             // show first.
             for (int y = alone.height() - 3; y < alone.height(); ++y)
                 for (int x = 3; x < alone.width() - 3; ++x) // the rounded corners blend with what is under them
                     cut += onScreen.pixel(x, y) != alone.pixel(x, y);
             EXPECT_EQ(cut, 0) << "the box's lower edge is cut off";
         }});
    const QStringList pages = testenv::pdfPages(plat::lastPrintFile());
    ASSERT_GE(pages.size(), 2);
    for (int i = 0; i < pages.size(); ++i) {
        EXPECT_TRUE(pages[i].contains(QStringLiteral("Стр. %1").arg(i + 1))) << i;
        EXPECT_TRUE(pages[i].contains(QStringLiteral("Документы к §12"))) << i;
        // Link markup must be gone from the paper, while the words inside the link stay in the
        // sentence.
        EXPECT_FALSE(pages[i].contains(QStringLiteral("<a"))) << i;
    }
    const QString all = pages.join(u'\n');
    EXPECT_TRUE(all.contains(QStringLiteral("ДОКУМЕНТ 2")));
    EXPECT_TRUE(all.contains(QStringLiteral("ДОКУМЕНТ 5")));
    EXPECT_TRUE(all.contains(QStringLiteral("документа номер 5, строка 40")));
    EXPECT_TRUE(all.contains(QStringLiteral("со ссылкой внутри")));
    // "ДОКУМЕНТ 1" would also match a number 10, which is why this file stops at six documents.
    for (const char *other : {"ДОКУМЕНТ 1", "ДОКУМЕНТ 3", "ДОКУМЕНТ 4", "ДОКУМЕНТ 6", "Документы к параграфу"})
        EXPECT_FALSE(all.contains(QString::fromUtf8(other))) << other;
    EXPECT_TRUE(env.answers.texts().isEmpty());
}

TEST_F(DocWindowTest, NumbersCompareByTheirLeadingNumberAndThenTheirTextAndHashesPrintAsWritten)
{
    // Three headers share the leading number 3 and differ in what follows it: "3а", "3б" and a
    // plain "03". The line with "#5" is there because the sign must reach the paper unchanged and
    // not as "§5".
    writeDocs(QStringLiteral("P12/Doc.txt"),
              {QStringLiteral("ДОКУМЕНТ 1"), QStringLiteral("Текст первый."), QStringLiteral("ДОКУМЕНТ 2."),
               QStringLiteral("Текст второй."), QStringLiteral("ДОКУМЕНТ 3а"), QStringLiteral("Текст три-а."),
               QStringLiteral("#5 стоит в документе как написано."), QStringLiteral("ДОКУМЕНТ 3б"),
               QStringLiteral("Текст три-б."), QStringLiteral("ДОКУМЕНТ 03"), QStringLiteral("Текст три."),
               QStringLiteral("ДОКУМЕНТ 10"), QStringLiteral("Текст десятый.")});
    open(QStringLiteral("\\P12\\Doc.txt,3а;"), {[&](FR_DocForm &w) {
             EXPECT_EQ(w.ListDoc->Text(), QStringLiteral("3а"));
             EXPECT_TRUE(w.FXR->Caption().contains(QStringLiteral("Текст три-а.")));
             for (const char *other : {"три-б", "Текст три.", "первый"})
                 EXPECT_FALSE(w.FXR->Caption().contains(QString::fromUtf8(other))) << other;
         }});
    open(QStringLiteral("\\P12\\Doc.txt"), {[&](FR_DocForm &w) {
             // The list keeps the order of the file. It drops the period of "2." and the zero of
             // "03" but keeps the letters, as they alone tell 3а from 3б.
             EXPECT_EQ(w.ListDoc->Text(), QStringLiteral("1;2;3а;3б;3;10"));
             w.FXPrint_MouseMove();
             // "02" finds the header "2." by its number, while "3а" must bring neither 3б nor the
             // plain 3 with it.
             w.ListDoc->setText(QStringLiteral("3а;02"));
             click(w.FXPrint);
         }});
    const QString all = testenv::pdfPages(plat::lastPrintFile()).join(u'\n');
    EXPECT_TRUE(all.contains(QStringLiteral("Текст второй."))) << "\"02\" names \"2.\"";
    EXPECT_TRUE(all.contains(QStringLiteral("Текст три-а.")));
    EXPECT_TRUE(all.contains(QStringLiteral("#5 стоит в документе как написано."))) << all.toStdString();
    EXPECT_FALSE(all.contains(QStringLiteral("§5")));
    for (const char *other : {"три-б", "Текст три.", "первый", "десятый"})
        EXPECT_FALSE(all.contains(QString::fromUtf8(other))) << other;
}

TEST_F(DocWindowTest, APrinterThatFailsIsReportedAndTheWindowGoesOn)
{
    writeDocs(QStringLiteral("P1/Doc.txt"), documents(2, 3));
    // A plain file stands where the print folder's parent should be, so the folder cannot be made
    // and printing has to fail.
    env.writeFile(QStringLiteral("blocker"), "x");
    plat::setPrintFolder(env.root() + QStringLiteral("/blocker/sub"));
    open(QStringLiteral("\\P1\\Doc.txt"), {[&](FR_DocForm &w) {
             click(w.FXPrint);
             EXPECT_EQ(env.answers.texts(),
                       QStringList{QStringLiteral("Документы не удалось напечатать: принтер недоступен.")});
             // The pointer has to be back to normal after the failure too. The hook does nothing
             // while it is not, so the window would otherwise stay open and ShowDoc would go on
             // waiting.
             EXPECT_EQ(plat::Screen::MousePointer(), plat::vbDefault);
         }});
    EXPECT_EQ(referenceState().DocDepth, 0);
}

TEST_F(DocWindowTest, TheDemoCoursesDocumentsOnScreen)
{
    // Reads the course from the source tree in place of the files written by SetUp. Links and
    // spreads are checked as lower bounds, and at least a second spread is needed for the turned
    // picture.
    shell::writableState().ProgramFolder = QStringLiteral(KRONAV_SOURCE_DIR "/demo/course");
    open(QStringLiteral("\\P1\\Doc.txt"), {[&](FR_DocForm &w) {
             EXPECT_FALSE(w.FXPhon->Picture().isNull());
             EXPECT_EQ(w.ListDoc->Text(), QStringLiteral("1;2;3;4"));
             EXPECT_GE(w.DocLinkCount, 5);
             EXPECT_GE(w.Book.lastSpread(), 1);
             screenshot(QStringLiteral("doc_window_demo.png"));
             click(w.FXT);
             screenshot(QStringLiteral("doc_window_demo_turned.png"));
         }});
}

} // namespace
