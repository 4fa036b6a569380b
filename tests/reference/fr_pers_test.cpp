// The person window and its opener, driven with real clicks and keys while ShowPers waits:
// the person shown (title, caption field, portrait code, alternate-portrait buttons below
// edition 20, text offsets by length), scrolling, "Pers" links and the back stack, the
// caption tip and the enlarged portrait, printing, and the stack of windows.

#include "reference/fr_pers.h"
#include "reference/writable_state.h"
#include "script/writable_state.h"

#include "services/journal_services.h"
#include "platform/files/paths.h"
#include "platform/forms/form.h"
#include "platform/forms/screen.h"
#include "platform/forms/vb.h"
#include "platform/print/printer.h"
#include "platform/text/text.h"
#include "shell/writable_state.h"
#include "stage/fr_pic.h"
#include "reference/reference_library.h"
#include "reference/section_windows.h"
#include "script/engine_state.h"
#include "shell/fr_r1.h"
#include "lecture/fr_photo.h"
#include "tests/reference/reference_helpers.h"
#include "tests/tools/caption_ink.h"
#include "services/works_services.h"
#include "tests/tools/stand_ins.h"
#include "reference/reference_state.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <functional>

using namespace reference;

namespace {

// Keeps the protocol lines in the order they were written, so a test can see which persons were
// recorded and how often.
class ProtocolJournal : public PlaceholderJournal {
public:
    void WriteProtocol(const QString &text) override { lines << text; }
    QStringList lines;
};

struct RecordingWorks : PlaceholderWorks {
    QStringList edited;
    void RunEditor(const QString &file, const QString &argument) override { edited << file + u'|' + argument; }
};

using Step = std::function<void(FR_PersForm &)>;

class PersonWindow : public reftest::ReferenceTest {
protected:
    void SetUp() override
    {
        ReferenceTest::SetUp();
        // The target person and the suppress flag live in the engine's state, so it is reset here
        // and again in TearDown to keep one test's values out of the next.
        script::resetEngineState();
        // The lecture frame in the middle of the 1024 x 768 screen.
        lecture::FR_Photo().PicE(0).Move(192 * 15, 144 * 15, 640 * 15, 480 * 15);
        // Emptied here so that texts() later holds only the messages raised by the test itself.
        env.answers.clear();
        journal::setServices(&journal);
        works::setServices(&works);
        reference::setServices(&referenceLibrary());
        // Printing goes to a PDF in the test's own folder, from which the printing test reads the
        // text back.
        plat::setPrintFolder(env.folder(QStringLiteral("work")));
        plat::setPrintToPdfOnly(true);
        for (const char *name : {"zast/foto.pic", "ZAST/ARROWUP.PNG", "ZAST/ARROWDN.PNG"}) {
            const QString n = QString::fromLatin1(name);
            // The part before the slash is the folder, such as "zast" or "ZAST"; it is created as
            // spelled because QFile::copy does not create folders.
            QDir().mkpath(env.folder(QStringLiteral("course/") + n.section(u'/', 0, 0)));
            QFile::copy(QStringLiteral(KRONAV_SOURCE_DIR "/demo/course/") + n,
                        env.root() + QStringLiteral("/course/") + n);
        }
        plat::host().showHost();
    }
    void TearDown() override
    {
        env.clock.onDoEvents = nullptr;
        plat::setPrintFolder(QString());
        // journal and works are members of the fixture, so the global pointers to them are cleared
        // before they are destroyed.
        journal::setServices(nullptr);
        works::setServices(nullptr);
        reference::setServices(nullptr);
        script::resetEngineState();
        plat::destroyHost();
        ReferenceTest::TearDown();
    }

    void writePersons(const QStringList &lines)
    {
        // An item may contain line breaks itself; it then fills several lines of the file and can
        // hold a person with many paragraphs.
        env.writeText(QStringLiteral("course/ini/person.TXT"), lines.join(u'\n') + u'\n');
    }
    // A portrait "\Pers\<name>.pic" (JPEG data, as the course's pictures are).
    void portrait(const QString &name, QColor colour, QSize size = {190, 260})
    {
        QImage img(size, QImage::Format_RGB32);
        img.fill(colour);
        QPainter p(&img);
        p.setBrush(QColor(255, 230, 200));
        p.drawEllipse(QRect(size.width() / 4, size.height() / 6, size.width() / 2, size.height() / 2));
        // The painter has to be finished with the image before it is saved.
        p.end();
        QDir().mkpath(env.folder(QStringLiteral("course/Pers")));
        // The format is named because Qt cannot tell it from the ending ".pic".
        ASSERT_TRUE(img.save(env.root() + QStringLiteral("/course/Pers/") + name + QStringLiteral(".pic"), "JPEG"));
    }

