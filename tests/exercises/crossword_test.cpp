// The crossword: the crossword file's reader, the grid's input and focus rules through
// the real window with real keys, the check and its counters, the geometry at scale 2,
// and the crosswords that are refused before a cell is placed (child processes).

#include "exercises/crossword_file.h"
#include "exercises/crossword_grid.h"
#include "exercises/crosswrd.h"
#include "exercises/paragraph_test_file.h"
#include "exercises/test_state.h"
#include "exercises/writable_state.h"
#include "services/journal_services.h"
#include "platform/forms/vb.h"
#include "shell/writable_state.h"
#include "tests/exercises/exercise_helpers.h"
#include "tests/stage/screen_helpers.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <cstdio>

using namespace exercises;

namespace {

using plat::FxProp;

// Word lines are column;row;word;clue. OFFSX=2 moves both words: ДОМ fills columns 3 to 5 of row 2
// and МИР rows 2 to 4 of column 5. They cross on М, which is held by two cells, 2 and 3, so the
// six letters are cells 0 to 5.
const QStringList kHouseAndPeace = {"[DEFAULT]",
                                    "TEXTFONTSIZE=10",
                                    "RECTHORIZ=3600,900,5400,2000",
                                    "RECTVERT=3600,3300,5400,2000",
                                    "[CROSSWRD1]",
                                    "OFFSX=2",
                                    "[HORIZ]",
                                    "1;2;ДОМ;жильё",
                                    "[VERT]",
                                    "3;2;МИР;покой"};

// Gives each test a fresh screen, a recording journal and a registry with one crossword, so index
// 1 means "[CROSSWRD1]". The helpers test at three levels: read() stops at the parsed section,
// gridOf() builds the cells without a window, and open() goes through the real window.
class Crossword : public stagetest::ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        // Before "::" the name is looked up as a namespace, so the member called journal does not
        // get in the way; the argument is that member.
        journal::setServices(&journal);
        shell::writableState().EditionNumber = 20;
        testState() = TestState();
        testState().CrosswordRegistry = {{QStringLiteral("[CROSSWRD1]")}};
    }
    void TearDown() override
    {
        // The window goes first, so that it never outlives the journal services or the screen it
        // stands on.
        if (CrossWrdForm *f = CrossWrdIfOpen())
            plat::Form::Unload(f);
        journal::setServices(nullptr);
        ScreenTest::TearDown();
    }
    QString write(const QStringList &lines)
    {
        return env.writeText(QStringLiteral("course/ini/cross.ini"),
                             lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    }
    // The defaults must be read before the section, because the section's entry starts from them
    // and its own keys only override single values.
    CrosswordSection read(const QStringList &lines, const QString &name = QStringLiteral("[CROSSWRD1]"))
    {
        const QString path = write(lines);
        ReadCrosswordDefaults(path);
        return ReadCrosswordSection(path, name);
    }
    // The grid the window would build from the section.
    static CrosswordGrid gridOf(const CrosswordSection &s)
    {
        CrosswordGrid g;
        // Cells are numbered in the order the words are placed, so the steps must be walked in
        // file order. Steps of other kinds carry no letters and are passed over.
        for (const CrosswordStep &step : s.Steps)
            if (step.kind == CrosswordStep::Word)
                g.placeWord(step.Text, step.Direction, step.Column, step.Row, step.Clue);
        return g;
    }
    // Only writes the file and opens the window; the window does its own reading, through the
    // registry entry with the 1-based index 1.
    CrossWrdForm &open(const QStringList &lines)
    {
        write(lines);
        return OpenCrossword(1);
    }
    // Keys with their text into whatever the window gave the focus, as the keyboard does.
    static void type(CrossWrdForm &f, const QString &text)
    {
        for (const QChar c : text) {
            // Looked up again for each letter, because a typed letter usually moves the current
            // cell on.
            QWidget *target = f.W[f.CurrentCell]->editor();
            // The key code is 0, so the window can only go by the text of the event. This allows
            // Russian letters whatever the keyboard layout.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(target, &press);
            QApplication::sendEvent(target, &release);
        }
    }
    static QLineEdit *lineOf(const CrossWrdForm &f, int i) { return static_cast<QLineEdit *>(f.W[i]->editor()); }
    static QStringList texts(const CrossWrdForm &f)
    {
        QStringList t;
        // The window holds more boxes than the crossword uses, so the loop ends at the grid's cell
        // count.
        for (int i = 0; i < f.Grid.cellCount(); ++i)
            t << f.W[i]->Text();
        return t;
    }
    RecordingJournal journal;
};

// ---- the reader ----------------------------------------------------------------------

