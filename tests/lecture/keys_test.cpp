// The exit label window with real mouse events, and the lecture's keys on the panel's
// slider (the running-lecture cases are in seek_run_test.cpp, through the runner).
#include "lecture/fr_exit.h"
#include "lecture/fr_menu.h"
#include "lecture/keys.h"
#include "platform/forms/form.h"
#include "script/engine_state.h"
#include "script/writable_state.h"
#include "tests/tools/testenv.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace lecture;

namespace {

class KeysTest : public testenv::Test {
protected:
    void SetUp() override
    {
        testenv::Test::SetUp();
        script::writableEngine().CallLevel = 1;
        plat::host().showHost();
    }
};

TEST_F(KeysTest, AClickOnTheExitLabelLetsTheLevelGoOn)
{
    FR_ExitForm &w = FR_Exit();
    w.Show();
    EXPECT_EQ(w.Exit->Caption(), QStringLiteral("Label1"));
    EXPECT_FALSE(w.Exit->FontUnderline());
    QTest::mouseClick(w.Exit, Qt::LeftButton, Qt::NoModifier, w.Exit->rect().center());
    EXPECT_TRUE(script::engine().level().LevelContinue);
    w.Hide();
}

TEST_F(KeysTest, SliderKeysStepWithinTheRangeOnlyWhereAllowed)
{
    FR_MenuForm &menu = FR_Menu();
    menu.Show();
    menu.Cursor1->setMin(0);
    menu.Cursor1->setMax(10);
    menu.Cursor1->setValue(0);
    menu.Cursor1->setTag(QStringLiteral("Time"));
    menu.Cursor1->setVisible(false);
    // Page Down needs the slider shown; Backspace and Page Up only the panel.
    LectureKeyDown(kKeyPageDown);
    EXPECT_EQ(menu.Cursor1->Value(), 0);
    menu.Cursor1->setVisible(true);
    LectureKeyDown(kKeyPageDown);
    LectureKeyDown(kKeyPageDown);
    EXPECT_EQ(menu.Cursor1->Value(), 2);
    EXPECT_EQ(script::engine().SliderTime, 2);
    LectureKeyDown(kKeyBackspace);
    LectureKeyDown(kKeyPageUp);
    LectureKeyDown(kKeyPageUp); // stays at the minimum
    EXPECT_EQ(menu.Cursor1->Value(), 0);
    EXPECT_EQ(script::engine().SliderTime, 0);
    menu.Hide();
    menu.Cursor1->setValue(5);
    LectureKeyDown(kKeyBackspace); // panel hidden: nothing
    EXPECT_EQ(menu.Cursor1->Value(), 5);
    menu.Cursor1->setTag(QString());
}

} // namespace