    // Opens the person window on a target; the steps run one per event pump of the wait,
    // each on the window now on top; afterwards the window is closed.
    void open(const QString &target, std::vector<Step> steps)
    {
        // ShowPers takes no argument; it finds the person to open in this engine tag. An empty
        // target asks for the default person.
        script::writableEngine().MenuButtonTag[4] = target;
        size_t next = 0;
        bool busy = false;
        // The hook refers to locals of open(), so it is removed as soon as ShowPers returns.
        env.clock.onDoEvents = [&] {
            // Called before the busy check on purpose: a step can itself be waiting for another
            // window, and whileWaiting is then the only code here that can close it.
            if (whileWaiting)
                whileWaiting();
            // A step that pumps events comes back here, and busy stops a second one from starting
            // inside it. A pointer other than the default means a handler of the program has not
            // finished.
            if (busy || plat::Screen::MousePointer() != plat::vbDefault)
                return; // a handler is running
            FR_PersForm *top = PersWindow(referenceState().PersDepth);
            // A step needs a window that is ready: visible, with LExit shown and its tag empty. A
            // tag already set means the window is about to close, so no further step may touch it.
            if (!top || !top->Visible() || !top->LExit->Visible() || !top->LExit->Tag().isEmpty())
                return;
            busy = true;
            // next is advanced before the step runs. When the steps are used up, the tag "1" on
            // LExit ends the wait, so a test need not close the window itself.
            if (next < steps.size())
                steps[next++](*top);
            else
                top->LExit->setTag(QStringLiteral("1"));
            busy = false;
        };
        ShowPers();
        env.clock.onDoEvents = nullptr;
        whileWaiting = nullptr;
        // If a step closes the window early, the remaining ones would be skipped without notice;
        // this count makes that a failure.
        EXPECT_EQ(next, steps.size()) << "steps left when the window closed";
    }

    static void click(QWidget *w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(2, 2)); }
    static void key(FR_PersForm &w, Qt::Key k) { QTest::keyClick(&w, k); }
    static int offset(const plat::FxLabel *l) { return l->propInt(plat::FxProp::TextOffsetY); }
    static void screenshot(const QString &name)
    {
        const QString dir = QStringLiteral(KRONAV_BINARY_DIR "/screenshots");
        QDir().mkpath(dir);
        EXPECT_TRUE(plat::host().grab().toImage().save(dir + u'/' + name));
    }
    // Compares by file name alone, so the folder the picture was loaded from does not matter.
    static QString fileOf(const plat::FxPic *p) { return QFileInfo(p->FileName()).fileName(); }
    static void choose(FR_PersForm &w, const QString &name)
    {
        // A click on the name opens the list, which must be visible before an entry can be picked.
        click(w.Pers);
        ASSERT_TRUE(w.ComboPers->Visible());
        const int i = w.ComboPers->findText(name);
        ASSERT_GE(i, 0) << name.toStdString();
        // setCurrentIndex does not send activated, which Qt keeps for a choice by the user, so the
        // signal is emitted by hand to set off the window's handler.
        w.ComboPers->setCurrentIndex(i);
        emit w.ComboPers->activated(i);
    }

    ProtocolJournal journal;
    RecordingWorks works;
    // Runs at every event pump, also while a step is busy (a window waiting on another).
    std::function<void()> whileWaiting;
};

// A paragraph of n characters: "абв..." words.
QString textOf(int n)
{
    // Whole words are added until the length is reached and the surplus is cut. textOf(491) builds
    // 82 * 6 = 492 characters and drops one.
    QString t;
    while (t.size() < n)
        t += QStringLiteral("слово ");
    return t.left(n);
}

