// The lecture and album viewer in its frame: what an album and a lecture text show (the
// labels' pixels), the switch between them, headings, the type size, drags into the
// editor, the transfer of all links, the place beside the editor, the keys, the lecture
// item played, and the text its loader gave it kept as its own. Real clicks and drags of
// the forms layer.

#include "reference/writable_state.h"
#include "services/journal_services.h"
#include "platform/forms/control.h"
#include "platform/forms/screen.h"
#include "platform/forms/vb.h"
#include "platform/print/printer.h"
#include "platform/runtime/trace.h"
#include "reference/reference_library.h"
#include "services/reference_services.h"
#include "reference/word_search.h"
#include "shell/scramble.h"
#include "shell/state.h"
#include "shell/writable_state.h"
#include "tests/tools/testenv.h"
#include "works/fr_script.h"
#include "works/fr_view.h"
#include "works/works_editor.h"
#include "works/works_frame.h"
#include "works/works_state.h"
#include "reference/album.h"
#include "reference/fr_therm.h"
#include "works/writable_state.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMdiSubWindow>
#include <QTest>

using namespace works;

// Runs the real viewer form inside the frame on a small course that the fixture writes first. A
// test opens the album through openAlbum(), acts through menu items, labels, keys or the mouse,
// and then reads captions, labels, the editor's grid or the pixels of a screenshot. The forms, the
// shell's folders, the search query and the trace observer are shared by the whole process, so
// TearDown unloads both forms, and a test that sets a query or an observer clears it again. The
// screen size is fixed because window heights are compared in pixels.
KRON_FIXED_TEST_SCREEN(1024, 768);

namespace {

QString u(const char *utf8) { return QString::fromUtf8(utf8); }

// The outside lecture editor, as the viewer's F3 asks for it.
class RecordingWorks : public WorksEditor {
public:
    // Nothing is started. File and argument are joined with a bar, so a test can compare the whole
    // call or take the argument as section 1; an empty argument leaves the bar at the end.
    void RunEditor(const QString &file, const QString &argument) override { calls << file + u'|' + argument; }
    QStringList calls;
};

class Viewer : public testenv::Test {
protected:
    void SetUp() override
    {
        // Work and course are separate folders, which lets the F3 test see which of the two a path
        // was built from.
        shell::writableState().WorkFolder = env.folder(QStringLiteral("work"));
        shell::writableState().ProgramFolder = env.folder(QStringLiteral("course"));
        shell::writableState().CourseTitle = u("Кронавия. Тарвион");
        // Entry 1 has one link in its heading, entry 2 has one in the heading and one in the text,
        // and entry 3 has none. The transfer and heading tests count on this.
        env.writeText("course/ini/p12.TXT",
                      u("§12. Москва\n#12.1. Кремль <a2 Pic1 k.jpg>Фото кремля</a>\nТекст о кремле.\n"
                        "#12.2. Собор <a2 Pic1 s.jpg>Фасад</a>\nТекст о соборе, <a2 Pic1 a.jpg>Алтарь</a>.\n"
                        "#12.3. Стена\nТекст о стене.\n"));
        // The lecture has items 12.1 and 12.2 but no 12.3, so switching to the text from album
        // entry 3 must fail. Its wording differs from the album's, which tells a test which of the
        // two is on screen.
        env.writeText("course/ini/R1.TXT", u("§12. Москва\n#12.1. Кремль\nКремль стоит на холме, см. "
                                             "<a2 Pic1 k.jpg>вид кремля</a>.\n#12.2. Собор\nСобор.\n§13. Дальше\n"));
        reference::setServices(&reference::referenceLibrary());
        works::setServices(&works_);
    }
    void TearDown() override
    {
        // The forms outlive a test unless they are unloaded, and the next one would then start
        // with this one's text, type size and window state.
        UnloadViewer();
        UnloadScriptEditor();
    }

