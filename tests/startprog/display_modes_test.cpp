// The display-mode frame of the settings dialog on a display with several modes: the
// list, the initial mode, switching, restoring and the automatic mode's key.
#include "platform/files/paths.h"
#include "platform/files/profile.h"
#include "startprog/display_modes.h"
#include "startprog/fr_newsize.h"
#include "startprog/fr_start.h"
#include "startprog/start_program.h"
#include "startprog/writable_state.h"
#include "tests/startprog/startprog_helpers.h"

namespace {

using namespace startprog;

// Drives the FR_NewSize dialog against a fake display with four modes and reads back its controls,
// startState(), the stored NewIndex key and the recorded switch calls. Opening the dialog fills
// the list and settles the initial mode, so a test has to change the modes or the key before its
// first FR_NewSize(). UnloadFR_NewSize() closes it, and the next FR_NewSize() loads it afresh. An
// accepted switch shows up as two calls, the change itself and then the storing one.
class Modes : public startprog_test::StartTest {
protected:
    void SetUp() override
    {
        StartTest::SetUp();
        // Modes 1 and 3 describe alike; the current one is the same as both.
        fake.modes = {{800, 600, 16, 60}, {1024, 768, 32, 60}, {1280, 1024, 32, 75}, {1024, 768, 32, 60}};
        fake.currentIndex = 1;
        FR_Start().Form_Load("#20");
    }
    void setNewIndex(const QString &value)
    {
        // A failed ASSERT in a helper leaves only the helper; the calling test would run on.
        ASSERT_TRUE(plat::writeProfileString(plat::windowsFolder() + "/KRONAV20.INI", "VemraSoft", "NewIndex", value));
    }
    QStringList texts() const { return env.answers.texts(); }
};

TEST_F(Modes, TheListDescribesEveryModeAndTheLastEqualOneIsInitial)
{
    FR_NewSizeForm &d = FR_NewSize();
    ASSERT_EQ(d.cboMode->ListCount(), 4);
    EXPECT_EQ(d.cboMode->List(0), "800 x 600 (16 бит) , частота: 60");
    EXPECT_EQ(d.cboMode->List(1), "1024 x 768 (32 бит) , частота: 60");
    EXPECT_EQ(d.cboMode->ItemData(2), 2);
    EXPECT_EQ(d.LabelReg->Caption(), "Исходный режим: 1024 x 768 (32 бит) , частота: 60");
    // The fake stands at index 1, yet 3 comes out: both entries have the same four values and the
    // later match wins. Further tests here count on this 3.
    EXPECT_EQ(startState().InitialModeIndex, 3);
    EXPECT_EQ(startState().CurrentModeIndex, 3);
    EXPECT_EQ(d.cboMode->ListIndex(), 3);
    EXPECT_EQ(d.Check1->Value(), 0);
    EXPECT_TRUE(texts().isEmpty());
}

TEST_F(Modes, AStoredAutomaticModeIsTickedAndSelected)
{
    struct Case {
        const char *newIndex;
        int check;
        int selected;
        int autoIndex;
    };
    // The list holds indexes 0 to 3, so "4" is the first one past it. That index, -1 and a text
    // that is no number all count as no automatic mode: the tick stays off and the initial mode 3
    // is selected.
    const Case cases[] = {{"0", 1, 0, 0}, {"-1", 0, 3, -1}, {"4", 0, 3, -1}, {"x", 0, 3, -1}};
    for (const Case &c : cases) {
        setNewIndex(c.newIndex);
        FR_NewSizeForm &d = FR_NewSize();
        EXPECT_EQ(d.Check1->Value(), c.check) << c.newIndex;
        EXPECT_EQ(d.cboMode->ListIndex(), c.selected) << c.newIndex;
        EXPECT_EQ(startState().AutoModeIndex, c.autoIndex) << c.newIndex;
        // A stored automatic mode moves the selection but not the initial mode.
        EXPECT_EQ(startState().InitialModeIndex, 3) << c.newIndex;
        UnloadFR_NewSize();
    }
    EXPECT_TRUE(texts().isEmpty()) << "a stored index past the list says nothing";
}

TEST_F(Modes, TheSaveStoresTheAutomaticModeOnlyWhenTickedWithALine)
{
    FR_NewSizeForm &d = FR_NewSize();
    d.cboMode->setCurrentIndex(2);
    click(d.Check1);
    click(d.LSave);
    EXPECT_EQ(setting("NewIndex"), "2");
    // The second click takes the tick away, and the save then writes -1 over the stored 2.
    click(d.Check1);
    click(d.LSave);
    EXPECT_EQ(setting("NewIndex"), "-1");
    click(d.Check1);
    // Index -1 means no selected line; the tick alone is not enough to store a mode.
    d.cboMode->setCurrentIndex(-1);
    click(d.LSave);
    EXPECT_EQ(setting("NewIndex"), "-1");
}

TEST_F(Modes, ASwitchSetsTheModeAndRemembersIt)
{
    FR_NewSizeForm &d = FR_NewSize();
    d.cboMode->setCurrentIndex(2);
    click(d.cmdSetMode);
    EXPECT_EQ(fake.currentIndex, 2);
    // The order counts: the mode is tried on the screen first and stored only after that
    // succeeded.
    EXPECT_EQ(fake.calls, (std::vector<std::pair<int, int>>{{2, ChangeFullScreen}, {2, ChangeUpdateStore}}));
    EXPECT_EQ(startState().CurrentModeIndex, 2);
    EXPECT_TRUE(d.isEnabled());
    // Opened again, the dialog takes the mode now in force as its initial one.
    UnloadFR_NewSize();
    FR_NewSize();
    EXPECT_EQ(startState().InitialModeIndex, 2);
}

TEST_F(Modes, ASwitchThatFailsOrNeedsARestartChangesNothing)
{
    struct Case {
        const char *name;
        int result;
        int answer;
        QStringList messages;
        int storeCalls;
    };
    const Case cases[] = {
        {"refused", -1, 0, {"Ошибка при установе нового режима."}, 0},
        {"restart, No",
         1,
         plat::vbNo,
         {"Для переключения режима необходима перезагрузка. Произвести перезагрузку?"},
         0},
        {"restart, Yes",
         1,
         plat::vbYes,
         {"Для переключения режима необходима перезагрузка. Произвести перезагрузку?"},
         1},
    };
    for (const Case &c : cases) {
        env.answers.clear();
        fake.calls.clear();
        fake.results = {c.result};
        // An answer of 0 marks the case that asks no question, so none is queued for it.
        if (c.answer)
            env.answers.answer(c.answer);
        FR_NewSizeForm &d = FR_NewSize();
        d.cboMode->setCurrentIndex(0);
        click(d.cmdSetMode);
        EXPECT_EQ(texts(), c.messages) << c.name;
        // The fake's 1 and the dialog's 3 name the same mode, the one in force before the click.
        EXPECT_EQ(fake.currentIndex, 1) << c.name;
        EXPECT_EQ(startState().CurrentModeIndex, 3) << c.name;
        // The attempt on the screen is always one call. The storing call comes on top only after
        // "Yes", which makes two.
        EXPECT_EQ(int(fake.calls.size()), 1 + c.storeCalls) << c.name;
        EXPECT_TRUE(d.isEnabled()) << c.name;
        EXPECT_TRUE(ends.empty()) << c.name << ": nothing restarts";
        UnloadFR_NewSize();
    }
}

TEST_F(Modes, WithoutALineTheButtonDoesNothing)
{
    // With no modes at all the current one cannot be read either, so opening the dialog gives two
    // messages.
    fake.modes.clear(); // nothing could be read
    FR_NewSizeForm &d = FR_NewSize();
    EXPECT_EQ(texts(), (QStringList{"Не удается получить информацию о текущем режиме.",
                                    "Не удается получить информацию о доступных режимах."}));
    click(d.cmdSetMode);
    EXPECT_TRUE(fake.calls.empty());
    EXPECT_EQ(texts().size(), 2);
    EXPECT_EQ(startState().InitialModeIndex, -1);
}

TEST_F(Modes, RestoringAnIndexPastTheListClearsTheAutomaticMode)
{
    setNewIndex("2");
    FR_NewSizeForm &d = FR_NewSize();
    // The count is 4, one past the last index 3. It is turned down before the display is called,
    // and the stored "2" gives way to -1.
    d.RestoreMode(d.cboMode->ListCount());
    EXPECT_EQ(texts(), QStringList{"Попытка переключения в недопустимый режим."});
    EXPECT_EQ(env.answers.records()[0].request.title, "Кронавия. Тарвион");
    EXPECT_EQ(setting("NewIndex"), "-1");
    EXPECT_TRUE(fake.calls.empty());
    d.RestoreMode(0);
    EXPECT_EQ(fake.currentIndex, 0);
    EXPECT_EQ(startState().CurrentModeIndex, 3) << "a restore is no switch of the dialog";
}

} // namespace