TEST_F(PersonWindow, ShowsTitleCaptionFieldPortraitAndTheAlternateButtonsBelowEdition20)
{
    shell::writableState().EditionNumber = 18;
    // An entry is read from the left: name and dates up to the full stop, the captions in brackets
    // joined by plus signs, the portrait code, then the biography. Мирон has no captions, and
    // Летописец has neither captions nor code.
    writePersons({
        QStringLiteral("' Персоналии"),
        QStringLiteral("Ратибор (р. 1850). (Юный+Посадник+Старый)P_rat1 Основал город на мысу."),
        QStringLiteral("Мирон (1799-1862). P_mir1 Купец."),
        QStringLiteral("Летописец (годы жизни не известны). Написал летопись."),
    });
    portrait(QStringLiteral("P_rat1"), Qt::darkBlue);
    portrait(QStringLiteral("P_rat2"), Qt::darkGreen);
    portrait(QStringLiteral("P_rat3"), Qt::darkRed);
    portrait(QStringLiteral("P_mir1"), Qt::darkCyan);
    portrait(QStringLiteral("P_mir3"), Qt::darkMagenta); // no 2: no series
    QString enlarged;
    // Only the part before "~~" is the name to look for; the window must show "Ратибор".
    open(QStringLiteral("Ратибор~~Основатель"),
         {[&](FR_PersForm &w) {
              EXPECT_EQ(w.Pers->Caption(), QStringLiteral("Ратибор"));
              EXPECT_EQ(w.FXTitle->Caption(), QStringLiteral("Ратибор (р. 1850)"));
              // No carriage return at the end here, while the biography of Летописец, the last
              // entry of the file, keeps one.
              EXPECT_EQ(w.Biography, QStringLiteral("Основал город на мысу."));
              EXPECT_EQ(personState().PortraitPath, QStringLiteral("\\Pers\\P_rat1"));
              EXPECT_EQ(personState().PortraitCaptions, QStringLiteral("Юный+Посадник+Старый"));
              EXPECT_EQ(w.Portret->Tag(), QStringLiteral("Юный"));
              EXPECT_EQ(fileOf(w.Portret), QStringLiteral("P_rat1.pic"));
              EXPECT_TRUE(w.Portret->Visible());
              // Portraits 1 to 3 exist, so three of the nine buttons show. Tag "1" marks the
              // button of the portrait on display, which is the first one after opening.
              for (int i = 1; i <= 9; ++i) {
                  EXPECT_EQ(w.PicN[i]->Visible(), i <= 3) << i;
                  EXPECT_EQ(w.PicN[i]->Tag(), i == 1 ? QStringLiteral("1") : QStringLiteral("0")) << i;
              }
              // The third button has to change three things together: the file, the caption (third
              // of the three joined by plus signs) and the mark, which moves from button 1 to
              // button 3.
              click(w.PicN[3]);
              EXPECT_EQ(fileOf(w.Portret), QStringLiteral("P_rat3.pic"));
              EXPECT_EQ(w.Portret->Tag(), QStringLiteral("Старый"));
              EXPECT_EQ(w.PicN[1]->Tag(), QStringLiteral("0"));
              EXPECT_EQ(w.PicN[3]->Tag(), QStringLiteral("1"));
              // The caption shows as a tip once; the background takes it away.
              QTest::mouseMove(w.Portret, QPoint(5, 5));
              EXPECT_TRUE(w.Help->Visible());
              EXPECT_EQ(w.Help->Caption(), QStringLiteral("Старый"));
              EXPECT_GE(w.Help->Left(), 0);
              // The handler is called directly, standing for a move over the background.
              w.FXPhon_MouseMove();
              EXPECT_FALSE(w.Help->Visible());
              EXPECT_TRUE(w.Help->Caption().isEmpty());
          },
          [&](FR_PersForm &w) {
              // A press on the portrait shows alternate 3 enlarged; the window waits hidden.
              whileWaiting = [&] {
                  stage::FR_PicForm *viewer = stage::FR_PicIfLoaded();
                  // The viewer may not be loaded yet, or may be loaded but hidden, so both are
                  // tested at each pump.
                  if (viewer && viewer->Visible()) {
                      // The file name is stored before the viewer closes, because it is compared
                      // only after the person window has gone.
                      enlarged = QFileInfo(viewer->FXPic1->FileName()).fileName();
                      EXPECT_FALSE(w.Visible());
                      viewer->CloseViewer();
                  }
              };
              // The press comes back when the viewer has been closed. The step is busy all that
              // time, so the closing has to come from whileWaiting.
              QTest::mousePress(w.Portret, Qt::LeftButton, {}, QPoint(5, 5));
              EXPECT_TRUE(w.Visible());
              EXPECT_FALSE(lecture::FR_Photo().Visible());
              choose(w, QStringLiteral("Мирон"));
              EXPECT_EQ(fileOf(w.Portret), QStringLiteral("P_mir1.pic"));
              // Portrait 3 of Мирон exists but 2 does not. A series has to continue with 2, so the
              // gap leaves no buttons at all.
              for (int i = 1; i <= 9; ++i)
                  EXPECT_FALSE(w.PicN[i]->Visible()) << "no alternate 2: no buttons " << i;
              // Мирон has no caption field, so the caption of the portrait shown before must be
              // gone.
              EXPECT_EQ(w.Portret->Tag(), QString());
              choose(w, QStringLiteral("Летописец"));
              EXPECT_TRUE(w.Portret->FileName().isEmpty());
              EXPECT_EQ(w.Biography, QStringLiteral("Написал летопись.\r"));
              EXPECT_EQ(personState().PortraitPath, QStringLiteral("\\Pers\\P_mir1")) << "kept without a code";
              for (int i = 1; i <= 9; ++i)
                  EXPECT_FALSE(w.PicN[i]->Visible()) << i;
          }});
    EXPECT_EQ(enlarged, QStringLiteral("P_rat3.pic"));
    // One line for each person shown. Changing the portrait and enlarging it add nothing to the
    // protocol.
    EXPECT_EQ(journal.lines,
              (QStringList{QStringLiteral("Просмотр персоналии Ратибор"), QStringLiteral("Просмотр персоналии Мирон"),
                           QStringLiteral("Просмотр персоналии Летописец")}));
    EXPECT_EQ(referenceState().PersDepth, 0);
    EXPECT_EQ(PersWindow(1), nullptr);
}