    // The album from entry `entry`, as the Album command opens it.
    FR_ViewForm &openAlbum(int entry = 1)
    {
        // The entry is set before the load because LoadAlbum is given only the file.
        reference::setAlbumEntry(static_cast<int16_t>(entry));
        reference::services().LoadAlbum(u("\\ini\\p12.TXT"));
        works::services().BringViewerToFront();
        // Loading and showing do not stand in for this flag here. The tests of Esc and of the
        // frame's close expect it to go back to false, which would prove nothing had it never been
        // set.
        setViewerOpen(true);
        QApplication::processEvents();
        return FR_View();
    }
    // The shown label with that caption (and that Tag, when one is given).
    plat::FxLabel *label(const QString &caption, const QString *tag = nullptr)
    {
        // Hidden labels are passed over, so a caption scrolled out of view counts as absent. The
        // Tag tells apart two labels with the same caption, such as a title in the list and the
        // heading of the shown entry; an empty Tag can be asked for too.
        for (plat::FxLabel *l : FR_View().FXPod)
            if (l->isVisible() && l->Caption() == caption && (!tag || l->Tag() == *tag))
                return l;
        return nullptr;
    }
    QAction *item(QWidget *form, const char *name, int index)
    {
        // Menu items work as control arrays: the name is shared and the Index property picks one.
        // An action without that property reads as index 0. No match gives null, which the callers
        // do not check before they trigger.
        for (QAction *a : form->findChildren<QAction *>())
            if (a->objectName() == QLatin1String(name) && a->property("Index").toInt() == index)
                return a;
        return nullptr;
    }
    void click(QWidget *w)
    {
        env.clock.advance(1000); // a new press
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
        QApplication::processEvents();
    }
    QStringList messages() const
    {
        // The text of every message box answered so far in the test, in order, so comparing the
        // whole list also shows that no other box came up.
        QStringList out;
        for (const auto &r : env.answers.records())
            out << r.request.text;
        return out;
    }
    // Blue ink (a link's caption) inside a widget's place on the frame's screenshot.
    static int blueInk(const QImage &shot, const QWidget *w)
    {
        // The place is worked out relative to the frame, so the screenshot has to be a grab of the
        // frame itself.
        const QRect r(w->mapTo(&MDIFrm(), QPoint(0, 0)), w->size());
        int n = 0;
        // QRect's bottom and right are the last pixels inside the rectangle, hence <= in both
        // loops.
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                // Pure blue counts, and so does the titles' dark blue with 192 in the blue
                // channel. Black, grey and the pale edge pixels of smoothed letters do not.
                n += c.blue() > 150 && c.red() < 110 && c.green() < 110;
            }
        return n;
    }

    RecordingWorks works_;
};

TEST_F(Viewer, AnAlbumShowsItsLinksAsBlueLabelsAndItsTitlesInTheFrame)
{
    FR_ViewForm &v = openAlbum();
    EXPECT_TRUE(v.isVisible());
    EXPECT_EQ(v.caption(), u("§12. Москва (альбом)"));
    // Title, three blanks, then the pupil's name, which is empty as no user is set.
    EXPECT_EQ(MDIFrm().Caption(), u("Кронавия. Тарвион   "));
    plat::FxLabel *photo = label(u("Фото кремля"));
    ASSERT_NE(photo, nullptr);
    EXPECT_EQ(photo->Tag(), u(" Pic1 k.jpg"));
    EXPECT_EQ(photo->propInt(plat::FxProp::TextColor), 0xFF0000);
    ASSERT_NE(label(u("2. Собор")), nullptr);
    EXPECT_EQ(label(u("2. Собор"))->Tag(), u("GoLabel 2"));
    EXPECT_TRUE(item(&v, "Lett", 2)->isChecked());
    EXPECT_FALSE(item(&v, "Lett", 1)->isChecked());
    EXPECT_EQ(v.FirstPP(), 1);

    const QImage shot = MDIFrm().grab().toImage();
    QDir().mkpath(QStringLiteral("screenshots"));
    shot.save(QStringLiteral("screenshots/viewer_album.png"));
    EXPECT_GT(blueInk(shot, photo), 20);
    const QString none;
    // Two labels read "1. Кремль": the title in the list leads to entry 1, the heading of the
    // shown entry has no Tag. Asking for an empty Tag picks the heading.
    plat::FxLabel *shownHeading = label(u("1. Кремль"), &none);
    ASSERT_NE(shownHeading, nullptr);
    EXPECT_EQ(blueInk(shot, shownHeading), 0); // the shown entry's heading is black
}

