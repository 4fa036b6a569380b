// The lecture texts R1..R9.TXT: finding a heading and its text for the viewer, the ViewPar
// wait on the stand-in viewer, and printing a paragraph to PDF.
#include "services/journal_services.h"
#include "lecture/choice.h"
#include "platform/forms/form.h"
#include "platform/print/printer.h"
#include "reference/lecture_text.h"
#include "reference/reference_library.h"
#include "script/arguments.h"
#include "shell/writable_state.h"
#include "tests/reference/reference_helpers.h"
#include "tests/reference/viewer_log.h"
#include "tests/tools/viewer_standin.h"
#include "services/works_services.h"
#include "works/works_state.h"
#include "works/writable_state.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace reference;

namespace {

// Tests looking up a lecture heading by its prefix in R1, R2 and so on, handing its text to a
// viewer and printing it to PDF. The fixture writes small course files, routes the viewer services
// to a recording log and sends printouts to the work folder. A test then calls the reference code
// and checks the log, the recorded messages or the text of the PDF pages. Services, works state
// and print settings are process-wide, so they are set up before and reset after each test.
class LectureText : public reftest::ReferenceTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the print folder below is taken from its
        // environment.
        ReferenceTest::SetUp();
        works::setServices(&viewer);
        works::worksState() = works::WorksState();
        plat::setPrintFolder(env.folder(QStringLiteral("work")));
        plat::setPrintToPdfOnly(true);
    }
    // The services point at the viewer member, which dies with the test, so the globals must let
    // go of it here. The base part goes last, mirroring the set-up.
    void TearDown() override
    {
        plat::setPrintFolder(QString());
        works::setServices(nullptr);
        // Only the ViewPar test sets these services, but resetting them here covers every test.
        reference::setServices(nullptr);
        works::worksState() = works::WorksState();
        ReferenceTest::TearDown();
    }
    void writeSection(int n, const QStringList &lines)
    {
        env.writeText(QStringLiteral("course/ini/R%1.TXT").arg(n), lines.join(u'\n') + u'\n');
    }
    // R1 holds §1 with two items and §2; R2 holds §12 with its items, the second a range.
    void writeCourse()
    {
        writeSection(1, {QStringLiteral("§1. Первый"), QStringLiteral("Текст первого."), QStringLiteral("§2. Второй"),
                         QStringLiteral("Текст второго.")});
        writeSection(2, {QStringLiteral("§12. Двенадцатый"), QStringLiteral("Вступление."), QString(),
                         QStringLiteral("#12.1 Пункт один"), QStringLiteral("Строка 1."),
                         QStringLiteral("#12-13.2. Пункт два"), QStringLiteral("Строка <a3Hron 1900>2</a>."),
                         QStringLiteral("§13. Тринадцатый"), QStringLiteral("Последняя.")});
    }
    // Builds the string the viewer is expected to get: a CR before each line and one more at the
    // end. One line "A" gives CR A CR, and an empty line shows as two CRs in a row. Even an empty
    // list gives one CR, so an empty string is free to mean "not found".
    static QString cr(const QStringList &lines)
    {
        QString t;
        for (const QString &l : lines)
            t += u'\r' + l;
        return t + u'\r';
    }
    reftest::ViewerLog viewer;
};