TEST_F(PersonWindow, FiveHundredCharactersSitLowerWithoutTheArrowFiveHundredAndOneStartAtTheTop)
{
    // Name line "А (1-2). " is 9 characters; the entry counts every character and CR.
    const QString shortText = textOf(500 - 9);
    const QString longText = textOf(501 - 9);
    // Cut to 35 characters; with the six of " (1-2)" the title comes to 41, which the check on its
    // size confirms.
    const QString longTitle = QStringLiteral("Очень длинное имя человека с отчеством").left(35);
    writePersons({QStringLiteral("А (1-2). ") + shortText, QStringLiteral("Б (1-2). ") + longText,
                  longTitle + QStringLiteral(" (1-2). Текст."), QStringLiteral("' конец")});
    open(QStringLiteral("А"), {[&](FR_PersForm &w) {
             EXPECT_EQ(offset(w.FXT), 25);
             EXPECT_EQ(offset(w.FXTitle), 20);
             choose(w, QStringLiteral("Б"));
             // The entry of 501 characters puts both the text and the title at the top.
             EXPECT_EQ(offset(w.FXT), 0);
             EXPECT_EQ(offset(w.FXTitle), 0);
             // Going back to the short entry shows that the arrow is hidden again and does not
             // stay from the long one.
             choose(w, QStringLiteral("А"));
             EXPECT_FALSE(w.BTop->Visible());
             choose(w, longTitle);
             EXPECT_EQ(w.FXTitle->Caption().size(), 41);
             // The text is short here, but a title of 41 characters sits at 10 instead of the 20
             // used for "А (1-2)".
             EXPECT_EQ(offset(w.FXTitle), 10);
         }});
}