// Each label covers the joined word beneath it ("." for the blanks of a link, "_" for a
// title's) wherever it stands in its line: on the screen no ink of the text label shows in
// the two pixel columns either side of any label. The words before a link on a long line
// add up their rounded widths, which placed a label a few pixels off its word.
TEST_F(Viewer, NoSliverOfTheJoinedWordsShowsBesideTheLabels)
{
    // Many words stand before the first link on purpose: an error of a fraction of a pixel in each
    // adds up along the line until it can be seen.
    env.writeText("course/ini/p13.TXT",
                  u("§13. Река\n#13.1. Вид с берега на старую крепость\n"
                    "Один два три четыре пять шесть семь восемь девять десять одиннадцать "
                    "<a2 Pic1 k.jpg>Вид на крепость с реки</a> и дальше <a2 Pic1 s.jpg>Мост через реку</a> тоже.\n"
                    "#13.2. Мост\nТекст.\n"));
    reference::setAlbumEntry(1);
    reference::services().LoadAlbum(u("\\ini\\p13.TXT"));
    works::services().BringViewerToFront();
    setViewerOpen(true);
    QApplication::processEvents();
    const QImage shot = MDIFrm().grab().toImage();
    shot.save(QStringLiteral("screenshots/viewer_labels.png"));
    int labels = 0;
    for (plat::FxLabel *l : FR_View().FXPod) {
        if (!l->isVisible())
            continue;
        ++labels;
        const QRect r(l->mapTo(&MDIFrm(), QPoint(0, 0)), l->size());
        int ink = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x : {r.left() - 2, r.left() - 1, r.right() + 1, r.right() + 2})
                ink += qGray(shot.pixel(x, y)) < 200;
        EXPECT_EQ(ink, 0) << "beside " << l->Caption().toStdString();
    }
    // Without this count the loop would also pass if no label were shown at all.
    EXPECT_GE(labels, 5) << "the titles and both links";
}

TEST_F(Viewer, TheSwitchGoesBothWaysAndAFailedOneLeavesTheAlbumMarked)
{
    FR_ViewForm &v = openAlbum();
    // "Альбом" while the album shows switches to the text, as "Текст лекции" would.
    item(&v, "Lett", 2)->trigger();
    // The text opens at the item that belongs to the shown album entry, so the caption names 12.1
    // and not the whole paragraph.
    EXPECT_EQ(v.caption(), u("#12.1. Кремль (текст лекции)"));
    EXPECT_TRUE(item(&v, "Lett", 1)->isChecked());
    EXPECT_FALSE(item(&v, "Lett", 2)->isChecked());
    ASSERT_NE(label(u("вид кремля")), nullptr);

    // The other item leads back in the same way: either one switches to whatever is not showing,
    // and the check mark follows the content rather than the item chosen.
    item(&v, "Lett", 1)->trigger();
    EXPECT_EQ(v.caption(), u("§12. Москва (альбом)"));
    EXPECT_EQ(reference::albumEntry(), 1);

    // Entry 3 has no lecture text: the message, and the marks stay with the album shown.
    v.GoToEntry(3);
    item(&v, "Lett", 1)->trigger();
    // The entry was moved to 3 only, so the failed search is for 12.3, and the list holds this one
    // message.
    EXPECT_EQ(messages(), QStringList{u("Ошибка в оглавлении #12.3 не найден")});
    EXPECT_TRUE(item(&v, "Lett", 2)->isChecked());
    EXPECT_FALSE(item(&v, "Lett", 1)->isChecked());
    EXPECT_EQ(v.caption(), u("§12. Москва (альбом)"));
}