TEST_F(Crossword, ReaderPlacesWordsByOffsetAndDirectionWithTwinsNumbersAndClues)
{
    const CrosswordSection s = read(kHouseAndPeace);
    ASSERT_EQ(s.Result, -1) << s.Fault.toStdString();
    const CrosswordGrid g = gridOf(s);
    std::vector<std::pair<int, int>> squares; // column, row of every cell
    // Turns positions back into squares by dividing by the step, which makes the expectation
    // independent of pixel sizes.
    for (const CrosswordCell &c : g.cells())
        squares.push_back(
            {static_cast<int>(c.Left / g.geometry().stepX()), static_cast<int>(c.Top / g.geometry().stepY())});
    // Square 5,2 appears twice, once as the last letter of ДОМ and once as the first of МИР.
    const std::vector<std::pair<int, int>> expected = {{3, 2}, {4, 2}, {5, 2}, {5, 2}, {5, 3}, {5, 4}};
    EXPECT_EQ(squares, expected);
    EXPECT_EQ(g.twinsOf(2), std::vector<int>{3});
    EXPECT_TRUE(g.twinsOf(0).empty());
    ASSERT_EQ(g.numbers().size(), 2u);
    // Direction 1 is horizontal and 0 vertical.
    EXPECT_EQ(g.numbers()[0].Direction, 1);
    EXPECT_EQ(g.numbers()[1].Direction, 0);
    // Word numbers run on across both directions, so the only vertical clue is number 2, not 1.
    EXPECT_EQ(g.clues(1), QStringLiteral(" 1.жильё"));
    EXPECT_EQ(g.clues(0), QStringLiteral(" 2.покой"));
}