TEST_F(PersonWindow, ScrollsTwoLinesAStepAndStopsForwardAtTheEndOfTheText)
{
    QStringList paragraphs;
    for (int i = 1; i <= 60; ++i)
        paragraphs << QStringLiteral("Строка %1.").arg(i);
    // A single list item with line breaks inside, so all sixty lines belong to one person.
    writePersons({QStringLiteral("Долгий (1700-1790). ") + paragraphs.join(u'\n')});
    std::vector<int> offsets;
    double pitch = 0, boxHeight = 0, textHeight = 0;
    open(QString(), {[&](FR_PersForm &w) {
             // The form keeps its measures in twips, while the text offset is in pixels, so they
             // are converted before they are compared.
             pitch = w.PersLinePitch / plat::Screen::TwipsPerPixelY();
             boxHeight = w.FXT->Height() / plat::Screen::TwipsPerPixelY();
             textHeight = w.layout.height / plat::Screen::TwipsPerPixelY();
             EXPECT_TRUE(w.BTop->Visible());
             EXPECT_FALSE(w.Back->Visible());
             key(w, Qt::Key_PageDown);
             offsets.push_back(offset(w.FXT));
             // Back is the way up: hidden at the start of the text and shown once the text has
             // moved.
             EXPECT_TRUE(w.Back->Visible());
             key(w, Qt::Key_PageUp);
             offsets.push_back(offset(w.FXT));
             EXPECT_FALSE(w.Back->Visible());
             // More clicks than needed to reach the end, so the last ones test that the text stops
             // there.
             for (int i = 0; i < 10; ++i)
                 click(w.BTop);
             offsets.push_back(offset(w.FXT));
             screenshot(QStringLiteral("person_window_end.png"));
             key(w, Qt::Key_Home);
             offsets.push_back(offset(w.FXT));
         }});
    ASSERT_EQ(offsets.size(), 4u);
    EXPECT_EQ(offsets[0], -qRound(16 * pitch)) << "eight steps of two lines";
    EXPECT_EQ(offsets[1], 0) << "back exactly to the start";
    // Scrolling moves the text up, so offsets are negative. With a box of 300 and a text of 750.5
    // pixels the limit is floor(-450.5) = -451, rounded so that the last line still comes fully
    // into view.
    EXPECT_EQ(offsets[2], static_cast<int>(std::floor(boxHeight - textHeight))) << "forward stops at the end";
    EXPECT_EQ(offsets[3], 0);
}

TEST_F(PersonWindow, PersLinksStackTwentyPersonsWithTheirOffsetsAndEscWalksBack)
{
    // 22 persons, each linking to the next; the first is long enough to scroll.
    QStringList lines;
    for (int i = 1; i <= 22; ++i) {
        // The number is padded to two digits, so person 1 links to "П02", spelled just like the
        // name in that person's own entry.
        QString text = QStringLiteral("Дальше <a1Pers П%1 : Pers>следующий</a>.").arg(i + 1, 2, 10, QChar(u'0'));
        // Only the first person gets forty more lines, since the test has to leave it scrolled and
        // find it scrolled on return.
        if (i == 1)
            for (int k = 0; k < 40; ++k)
                text += QStringLiteral("\nСтрока %1.").arg(k);
        lines << QStringLiteral("П%1 (1800-1850). ").arg(i, 2, 10, QChar(u'0')) + text;
    }
    lines << QStringLiteral("Без ссылки (1800-1850). Ссылка <a1Pers П01>без двоеточия</a>.");
    writePersons(lines);
    QStringList walked;
    int scrolled = 0;
    open(QStringLiteral("П01"), {[&](FR_PersForm &w) {
             key(w, Qt::Key_PageDown);
             scrolled = offset(w.FXT);
             ASSERT_LT(scrolled, 0);
             // The link of the first person scrolled out of view: follow it by its label.
             w.FXPod_Click(0);
             // The link of П01 leads to П02, and the nineteen clicks here lead on to П21. That
             // makes twenty persons left behind, which is the size checked on the stack.
             for (int i = 2; i <= 20; ++i) {
                 ASSERT_EQ(w.Pers->Caption(), QStringLiteral("П%1").arg(i, 2, 10, QChar(u'0')));
                 ASSERT_TRUE(w.FXPod(0)->Visible());
                 click(w.FXPod(0));
             }
             ASSERT_EQ(w.Pers->Caption(), QStringLiteral("П21"));
             ASSERT_EQ(w.PersBackStack.size(), 20u);
             // The 21st link beeps and changes nothing: the way back stays whole.
             const int beeps = plat::beepCount();
             click(w.FXPod(0));
             EXPECT_EQ(plat::beepCount(), beeps + 1);
             EXPECT_EQ(w.Pers->Caption(), QStringLiteral("П21"));
             EXPECT_EQ(w.PersBackStack.size(), 20u);
             // Each Esc takes one person off the stack, from П20 back to П01, and the window stays
             // open.
             for (int i = 0; i < 20; ++i) {
                 key(w, Qt::Key_Escape);
                 walked << w.Pers->Caption();
             }
             EXPECT_EQ(offset(w.FXT), scrolled) << "П01 comes back where it was scrolled to";
             EXPECT_TRUE(w.LExit->Tag().isEmpty());
             // With the stack empty, the next Esc sets the tag "1" on LExit, which closes the
             // window.
             key(w, Qt::Key_Escape);
             EXPECT_EQ(w.LExit->Tag(), QStringLiteral("1"));
         }});
    EXPECT_EQ(walked.front(), QStringLiteral("П20"));
    EXPECT_EQ(walked.back(), QStringLiteral("П01"));
}