TEST_F(Viewer, TheLectureTextPrintsWhileTheAlbumShowsAndTheAlbumComesBack)
{
    // Has to come before the menu item, so that the job goes to a file whose pages can be read
    // back and not to a printer.
    plat::setPrintToPdfOnly(true);
    FR_ViewForm &v = openAlbum();
    item(&FR_Script(), "Prnt", 3)->trigger();
    const QStringList pages = testenv::pdfPages(plat::lastPrintFile());
    ASSERT_EQ(pages.size(), 1);
    // The viewer shows the album at this moment, so the heading and the text have to be fetched
    // for the printing alone; the checks at the end see that the album and its mark are back.
    EXPECT_TRUE(pages[0].contains(u("12.1. Кремль (текст лекции)"))) << pages[0].toStdString();
    EXPECT_TRUE(pages[0].contains(u("Кремль стоит на холме"))) << pages[0].toStdString();
    EXPECT_FALSE(pages[0].contains(u("Текст о кремле"))) << "the album's own text is not the lecture";
    EXPECT_EQ(v.caption(), u("§12. Москва (альбом)"));
    EXPECT_TRUE(item(&v, "Lett", 2)->isChecked());
}

TEST_F(Viewer, AHeadingLabelOfTheTextOpensTheLastAlbumAtItsEntry)
{
    // The click on the heading further down names no album file. It returns to the album loaded
    // last, so one must have been opened before the lecture text.
    openAlbum();
    reference::services().LoadParagraphText(u("§12."), 0, 0);
    QApplication::processEvents();
    FR_ViewForm &v = FR_View();
    EXPECT_EQ(v.caption(), u("§12. Москва (текст лекции)"));
    plat::FxLabel *heading = label(u("2. Собор"));
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->Tag(), u("GoLabel 2"));
    click(heading);
    EXPECT_EQ(v.caption(), u("§12. Москва (альбом)"));
    EXPECT_EQ(reference::albumEntry(), 2);
    ASSERT_NE(label(u("Алтарь")), nullptr);
    // The number follows the entry on show, 2 here against 1 for an album opened at entry 1.
    EXPECT_EQ(v.FirstPP(), 2);
}

TEST_F(Viewer, ItLaysOutTheTextItsLoaderGaveItWhateverAGlossaryPaneLaidOutSince)
{
    FR_ViewForm &v = openAlbum();
    reference::FR_ThermForm glossary;
    glossary.ShowTermText(0, u("Чужое определение со <a2 Pic1 s.jpg>своей ссылкой</a>.\r"));
    // Makes sure the glossary really laid out its own text, or the check of the viewer below would
    // have nothing to withstand.
    ASSERT_TRUE(glossary.FXT[0]->Caption().contains(u("Чужое определение")));
    // A resize lays the text out again from what the viewer holds itself, which is the moment when
    // text shared with the glossary would show up in the wrong window.
    v.Form_Resize();
    EXPECT_TRUE(v.FXText->Caption().contains(u("Текст о кремле"))) << v.FXText->Caption().toStdString();
    EXPECT_FALSE(v.FXText->Caption().contains(u("Чужое")));
    EXPECT_NE(label(u("Фото кремля")), nullptr);
    EXPECT_EQ(label(u("своей ссылкой")), nullptr);
}

TEST_F(Viewer, ScrollingLaysNothingOutAgainAndAVisitedLinkIsBlueAgain)
{
    // The click below follows a link to k.jpg, so a picture that can be opened has to lie in the
    // course folder.
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    picture.save(env.folder(QStringLiteral("course")) + QStringLiteral("/k.jpg"));
    FR_ViewForm &v = openAlbum();
    QString text = QStringLiteral("\r");
    for (int i = 0; i < 200; ++i)
        text += QStringLiteral("Строка %1 <a2 Pic1 \\k.jpg>ссылка %1</a>\r").arg(i);
    // The text is put in place directly and laid out by the resize. Two hundred lines are far more
    // than the window holds, which brings up the scroll bar.
    works::worksState().ViewerText = text;
    v.Form_Resize();
    ASSERT_TRUE(v.VScroll1->isVisible());
    plat::FxLabel *first = label(u("ссылка 0"));
    ASSERT_NE(first, nullptr);
    click(first);
    // 238 is 0x0000EE, and with red in the low byte that is a strong red: the colour of a visited
    // link.
    EXPECT_EQ(first->propInt(plat::FxProp::TextColor), 238);

    const int layouts = v.layoutCount();
    v.VScroll1->setValue(3);
    // Scrolling moves the existing layout; a rise in this count would mean the whole text was
    // measured again for each step of the bar.
    EXPECT_EQ(v.layoutCount(), layouts);
    EXPECT_EQ(v.layout().TopLine, 3);
    EXPECT_EQ(label(u("ссылка 0")), nullptr);
    v.VScroll1->setValue(0);
    EXPECT_EQ(v.layoutCount(), layouts);
    ASSERT_NE(label(u("ссылка 0")), nullptr);
    // The red is set on the label alone. When scrolling places the labels again they take their
    // colours from the layout, where the link is still blue.
    EXPECT_EQ(label(u("ссылка 0"))->propInt(plat::FxProp::TextColor), 0xFF0000);
}

