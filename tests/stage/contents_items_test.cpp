// Contents items on the real lecture screen: a Select list run from a script file, the
// pupil's clicks on its lines, what each kind of item enters and writes, and the print
// question of a right click.
#include "lecture/writable_state.h"
#include "script/writable_state.h"
#include "shell/writable_state.h"
#include "tests/stage/stage_helpers.h"

#include "services/journal_services.h"
#include "lecture/choice.h"
#include "lecture/narration.h"
#include "platform/media/fxsnd.h"
#include "platform/forms/screen.h"
#include "platform/forms/vb.h"
#include "platform/print/printer.h"
#include "platform/runtime/messages.h"
#include "reference/reference_library.h"
#include "script/call_levels.h"
#include "script/progress_digits.h"
#include "shell/scramble.h"
#include "stage/contents_items.h"
#include "tests/tools/stand_ins.h"
#include "services/stage_services.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace stage;

KRON_FIXED_TEST_SCREEN(1024, 768);

namespace {

// Stands in for the journal and keeps the protocol texts in the order they arrive, so a test can
// compare the whole list and catch an extra entry as well as a missing one.
class Protocol : public PlaceholderJournal {
public:
    void WriteProtocol(const QString &text) override { lines << text; }
    QStringList lines;
};

// The order matters: the line TLine(i) shows kItems[i - 1], and runMenu leaves the list through
// TLine(6), so "Выход" has to stay sixth.
const QStringList kItems = {
    QStringLiteral("§ 5. Пятый параграф"),
    QStringLiteral("3. Третий пункт"),
    QStringLiteral("Итоговый контроль по разделу 3"),
    QStringLiteral("Итоговый контроль по курсу"),
    QStringLiteral("Контроль"),
    QStringLiteral("Выход"),
};
// Parallel to kItems: the marker at an index belongs to the caption at the same index, and the
// constructor reads both with one counter, so the lists must grow together.
const QStringList kMarkers = {QStringLiteral("Пятый"), QStringLiteral("Третий"),   QStringLiteral("Раздел"),
                              QStringLiteral("Курс"),  QStringLiteral("Контроль"), QStringLiteral("Выход")};

class ContentsItems : public stagetest::StageTest {
protected:
    // Everything the menu run needs is on disk or set before a test starts: the pictures, the
    // sound, the user and the script that runMenu calls as \P9\Menu.
    ContentsItems()
    {
        QImage mark(16, 16, QImage::Format_RGB32);
        mark.fill(Qt::green);
        for (int k = 1; k <= 7; ++k)
            mark.save(env.folder(QStringLiteral("course/ZAST")) + QStringLiteral("/O%1.bmp").arg(k), "BMP");
        lecture::FR_Photo().Show();
        // Tests compare the full list of recorded questions, so whatever was recorded up to here
        // must not count.
        env.answers.clear();
        shell::writableState().FullInstall = 1;
        env.folder(QStringLiteral("work/USERS"));
        journal::setCurrentUser(QStringLiteral("pupil"));
        journal::setServices(&protocol);
        // Each item's command leaves its marker in the person button's Tag.
        // The menu speaks while it waits; a menu clears the panel first.
        media.add(env.writeFile(QStringLiteral("course/P1/talk.wav"), "RIFF"), {600000});
        QString menu = QStringLiteral("Wav \\P1\\talk.wav\nText\n");
        for (int i = 0; i < kItems.size(); ++i) {
            // The last number grows by 30 per item, from 40 for the first to 190 for the sixth.
            // The arg calls are chained, so a caption holding a mark such as %1 would be filled by
            // the second call.
            menu += QStringLiteral("Select \"%1\",40,%2\n").arg(kItems[i]).arg(40 + 30 * i);
            menu += QStringLiteral("Pers ") + kMarkers[i] + u'\n';
        }
        env.writeText(QStringLiteral("course/P9/Menu.SCR"), menu + QStringLiteral("Select\n"));
    }

