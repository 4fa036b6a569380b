/*
 * Lets simulated minutes pass while a choice list waits, and checks the call sound, the banner
 * timer and the demonstration. IdleMinutes decides what happens: a positive value plays the sound
 * after that many minutes, a negative one starts the demonstration, and 0 does neither. Time moves
 * inside the wait, and the clock's event hook runs there too, so the hooks both watch the idle
 * state and act as the pupil. A hook must be installed on the runtime in force before the wait
 * starts, since the wait returns only when something ends it.
 */
#include "lecture/writable_state.h"
#include "script/writable_state.h"
#include "shell/writable_state.h"
#include "tests/lecture/choice_helpers.h"

#include "lecture/fr_menu.h"
#include "lecture/keys.h"

#include "platform/media/fakemedia.h"
#include "platform/media/fxsnd.h"
#include "services/setup_services.h"
#include "shell/folders.h"
#include "shell/fr_r1.h"
#include "tests/tools/stand_ins.h"

using namespace lecture;

namespace {

using scripttest::calls;
using scripttest::ChoiceTest;

// Logs the banner calls into the same list as the other doubles, with the switch written as 1 or
// 0, so tests can look for them and count them.
class RecordingSetup : public PlaceholderSetup {
public:
    void SetBannerTimer(bool on) override { calls().append(QStringLiteral("SetBannerTimer(%1)").arg(on)); }
    void HideBanner() override { calls().append(QStringLiteral("HideBanner()")); }
};

// Adds a simulated player, the recording setup service and a replaceable hook to the choice
// fixture.
class IdleTest : public ChoiceTest {
protected:
    IdleTest()
    {
        setup::setServices(&setupDouble);
        // The file must exist before FindFile is asked for its path; the player then gets a length
        // of 600000 ms under that path, longer than any wait here.
        env.writeFile(QStringLiteral("work/ZAST/hrap.wav"), "RIFF");
        media.add(shell::FindFile(QString::fromUtf16(kIdleCallSound)), {600000});
    }
    ~IdleTest() override
    {
        // The player has to be closed while the simulated media, a member of this fixture, still
        // exists.
        shell::FR_R1().FXSnd1->command(plat::MediaCmd::Close);
        // The service is a member too, so the global pointer to it is cleared before it goes.
        setup::setServices(nullptr);
    }

    // Reads the runtime in force rather than env.clock, because one test installs a clock of its
    // own.
    double seconds() const { return plat::runtime().elapsedMs() / 1000.0; }
    void demoEndsAt(const std::function<void()> &interrupt);

    // Waits for a choice while watching the call sound; the pupil chooses at `endAt` s.
    std::vector<std::pair<double, bool>> soundChangesDuring(double endAt)
    {
        // Each entry holds the seconds since the wait began and whether the sound went on or off.
        std::vector<std::pair<double, bool>> changes;
        bool on = false;
        plat::runtime(); // the clock in force (a test may install its own)
        const double start = seconds();
        hook = [&, start] {
            const bool now = idleState().IdleSoundOn != 0;
            if (now != on) {
                on = now;
                changes.emplace_back(seconds() - start, now);
                // At each change the player itself must agree with the flag.
                EXPECT_EQ(shell::FR_R1().FXSnd1->mode() == QLatin1String("playing"), now);
            }
            // Ends the wait from within. The sound stopping because of this choice is not
            // recorded, as the wait is over by then.
            if (seconds() - start >= endAt)
                script::writableEngine().level().LevelContinue = true;
        };
        WaitForChoice();
        return changes;
    }

    plat::FakeMedia media;
    RecordingSetup setupDouble;
    std::function<void()> hook;
};

// With two minutes set, the sound starts at 120 s, stops at 240 s and starts again at 360 s. The
// choice at 420 s ends the third spell, which leaves three changes.
TEST_F(IdleTest, TheCallSoundPlaysTwoMinutesAfterEachIdleSpell)
{
    shell::writableState().IdleMinutes = 2;
    env.clock.onDoEvents = [this] { hook(); };
    const auto changes = soundChangesDuring(7 * 60);
    ASSERT_EQ(changes.size(), 3u);
    const double expected[] = {120, 240, 360};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(changes[i].first, expected[i], 0.05) << i;
        EXPECT_EQ(changes[i].second, i != 1);
    }
    EXPECT_EQ(idleState().IdleSoundOn, 0); // the choice ended it
    EXPECT_EQ(idleState().IdleSince, 0);
    EXPECT_EQ(shell::FR_R1().FXSnd1->prop(plat::SndProp::Loop).toInt(), 0);
}

// The wait starts at 23:59:00, second 86340 of the day, and the call is due at 00:01:00, second
// 60. A plain difference would be negative, so the idle time has to allow for the day's turn.
TEST_F(IdleTest, AWaitAcrossMidnightStillCallsThePupil)
{
    plat::VirtualRuntime night(QDateTime(QDate(2026, 1, 15), QTime(23, 59, 0)));
    plat::setRuntime(&night);
    shell::writableState().IdleMinutes = 2;
    night.onDoEvents = [this] { hook(); };
    const auto changes = soundChangesDuring(150);
    // Restored before the checks, since a failed ASSERT leaves the test at once and the local
    // clock goes with it.
    plat::setRuntime(&env.clock);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_NEAR(changes[0].first, 120, 0.05);
}