TEST_F(Viewer, TheTypeGrowsTo22AndStopsAndShrinksNoFurtherThan3)
{
    FR_ViewForm &v = openAlbum();
    v.FXText->setFontSize(20);
    // The size was set on the text control directly, so the form has to take it over before the
    // menu item steps on from it.
    v.SyncFontSize();
    item(&v, "Lett", 4)->trigger();
    EXPECT_NEAR(v.FXText->FontSize(), 22, 0.01);
    item(&v, "Lett", 4)->trigger();
    EXPECT_NEAR(v.FXText->FontSize(), 22, 0.01);
    // The labels lie over words of the text and must have its type size, or they would no longer
    // cover them.
    EXPECT_NEAR(v.FXPod[0]->FontSize(), 22, 0.01);
    v.FXText->setFontSize(3);
    v.SyncFontSize();
    item(&v, "Lett", 5)->trigger();
    EXPECT_NEAR(v.FXText->FontSize(), 3, 0.01);
}

TEST_F(Viewer, ALinkDraggedPast80TwipsLandsInTheEditorAndASearchHitNeverDrags)
{
    works::services().ShowScript();
    FR_ViewForm &v = openAlbum();
    plat::FxLabel *photo = label(u("Фото кремля"));
    ASSERT_NE(photo, nullptr);
    // The distance, in the label's own twips.
    photo->onMouseDown(1, 0, 100, 50);
    // Pressed at 100, so 180 is a way of exactly 80 twips and does not drag yet, while 181 is 81
    // and does.
    photo->onMouseMove(1, 0, 180, 50);
    EXPECT_EQ(plat::draggedControl(), nullptr);
    photo->onMouseMove(1, 0, 181, 50);
    EXPECT_EQ(plat::draggedControl(), static_cast<plat::ControlBase *>(photo));
    // Ends the drag begun by hand, so that the real one below starts with nothing being dragged.
    photo->Drag(plat::vbCancelDrag);

    // A real drag onto the editor's first link box.
    FR_ScriptForm &ed = FR_Script();
    QWidget *target = ed.T[0];
    env.clock.advance(1000);
    QTest::mousePress(photo, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    // Ten pixels to the right are 150 twips, well past the 80 that start a drag; the next move
    // only carries it to the box.
    QTest::mouseMove(photo, QPoint(12, 4));
    QTest::mouseMove(target, target->rect().center());
    QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, target->rect().center());
    EXPECT_EQ(ed.grid().cell(0, 0), u("Фото кремля"));
    EXPECT_EQ(ed.grid().link(0), u(" Pic1 k.jpg"));

    // A search hit in the lecture text: no Tag, no drag.
    reference::SetSearchQuery(reference::writableSearchQuery(), u("холме"), reference::SearchMode::AllWords);
    item(&v, "Lett", 1)->trigger();
    // The label takes the whole word with its comma, though the query is the bare word.
    plat::FxLabel *hit = label(u("холме,"));
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->propInt(plat::FxProp::TextColor), 0xFF0000);
    hit->onMouseDown(1, 0, 0, 0);
    // 400 twips would be ample for a link. The hit has no Tag to carry, so no drag starts.
    hit->onMouseMove(1, 0, 400, 0);
    EXPECT_EQ(plat::draggedControl(), nullptr);
    // The query is shared by the whole process and would colour hits in the lecture texts of later
    // tests.
    SetSearchQuery(reference::writableSearchQuery(), QString(), reference::SearchMode::AllWords);
}