    // Runs the menu; `act` runs once while the list waits for the pupil, and every later
    // pass clicks "Выход" until the wait ends.
    void runMenu(const std::function<void()> &act)
    {
        // A click made inside the hook can pump events and enter the hook again; busy turns such
        // nested calls away, so neither act nor the exit click starts inside another.
        bool acted = false, busy = false;
        env.clock.onDoEvents = [&] {
            // The list counts as waiting when its sixth line is visible and the lecture is on
            // hold; passes before or after that do nothing.
            plat::FxLabel &exit = lecture::FR_Photo().TLine(6);
            if (busy || !exit.isVisible() || script::engine().LectureOnHold == 0)
                return;
            busy = true;
            if (!acted) {
                acted = true;
                act();
            } else {
                // Reached when act left the list up, as after a right click that only asks about
                // printing. Without this click nothing would choose an item and CallScript would
                // not get past the list.
                QTest::mouseClick(&exit, Qt::LeftButton);
            }
            busy = false;
        };
        script::CallScript(QStringLiteral("\\P9\\Menu"));
        // The hook holds references to locals of this function, so it has to go before they do.
        env.clock.onDoEvents = nullptr;
        // If the list never came up, act never ran and the values a test collects in it would
        // still be the initial ones. A failure here returns from runMenu only, not from the
        // calling test.
        ASSERT_TRUE(acted);
    }

    static void click(int i, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(&lecture::FR_Photo().TLine(i), button);
    }

    Protocol protocol;
};

// Each row runs the whole menu anew and clicks one item. Values that the end of the run could
// change are taken inside the callback, the lasting results after runMenu returns.
TEST_F(ContentsItems, EachKindOfItemEntersWritesAndRunsAsItsCaptionSays)
{
    struct Case {
        int item;
        Qt::MouseButton button;
        QString paragraph; // CurrentParagraph afterwards
        QString progress;  // ParagraphProgress afterwards
        QStringList protocol;
        int levelChoice; // the menu level's choice
    };
    const QString zeros = script::EmptyParagraphRecord();
    // Same length as an empty record, with only the first digit changed to 4, so a record that was
    // read back differs from a fresh one.
    const QString stored = QStringLiteral("4") + zeros.mid(1);
    // Section 3 has the record key 63 and gets the stored progress; paragraph 05 and the course
    // test 60 have nothing stored and start from the empty record. Right clicks are listed for
    // items 5 and 6 only, because on items 1 and 2 they bring up the print question.
    const Case cases[] = {
        {1, Qt::LeftButton, QStringLiteral("05"), zeros, {QStringLiteral("Вход в §5. Пятый параграф")}, 1},
        {2, Qt::LeftButton, QString(), QString(), {QStringLiteral("3. Третий пункт")}, 2},
        {3, Qt::LeftButton, QStringLiteral("63"), stored, {}, -1},
        {4, Qt::LeftButton, QStringLiteral("60"), zeros, {}, -1},
        {5, Qt::LeftButton, QString(), QString(), {}, 5},
        {6, Qt::LeftButton, QString(), QString(), {}, -1},
        {6, Qt::RightButton, QString(), QString(), {}, -1}, // taken like a left click
        {5, Qt::RightButton, QString(), QString(), {}, 5},
    };
    ASSERT_TRUE(shell::WriteUserValue(QStringLiteral("pupil"), QStringLiteral("63"), stored));
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << kItems[c.item - 1].toStdString() << " button " << int(c.button));
        // State outlives a run, so it is reset for each row; otherwise the second "Выход" row
        // could pass on the marker left by the first.
        lecture::writableChoiceState() = lecture::ChoiceState();
        protocol.lines.clear();
        script::writableEngine().MenuButtonTag[4].clear();
        // No row expects 99, so a callback that did not run cannot pass.
        int levelChoice = 99;
        bool continued = false;
        bool spoke = false;
        runMenu([&] {
            // Has to be read before the click, since the choice stops the narration.
            spoke = plat::isPlayingMode(lecture::NarrationPlayer().mode());
            click(c.item, c.button);
            levelChoice = script::engine().level().ChosenItem;
            continued = script::engine().level().LevelContinue; // what ends the list's wait
        });
        EXPECT_TRUE(spoke);
        EXPECT_TRUE(continued);
        EXPECT_FALSE(plat::isPlayingMode(lecture::NarrationPlayer().mode())); // stopped by the choice
        EXPECT_EQ(script::engine().MenuButtonTag[4], kMarkers[c.item - 1]);   // the item's command ran
        EXPECT_EQ(lecture::choiceState().CurrentParagraph, c.paragraph);
        EXPECT_EQ(lecture::choiceState().ParagraphProgress, c.progress);
        if (!c.paragraph.isEmpty()) {
            EXPECT_EQ(lecture::choiceState().ParagraphLevel, 1); // the menu's level
        }
        EXPECT_EQ(protocol.lines, c.protocol);
        EXPECT_EQ(levelChoice, c.levelChoice);
        EXPECT_EQ(currentContentsItem(), c.item);
        for (int i = 1; i <= kItems.size(); ++i) {
            // A choice clears the whole list, not just the clicked line: every line is hidden and
            // loses the command in its Tag.
            EXPECT_FALSE(lecture::FR_Photo().TLine(i).isVisible()) << i;
            EXPECT_EQ(lecture::FR_Photo().TLine(i).Tag(), QString()) << i;
        }
        EXPECT_TRUE(env.answers.texts().isEmpty());
    }
}

