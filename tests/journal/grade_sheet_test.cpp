/*
 * Checks the grade sheet in three steps: the text built for a list of pupils, the box that shows
 * it or asks for a selection, and the printed PDF. Each test first writes pupil values through the
 * shell's user files, then calls GradeSheetText or ShowGradeSheet with the pupils' ids. Results
 * are read back from the returned string, the recorded boxes or the text of the PDF pages. Stored
 * grades are shifted by birth month and paragraph number, so the month given to addPupil decides
 * which grades the expected text holds.
 */
#include "journal/grade_sheet.h"
#include "platform/print/printer.h"
#include "platform/runtime/messages.h"
#include "shell/scramble.h"
#include "script/progress_digits.h"
#include "shell/writable_state.h"
#include "tests/journal/journal_helpers.h"

#include <QDir>
#include <QRegularExpression>

using namespace journal;

namespace {

class GradeSheetTest : public journaltest::JournalTest {
protected:
    // Holds the boxes in the order they were shown, so a test can check both their texts and that
    // none appeared.
    plat::ScriptedAnswers &boxes = env.answers;
};

// Stored digits carry the pupil's offset (birth month + paragraph) mod 4: with UM "05"
// paragraph 3 stores its 4 as "4", paragraph 4's "1" is no mark, paragraph 12 stores 5
// as "6".
TEST_F(GradeSheetTest, HeadingMarksLineAndEmptyLinePerPupil)
{
    addPupil(QStringLiteral("a"), QStringLiteral("Иванов Иван"), QStringLiteral("2"), QStringLiteral("05"));
    ASSERT_TRUE(shell::WriteUserValue(QStringLiteral("a"), QStringLiteral("LW"), QStringLiteral("03.12.2026")));
    ASSERT_TRUE(shell::WriteUserValue(QStringLiteral("a"), QStringLiteral("03"), QStringLiteral("4000")));
    ASSERT_TRUE(shell::WriteUserValue(QStringLiteral("a"), QStringLiteral("04"), QStringLiteral("1000")));
    ASSERT_TRUE(shell::WriteUserValue(QStringLiteral("a"), QStringLiteral("12"), QStringLiteral("6000")));
    // A first character that is no digit counts as no mark: paragraph 13 is missing from the
    // expected line.
    ASSERT_TRUE(shell::WriteUserValue(QStringLiteral("a"), QStringLiteral("13"), QStringLiteral("x000")));
    // The defaults apply here: level "1" gives "1-й уровень" in the heading, and no paragraph is
    // written.
    addPupil(QStringLiteral("b"), QStringLiteral("Петров Пётр"));
    ASSERT_TRUE(shell::WriteUserValue(QStringLiteral("b"), QStringLiteral("LW"), QStringLiteral("01.12.2026")));

    const QString a = QStringLiteral("Иванов Иван, 2-й уровень. Последний сеанс: 03.12.2026\r"
                                     "§3  4       §12  5       \r\r");
    // Without marks the marks line stays as an empty one, hence three \r: the ends of the heading,
    // the marks line and the separating blank line.
    const QString b = QStringLiteral("Петров Пётр, 1-й уровень. Последний сеанс: 01.12.2026\r\r\r");
    EXPECT_EQ(GradeSheetText({QStringLiteral("a")}), a);
    // The sheet follows the order of the ids passed in, not that of ids or names.
    EXPECT_EQ(GradeSheetText({QStringLiteral("b"), QStringLiteral("a")}), b + a);
}

TEST_F(GradeSheetTest, ViewShowsTheSheetOrAsksForASelection)
{
    addPupil(QStringLiteral("b"), QStringLiteral("Петров Пётр"));
    ShowGradeSheet(true, {});
    ShowGradeSheet(true, {QStringLiteral("b")});
    // An empty selection ends in the same request when printing, before any print folder has been
    // set up in this test.
    ShowGradeSheet(false, {});
    ASSERT_EQ(boxes.records().size(), 3u);
    EXPECT_EQ(boxes.records()[0].request.text, QStringLiteral("Сначала надо выделить одного или нескольких учеников."));
    EXPECT_EQ(boxes.records()[1].request.text, GradeSheetText({QStringLiteral("b")}));
    EXPECT_EQ(boxes.records()[1].request.icon(), 0);
    EXPECT_EQ(boxes.records()[2].request.text, QStringLiteral("Сначала надо выделить одного или нескольких учеников."));
}

// Every paragraph marked: the marks line is far wider than the page and wraps at blanks
// only (no "§<n>" or grade is cut); eight pupils fill more than a page, and page 2
// carries the header "Табель" with its number.
TEST_F(GradeSheetTest, PrintWrapsAtBlanksUnderTheHeaderOnEveryPage)
{
    plat::setPrintFolder(env.folder(QStringLiteral("print")));
    plat::setPrintToPdfOnly(true);
    shell::writableState().CourseTitle = QStringLiteral("Кронавия. Тарвион");
    shell::writableState().FontTimes = QStringLiteral("Liberation Serif");
    shell::writableState().ProgramFolder = env.folder(QStringLiteral("program"));
    QStringList ids;
    for (int i = 0; i < 8; ++i) {
        const QString id = QStringLiteral("p%1").arg(i);
        addPupil(id, QStringLiteral("Ученик %1").arg(i), QStringLiteral("1"), QStringLiteral("04"));
        // Stored 5 less the offset: paragraph 3 prints 5 - 3 = 2, paragraph 4 prints 5 - 0 = 5.
        for (int n = 1; n <= 99; ++n) // UM "04": offset n mod 4, every grade 2 to 5
            ASSERT_TRUE(shell::WriteUserValue(id, script::ParagraphKey(n), QStringLiteral("5")));
        ids << id;
    }
    ShowGradeSheet(false, ids);
    EXPECT_TRUE(boxes.records().empty());
    // Printing must leave the process in the program folder, as relative paths depend on the
    // current one.
    EXPECT_EQ(QDir::currentPath(), QDir(shell::state().ProgramFolder).absolutePath());
    const QStringList pages = testenv::pdfPages(plat::lastPrintFile());
    ASSERT_GE(pages.size(), 2);
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Табель"))) << pages[1].toStdString();
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Стр. 2"))) << pages[1].toStdString();
    int marksLines = 0;
    for (const QString &line : pages[0].split(u'\n')) {
        const QString t = line.trimmed();
        // Only marks lines hold "§"; pupil headings and the page header are passed over, since
        // their words would not match the pattern.
        if (t.contains(u'§')) {
            ++marksLines;
            for (const QString &token : t.split(u' ', Qt::SkipEmptyParts))
                EXPECT_TRUE(QRegularExpression(QStringLiteral("^(§\\d\\d?|[2-5])$")).match(token).hasMatch())
                    << t.toStdString();
        }
    }
    EXPECT_GT(marksLines, 2); // at least one pupil's marks took several printed lines
    // The base's TearDown does not reset these two print settings, so the test puts them back
    // itself.
    plat::setPrintToPdfOnly(false);
    plat::setPrintFolder(QString());
}

} // namespace