TEST_F(Viewer, TheTransferWritesAfterThePupilsRowsAndMarksTheWorkChanged)
{
    works::services().ShowScript();
    FR_ViewForm &v = openAlbum(2);
    FR_ScriptForm &ed = FR_Script();
    item(&v, "File1", 9)->trigger();
    // The title goes to row 0, in column 1 with no caption beside it, and the links follow from
    // row 1 with caption, link and the line they stand on.
    EXPECT_EQ(ed.grid().cell(0, 1), u("§12.2. Собор"));
    EXPECT_EQ(ed.grid().link(1), u(" Pic1 s.jpg"));
    EXPECT_EQ(ed.grid().cell(1, 0), u("Фасад"));
    EXPECT_EQ(ed.grid().cell(2, 0), u("Алтарь"));
    EXPECT_EQ(ed.grid().cell(2, 1), u("Текст о соборе, Алтарь"));
    EXPECT_TRUE(worksState().WorkChanged);

    ed.StartEmptyWork();
    // Rows 0 to 4 are filled in column 2 alone, which must be enough to make them count as used:
    // the title then lands in row 5 and the two links in rows 6 and 7.
    for (int r = 0; r < 5; ++r)
        ed.grid().setCell(r, 2, QStringLiteral("свой %1").arg(r));
    item(&ed, "file1", 9)->trigger(); // the editor's item comes to the viewer
    for (int r = 0; r < 5; ++r)
        EXPECT_EQ(ed.grid().cell(r, 2), QStringLiteral("свой %1").arg(r));
    EXPECT_EQ(ed.grid().cell(5, 1), u("§12.2. Собор"));
    EXPECT_EQ(ed.grid().cell(7, 0), u("Алтарь"));
    EXPECT_TRUE(worksState().WorkChanged);

    // Rows past 1999 are never written.
    ed.StartEmptyWork();
    // With row 1998 as the last one used, the title still fits in row 1999 and the first link
    // would need row 2000, so it is dropped.
    ed.grid().setCell(1998, 1, u("почти конец"));
    v.Ill2Doc();
    EXPECT_EQ(ed.grid().cell(1999, 1), u("§12.2. Собор"));
    EXPECT_EQ(ed.grid().cell(2000, 0), QString());
}

TEST_F(Viewer, BesideTheEditorTheViewerTakesTheUpperHalfLess495Twips)
{
    works::services().ShowScript();
    openAlbum();
    QMdiSubWindow *w = ViewerWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->geometry().top(), 0);
    // 495 twips are 33 pixels at 15 twips each, so the window is 384 - 33 = 351 pixels high.
    EXPECT_EQ(w->height(), 768 / 2 - 33);
    EXPECT_FALSE(w->isMaximized());
    // Both forms go, because the place is chosen when the viewer opens: with no editor beside it,
    // it takes the whole frame.
    UnloadViewer();
    UnloadScriptEditor();
    openAlbum();
    EXPECT_TRUE(ViewerWindow()->isMaximized());
}