// The same click on item 1 writes "Вход в §5. Пятый параграф" in an ordinary run; here the list is
// still taken down but the protocol stays empty. The flag outlives the run, so it is put back
// before the checks.
TEST_F(ContentsItems, AParagraphItemOfAListRunFromAWindowWritesNoEntry)
{
    // A link in a reference window ran the list: its items carry no command.
    setLaunchedFromWindow(true);
    runMenu([] { click(1); });
    setLaunchedFromWindow(false);
    EXPECT_FALSE(lecture::FR_Photo().TLine(1).isVisible()) << "the choice was taken";
    EXPECT_EQ(protocol.lines, QStringList{});
}

// The state is captured inside the callback, right after the answer, because the next pass clicks
// "Выход" and takes the list down.
TEST_F(ContentsItems, ARightClickOnAParagraphAnsweredNoChangesNothing)
{
    env.answers.answer(plat::vbNo);
    QStringList tags;
    bool visible = true, playing = false;
    // Starts as a text that is not empty, so the later check for an empty paragraph proves that
    // the value was really read.
    QString paragraph = QStringLiteral("<unset>");
    int pointer = -1;
    runMenu([&] {
        click(1, Qt::RightButton);
        for (int i = 1; i <= kItems.size(); ++i) {
            tags << lecture::FR_Photo().TLine(i).Tag();
            visible = visible && lecture::FR_Photo().TLine(i).isVisible();
        }
        playing = plat::isPlayingMode(lecture::NarrationPlayer().mode());
        paragraph = lecture::choiceState().CurrentParagraph;
        pointer = plat::Screen::MousePointer();
    });
    ASSERT_EQ(env.answers.records().size(), 1);
    EXPECT_EQ(env.answers.records()[0].line(), QStringLiteral("Кронавия|52|Вывести на печать текст § 5 ?|7"));
    // The Tag still holds the item's command, so the line can be chosen after the refusal.
    EXPECT_EQ(tags[0], QStringLiteral("Pers Пятый"));
    EXPECT_EQ(tags.size(), kItems.size());
    EXPECT_TRUE(visible);
    EXPECT_TRUE(playing);
    EXPECT_EQ(paragraph, QString());
    EXPECT_EQ(pointer, plat::vbDefault);
    EXPECT_TRUE(protocol.lines.isEmpty()) << protocol.lines.join(u'|').toStdString();
    // The marker comes from the exit click in runMenu; had the paragraph been entered, "Пятый"
    // would have been written first and the list would have closed without an exit click.
    EXPECT_EQ(script::engine().MenuButtonTag[4], QStringLiteral("Выход")); // only the exit item ran
}

