// The table file: column widths from PROPORTION, the answer keys of both modes, the
// caption and font keys, the defaults, the structure errors and their messages.

#include "exercises/check_schemes.h"
#include "exercises/table_file.h"
#include "exercises/writable_state.h"
#include "platform/forms/screen.h"
#include "platform/state/program_state.h"
#include "platform/runtime/trace.h"
#include "shell/state.h"
#include "shell/writable_state.h"
#include "tests/tools/testenv.h"

using namespace exercises;

// Reads small table files written on the spot and checks what comes out: the sheet's columns,
// cells and keys, the entry's styles and rectangles, the message boxes and the traces. The usual
// path is read(), which writes the lines, reads the defaults and then reads one section into a new
// entry, so the defaults have to be in place before the section is read. The defaults live in
// tableFile() and outlast a single read, unlike the entry. Text is measured by a fixed rule, so
// the expected row heights do not depend on a font.
KRON_FIXED_TEST_SCREEN(1024, 768);

namespace {

// Every cell measures as wide as its column and 300 twips high a line of text ("|" breaks).
QSizeF fakeMeasure(const TextStyleBlock &, double width, const QString &text)
{
    // One more line than there are bars: "Новгород|Псков" has one bar and comes out 600 high, an
    // empty text 300.
    return {width, 300.0 * (text.count(u'|') + 1)};
}

class TableFile : public testenv::Test {
protected:
    void SetUp() override
    {
        plat::resetProgramState();
        shell::writableState().ProgramFolder = env.folder("course");
        shell::writableState().WorkFolder = env.folder("work");
        shell::writableState().ScaleFactor = 1;
        plat::setTraceObserver([this](plat::TraceTopic topic, const QString &text) {
            // Other topics are dropped, which lets a test demand an exact number of traces.
            if (topic == plat::TraceTopic::Exercises)
                traces << text;
        });
    }
    // The observer writes into this fixture's traces, so it has to go before the fixture does; a
    // later trace would otherwise reach a destroyed object.
    void TearDown() override { plat::setTraceObserver(nullptr); }