TEST_F(LectureText, FindsAHeadingAndItsTextAsTheViewerShowsIt)
{
    writeCourse();
    struct Case {
        const char *prefix;
        int16_t section;
        QString text; // handed to the viewer, "" = not found
        QString caption;
    };
    // The expected texts also pin what changes on the way: an item's leading "#" becomes "§"
    // inside a paragraph's text, while ranges such as 12-13 and link tags reach the viewer
    // untouched. The text of §12 runs over its items and ends only at §13.
    const Case cases[] = {
        // Section 0 reads R1 to its end, then R2.
        {"§12.", 0,
         cr({"Вступление.", "", "§12.1 Пункт один", "Строка 1.", "§12-13.2. Пункт два", "Строка <a3Hron 1900>2</a>."}),
         "§12. Двенадцатый (текст лекции)"},
        {"§12.", 2,
         cr({"Вступление.", "", "§12.1 Пункт один", "Строка 1.", "§12-13.2. Пункт два", "Строка <a3Hron 1900>2</a>."}),
         "§12. Двенадцатый (текст лекции)"},
        // An item's text stops at the next "#"; the caption keeps its "#".
        {"#12.1", 0, cr({"Строка 1."}), "#12.1 Пункт один (текст лекции)"},
        // The last line of a file belongs to the text.
        {"§13.", 2, cr({"Последняя."}), "§13. Тринадцатый (текст лекции)"},
        // Without its "." §1 finds the first heading that begins so.
        {"§1", 0, cr({"Текст первого."}), "§1. Первый (текст лекции)"},
        // A section given reads only its file.
        {"§12.", 3, QString(), QString()},
        {"§12.", 1, QString(), QString()},
        // Nowhere: R3 is missing, so the search ends there.
        {"§40.", 0, QString(), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.prefix + std::string(" in ") + std::to_string(c.section));
        // A marker text, so that a failed search can be seen to leave the viewer's text alone.
        viewer.text = QStringLiteral("before");
        viewer.calls.clear();
        env.answers.clear();
        // A case that finds its heading leaves the viewer marked open, which would spoil the check
        // of the next failing case.
        works::setViewerOpen(false);
        LoadParagraphText(QString::fromUtf8(c.prefix), c.section, 0);
        if (c.text.isEmpty()) {
            EXPECT_EQ(env.answers.texts(), QStringList{QStringLiteral("Ошибка в оглавлении ")
                                                       + QString::fromUtf8(c.prefix) + QStringLiteral(" не найден")});
            EXPECT_EQ(env.answers.records()[0].request.icon(), plat::vbCritical);
            EXPECT_EQ(viewer.text, QStringLiteral("before"));
            EXPECT_TRUE(viewer.calls.isEmpty()) << "no viewer with the earlier text";
            EXPECT_FALSE(works::viewerOpen());
        } else {
            EXPECT_TRUE(env.answers.texts().isEmpty());
            EXPECT_EQ(viewer.text, c.text);
            // The order counts: the text is handed over before the window is shown and brought to
            // the front.
            EXPECT_EQ(viewer.calls, (QStringList{QStringLiteral("text ") + c.caption, QStringLiteral("show"),
                                                 QStringLiteral("front")}));
            EXPECT_TRUE(works::viewerOpen());
        }
    }
}

TEST_F(LectureText, AStartOffsetSearchesOneFileFromThere)
{
    writeCourse();
    // "§12. Двенадцатый" + CR LF is 18 bytes: from there on the heading is behind us.
    LoadParagraphText(QStringLiteral("#12.1"), 2, 18);
    EXPECT_EQ(viewer.text, cr({"Строка 1."}));
    EXPECT_TRUE(env.answers.texts().isEmpty());
    // The same offset now hides the heading itself. With section 2 given no other file is tried,
    // so the search fails although R2 holds §12.
    LoadParagraphText(QStringLiteral("§12."), 2, 18);
    EXPECT_EQ(env.answers.texts(), QStringList{QStringLiteral("Ошибка в оглавлении §12. не найден")});
}

TEST_F(LectureText, AScrambledFileReadsAsItsPlainTwin)
{
    const QString fixtures = QStringLiteral(KRONAV_SOURCE_DIR "/tests/fixtures/lecture_texts/");
    QString plain;
    for (const char *kind : {"plain", "scrambled"}) {
        shell::writableState().ProgramFolder = fixtures + QString::fromLatin1(kind);
        shell::writableState().ScrambledFiles = QString::fromLatin1(kind) == QStringLiteral("scrambled");
        LoadParagraphText(QStringLiteral("§1."), 1, 0);
        // The first round stores the plain text, the second compares the scrambled file's text
        // with it.
        if (plain.isEmpty())
            plain = viewer.text;
        else
            EXPECT_EQ(viewer.text, plain);
    }
    EXPECT_TRUE(plain.contains(QStringLiteral("\r§1.2 Ярмарка\r")));
    // A failed load would leave the first round's text in the viewer and the comparison would
    // still hold; the absence of a message rules that out.
    EXPECT_TRUE(env.answers.texts().isEmpty());
}