TEST_F(IdleTest, WithoutTheCallSoundOrWithWaitZeroNothingPlays)
{
    // The order matters: the pass with 0 still has the sound file, and the pass with 2 removes it.
    for (int16_t minutes : {int16_t(0), int16_t(2)}) {
        SCOPED_TRACE(minutes);
        shell::writableState().IdleMinutes = minutes;
        if (minutes == 2)
            QFile::remove(shell::FindFile(QString::fromUtf16(kIdleCallSound)));
        // Otherwise the banner call of the first pass would satisfy the check in the second.
        calls().clear();
        env.clock.onDoEvents = [this] { hook(); };
        EXPECT_TRUE(soundChangesDuring(150).empty());
        EXPECT_TRUE(calls().contains(QStringLiteral("SetBannerTimer(1)"))); // the banner still runs
    }
}

TEST_F(IdleTest, OutsideTheAllowedHoursNothingHappens)
{
    shell::writableState().IdleMinutes = 2;
    shell::writableState().BannerFromHour = 8;
    shell::writableState().BannerToHour = 16;
    env.clock.advance(7LL * 3600 * 1000); // 17:00
    // Ten idle minutes are well past the two allowed, so only the hours can hold the sound back.
    idleState().IdleSince = plat::runtime().secondsSinceMidnight() - 600;
    CheckIdle();
    EXPECT_EQ(idleState().IdleSoundOn, 0);
    EXPECT_FALSE(calls().contains(QStringLiteral("SetBannerTimer(1)")));

    // Moving the end from 16 to 18 brings 17:00 inside the range; nothing else changes between the
    // two checks.
    shell::writableState().BannerToHour = 18;
    CheckIdle();
    EXPECT_EQ(idleState().IdleSoundOn, -1);
    EXPECT_EQ(calls().count(QStringLiteral("SetBannerTimer(1)")), 1);
    EndIdle();
    EXPECT_EQ(idleState().IdleSoundOn, 0);
    EXPECT_TRUE(calls().contains(QStringLiteral("SetBannerTimer(0)")));
    EXPECT_TRUE(calls().contains(QStringLiteral("HideBanner()")));
}

// The demonstration runs three minutes after the last action and ends at a click on the
// lecture screen or at a disc prompt; whatever comes after the first changes nothing more.
void IdleTest::demoEndsAt(const std::function<void()> &interrupt)
{
    shell::writableState().IdleMinutes = -3;
    // Shown first, so that finding it hidden in the demonstration means something.
    FR_Menu().Show();
    runLevel({QStringLiteral("Select \"1. Первый\""), QStringLiteral("Call \\P1\\A"), QStringLiteral("Select"),
              QStringLiteral("Pers Пётр")});
    // -1 means "not yet"; the hook uses both values to strike just once, five seconds into the
    // demonstration.
    double demoAt = -1, clickAt = -1;
    int16_t afterFirst = 0, afterSecond = 0;
    // The demonstration level: runs until it is interrupted, as a level's loop does.
    writeScript(QStringLiteral("\\Demo"), {});
    // Stands in for the demonstration's own script. It checks the screen on entry, then keeps
    // pumping events until the interrupt turns IdleDemo negative.
    onLevel = [&](const QString &name) {
        ASSERT_EQ(name, QStringLiteral("\\Demo"));
        demoAt = seconds();
        EXPECT_FALSE(FR_Menu().Visible());
        EXPECT_FALSE(FR_Photo().TLine(1).isVisible());
        // Left as if the level had been heard to its end, so the 0 expected afterwards shows that
        // the result was dropped.
        script::writableEngine().CallLevelState[1].LevelResult = 1;
        while (script::engine().IdleDemo > 0) {
            plat::DoEvents();
            plat::Sleep(5);
        }
    };
    env.clock.onDoEvents = [&] {
        if (demoAt > 0 && clickAt < 0 && seconds() > demoAt + 5) {
            // Recorded before the interrupt, so a nested event round cannot enter this branch
            // again.
            clickAt = seconds();
            interrupt();
            afterFirst = script::engine().IdleDemo;
            env.clock.advance(2000); // another, seconds later
            interrupt();
            afterSecond = script::engine().IdleDemo;
        }
    };
    // No item is chosen at any point; the run comes back because the interrupted demonstration
    // also releases the list's wait.
    runScript();
    EXPECT_NEAR(demoAt, 180, 0.05);
    EXPECT_GT(clickAt, 0);
    EXPECT_LT(afterFirst, 0);           // interrupted
    EXPECT_EQ(afterSecond, afterFirst); // and so it stays
    EXPECT_EQ(calls().count(QStringLiteral("HideForIdleDemo()")), 2) << "the classroom and the journal both hide";
    EXPECT_EQ(script::engine().IdleDemo, 0);
    EXPECT_EQ(script::engine().CallLevelState[1].LevelResult, 0);         // the demo counts as nothing heard
    EXPECT_EQ(script::engine().MenuButtonTag[4], QStringLiteral("Пётр")); // the interrupted wait went on
    // With no demonstration running there is nothing to interrupt, and the call reports false.
    EXPECT_FALSE(shell::state().InterruptIdleDemo());
}

// Interrupts by the way of a click on the lecture screen.
TEST_F(IdleTest, TheDemoRunsAfterThreeMinutesAndAClickEndsIt)
{
    demoEndsAt([] { lecture::LectureClick(1); });
}

// Interrupts through the shell's own callback, with no click involved; the outcome must be the
// same.
TEST_F(IdleTest, TheDemoRunsAfterThreeMinutesAndADiscPromptEndsIt)
{
    demoEndsAt([] { shell::state().InterruptIdleDemo(); });
}

} // namespace