TEST_F(PersonWindow, BackReturnsToThePersonLeftAtItsScrollOffset)
{
    QString first = QStringLiteral("Первый (1800-1850). ");
    // Every line has a link of its own, so one is sure to be in view wherever PgDn stops.
    for (int k = 0; k < 40; ++k)
        first += QStringLiteral("Строка %1 <a1Pers Второй : Pers>ко второму</a>.\n").arg(k);
    writePersons({first, QStringLiteral("Второй (1801-1851). Ссылка <a1Pers Первый>без двоеточия</a>.")});
    int left = 0;
    open(QStringLiteral("Первый"), {[&](FR_PersForm &w) {
             key(w, Qt::Key_PageDown);
             left = offset(w.FXT);
             // Looks for the first link label in view after scrolling; labels of links outside the
             // box are hidden and cannot be clicked.
             int visible = -1;
             for (int i = 0; i < w.PersLinkCount && visible < 0; ++i)
                 if (w.FXPod(i)->Visible())
                     visible = i;
             ASSERT_GE(visible, 0);
             click(w.FXPod(visible));
             EXPECT_EQ(w.Pers->Caption(), QStringLiteral("Второй"));
             // A person reached by a link starts at the top of the text, so there is nothing to
             // scroll back to.
             EXPECT_FALSE(w.Back->Visible());
             // A "Pers" link without " :" does nothing.
             click(w.FXPod(0));
             EXPECT_EQ(w.Pers->Caption(), QStringLiteral("Второй"));
             EXPECT_EQ(w.PersBackStack.size(), 1u);
             // With a person on the stack, LExit goes back to that person instead of closing the
             // window, so its tag must stay empty.
             click(w.LExit);
             EXPECT_EQ(w.Pers->Caption(), QStringLiteral("Первый"));
             EXPECT_EQ(offset(w.FXT), left);
             EXPECT_TRUE(w.Back->Visible());
             EXPECT_TRUE(w.LExit->Tag().isEmpty());
         }});
    // Makes sure PgDn really moved the text; with an offset of 0 the comparison on return would
    // prove nothing.
    EXPECT_LT(left, 0);
}

TEST_F(PersonWindow, PrintsUnderPersonaliiTheTitleAndTheText)
{
    writePersons(
        {QStringLiteral("Ратибор Старый (р. 1850). P_rat1 Основал город на мысу и построил первую крепость.")});
    portrait(QStringLiteral("P_rat1"), Qt::darkBlue);
    open(QString(), {[&](FR_PersForm &w) {
             screenshot(QStringLiteral("person_window.png"));
             click(w.LPrint);
             key(w, Qt::Key_F3);
         }});
    const QStringList pages = testenv::pdfPages(plat::lastPrintFile());
    // Asserted, because the checks below read page 0.
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Персоналии")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Ратибор Старый (р. 1850)")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Основал город на мысу")));
    // Both texts could be on the page in the wrong order, so their positions are compared too.
    EXPECT_LT(pages[0].indexOf(QStringLiteral("Ратибор Старый")), pages[0].indexOf(QStringLiteral("Основал")));
    // F3 passes the person file in the work folder and an empty argument, hence the bar at the
    // end.
    EXPECT_EQ(works.edited, QStringList{shell::state().WorkFolder + QStringLiteral("\\ini\\person.txt|")});
}