TEST_F(Viewer, EscUnloadsF3StartsTheEditorAndTheFrameNamesThePupil)
{
    // The folder for the users' values is made before WriteUserValue is called for the pupil.
    env.folder(QStringLiteral("work/USERS"));
    journal::setCurrentUser(QStringLiteral("pupil1"));
    ASSERT_TRUE(shell::WriteUserValue(QStringLiteral("pupil1"), QStringLiteral("UN"), u("Иван Петров")));
    FR_ViewForm &v = openAlbum(2);
    EXPECT_EQ(MDIFrm().Caption(), u("Кронавия. Тарвион   Иван Петров"));
    QTest::keyClick(&v, Qt::Key_F3);
    ASSERT_EQ(works_.calls.size(), 1);
    // The path is built on the work folder and not on the course folder the album was read from.
    EXPECT_TRUE(works_.calls[0].startsWith(shell::state().WorkFolder + u("\\ini\\p12.TXT|")))
        << works_.calls[0].toStdString();
    EXPECT_GT(works_.calls[0].section(u'|', 1).toInt(), reference::AlbumEntryOffset());

    item(&v, "Lett", 1)->trigger();
    QTest::keyClick(&v, Qt::Key_F3);
    ASSERT_EQ(works_.calls.size(), 2);
    // For a lecture text the file is R0.TXT and the argument after the bar is empty, where the
    // album passes a number.
    EXPECT_EQ(works_.calls[1], shell::state().WorkFolder + u("\\ini\\R0.TXT|"));
    EXPECT_EQ(v.caption(), u("#12.2. Собор (текст лекции)"));

    QTest::keyClick(&v, Qt::Key_Escape);
    EXPECT_EQ(FR_ViewIfLoaded(), nullptr);
    EXPECT_FALSE(viewerOpen());
    EXPECT_FALSE(MDIFrm().isVisible());
}

// The window manager's close on the frame is the editor's "Выход" while a work is open (the
// work and the viewer go, the frame hides), else the viewer's own exit; with the work open
// the frame's close of a hidden viewer still unloads it.
TEST_F(Viewer, TheFramesCloseIsTheEditorsExitWhileAWorkIsOpenElseTheViewersExit)
{
    struct Case {
        const char *name;
        bool editor;
        bool viewerHidden;
    };
    // The editor opens before the viewer, as the viewer's place depends on it. The third case only
    // hides the viewer's window; the form stays loaded, and the close still has to unload it.
    for (const Case c : {Case{"viewer alone", false, false}, Case{"viewer over the work", true, false},
                         Case{"hidden viewer under the work", true, true}}) {
        SCOPED_TRACE(c.name);
        if (c.editor)
            works::services().ShowScript();
        openAlbum();
        ASSERT_NE(FR_ViewIfLoaded(), nullptr);
        if (c.viewerHidden)
            ViewerWindow()->hide();
        // The handler is called directly in place of a click on the window's close button, so it
        // must first be known to be set.
        ASSERT_TRUE(MDIFrm().onWindowClose);
        MDIFrm().onWindowClose();
        QApplication::processEvents();
        EXPECT_EQ(FR_ViewIfLoaded(), nullptr);
        EXPECT_FALSE(viewerOpen());
        EXPECT_FALSE(MDIFrm().isVisible());
        EXPECT_FALSE(worksState().EditorOpen);
        // All cases run in one test and TearDown comes only at its end, so the editor is unloaded
        // here to give the next case a clean start.
        UnloadScriptEditor();
    }
}

TEST_F(Viewer, ListeningPlaysTheItemsScriptOfTheCaption)
{
    QStringList commands;
    // The observer writes into a local list by reference, so it has to be removed before the test
    // returns; that is done right after the menu item.
    plat::setTraceObserver([&](plat::TraceTopic topic, const QString &text) {
        if (topic == plat::TraceTopic::Commands)
            commands << text;
    });
    // The file's name follows from the caption set below: "#3-4.3." gives the folder P3_4 and the
    // script P3_4_3, with the hyphen turned into an underscore.
    env.writeText("course/P3_4/P3_4_3.SCR", u("' пункт 3\n"));
    shell::writableState().FullInstall = 1; // the whole course is on the disc: no disc to ask for
    FR_ViewForm &v = openAlbum();
    // Only the caption changes and the text stays the album's, so a call of P3_4_3 can come from
    // the caption alone.
    works::services().SetViewerContent(u("#3-4.3. Реформы (текст лекции)"), ViewerContent::LectureText,
                                       worksState().ViewerText);
    item(&v, "Lett", 0)->trigger();
    plat::setTraceObserver(nullptr);
    EXPECT_TRUE(commands.filter(u("Call \\P3_4\\P3_4_3")).size() > 0) << commands.join(u'\n').toStdString();
}

} // namespace
