// The literature list: wrapping into display lines with a fixed-width measure, reading
// up to the first missing file, and the window FR_List turned with real keys and clicks
// while ShowList waits.
#include "platform/forms/form.h"
#include "reference/fr_list.h"
#include "reference/literature.h"
#include "reference/reference_library.h"
#include "lecture/fr_photo.h"
#include "shell/writable_state.h"
#include "tests/reference/reference_helpers.h"
#include "tests/reference/window_steps.h"
#include "services/works_services.h"
#include "tests/tools/stand_ins.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTest>
#include <functional>

using namespace reference;

namespace {

// Every character 100 twips wide.
double fixedWidth(const QString &text) { return 100.0 * text.size(); }

// The default width of 1000 holds fewer than ten characters of 100 twips, since a line that
// reaches the width exactly already breaks.
std::vector<QString> wrap(const QString &line, double width = 1000)
{
    std::vector<QString> out;
    WrapLiteratureLine(line, width, fixedWidth, out);
    return out;
}

using Lines = std::vector<QString>;

TEST(LiteratureWrap, StartsALineWhenTheWidthIsReachedOrPassed)
{
    const QString x60(60, u'x');
    // The space after a word stays with that word and counts in its width. "Оченьдлинноеслово "
    // has 18 characters and is 1800 wide, so the empty line collected so far is put out before it.
    // The 60 x's meet the same rule first and are then cut to 50; the other ten are dropped.
    struct Case {
        QString line;
        Lines lines;
    };
    const Case cases[] = {
        // "Один два " is 900 wide; with "три " 1300: a new line. "три четыре" is exactly
        // 1000, which is enough for a new line too.
        {QStringLiteral("Один два три четыре"),
         {QStringLiteral("Один два "), QStringLiteral("три "), QStringLiteral("четыре")}},
        {QString(), {QString()}},
        // A word wider than the page stands after an empty display line.
        {QStringLiteral("Оченьдлинноеслово и"), {QString(), QStringLiteral("Оченьдлинноеслово "), QStringLiteral("и")}},
        // A display line keeps its first 50 characters.
        {x60, {QString(), QString(50, u'x')}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(wrap(c.line), c.lines) << c.line.toStdString();
}

class Literature : public reftest::ReferenceTest {
protected:
    void writeLiterature(int n, const QStringList &lines)
    {
        // Each list item becomes one line of the file, so an empty QString stands for a blank line
        // in the text.
        env.writeText(QStringLiteral("course/ini/liter%1.TXT").arg(n), lines.join(u'\n') + u'\n');
    }
};

TEST_F(Literature, ReadsUpToTheFirstMissingFileEachEndedByAnEmptyLine)
{
    // The file with number 2 is left out on purpose: number 3 exists, but reading must stop at the
    // gap.
    writeLiterature(1, {QStringLiteral("1. Иванов И. История"), QString(), QStringLiteral("2. Петров")});
    writeLiterature(3, {QStringLiteral("Третий")});
    // "1. Иванов " is exactly ten characters, or 1000 wide, so "Иванов " moves to a new line, and
    // "И. " and "История" follow for the same reason. "2. Петров" is 900 wide and stays whole. The
    // first empty line comes from the file and the last one closes it.
    const Lines lines = ReadLiterature(1000, fixedWidth);
    EXPECT_EQ(lines, (Lines{QStringLiteral("1. "), QStringLiteral("Иванов "), QStringLiteral("И. "),
                            QStringLiteral("История"), QString(), QStringLiteral("2. Петров"), QString()}));
    writeLiterature(2, {QStringLiteral("Второй")});
    // The seven lines of the first file are joined by two from each of the others, a word and the
    // closing empty line: 7 + 2 + 2 = 11.
    EXPECT_EQ(ReadLiterature(1000, fixedWidth).size(), 11u) << "with liter2 present liter3 is read too";
}

TEST(LiteratureBookPages, SpreadsOfTwoPagesAndTheLastForwardTurn)
{
    LiteratureBook book;
    book.linesPerPage = 2;
    // Each line ends in two spaces that the expected pages lack, so building a page must trim
    // them.
    for (int i = 1; i <= 5; ++i)
        book.lines.push_back(QStringLiteral("строка %1  ").arg(i));
    EXPECT_EQ(book.leftPage(QStringLiteral("|")), QStringLiteral("строка 1|строка 2|"));
    EXPECT_EQ(book.rightPage(QStringLiteral("|")), QStringLiteral("строка 3|строка 4|"));
    EXPECT_TRUE(book.canTurnForward()) << "2 x 2 lines + 1";
    // A spread covers two pages of two lines, so spread 1 starts after four lines and holds only
    // the fifth. Its right page is empty and gets no separator.
    book.spread = 1;
    EXPECT_EQ(book.leftPage(QStringLiteral("|")), QStringLiteral("строка 5|"));
    EXPECT_EQ(book.rightPage(QStringLiteral("|")), QString());
    EXPECT_FALSE(book.canTurnForward());
    // With four lines left, spread 0 is exactly full. A turn would open two empty pages, so it has
    // to be refused.
    book.lines.pop_back();
    book.spread = 0;
    EXPECT_FALSE(book.canTurnForward()) << "exactly two full pages";
}

// File and argument are joined by a bar, so an empty argument still shows as a bar at the end of
// the entry.
struct RecordingWorks : PlaceholderWorks {
    QStringList edited;
    void RunEditor(const QString &file, const QString &argument) override { edited << file + u'|' + argument; }
};

class ListWindow : public Literature {
protected:
    void SetUp() override
    {
        Literature::SetUp();
        lecture::FR_Photo().PicE(0).Move(0, 0, 640 * 15, 480 * 15);
        works::setServices(&works);
        reference::setServices(&referenceLibrary());
        QDir().mkpath(env.folder(QStringLiteral("course/zast")));
        QFile::copy(QStringLiteral(KRONAV_SOURCE_DIR "/demo/course/zast/book.pic"),
                    env.root() + QStringLiteral("/course/zast/book.pic"));
        // Installed last, when the services and the book picture are in place. From then on each
        // queued step receives the open FR_List window while ShowList waits.
        run.install(env, &FR_ListIfOpen);
    }
    void TearDown() override
    {
        env.clock.onDoEvents = nullptr;
        // works is a member of the fixture, so the global pointer to it is cleared before the
        // fixture is destroyed.
        works::setServices(nullptr);
        reference::setServices(nullptr);
        plat::destroyHost();
        Literature::TearDown();
    }
    RecordingWorks works;
    reftest::WindowSteps<FR_ListForm> run;
};

TEST_F(ListWindow, TurnsSpreadsWithKeysAndClicksAndHomeGoesBackAtMostFour)
{
    QStringList lines;
    for (int i = 1; i <= 1000; ++i)
        lines << QStringLiteral("%1. Автор А. Книга номер %1").arg(i);
    writeLiterature(1, lines);
    std::vector<int> spreads;
    int lastSpread = -1;
    const auto key = [](FR_ListForm &f, Qt::Key k) { QTest::keyClick(&f, k); };
    // The positions are collected while the window is open and compared after ShowList has
    // returned, when the form no longer exists.
    run.push([&](FR_ListForm &f) {
        EXPECT_GT(f.book.linesPerPage, 10);
        EXPECT_TRUE(f.FXR->Caption().startsWith(QStringLiteral("1. Автор А. Книга номер 1\r2. ")));
        EXPECT_TRUE(f.FXT->Caption().endsWith(QStringLiteral("\r\n")));
        const QString dir = QStringLiteral(KRONAV_BINARY_DIR "/screenshots");
        QDir().mkpath(dir);
        EXPECT_TRUE(plat::host().grab().toImage().save(dir + QStringLiteral("/literature_window.png")));
        // Traced from spread 0: six PgDn give 6, Home gives 6 - 4 = 2, End 3, a click on FXR 2 and
        // a click on FXT 3.
        for (int i = 0; i < 6; ++i)
            key(f, Qt::Key_PageDown);
        spreads.push_back(f.book.spread);
        key(f, Qt::Key_Home);
        spreads.push_back(f.book.spread);
        key(f, Qt::Key_End);
        spreads.push_back(f.book.spread);
        QTest::mouseClick(f.FXR, Qt::LeftButton);
        spreads.push_back(f.book.spread);
        QTest::mouseClick(f.FXT, Qt::LeftButton);
        spreads.push_back(f.book.spread);
        // Home from spread 3 would land on -1 and has to stop at 0; PgUp there must leave the
        // spread at 0 as well.
        key(f, Qt::Key_Home);
        key(f, Qt::Key_PageUp);
        spreads.push_back(f.book.spread);
        EXPECT_EQ(f.FXR->propInt(plat::FxProp::Effect), 1) << "a backward turn wipes left to right";
        // Forward to the last spread; the next turn is refused.
        for (int i = 0; i < 100; ++i)
            key(f, Qt::Key_PageDown);
        spreads.push_back(f.book.spread);
        // Spreads count from 0, hence the minus one. With 11 lines a page a spread holds 22: 44
        // lines end on spread 43 / 22 = 1, and 45 lines need spread 2.
        lastSpread = (static_cast<int>(f.book.lines.size()) - 1) / (2 * f.book.linesPerPage);
        EXPECT_FALSE(f.book.canTurnForward());
        EXPECT_EQ(f.FXT->propInt(plat::FxProp::Effect), 2);
        key(f, Qt::Key_Escape);
    });
    ShowList();
    EXPECT_TRUE(run.steps.empty());
    EXPECT_EQ(FR_ListIfOpen(), nullptr);
    // The size is asserted first because the checks below index the vector, which would be too
    // short if the step had not run to its end.
    ASSERT_EQ(spreads.size(), 7u);
    EXPECT_EQ(spreads[0], 6);
    EXPECT_EQ(spreads[1], 2) << "Home: four spreads back, not to the first";
    EXPECT_EQ(spreads[2], 3) << "End: one spread, like PgDn";
    EXPECT_EQ(spreads[3], 2);
    EXPECT_EQ(spreads[4], 3);
    EXPECT_EQ(spreads[5], 0);
    EXPECT_GT(lastSpread, 6);
    EXPECT_EQ(spreads[6], lastSpread) << "the forward turn stops at the last spread";
}

// The mean colour of a rectangle of an image.
QColor meanColour(const QImage &image, const QRect &r)
{
    // Every second pixel in both directions is enough for a mean. QRect's bottom and right are the
    // last row and column inside it, so the loops include them. An empty rectangle gives n = 0 and
    // returns an invalid colour instead of dividing by zero.
    qint64 red = 0, green = 0, blue = 0, n = 0;
    for (int y = r.top(); y <= r.bottom(); y += 2)
        for (int x = r.left(); x <= r.right(); x += 2) {
            const QRgb c = image.pixel(x, y);
            red += qRed(c), green += qGreen(c), blue += qBlue(c), ++n;
        }
    return n ? QColor(int(red / n), int(green / n), int(blue / n)) : QColor();
}

TEST_F(ListWindow, TheFirstOpeningAfterStartUpShowsTheBookPicture)
{
    // Nothing was open before in this fresh program: the book must show, not black and
    // not what lay there before.
    writeLiterature(1, {QStringLiteral("1. Иванов И. История")});
    QImage shown;
    int64_t since = -1;
    // Held in a named std::function because the step has to put itself back into the queue, and a
    // lambda cannot name itself.
    std::function<void(FR_ListForm &)> look = [&](FR_ListForm &f) {
        if (since < 0)
            since = env.clock.elapsedMs();
        if (env.clock.elapsedMs() - since < 3000) {
            // Back at the front, the step is tried again at a later pump. Returning lets the wait
            // go on, so the transition can advance; a loop in here would hold it up.
            run.steps.push_front(look); // the opening transition has time to end
            return;
        }
        shown = plat::host().grab().toImage().convertToFormat(QImage::Format_RGB32);
        QTest::keyClick(&f, Qt::Key_Escape);
    };
    run.push(look);
    ShowList();
    // The image stays null if the step did not get as far as the grab, and comparing colours would
    // then mean nothing.
    ASSERT_FALSE(shown.isNull());
    const QString dir = QStringLiteral(KRONAV_BINARY_DIR "/screenshots");
    QDir().mkpath(dir);
    shown.save(dir + QStringLiteral("/literature_first_opening.png"));
    // The picture as the course holds it, over the lecture frame (0, 0, 640 x 480 here).
    const QImage book = QImage(env.root() + QStringLiteral("/course/zast/book.pic"))
                            .scaled(640, 480, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                            .convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(book.isNull());
    // Away from the pages' text: the book's top band and its lower edge.
    for (const QRect &r : {QRect(20, 10, 600, 40), QRect(20, 440, 600, 30)}) {
        const QColor want = meanColour(book, r), got = meanColour(shown, r);
        // Checked apart from the comparison: if the book's own band were nearly black, a black
        // screen would pass the tolerance of 30.
        EXPECT_GT(got.value(), 30) << "not black";
        EXPECT_NEAR(got.red(), want.red(), 30) << r.y();
        EXPECT_NEAR(got.green(), want.green(), 30) << r.y();
        EXPECT_NEAR(got.blue(), want.blue(), 30) << r.y();
    }
}

TEST_F(ListWindow, F3OpensTheFirstFileInTheEditorAndCloses)
{
    writeLiterature(1, {QStringLiteral("Одна строка")});
    shell::writableState().WorkFolder = QStringLiteral("W:");
    // The single line fits on the first page, so PgDn has nowhere to go. F3 is the last key sent
    // and no Esc follows, so ShowList returning shows that F3 closes the window as well.
    run.push([](FR_ListForm &f) {
        EXPECT_FALSE(f.book.canTurnForward());
        QTest::keyClick(&f, Qt::Key_PageDown);
        EXPECT_EQ(f.book.spread, 0);
        QTest::keyClick(&f, Qt::Key_F3);
    });
    ShowList();
    EXPECT_EQ(works.edited, QStringList{QStringLiteral("W:\\ini\\Liter1.txt|")});
    EXPECT_EQ(FR_ListIfOpen(), nullptr);
}

} // namespace