TEST_F(PersonWindow, NothingOpensWhileSuppressedAndAMissingNameIsReported)
{
    writePersons({QStringLiteral("Анна (р. 1950). Учёный.")});
    // -1 is Visual Basic's True. ShowPers must then return without opening a window, so open()
    // gets no steps and the depth stays 0.
    script::writableEngine().SuppressInteractive = -1;
    open(QString(), {});
    EXPECT_EQ(referenceState().PersDepth, 0);
    script::writableEngine().SuppressInteractive = 0;
    // An index that names a person the file does not hold (current, offsets in range).
    env.writeFile(QStringLiteral("work/ini/person.ndx"), QByteArray("0#Анна\r\n0#Вера\r\n")
                                                             .replace("Анна", plat::toCp1251(QStringLiteral("Анна")))
                                                             .replace("Вера", plat::toCp1251(QStringLiteral("Вера"))));
    // The index above lists Вера although the person file holds only Анна. The window still opens
    // under the requested name, and the miss is reported in a message.
    open(QStringLiteral("Вера"), {[&](FR_PersForm &w) { EXPECT_EQ(w.Pers->Caption(), QStringLiteral("Вера")); }});
    EXPECT_EQ(env.answers.texts(), QStringList{QStringLiteral("Не найден Вера")});
}

TEST_F(PersonWindow, TheDefaultPersonIsEachEditionsCourseContent)
{
    writePersons({QStringLiteral("Анна (р. 1950). Учёный."), QStringLiteral("Вера (р. 1900). Поэт.")});
    struct Case {
        int edition;
        const char *course; // the course file's text, nullptr for none
        const char *shown;
    };
    // The second row shows that letter case and the spaces around the equals sign do not matter.
    // Edition 21 ignores a valid entry, and an entry or file that is missing leaves the first
    // person, Анна.
    const Case cases[] = {
        {18, "[Course]\r\nDefaultPerson=Вера\r\n", "Вера"},
        {19, "[course]\r\ndefaultperson = Вера\r\n", "Вера"},
        {20, "[Course]\r\nDefaultPerson=Вера\r\n", "Вера"},
        {21, "[Course]\r\nDefaultPerson=Вера\r\n", "Анна"}, // no edition of the course
        {20, "[Course]\r\n", "Анна"},
        {20, nullptr, "Анна"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.edition << " " << (c.course ? c.course : "no file"));
        QFile::remove(env.root() + QStringLiteral("/course/ini/Course.ini"));
        if (c.course)
            env.writeFile(QStringLiteral("course/ini/Course.ini"), plat::toCp1251(QString::fromUtf8(c.course)));
        // The file comes and goes between cases, so remembered paths could give the result of the
        // case before.
        plat::clearPathCache();
        shell::writableState().EditionNumber = static_cast<int16_t>(c.edition);
        // DefaultPerson returns an empty string when the course names nobody; the choice of Анна
        // is then made by the window. The expected value is therefore empty wherever Анна is
        // shown.
        EXPECT_EQ(DefaultPerson(shell::state().EditionNumber),
                  QString::fromUtf8(c.shown) == QStringLiteral("Анна") ? QString() : QString::fromUtf8(c.shown));
        QString shown;
        open(QString(), {[&](FR_PersForm &w) { shown = w.Pers->Caption(); }});
        EXPECT_EQ(shown, QString::fromUtf8(c.shown));
    }
}

TEST_F(PersonWindow, TwinsSelectTheLaterAndAnUnclosedCaptionFieldIsReported)
{
    writePersons({QStringLiteral("Юрий (1799-1837). Поэт."), QStringLiteral("Юрий (ум. 1700). Другой Юрий."),
                  QStringLiteral("Вера (р. 1900). (Без скобки P_v Текст.")});
    open(QStringLiteral("Юрий"), {[&](FR_PersForm &w) {
             // Positions count from 0, so the two Юрий stand at 1 and 2. The title confirms that
             // the entry itself is the later one, not just the row in the list.
             EXPECT_EQ(w.ComboPers->ListIndex(), 2) << "Вера, Юрий, Юрий: the later Юрий";
             EXPECT_EQ(w.FXTitle->Caption(), QStringLiteral("Юрий (ум. 1700)"));
             choose(w, QStringLiteral("Вера"));
             EXPECT_EQ(w.FXTitle->Caption(), QStringLiteral("Вера (р. 1900)"));
             // With no closing bracket nothing can be split off: the bracket, the code P_v and the
             // text all stay in the biography, and no portrait is loaded.
             EXPECT_EQ(w.Biography, QStringLiteral("(Без скобки P_v Текст.\r"));
             EXPECT_TRUE(w.Portret->FileName().isEmpty());
         }});
    EXPECT_EQ(env.answers.texts(), QStringList{QStringLiteral("Error: Вера (р. 1900). (Без скобки P_v Текст.\r")});
}