TEST_F(ContentsItems, ARightClickAnsweredYesPrintsThePartOfTheLectureText)
{
    reference::setServices(&reference::referenceLibrary());
    plat::setPrintFolder(env.folder(QStringLiteral("print")));
    plat::setPrintToPdfOnly(true);
    // The wanted part starts at "#5.3." and ends before the next heading, "#5.4."; the text on
    // both sides is there to show up if the cut is wrong.
    env.writeText(QStringLiteral("course/ini/R1.TXT"),
                  QStringLiteral("§ 5. Пятый параграф\nВступление.\n#5.3. Третий пункт\nТекст пункта о мосте.\n"
                                 "#5.4. Четвёртый\nНе тот пункт.\n"));
    env.answers.answer(plat::vbYes);
    runMenu([&] {
        // Item 2 carries only its own number, 3. The current paragraph "05" supplies the rest,
        // which gives §5.3 in the question and on the page.
        lecture::writableChoiceState().CurrentParagraph = QStringLiteral("05"); // inside paragraph 5
        click(2, Qt::RightButton);
    });
    ASSERT_EQ(env.answers.texts(), QStringList{QStringLiteral("Вывести на печать текст §5.3 ?")});
    const QStringList pages = testenv::pdfPages(plat::lastPrintFile());
    // Stops the test unless there is exactly one page, since the checks below index pages[0].
    ASSERT_EQ(pages.size(), 1) << plat::lastPrintFile().toStdString();
    EXPECT_TRUE(pages[0].contains(QStringLiteral("§5.3. Третий пункт")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Текст пункта о мосте.")));
    EXPECT_FALSE(pages[0].contains(QStringLiteral("Не тот пункт")));
    EXPECT_TRUE(protocol.lines.isEmpty());
}

TEST_F(ContentsItems, CaptionsNameTheirKindAndRecord)
{
    struct Case {
        QString caption;
        script::ContentsItemKind kind;
        QString key;
        QString heading; // printed heading, with paragraph "12" current
    };
    // Keys have two digits: paragraph 5 gives "05", a section test gives 6 and the section's
    // digit, the course test "60". The near misses matter too: without the dot a paragraph keeps
    // its key but has no heading, number 0 is no item, and "Контроль" counts only when it is the
    // whole caption.
    const Case cases[] = {
        {QStringLiteral("§ 5. Пятый"), script::ContentsItemKind::Paragraph, QStringLiteral("05"),
         QStringLiteral("§ 5.")},
        {QStringLiteral("§ 12 без точки"), script::ContentsItemKind::Paragraph, QStringLiteral("12"), QString()},
        {QStringLiteral("2. Пункт"), script::ContentsItemKind::Numbered, QString(), QStringLiteral("#12.2.")},
        {QStringLiteral("0. Не пункт"), script::ContentsItemKind::Other, QString(), QString()},
        {QStringLiteral("Итоговый контроль по разделу 3"), script::ContentsItemKind::SectionTest, QStringLiteral("63"),
         QString()},
        {QStringLiteral("Итоговый контроль по разделу 9"), script::ContentsItemKind::SectionTest, QStringLiteral("69"),
         QString()},
        {QStringLiteral("Итоговый контроль по курсу"), script::ContentsItemKind::CourseTest, QStringLiteral("60"),
         QString()},
        {QStringLiteral("Контроль"), script::ContentsItemKind::Control, QString(), QString()},
        {QStringLiteral("Контроль знаний"), script::ContentsItemKind::Other, QString(), QString()},
        {QStringLiteral("Выход"), script::ContentsItemKind::Exit, QString(), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caption.toStdString());
        const script::ContentsItem item = script::ReadContentsItem(c.caption);
        EXPECT_EQ(item.kind, c.kind);
        EXPECT_EQ(item.key, c.key);
        // Paragraph "12" is passed for every row, but it shows only in the numbered one, where
        // "2." becomes "#12.2."; a "§" caption builds its heading from its own number.
        EXPECT_EQ(script::ContentsItemHeading(c.caption, QStringLiteral("12")), c.heading);
    }
}

} // namespace