TEST_F(Crossword, OffsetsAndHeadingsFollowTheirExactSpelling)
{
    struct Case {
        const char *name;
        QStringList lines;
        int column, direction;
    };
    // The word stands at column 3 throughout, so 5 means that an offset of 2 was applied and 3
    // that none was. OFFSX counts only inside the section itself: neither the one in the defaults
    // nor the 9 after "[CROSS" moves the word.
    const Case cases[] = {
        {"OFFSX=2", {"[CROSSWRD1]", "OFFSX=2", "[HORIZ]", "3;2;ДОМ;д"}, 5, 1},
        {"a blank before = is another key", {"[CROSSWRD1]", "OFFSX =2", "[HORIZ]", "3;2;ДОМ;д"}, 3, 1},
        {"blanks around the value", {"[CROSSWRD1]", "offsx= 2 ", "[HORIZ]", "3;2;ДОМ;д"}, 5, 1},
        {"a word before any heading is vertical", {"[CROSSWRD1]", "3;2;ДОМ;д"}, 3, 0},
        {"[VERT] again", {"[CROSSWRD1]", "[HORIZ]", "[VERT]", "3;2;ДОМ;д"}, 3, 0},
        {"OFFSX in the defaults", {"[DEFAULT]", "OFFSX=4", "[CROSSWRD1]", "3;2;ДОМ;д"}, 3, 0},
        {"the section ends at [CROSS", {"[CROSSWRD1]", "3;2;ДОМ;д", "[CROSS", "OFFSX=9"}, 3, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The defaults are global and survive a read, so each case starts from blank ones.
        crosswordFile() = CrosswordFileState();
        const CrosswordSection s = read(c.lines);
        ASSERT_EQ(s.Result, -1) << s.Fault.toStdString();
        ASSERT_EQ(s.Steps.back().kind, CrosswordStep::Word);
        EXPECT_EQ(s.Steps.back().Column, c.column);
        EXPECT_EQ(s.Steps.back().Direction, c.direction);
    }
}

TEST_F(Crossword, DefaultsComeOnlyFromADefaultSectionBeforeTheFirstCrossword)
{
    // Here "[DEFAULT]" comes after the first crossword, so its RECTVERT must not reach the
    // defaults and Left stays 0.
    read({"[CROSSWRD1]", "1;1;ДОМ;д", "[DEFAULT]", "RECTVERT=10,20,30,40"});
    EXPECT_EQ(crosswordFile().DefaultCrosswordEntry.VertRect.Left, 0);
    EXPECT_TRUE(crosswordFile().DefaultCrosswordEntry.Layout.FormPicture.isEmpty());

    // A TAB before "=" makes another key; the defaults keep what they had.
    const CrosswordSection s =
        read({"[DEFAULT]", "RECTVERT=10,20,30,40", "RECTHORIZ\t=1,2,3,4", "[CROSSWRD1]", "RECTHORIZ=5", "1;1;ДОМ;д"});
    EXPECT_EQ(crosswordFile().DefaultCrosswordEntry.VertRect.Top, 20); // design twips at scale 1
    EXPECT_EQ(crosswordFile().DefaultCrosswordEntry.HorizRect.Left, 0);
    // The section's own RECTHORIZ sets Left to 5, while VertRect, which it does not name, keeps
    // the width 30 from the defaults.
    EXPECT_EQ(s.Entry.HorizRect.Left, 5);
    EXPECT_EQ(s.Entry.VertRect.Width, 30);
}

TEST_F(Crossword, SectionsThatCannotBeBuiltAreRefusedWhole)
{
    // The lists come in pairs on either side of a limit: 19 words load and 20 do not, 130 letters
    // load and 131 do not.
    QStringList twenty = {"[CROSSWRD1]"}, letters131 = {"[CROSSWRD1]"}, nineteen = {"[CROSSWRD1]"},
                letters130 = {"[CROSSWRD1]"};
    for (int i = 0; i < 20; ++i)
        twenty << QStringLiteral("%1;1;А;к").arg(i);
    for (int i = 0; i < 19; ++i)
        nineteen << QStringLiteral("%1;1;А;к").arg(i);
    // Thirteen words of ten letters make 130. With no heading they are vertical and all lie in
    // column 1, rows 0 to 21, so the limit counts letters, not squares. Words that overlap with
    // different letters still load.
    for (int i = 0; i < 13; ++i) {
        letters131 << QStringLiteral("1;%1;АБВГДЕЖЗИК;к").arg(i);
        letters130 << QStringLiteral("1;%1;АБВГДЕЖЗИК;к").arg(i);
    }
    // The 131st letter comes as a fourteenth word, well under the word limit, so only the letter
    // count can refuse the section.
    letters131 << "1;14;Я;к";
    QStringList headings100 = {"[CROSSWRD1]", "1;1;ДОМ;д"}, headings101;
    // The headings follow a word that is sound by itself, so a refusal can only come from their
    // number.
    for (int i = 0; i < 100; ++i)
        headings100 << (i % 2 ? "[VERT]" : "[HORIZ]");
    headings101 = headings100;
    headings101 << "[VERT]";
    struct Case {
        const char *name;
        QStringList lines;
        bool sound;
    };
    // The edge cases go by the last letter: ДОМА from column 29 ends on 32 and loads, from column
    // 30 it would end on 33. Downwards, row 21 ends on 24 and row 22 on 25. The offset case gives
    // 1 - 2 = -1.
    const Case cases[] = {
        {"19 words", nineteen, true},
        {"130 letters", letters130, true},
        {"20 words", twenty, false},
        {"131 letters", letters131, false},
        {"no word", {"[CROSSWRD1]", "[HORIZ]"}, false},
        {"three fields", {"[CROSSWRD1]", "1;1;ДОМ"}, false},
        {"a column that is no whole number", {"[CROSSWRD1]", "1.5;1;ДОМ;д"}, false},
        {"a row that is no number", {"[CROSSWRD1]", "1;x;ДОМ;д"}, false},
        {"an empty word", {"[CROSSWRD1]", "1;1;;д"}, false},
        {"an offset that is no number", {"[CROSSWRD1]", "OFFSY=a", "1;1;ДОМ;д"}, false},
        {"a length that is no number", {"[CROSSWRD1]", "RECTVERT=1,x", "1;1;ДОМ;д"}, false},
        {"a missing section", {"[CROSSWRD2]", "1;1;ДОМ;д"}, false},
        // The window is the 640 x 480 picture: columns 0-32, rows 0-24 of 19-pixel steps.
        {"a word ending on the last column", {"[CROSSWRD1]", "[HORIZ]", "29;0;ДОМА;д"}, true},
        {"a word past the right edge", {"[CROSSWRD1]", "[HORIZ]", "30;0;ДОМА;д"}, false},
        {"a word ending on the last row", {"[CROSSWRD1]", "[VERT]", "0;21;ДОМА;д"}, true},
        {"a word below the bottom", {"[CROSSWRD1]", "[VERT]", "0;22;ДОМА;д"}, false},
        {"a word left of the window by its offset", {"[CROSSWRD1]", "OFFSX=-2", "1;1;ДОМ;д"}, false},
        {"a word above the window", {"[CROSSWRD1]", "1;-1;ДОМ;д"}, false},
        {"a hundred headings", headings100, true},
        {"a hundred and one headings", headings101, false},
        {"a hyphen, blank, digit or Latin letter loads", {"[CROSSWRD1]", "1;1;ДО-М 1A;д"}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const CrosswordSection s = read(c.lines);
        // Result is -1 for a section that can be built and 0 for a refused one.
        EXPECT_EQ(s.Result, c.sound ? -1 : 0) << s.Fault.toStdString();
        if (!c.sound) {
            // A refused section hands over no steps, not even those read before the fault, so a
            // caller cannot build half a crossword.
            EXPECT_TRUE(s.Steps.empty());
        }
    }
    EXPECT_TRUE(env.answers.records().empty()); // the readers say nothing; the window does

    // A file that cannot be opened is the exception to the silence above: here the reader shows
    // the message itself.
    EXPECT_EQ(ReadCrosswordSection(env.root() + QStringLiteral("/none.ini"), QStringLiteral("[CROSSWRD1]")).Result, 0);
    ASSERT_EQ(env.answers.records().size(), 1u);
    EXPECT_EQ(env.answers.records()[0].request.text, QStringLiteral("Couldn't open CrossWord's file."));
    EXPECT_EQ(env.answers.records()[0].request.icon(), plat::vbCritical);
}

TEST_F(Crossword, TheDemoCourseAsksACrosswordOfFourWordsWithTwoCrossingsInParagraphOne)
{
    // Reads the course from the source tree instead of the test folder, so this test fails when
    // the demo files and the readers no longer fit together.
    shell::writableState().ProgramFolder = QStringLiteral(KRONAV_SOURCE_DIR "/demo/course");
    ASSERT_TRUE(ReadParagraphTest(shell::state().ProgramFolder + QStringLiteral("/ini/check1.ini"), 1));
    const TestState &t = testState();
    ASSERT_GE(t.TestFragments(), 2);
    const TestFragment &last =
        t.Fragments[static_cast<size_t>(t.TestFragments() - 2)]; // the one before the closing "?"
    ASSERT_EQ(last.AskType, 2);
    // The index is 1-based, so the crossword registered last has an index equal to the registry's
    // size.
    ASSERT_EQ(last.CrosswordIndex, static_cast<int16_t>(t.CrosswordRegistry.size()));

    const QString path = shell::state().ProgramFolder + QStringLiteral("/ini/cross.ini");
    ReadCrosswordDefaults(path);
    const CrosswordSection s = ReadCrosswordSection(path, t.CrosswordRegistry.back().Name);
    ASSERT_EQ(s.Result, -1) << s.Fault.toStdString();
    EXPECT_EQ(s.Words, 4);
    EXPECT_FALSE(s.Entry.Layout.FormPicture.isEmpty());
    const CrosswordGrid g = gridOf(s);
    int twins = 0;
    for (int i = 0; i < g.cellCount(); ++i)
        for (int j : g.twinsOf(i)) {
            // Each pair is met twice, once from either cell; counting only j > i makes two
            // crossings count as 2, not 4.
            twins += j > i;
            EXPECT_EQ(g.cells()[static_cast<size_t>(i)].Tag, g.cells()[static_cast<size_t>(j)].Tag);
        }
    EXPECT_EQ(twins, 2);
    EXPECT_TRUE(env.answers.records().empty());
}

// ---- the window ----------------------------------------------------------------------

TEST_F(Crossword, TextSizesFollowTheFileAndTheScale)
{
    for (int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        setUpScreen(scale);
        // The journal and the registry are set again after setUpScreen, so the window finds both
        // whatever the new screen leaves of them.
        journal::setServices(&journal);
        testState().CrosswordRegistry = {{QStringLiteral("[CROSSWRD1]")}};
        CrossWrdForm &f = open(kHouseAndPeace);
        EXPECT_DOUBLE_EQ(f.quest[1]->FontSize(), 10.0 * scale);
        EXPECT_DOUBLE_EQ(f.define[0]->FontSize(), 10.0 * scale);
        plat::Form::Unload(&f);
    }
    // Clears the size 10 left in the shared defaults by the loop. The result is 7 although the
    // screen is still at scale 2, so the least size is not multiplied by the scale.
    crosswordFile() = CrosswordFileState();
    CrossWrdForm &f = open({"[CROSSWRD1]", "[VERT]", "1;1;ДОМ;д"});
    EXPECT_DOUBLE_EQ(f.quest[0]->FontSize(), 7.0); // never named: the styling's least size
}

TEST_F(Crossword, TheWindowShowsHeadingsCluesAndNumbers)
{
    CrossWrdForm &f = open(kHouseAndPeace);
    ASSERT_TRUE(f.isVisible());
    // The headings and clue lists are indexed by direction: 1 for horizontal, 0 for vertical.
    EXPECT_EQ(f.define[1]->Caption(), QStringLiteral("По горизонтали:"));
    EXPECT_EQ(f.define[0]->Caption(), QStringLiteral("По вертикали:"));
    EXPECT_EQ(f.quest[1]->Caption(), QStringLiteral(" 1.жильё"));
    EXPECT_EQ(f.quest[0]->Caption(), QStringLiteral(" 2.покой"));
    // The clue list starts under its heading, 4 pixels below it.
    EXPECT_DOUBLE_EQ(f.quest[1]->Top(), 900 + f.define[1]->Height() + 60);
    EXPECT_DOUBLE_EQ(f.quest[1]->Left(), 3600);
    EXPECT_DOUBLE_EQ(f.define[0]->Top(), 3300);
    // The number labels count from 1, one for each word, so with two words L[3] stays hidden. The
    // cells count from 0, which makes W[6] the first unused box.
    EXPECT_EQ(f.L[1]->Caption(), QStringLiteral("1"));
    EXPECT_TRUE(f.L[2]->isVisible());
    EXPECT_FALSE(f.L[3]->isVisible());
    EXPECT_FALSE(f.W[6]->isVisible());
    EXPECT_FALSE(f.cap->isVisible());
    EXPECT_EQ(f.CurrentCell, 0);
}

TEST_F(Crossword, TypedLettersAreCapitalisedSharedOnCrossingsAndRefusedWhenNotRussian)
{
    CrossWrdForm &f = open(kHouseAndPeace);
    type(f, QStringLiteral("д"));
    EXPECT_EQ(f.W[0]->Text(), QStringLiteral("Д"));
    EXPECT_EQ(f.CurrentCell, 1);
    // Ё is written as Е, so a pupil may type either.
    type(f, QStringLiteral("ё"));
    EXPECT_EQ(f.W[1]->Text(), QStringLiteral("Е"));
    EXPECT_EQ(f.CurrentCell, 2);
    type(f, QStringLiteral("м"));
    EXPECT_EQ(texts(f), QStringList({"Д", "Е", "М", "М", "", ""})); // the crossing shows it twice
    EXPECT_TRUE(env.answers.records().empty());

    // A Latin letter on the crossing: the message, and both cells of the square empty.
    f.W[3]->SetFocus();
    // type() goes by CurrentCell, so the handler is called directly too and the test does not hang
    // on a focus event arriving.
    f.W_GotFocus(3);
    type(f, QStringLiteral("a"));
    ASSERT_EQ(env.answers.records().size(), 1u);
    EXPECT_EQ(env.answers.records()[0].request.text,
              QStringLiteral("При разгадывании кроссворда можно использовать только русские буквы!"));
    EXPECT_EQ(env.answers.records()[0].request.icon(), plat::vbExclamation);
    // Cell 2 loses its М along with cell 3, since both show the same square; Д and О stay.
    EXPECT_EQ(texts(f), QStringList({"Д", "Е", "", "", "", ""}));
    EXPECT_EQ(f.CurrentCell, 3);
}

TEST_F(Crossword, TheFocusRunsAlongTheWordAndStaysAfterTheLastCellWhenAllAreFilled)
{
    CrossWrdForm &f = open(kHouseAndPeace);
    std::vector<int> focus;
    for (const QChar c : QStringLiteral("доммир")) {
        type(f, QString(c));
        // Recorded after each key: the last letter leaves the focus on cell 5, because nothing is
        // left to fill.
        focus.push_back(f.CurrentCell);
    }
    // After ДОМ the twin on the crossing is next in its row; the same letter typed again
    // there moves on down the vertical word.
    EXPECT_EQ(focus, (std::vector<int>{1, 2, 3, 4, 5, 5}));
    EXPECT_EQ(texts(f), QStringList({"Д", "О", "М", "М", "И", "Р"}));
    // CurrentCell is the window's own record; this checks that the real keyboard focus agrees with
    // it.
    EXPECT_EQ(QApplication::focusWidget(), f.W[5]->editor());

    // F1 writes the cell's letter and moves on.
    f.W[1]->setText(QString());
    f.W[1]->SetFocus();
    f.W_GotFocus(1);
    QTest::keyClick(f.W[1]->editor(), Qt::Key_F1);
    EXPECT_EQ(f.W[1]->Text(), QStringLiteral("О"));
    EXPECT_EQ(f.CurrentCell, 2);
    EXPECT_EQ(lineOf(f, 2)->selectedText(), QStringLiteral("М")); // the next key replaces it
}

// A word typed from a crossing square: the square takes the word's first letter, and the
// rest runs on along the crossing word, even where that word's cells come later in the
// order than another word's (here ЛЕС stands between ДОМ and МИР).
TEST_F(Crossword, AWordTypedFromACrossingSquareKeepsItsFirstLetterThere)
{
    // Cells 0 to 2 are ДОМ, 3 to 5 ЛЕС and 6 to 8 МИР. The crossing joins cells 2 and 6, so going
    // on along МИР means jumping over ЛЕС.
    const QStringList houseForestPeace = {"[DEFAULT]",
                                          "TEXTFONTSIZE=10",
                                          "RECTHORIZ=3600,900,5400,2000",
                                          "RECTVERT=3600,3300,5400,2000",
                                          "[CROSSWRD1]",
                                          "OFFSX=2",
                                          "[HORIZ]",
                                          "1;2;ДОМ;жильё",
                                          "1;6;ЛЕС;деревья",
                                          "[VERT]",
                                          "3;2;МИР;покой"};
    struct Typing {
        const char *name;
        const char *keys;  // typed from the first cell, then after "|" on where the focus is; with
                           // nothing before "|" the pupil first puts the focus on the square
        const char *texts; // the nine cells: ДОМ, ЛЕС, МИР
    };
    // In the second case И comes straight after ДОМ and must land in cell 7 without replacing the
    // shared М. In the third, М typed into cell 2 fills cell 6 as well, and the next letters go
    // down МИР.
    for (const Typing &c : {Typing{"the first word, then the crossing one", "дом|мир", "ДОММИР"},
                            Typing{"the first word, then the rest of the crossing one", "дом|ир", "ДОММИР"},
                            Typing{"the crossing word from the square", "|мир", "..ММИР"}}) {
        CrossWrdForm &f = open(houseForestPeace);
        // split keeps empty parts, so "|мир" gives an empty first part, which the test below
        // relies on.
        const QStringList parts = QString::fromUtf8(c.keys).split(u'|');
        type(f, parts[0]);
        if (parts[0].isEmpty()) { // the square shows the horizontal word's cell on top
            f.W[2]->SetFocus();
            f.W_GotFocus(2);
        }
        type(f, parts[1]);
        QString shown;
        // Only the cells of ДОМ and МИР are joined, with a dot for an empty one, so that a letter
        // in the wrong cell shows up in the comparison.
        for (const int i : {0, 1, 2, 6, 7, 8})
            shown += f.W[i]->Text().isEmpty() ? QStringLiteral(".") : f.W[i]->Text();
        EXPECT_EQ(shown, QString::fromUtf8(c.texts)) << c.name;
        EXPECT_EQ(f.W[3]->Text() + f.W[4]->Text() + f.W[5]->Text(), QString()) << c.name << ": ЛЕС stays empty";
        plat::Form::Unload(&f);
    }
}

TEST_F(Crossword, TheAlphabetWritesIntoTheCellThatHadTheFocus)
{
    // Set before the window opens, as this is what makes it show the alphabet.
    shell::writableState().MouseOnly = 1;
    CrossWrdForm &f = open(kHouseAndPeace);
    ASSERT_TRUE(f.Abc->isVisible());
    ASSERT_EQ(f.Abc->ListCount(), 32);
    const QRect item = f.Abc->visualItemRect(f.Abc->item(4)); // Д
    // The click goes to the list's viewport, because visualItemRect gives its coordinates there.
    QTest::mouseClick(f.Abc->viewport(), Qt::LeftButton, Qt::NoModifier, item.center());
    EXPECT_EQ(f.W[0]->Text(), QStringLiteral("Д"));
    EXPECT_EQ(f.CurrentCell, 1);
}

// A click on the window's background (the way to stop a reaction clip) leaves the keyboard
// with the current cell: the next letter lands there.
TEST_F(Crossword, AfterAClickOnTheBackgroundTypingGoesOnInTheCurrentCell)
{
    CrossWrdForm &f = open(kHouseAndPeace);
    // The check below asks Qt for the focused widget, so the window is made active first.
    f.activateWindow();
    type(f, QStringLiteral("д"));
    ASSERT_EQ(f.CurrentCell, 1);
    // The point 3,3 lies in the square at column 0, row 0. The first cell starts at column 3, so
    // the click meets only background.
    QTest::mouseClick(&f, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    QWidget *focused = QApplication::focusWidget();
    ASSERT_EQ(focused, f.W[1]->editor()) << (focused ? focused->objectName().toStdString() : "nothing");
    // Sent to the widget that really has the focus, not through type(), which would pick the
    // current cell itself and hide a lost focus.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("о"));
    QApplication::sendEvent(focused, &press);
    EXPECT_EQ(f.W[1]->Text(), QStringLiteral("О"));
}

// F4 ends the program from the crossword, as from the test and table windows, wherever the
// keyboard is in it.
TEST_F(Crossword, F4EndsTheProgramFromACellAndFromTheWindow)
{
    for (const bool inCell : {true, false}) {
        // The body runs in a child process that should end with code 0 at the key. If F4 does
        // nothing, the child goes on to exit with 3 and the test fails.
        EXPECT_EXIT(
            {
                CrossWrdForm &f = open(kHouseAndPeace);
                QTest::keyClick(inCell ? f.W[0]->editor() : static_cast<QWidget *>(&f), Qt::Key_F4);
                std::fprintf(stderr, "still running\n");
                std::exit(3);
            },
            ::testing::ExitedWithCode(0), "")
            << (inCell ? "in a cell" : "on the window");
    }
}

// Acts on the crossword window once it shows, from inside the question display's wait.
void whenShown(std::function<void(CrossWrdForm &)> act)
{
    // On the heap, because it must live on after this function returns; it deletes itself once it
    // has done its work. The lambda holds copies for the same reason.
    auto *timer = new QTimer;
    // An interval of 0 fires on each pass of the event loop, so the window is caught as soon as it
    // is visible.
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        CrossWrdForm *f = CrossWrdIfOpen();
        if (!f || !f->isVisible())
            return;
        // Stopped before act runs, so an event loop started inside act cannot set it off a second
        // time.
        timer->stop();
        timer->deleteLater();
        act(*f);
    });
    timer->start();
}

struct CheckCase {
    const char *name;
    QStringList lines;
    // One character for each cell, not for each square: the М of the crossing is given twice in
    // "ДОММИР".
    QString typed; // into the cells in order; " " leaves one empty
    bool solved;
};

TEST_F(Crossword, TheCheckCountsThreeForASolvedCrosswordAndOneQuestionOtherwise)
{
    // A solved crossword adds 3 questions and 3 right answers; an unsolved one adds 1 question and
    // none right. The hyphen's cell is left empty, since it takes no letter.
    const CheckCase cases[] = {
        {"all right", kHouseAndPeace, "ДОММИР", true},
        {"one cell empty", kHouseAndPeace, "ДОММИ ", false},
        {"a wrong letter", kHouseAndPeace, "ДОММИЛ", false},
        {"ЁЖ typed ёж", {"[CROSSWRD1]", "[HORIZ]", "1;1;ЁЖ;колючий"}, "ёж", true},
        {"a hyphen can never be solved", {"[CROSSWRD1]", "[HORIZ]", "1;1;А-Я;от и до"}, "А Я", false},
    };
    for (const CheckCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The counters add up over crosswords, so they go back to 0 for each case.
        testState().TestQuestions = testState().TestRight = 0;
        write(c.lines);
        // Must be set up before RunCrossword, which returns only when the check is over. That also
        // keeps the reference to c valid while the callback runs.
        whenShown([&c](CrossWrdForm &f) {
            for (int i = 0; i < c.typed.size(); ++i)
                if (c.typed[i] != u' ')
                    f.W[i]->setText(c.typed[i]);
            // This click starts the check and with it ends the wait inside RunCrossword.
            QTest::mouseClick(f.invis, Qt::LeftButton);
        });
        RunCrossword(1);
        EXPECT_EQ(CrossWrdIfOpen(), nullptr); // unloaded after the check
        EXPECT_EQ(testState().TestQuestions, c.solved ? 3 : 1);
        EXPECT_EQ(testState().TestRight, c.solved ? 3 : 0);
        EXPECT_FALSE(testState().AnswerChecked);
    }
    // Each wrong crossword reaches the protocol under its own name.
    EXPECT_EQ(journal.protocol.filter(QStringLiteral("Неверный ответ")).size(), 3)
        << journal.protocol.join(u'\n').toStdString();
    // Three of the five cases are unsolved: the empty cell, the wrong letter and the hyphen.
    EXPECT_EQ(journal.protocol.filter(QStringLiteral(".  Кроссворд.")).size(), 3);
}

TEST_F(Crossword, AtScaleTwoCellsAre600TwipsOnA585Step)
{
    setUpScreen(2);
    journal::setServices(&journal);
    testState().CrosswordRegistry = {{QStringLiteral("[CROSSWRD1]")}};
    CrossWrdForm &f = open({"[CROSSWRD1]", "[HORIZ]", "2;0;ДОМ;д"});
    // 600 twips are 40 pixels at 15 twips each, and the step of 585 is 39. Neighbouring cells
    // share one pixel of border at scale 2 just as at scale 1, where 20 pixels stand on a step of
    // 19.
    EXPECT_DOUBLE_EQ(f.W[0]->Width(), 600);
    EXPECT_DOUBLE_EQ(f.W[0]->Height(), 600);
    // Column 2 times the step: 2 * 585 = 1170.
    EXPECT_DOUBLE_EQ(f.W[0]->Left(), 1170);
    EXPECT_DOUBLE_EQ(f.W[1]->Left() - f.W[0]->Left(), 585);
    EXPECT_DOUBLE_EQ(f.W[0]->FontSize(), 16.5);
    EXPECT_DOUBLE_EQ(f.invis->FontSize(), 36);
    // A horizontal word's number stands left of its first cell, its height away.
    EXPECT_DOUBLE_EQ(f.L[1]->Left(), 1170 - f.L[1]->Height());
    // The word is in row 0, so its number starts 60 twips, 4 pixels, above the window's top edge.
    EXPECT_DOUBLE_EQ(f.L[1]->Top(), -60);
}

TEST_F(Crossword, WordNumbersAreYellowInTheOlderEditions)
{
    for (int edition : {18, 19, 20}) {
        SCOPED_TRACE(edition);
        shell::writableState().EditionNumber = static_cast<int16_t>(edition);
        CrossWrdForm &f = open(kHouseAndPeace);
        // Colours are kept as BGR: 0x00FFFF is full green and red, which is yellow.
        EXPECT_EQ(f.L[1]->propInt(FxProp::TextColor), edition == 20 ? 0x000000 : 0x00FFFF);
        plat::Form::Unload(&f);
    }
}

TEST_F(Crossword, TheGridIsSeenWithItsLettersOverTheBackground)
{
    QImage blue(640, 480, QImage::Format_RGB32);
    blue.fill(QColor(0, 0, 200));
    // The format is named because the extension .pic tells Qt nothing about it.
    ASSERT_TRUE(blue.save(env.folder(QStringLiteral("course/zast")) + QStringLiteral("/fon.pic"), "PNG"));
    QStringList lines = kHouseAndPeace;
    // Index 5 is the line after "[CROSSWRD1]", so the picture belongs to the section and not to
    // the defaults.
    lines.insert(5, QStringLiteral("FORMPICTURE=zast\\fon.pic"));
    CrossWrdForm &f = open(lines);
    type(f, QStringLiteral("дом"));
    // Lets the pending painting happen before the screen is grabbed.
    QApplication::processEvents();
    const QImage shot = plat::host().grab().toImage();
    screenshot(QStringLiteral("crossword_grid"));
    // Cells of 20 pixels, 19 apart, white over the blue page; a typed letter draws dark
    // pixels inside its cell, an empty cell has none.
    const QPoint origin = f.mapTo(&plat::host(), QPoint(0, 0));
    struct Seen {
        int dark = 0, white = 0, blue = 0;
    };
    // Counts colours in the inner 12 x 12 pixels of a square, 144 in all. Starting 4 pixels in
    // keeps the cell's border out of the count.
    auto look = [&](int column, int row) {
        Seen s;
        for (int y = 4; y < 16; ++y)
            for (int x = 4; x < 16; ++x) {
                const QColor p = shot.pixelColor(origin.x() + column * 19 + x, origin.y() + row * 19 + y);
                // The limit on blue keeps the page colour, whose blue is 200, from being taken for
                // a letter.
                s.dark += p.lightness() < 100 && p.blue() < 150;
                s.white += p == Qt::white;
                s.blue += p == QColor(0, 0, 200);
            }
        return s;
    };
    for (auto [column, row] : {std::pair{3, 2}, std::pair{4, 2}, std::pair{5, 2}, std::pair{5, 3}, std::pair{5, 4}}) {
        SCOPED_TRACE(QStringLiteral("%1,%2").arg(column).arg(row).toStdString());
        EXPECT_EQ(look(column, row).blue, 0);
    }
    for (auto [column, row] : {std::pair{3, 2}, std::pair{4, 2}}) { // Д, О
        EXPECT_GT(look(column, row).white, 60);
        EXPECT_GT(look(column, row).dark, 5);
    }
    for (auto [column, row] : {std::pair{5, 3}, std::pair{5, 4}}) { // not typed yet
        // All 144 pixels white means an empty cell that hides the page completely.
        EXPECT_EQ(look(column, row).white, 144);
        EXPECT_EQ(look(column, row).dark, 0);
    }
    // М on the crossing, selected in the cell that has the focus now.
    EXPECT_LT(look(5, 2).white, 120);
    EXPECT_EQ(look(2, 3).blue, 144); // no cell there
}

// ---- refused crosswords end the program ------------------------------------------------

TEST_F(Crossword, TwentyWordsOrOneHundredThirtyOneLettersEndTheProgramBeforeAnyCell)
{
    // Twenty words of three letters are only 60 letters, and the 131 letters are only 14 words, so
    // each list breaks just one limit.
    QStringList twenty = {"[CROSSWRD1]", "[HORIZ]"}, letters = {"[CROSSWRD1]", "[HORIZ]"};
    for (int i = 0; i < 20; ++i)
        twenty << QStringLiteral("1;%1;ДОМ;к").arg(i);
    for (int i = 0; i < 13; ++i)
        letters << QStringLiteral("1;%1;АБВГДЕЖЗИК;к").arg(i);
    letters << "1;14;Я;к";
    for (const QStringList &lines : {twenty, letters}) {
        write(lines);
        // The program ends, so this runs in a child process, and the handler prints to stderr
        // because that is the only output matched. The pattern wants the critical box first, then
        // no cells shown, then the end of the session.
        EXPECT_EXIT(
            {
                env.answers.onMessage = [](const plat::MessageRequest &r) {
                    int shown = 0;
                    // The message may come before a window exists; the count then stays 0.
                    if (CrossWrdForm *f = CrossWrdIfOpen())
                        for (plat::TextBox *w : f->W)
                            shown += w->isVisible();
                    std::fprintf(stderr, "box %d %s|%s\ncells shown: %d\n", r.style, qPrintable(r.title),
                                 qPrintable(r.text), shown);
                };
                OpenCrossword(1);
            },
            ::testing::ExitedWithCode(1),
            "box 16 Контрольные вопросы\\|Ошибкa чтения файла ini\\\\cross\\.ini(.|\n)*cells shown: "
            "0(.|\n)*EndUserSession");
    }
}

} // namespace