TEST_F(PersonWindow, TheDemoCoursePersonsOpenOnTheFounderAndEveryEntryParses)
{
    // The demo course as it ships: edition 20, its person file and portraits.
    for (const char *name : {"ini/person.TXT", "ini/Course.ini", "Pers/P_rat1.pic", "Pers/P_rat2.pic",
                             "Pers/P_rat3.pic", "Pers/P_mir1.pic"}) {
        const QString n = QString::fromLatin1(name);
        QDir().mkpath(env.folder(QStringLiteral("course/") + n.section(u'/', 0, 0)));
        ASSERT_TRUE(QFile::copy(QStringLiteral(KRONAV_SOURCE_DIR "/demo/course/") + n,
                                env.root() + QStringLiteral("/course/") + n));
    }
    shell::writableState().EditionNumber = 20;
    QStringList titles;
    QStringList portraits;
    open(QString(), {[&](FR_PersForm &w) {
             // Ратибор is not first in the list checked below, so this name must come from
             // DefaultPerson in the copied Course.ini.
             EXPECT_EQ(w.Pers->Caption(), QStringLiteral("Ратибор Старый"));
             EXPECT_EQ(w.Portret->Tag(), QStringLiteral("Ратибор в молодости"));
             EXPECT_TRUE(w.FXPod(0)->Visible());
             // Portraits 2 and 3 were copied as well, so it is the edition and not a missing file
             // that keeps the buttons hidden.
             for (int i = 1; i <= 9; ++i)
                 EXPECT_FALSE(w.PicN[i]->Visible()) << "edition 20 has no portrait buttons";
             screenshot(QStringLiteral("person_window_demo.png"));
             // The portrait's tip shows its whole caption on one line.
             QTest::mouseMove(w.Portret, QPoint(5, 5));
             ASSERT_TRUE(w.Help->Visible());
             // Gives the tip a chance to be painted before its pixels are grabbed.
             plat::DoEvents();
             // The tip's rectangle is relative to the person window and is moved into the host's
             // coordinates, because the picture is taken from the host.
             const QImage tip =
                 plat::host().grab(w.Help->geometry().translated(w.mapTo(&plat::host(), QPoint()))).toImage();
             const QColor ink = plat::vbColor(w.Help->propInt(plat::FxProp::TextColor));
             const QColor ground = plat::vbColor(w.Help->propInt(plat::FxProp::BackColor));
             const int whole = testink::wholeCaptionInk(w.Help->Caption(), w.Help->font(), ink, ground);
             // A caption that is cut off or wrapped out of sight loses ink. If the whole caption
             // has 200 ink pixels, at least 180 must be found; the tenth left over allows for
             // small differences in drawing.
             EXPECT_GE(testink::inkPixels(tip, ink, ground), whole * 9 / 10) << "of " << whole;
             w.FXPhon_MouseMove();
             // Goes through the list in its own order, so the titles collected also check the
             // sorting.
             for (int i = 0; i < w.ComboPers->ListCount(); ++i) {
                 choose(w, w.ComboPers->List(i));
                 titles << w.FXTitle->Caption();
                 portraits << fileOf(w.Portret);
             }
         }});
    EXPECT_EQ(titles,
              (QStringList{QStringLiteral("Ефросинья Мостовая (ум. 1903)"),
                           QStringLiteral("Летописец Нестор (годы жизни не известны)"),
                           QStringLiteral("Мирон Кузнецов (1799 - 1862)"), QStringLiteral("Ратибор Старый (р. 1850)"),
                           QStringLiteral("Святослав Заречный (?-972)")}));
    // Persons without a portrait give an empty name, which also shows that the picture of the
    // person before does not stay.
    EXPECT_EQ(portraits, (QStringList{QString(), QString(), QStringLiteral("P_mir1.pic"), QStringLiteral("P_rat1.pic"),
                                      QString()}));
    // An entry that cannot be split raises a message, as the unclosed bracket does in the test
    // above, so an empty list means that none was reported.
    EXPECT_TRUE(env.answers.texts().isEmpty()) << env.answers.texts().join(u'|').toStdString();
}

} // namespace