TEST_F(LectureText, TrimParagraphRangeDropsARangeBeforeTheFirstDot)
{
    // The part from the hyphen up to the first dot is cut, so "#5-7.3." becomes "#5.3.". A hyphen
    // after the first dot stays, as does a range with no dot at all. Seven digits before the
    // hyphen are still trimmed, eight are not.
    const std::pair<const char *, const char *> cases[] = {
        {"#5-7.3. Заголовок", "#5.3. Заголовок"}, {"#12.3-4 x", "#12.3-4 x"},
        {"#5-7 без точки", "#5-7 без точки"},     {"#1234567-9.1", "#1234567.1"},
        {"#12345678-1.2", "#12345678-1.2"},       {"", ""},
    };
    for (const auto &[in, out] : cases) {
        // The function changes its argument in place, hence a fresh copy for each case.
        QString text = QString::fromUtf8(in);
        TrimParagraphRange(text);
        EXPECT_EQ(text, QString::fromUtf8(out)) << in;
    }
}

TEST_F(LectureText, ViewParWaitsUntilTheViewerIsClosed)
{
    writeCourse();
    works::setServices(nullptr); // the stand-in viewer
    reference::setServices(&referenceLibrary());
    bool looked = false;
    // ViewParagraph does not return while the viewer is open, so the checks and the closing key
    // have to run from inside its wait, through this hook. The flag lets them run once, at the
    // first call that finds the viewer visible.
    env.clock.onDoEvents = [&] {
        FR_ViewStandIn *v = ViewerStandInIfOpen();
        if (!v || !v->isVisible() || looked)
            return;
        looked = true;
        EXPECT_EQ(v->Title->Caption(), QStringLiteral("#12.1 Пункт один (текст лекции)"));
        // The window's text has no leading CR and ends in CR LF, unlike the string the recording
        // viewer gets.
        EXPECT_EQ(v->Text->Text(), QStringLiteral("Строка 1.\r\n"));
        const QString dir = QStringLiteral(KRONAV_BINARY_DIR "/screenshots");
        QDir().mkpath(dir);
        EXPECT_TRUE(plat::host().grab().toImage().save(dir + QStringLiteral("/lecture_text_viewer.png")));
        // Escape closes the viewer, and that ends the wait.
        QTest::keyClick(v, Qt::Key_Escape);
    };
    script::CommandArgs args;
    args[1] = QStringLiteral("#12.1");
    args[2] = QStringLiteral("2");
    lecture::ViewParagraph(args);
    // The hook refers to locals of this test. With it gone nothing here would press Escape, so the
    // second call below must return by itself.
    env.clock.onDoEvents = nullptr;
    // Without this check the test would pass even if the hook had never met a visible viewer.
    EXPECT_TRUE(looked);
    EXPECT_FALSE(works::viewerOpen());
    EXPECT_EQ(ViewerStandInIfOpen(), nullptr);
    // Not found: the message, and the wait ends at once.
    args[1] = QStringLiteral("#99.1");
    lecture::ViewParagraph(args);
    EXPECT_EQ(env.answers.texts(), QStringList{QStringLiteral("Ошибка в оглавлении #99.1 не найден")});
    plat::destroyHost();
}