    // The path is the same on every call, so a second read in one test replaces the lines of the
    // first.
    QString write(const QStringList &lines)
    {
        return env.writeText(QStringLiteral("course/ini/table.ini"),
                             lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    }
    // Reads the defaults, then the section `name` of the file.
    bool read(const QStringList &lines, const QString &name = QStringLiteral("[TABLE 1]"))
    {
        const QString path = write(lines);
        // The result is left aside: read() answers for the section alone, and what the defaults
        // did is seen in the entry and the traces.
        ReadTableDefaults(path);
        // The entry starts empty each time, while the sheet is carried over from the read before.
        // The reader has to start the sheet afresh itself; the key cases below depend on it, where
        // a two-column row after three-column ones expects the bare third tag "3".
        entry = TableEntry();
        entry.Name = name;
        return ReadTableSection(path, entry, sheet, fakeMeasure);
    }
    QStringList boxes() const { return env.answers.texts(); }

    TableEntry entry;
    TableSheet sheet;
    QStringList traces;
};

TEST_F(TableFile, ProportionsShareTheRectanglesWidth)
{
    ASSERT_TRUE(read({"[DEFAULT]", "RECTANGLE=0,0,6000,3000", "[TABLE 1]", "PROPORTION=1;1"}));
    EXPECT_EQ(sheet.ColCount, 2);
    EXPECT_FLOAT_EQ(sheet.ColWidth[0], 3000);
    EXPECT_FLOAT_EQ(sheet.ColWidth[1], 3000);

    // Four shares of 6000 are 1500 each, so 1;2;1 gives 1500, 3000 and 1500. Taken from 1200 they
    // would be 300, 600 and 300: the widths come from the rectangle known when PROPORTION is read,
    // so the order of the two keys matters.
    ASSERT_TRUE(read({"[DEFAULT]", "RECTANGLE=0,0,6000,3000", "[TABLE 1]", "PROPORTION=1;2;1",
                      "RECTANGLE=0,0,1200,3000"})); // a later rectangle leaves the widths
    EXPECT_EQ(sheet.ColCount, 3);
    EXPECT_FLOAT_EQ(sheet.ColWidth[0], 1500);
    EXPECT_FLOAT_EQ(sheet.ColWidth[1], 3000);
    EXPECT_FLOAT_EQ(sheet.ColWidth[2], 1500);
    EXPECT_FLOAT_EQ(entry.LayoutRect.Width, 1200);
}

TEST_F(TableFile, AnswerKeysOfOrderAndClassMode)
{
    struct Case {
        const char *correct;
        int columns;
        const char *answer, *tag1, *tag2, *tag3;
    };
    // An answer is a run of pairs, column number and key; a tag is one such pair for the cell as
    // it starts out. In order mode "a;2;3" asks for "1a", "22", "33", and the cells of this first
    // row carry its row number: "21", "31". In class mode, a key of zero or below, the answer
    // repeats the first column's key and the tag carries the number without its sign: "1;-2" asks
    // for "11", "21" and the second cell starts as "22". A column the table lacks keeps just its
    // number, "3".
    const Case cases[] = {
        {"a;2;3", 3, "1a2233", "1a", "21", "31"},      {"a; 2;3", 3, "1a2233", "1a", "21", "31"}, // a blank after ";"
        {" a ;02; 3 ", 3, "1a2233", "1a", "21", "31"}, // blanks and a leading zero
        {"1;-2;-2", 3, "112131", "11", "22", "32"},    {"1;-2", 2, "1121", "11", "22", "3"},
        {"1;0", 2, "1121", "11", "20", "3"}, // zero is class mode, never "-0"
        {"x;3", 2, "1x23", "1x", "21", "3"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.correct);
        const QString proportion =
            c.columns == 3 ? QStringLiteral("PROPORTION=1;1;1") : QStringLiteral("PROPORTION=1;1");
        const QString row = c.columns == 3 ? QStringLiteral("A;B;C") : QStringLiteral("A;B");
        ASSERT_TRUE(read({"[TABLE 1]", proportion, row, QStringLiteral("CORRECT=") + QString::fromUtf8(c.correct)}));
        ASSERT_EQ(sheet.AnswerRowCount(), 1);
        EXPECT_EQ(sheet.RowAnswer[0], QString::fromUtf8(c.answer));
        EXPECT_EQ(sheet.Cells[0][0].Tag, QString::fromUtf8(c.tag1));
        EXPECT_EQ(sheet.Cells[0][1].Tag, QString::fromUtf8(c.tag2));
        EXPECT_EQ(sheet.Cells[0][2].Tag, QString::fromUtf8(c.tag3));
    }
}

TEST_F(TableFile, CaptionRowsAreMeasuredAndKeptAsWritten)
{
    // Cells keep their blanks, and "correct=" in small letters counts as a key line. "CORRECT
    // =2;2" is not taken for a caption row either, or RowCount would be 3. The height of 600 comes
    // from the one cell with a bar and holds for the whole sheet.
    ASSERT_TRUE(read({"[DEFAULT]", "RECTANGLE=0,0,6000,3000", "[TABLE 1]", "PROPORTION=1;1", " Киев ;Новгород|Псков",
                      "CORRECT=1;-1", "Тверь;Рязань", "correct=1;-1", "CORRECT =2;2", "CAPTEXT= Города, и земли ,"}));
    EXPECT_EQ(sheet.RowCount, 2);
    EXPECT_EQ(sheet.Cells[0][0].Caption, QStringLiteral(" Киев "));
    EXPECT_EQ(sheet.Cells[0][1].Caption, QStringLiteral("Новгород|Псков"));
    EXPECT_FLOAT_EQ(sheet.RowHeight, 600); // the tallest cell
    EXPECT_EQ(sheet.AnswerRowCount(), 2);  // "CORRECT =" is no CORRECT line
    EXPECT_EQ(entry.CaptionStyle.Text, QStringLiteral(" Города, и земли ,"));
}

TEST_F(TableFile, ErrorsOfTheSectionAreShownAndReadingStops)
{
    struct Case {
        QStringList lines;
        const char *message;
    };
    // Rows a0 to a16 make seventeen, the most that load; the first case below adds a17 as the
    // eighteenth.
    QStringList seventeen = {"[TABLE 1]", "PROPORTION=1;1"};
    for (int i = 0; i < 17; ++i)
        seventeen << QStringLiteral("a%1;b").arg(i);
    // One general message covers several faults: a row before PROPORTION, a cell too many, a share
    // that is no number, fewer keys than columns, a rectangle part that is no number and an empty
    // size. A missing header and too many rows have messages of their own.
    const Case cases[] = {
        {seventeen + QStringList{"a17;b"}, "Слишком много строк в таблице"},
        {{"[TABLE 2]", "PROPORTION=1;1"}, "Ошибка при чтении описания таблицы. Не найдена строка [TABLE 1]"},
        {{"[TABLE 1]", "a;b", "PROPORTION=1;1"}, "Ошибки в структуре файла."},
        {{"[TABLE 1]", "PROPORTION=1;1", "a;b;c"}, "Ошибки в структуре файла."},
        {{"[TABLE 1]", "PROPORTION=1;x"}, "Ошибки в структуре файла."},
        {{"[TABLE 1]", "PROPORTION=1;1", "a;b", "CORRECT=1"}, "Ошибки в структуре файла."},
        {{"[TABLE 1]", "PROPORTION=1;1;1", "a;b;c", "CORRECT=1;2"}, "Ошибки в структуре файла."},
        {{"[TABLE 1]", "HIDEBOX=1,2,x,4"}, "Ошибки в структуре файла."},
        {{"[TABLE 1]", "CAPFONTSIZE="}, "Ошибки в структуре файла."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        // Cleared for each case, so the comparison below proves that a failed read shows exactly
        // one box.
        env.answers.clear();
        EXPECT_FALSE(read(c.lines));
        EXPECT_EQ(boxes(), QStringList{QString::fromUtf8(c.message)});
    }
    env.answers.clear();
    // The list is unchanged here, since the first case added its extra row to a copy.
    EXPECT_TRUE(read(seventeen)) << "17 rows load";
    EXPECT_EQ(sheet.RowCount, 17);
    EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(TableFile, TheHeaderIsFoundInAnyCaseAndWithBlanks)
{
    ASSERT_TRUE(read({"[table 1]", "PROPORTION=1;1", "x;y", "  [Table 7]  ", "PROPORTION=1;1;1", "a;b;c"},
                     QStringLiteral("[TABLE 7]")));
    EXPECT_EQ(sheet.ColCount, 3);
    EXPECT_EQ(sheet.Cells[0][2].Caption, QStringLiteral("c"));
    // Without brackets the name finds a line without them; the section ends at "[TABLE".
    ASSERT_TRUE(read({"NAKED", "PROPORTION=1;1", "x;y", "[TABLEAU]", "u;v"}, QStringLiteral("NAKED")));
    EXPECT_EQ(sheet.RowCount, 1);
}

TEST_F(TableFile, CaptionAndFontKeys)
{
    ASSERT_TRUE(
        read({"[DEFAULT]", "CAPTION=600 , 300,8400,500, Города ,  и земли,край ", "HIDEBOX=100,200,300,400",
              "TEXTPLACE=1,2,3,4, place text ", "FLOATPICTURE=10,20, Fl.pic ,9", "TEXTPICTURE=p.pic", "ANSWFONTSIZE=30",
              "[TABLE 1]", "CAPFONTBOLD=true", "TEXTFONTITALIC=TRUE ", "TEXTCOLOR=#ff0000"}));
    // What follows the four numbers is the text: its pieces are trimmed and joined again with a
    // comma and one blank. CAPTEXT, by contrast, keeps its text as written.
    EXPECT_EQ(entry.CaptionStyle.Text, QStringLiteral("Города, и земли, край"));
    EXPECT_FLOAT_EQ(entry.CaptionStyle.Place.Left, 600);
    EXPECT_FLOAT_EQ(entry.HideBoxRect.Height, 400);
    EXPECT_EQ(entry.TextStyle.Text, QStringLiteral("place text"));
    EXPECT_EQ(entry.FloatPicture, QStringLiteral("Fl.pic"));
    EXPECT_FLOAT_EQ(entry.FloatRect.Top, 20);
    EXPECT_EQ(entry.TextStyle.Picture, QStringLiteral("p.pic"));
    EXPECT_TRUE(entry.CaptionStyle.Bold);
    EXPECT_TRUE(entry.TextStyle.Italic);
    // Red moves to the low byte: the file writes red, green, blue, the stored number has blue on
    // top.
    EXPECT_EQ(entry.TextStyle.ForeColor, 0x0000FF);
}

// The point size a caption is shown with.
class FontProbe : public StyledControl {
public:
    void setLeft(double) override {}
    void setTop(double) override {}
    void setWidth(double) override {}
    void setHeight(double) override {}
    void setFontBold(bool) override {}
    void setFontItalic(bool) override {}
    void setFontName(const QString &) override {}
    // The one setter that keeps its value; the others are empty because the test looks at the size
    // alone.
    void setFontSize(double points) override { size = points; }
    double fontSize() const override { return size; }
    void setForeColor(int32_t) override {}
    double size = 0;
};

TEST_F(TableFile, FontSizesShowAtFourFifthsOfTheNumberTimesTheScale)
{
    struct Case {
        QStringList lines;
        double scale1, scale2;
    };
    // A size of 10 gives 10 × 0.8 = 8 points, and 16 at scale 2. For the bare key, 12.8 equals 8 ×
    // 0.8 × 2, yet at scale 1 the test expects 7 and not 6.4. With no size key at all it is 7 at
    // both scales.
    const Case cases[] = {
        {{"[TABLE 1]", "CAPFONTSIZE=10"}, 8, 16},
        {{"[DEFAULT]", "CAPFONTSIZE", "[TABLE 1]"}, 7, 12.8},
        {{"[DEFAULT]", "[TABLE 1]"}, 7, 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lines.join(u' ').toStdString());
        tableFile() = TableFileState(); // each case starts before any defaults were read
        for (int s : {1, 2}) {
            shell::writableState().ScaleFactor = static_cast<int16_t>(s);
            ASSERT_TRUE(read(c.lines));
            FontProbe probe;
            ApplyTextStyle(probe, entry.CaptionStyle);
            EXPECT_NEAR(probe.size, s == 1 ? c.scale1 : c.scale2, 1e-4) << "scale " << s;
        }
    }
}

TEST_F(TableFile, DefaultsApplyToEverySectionAndABrokenDefaultLineIsOnlyTraced)
{
    // The HIDEBOX before [DEFAULT] is passed over. In "5,x" the 5 is stored before the x fails, so
    // Left becomes 5 while Top stays 200 from the earlier line, and the RECTANGLE after it is
    // never reached.
    ASSERT_TRUE(read({"; a course's tables", "HIDEBOX=1,1,1,1", "[DEFAULT]", "HIDEBOX=100,200,300,400",
                      "CAPTEXT=not here", "HIDEBOX=5,x", "RECTANGLE=9,9,9,9", "[TABLE 1]", "PROPORTION=1;1"}));
    EXPECT_FLOAT_EQ(entry.HideBoxRect.Left, 5) << "the keys before the broken line stay";
    EXPECT_FLOAT_EQ(entry.HideBoxRect.Top, 200);
    EXPECT_FLOAT_EQ(entry.LayoutRect.Left, 0) << "reading stopped at the broken line";
    EXPECT_TRUE(entry.CaptionStyle.Text.isEmpty());
    EXPECT_TRUE(boxes().isEmpty());
    ASSERT_EQ(traces.size(), 1);
    EXPECT_TRUE(traces.at(0).contains(QStringLiteral("HIDEBOX=5,x")));

    // A section never changes the defaults; a file without a default section gives none.
    const TableEntry kept = tableFile().DefaultTableEntry;
    // This [DEFAULT] stands after the table sections and its 8 does not reach the defaults: Left
    // is still the 5 of the first read, neither 7 nor 8.
    ASSERT_TRUE(read({"[TABLE 1]", "HIDEBOX=7,7,7,7", "[TABLE 2]", "[DEFAULT]", "HIDEBOX=8,8,8,8"}));
    EXPECT_FLOAT_EQ(entry.HideBoxRect.Left, 7);
    EXPECT_FLOAT_EQ(tableFile().DefaultTableEntry.HideBoxRect.Left, kept.HideBoxRect.Left);
}

TEST_F(TableFile, AMissingFileIsReportedByEachReader)
{
    // Each reader shows its own message, and the list below expects them in the order of the two
    // calls.
    EXPECT_FALSE(ReadTableDefaults(env.root() + QStringLiteral("/nothing.ini")));
    TableEntry e;
    e.Name = QStringLiteral("[TABLE 1]");
    EXPECT_FALSE(ReadTableSection(env.root() + QStringLiteral("/nothing.ini"), e, sheet, fakeMeasure));
    EXPECT_EQ(boxes(), (QStringList{"Couldn't open Table's file.", "Не могу открыть файл таблицы."}));
}

} // namespace