TEST_F(LectureText, PrintsAnItemFoundByItsHeadingWithoutItsRange)
{
    writeCourse();
    writeSection(3, {QStringLiteral("§5. Пятый"), QStringLiteral("#5-7.3. Пункт с диапазоном"),
                     QStringLiteral("Его текст."), QStringLiteral("#5.4. Следующий")});
    // An empty second argument means the text is looked up in the course files. "#5.3." matches
    // "#5-7.3." because the range is left out of the comparison, yet the printed heading keeps it.
    // R3 is reached only after R1 and R2 have been read through.
    PrintParagraphText(QStringLiteral("#5.3."), QString());
    const QStringList range = testenv::pdfPages(plat::lastPrintFile());
    ASSERT_EQ(range.size(), 1);
    EXPECT_TRUE(range[0].contains(QStringLiteral("§5-7.3. Пункт с диапазоном")));
    EXPECT_TRUE(range[0].contains(QStringLiteral("Его текст.")));
    EXPECT_FALSE(range[0].contains(QStringLiteral("Следующий")));

    shell::writableState().CourseTitle = QStringLiteral("Демо-курс");
    PrintParagraphText(QStringLiteral("#12.2."), QString());
    EXPECT_TRUE(env.answers.texts().isEmpty()) << env.answers.texts().join(u'|').toStdString();
    const QStringList pages = testenv::pdfPages(plat::lastPrintFile());
    ASSERT_EQ(pages.size(), 1);
    const QString page = pages[0];
    EXPECT_TRUE(page.contains(QStringLiteral("Стр. 1")));
    // The requested title is printed with its "#", apart from the heading found in the file, which
    // gets "§".
    EXPECT_TRUE(page.contains(QStringLiteral("#12.2.")));
    EXPECT_TRUE(page.contains(QStringLiteral("§12-13.2. Пункт два")));
    // Printing strips the link tags and keeps the caption: "<a3Hron 1900>2</a>" leaves "2".
    EXPECT_TRUE(page.contains(QStringLiteral("Строка 2.")));
    EXPECT_FALSE(page.contains(QStringLiteral("<a")));
    EXPECT_FALSE(page.contains(QStringLiteral("Тринадцатый")));
}

TEST_F(LectureText, PrintsAGivenTextOverPagesWithTheHeaderOnEach)
{
    // With a text given no course file is needed, and none is written here. The 120 paragraphs,
    // numbered 0 to 119, are enough to fill at least three pages.
    QString text = QStringLiteral("#3 слово в начале");
    for (int i = 0; i < 120; ++i)
        text += QStringLiteral("\rАбзац %1 с <a1Hron 1900>ссылкой</a> и длинным продолжением текста").arg(i);
    PrintParagraphText(QString(), text);
    const QStringList pages = testenv::pdfPages(plat::lastPrintFile());
    ASSERT_GE(pages.size(), 3);
    for (int i = 0; i < pages.size(); ++i)
        EXPECT_TRUE(pages[i].contains(QStringLiteral("Стр. %1").arg(i + 1))) << i;
    EXPECT_TRUE(pages[0].contains(QStringLiteral("§3 слово")));
    // The last paragraph must be there too, so nothing is lost at the page breaks.
    EXPECT_TRUE(pages.join(u' ').contains(QStringLiteral("Абзац 119 с ссылкой")));
    EXPECT_TRUE(env.answers.texts().isEmpty());
}

TEST_F(LectureText, ATitleFoundNowherePrintsNothingAndSaysSo)
{
    writeCourse();
    PrintParagraphText(QStringLiteral("§77."), QString());
    EXPECT_EQ(env.answers.texts(), QStringList{QStringLiteral("Ошибка в оглавлении §77. не найден")});
    // The failed lookup ends before any printout starts: no file name is recorded and the folder
    // holds no PDF.
    EXPECT_TRUE(plat::lastPrintFile().isEmpty());
    EXPECT_TRUE(QDir(env.folder(QStringLiteral("work"))).entryList({QStringLiteral("*.pdf")}).isEmpty());
}

TEST_F(LectureText, APrinterThatFailsIsReported)
{
    // A plain file takes the place of a folder, so no "sub" can be created beneath it and the
    // printout cannot be written.
    env.writeFile(QStringLiteral("blocker"), "x");
    plat::setPrintFolder(env.root() + QStringLiteral("/blocker/sub"));
    PrintParagraphText(QStringLiteral("§1."), QStringLiteral("Текст"));
    EXPECT_EQ(env.answers.texts(), QStringList{QStringLiteral("Текст не удалось напечатать: принтер недоступен.")});
    EXPECT_FALSE(plat::printer().Failed()) << "the next printout starts afresh";
}

} // namespace
