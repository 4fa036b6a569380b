// The classroom main screen FR_Klass driven with real clicks, moves and keys: which zone
// leaves which command at scales 1 and 2 in both layouts, the tip's delay, minimising;
// ShowKlass arming the guide and the prize from the common file and running the choice
// after the window is gone; the journal loop until the pupil leaves.
#include "journal/fr_jorn.h"
#include "platform/runtime/endprogram.h"
#include "platform/forms/form.h"
#include "reference/fr_klass.h"
#include "reference/reference_library.h"
#include "journal/show_jorn.h"
#include "platform/runtime/trace.h"
#include "platform/forms/vb.h"
#include "shell/course.h"
#include "shell/scramble.h"
#include "lecture/fr_photo.h"
#include "shell/writable_state.h"
#include "tests/reference/reference_helpers.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <deque>

using namespace reference;

namespace {

using Zone = plat::Image *FR_KlassForm::*;

// The commands the engine ran, read from its trace, each marked when a classroom or
// journal window still existed as it ran.
struct CommandLog {
    // Entries are compared as whole strings, so one that gained " (window open)" no longer equals
    // the expected plain "Call \ini\Hron". One comparison thus checks both the command and that
    // the window was gone.
    QStringList calls;
    void start()
    {
        plat::setTraceTopics(QStringLiteral("commands"));
        // The observer holds a pointer to this log, so stop() has to run before the log is
        // destroyed; TearDown does that while the fixture still exists.
        plat::setTraceObserver([this](plat::TraceTopic topic, const QString &text) {
            if (topic == plat::TraceTopic::Commands && text.startsWith(QLatin1String("Call ")))
                calls << text
                             + (FR_KlassIfOpen() || journal::FR_JornIfOpen() ? QStringLiteral(" (window open)")
                                                                             : QString());
        });
    }
    // Drops whichever observer is set at that moment, so it also clears one that a test put in
    // place of the observer from start().
    static void stop()
    {
        plat::setTraceObserver(nullptr);
        plat::setTraceTopics(QString());
    }
};

// A test queues closures in steps and then calls ShowKlass or ShowJorn, which return when the
// pupil has left. While they wait, the clock's DoEvents hook calls runStep, and the queued
// closures play the pupil. Tests that build FR_KlassForm themselves leave the queue empty.
class Classroom : public reftest::ReferenceTest {
protected:
    void SetUp() override
    {
        // The base class goes first because everything below writes into env's folders or hooks
        // env's clock.
        ReferenceTest::SetUp();
        reference::setServices(&referenceLibrary());
        routines.start();
        // The scripts the zones and the journal call, each a comment only.
        for (const char *name : {"ini/Hron", "ini/Exit", "R1"})
            env.writeText(QStringLiteral("course/") + QLatin1String(name) + QStringLiteral(".SCR"),
                          QStringLiteral("' x\n"));
        // QFile::copy does not create folders, so course/zast must be there before the two
        // pictures are copied into it.
        QDir().mkpath(env.folder(QStringLiteral("course/zast")));
        for (const char *pic : {"main.pic", "jornal.pic"})
            QFile::copy(QStringLiteral(KRONAV_SOURCE_DIR "/demo/course/zast/") + QLatin1String(pic),
                        env.root() + QStringLiteral("/course/zast/") + QLatin1String(pic));
        env.clock.onDoEvents = [this] { runStep(); };
    }
    void TearDown() override
    {
        // The hook captures the fixture and could start a step on a window that is being
        // destroyed, so it is removed before anything else is taken down.
        env.clock.onDoEvents = nullptr;
        CommandLog::stop();
        reference::setServices(nullptr);
        plat::destroyHost();
        ReferenceTest::TearDown();
    }

    // The lecture picture frame at the scale, on a screen that holds it.
    void frame(int scale)
    {
        // The host is sized in pixels and the frame in twips, 15 to a pixel. Scale 2 gives a host
        // of 1280 x 960 pixels and a frame of 19200 x 14400 twips, so the frame fills the host
        // exactly.
        shell::writableState().ScaleFactor = static_cast<int16_t>(scale);
        plat::host().showHost();
        plat::host().setGeometry(0, 0, 640 * scale, 480 * scale);
        lecture::FR_Photo().PicE(0).Move(0, 0, 640 * 15 * scale, 480 * 15 * scale);
    }

    // Runs the next step once the classroom or the journal waits for the pupil.
    void runStep()
    {
        // A step may pump events itself, for example while it sleeps, and that would enter here
        // again. The running flag keeps the next step from starting inside the current one.
        if (running || steps.empty())
            return;
        FR_KlassForm *k = FR_KlassIfOpen();
        journal::FR_JornForm *j = journal::FR_JornIfOpen();
        // The classroom counts as waiting when it is visible and FXPhon is hidden, the journal
        // when its LExit is visible. Until one of them holds, the step stays queued and the next
        // pump tries again.
        const bool klassWaits = k && k->Visible() && !k->FXPhon->Visible();
        const bool jornWaits = j && j->Visible() && j->LExit->Visible();
        if (!klassWaits && !jornWaits)
            return;
        running = true;
        // The closure is copied and taken off the queue before it runs, so the queue is already
        // right if the step adds to it or looks at it.
        auto step = steps.front();
        steps.pop_front();
        step();
        running = false;
    }

    void screenshot(const QString &name)
    {
        const QString dir = QStringLiteral(KRONAV_BINARY_DIR "/screenshots");
        QDir().mkpath(dir);
        EXPECT_TRUE(plat::host().grab().toImage().save(dir + u'/' + name));
    }

    CommandLog routines;
    std::deque<std::function<void()>> steps;
    bool running = false;
};

// The zone is a pointer to a member, not to an image, so one table serves the new form built for
// each edition and scale.
struct ZoneCase {
    Zone zone;
    const char *name;
    const char *tag;
};

// The tags of FXPriz and FXTelvo are planted by the test after Load; the other rows are commands
// the form itself has to supply. The LExit row is special in that the clicked zone is also the one
// that receives the command.
const ZoneCase kZoneTags[] = {
    {&FR_KlassForm::FXCalend, "FXCalend", "Call \\ini\\Hron"},
    {&FR_KlassForm::FXDoc, "FXDoc", "Call \\ini\\Doc"},
    {&FR_KlassForm::FXFind, "FXFind", "Call \\ini\\Find"},
    {&FR_KlassForm::FXList, "FXList", "Call \\ini\\List"},
    {&FR_KlassForm::FXMap, "FXMap", "Call \\ini\\Maps"},
    {&FR_KlassForm::FXPers, "FXPers", "Call \\ini\\Person"},
    {&FR_KlassForm::FXSun, "FXSun", "Call \\ini\\Titres"},
    {&FR_KlassForm::FXTerm, "FXTerm", "Call \\ini\\Term"},
    {&FR_KlassForm::Jornal, "Jornal", "Call \\ini\\Jorn"},
    {&FR_KlassForm::LExit, "LExit", "Call \\ini\\Exit"},
    {&FR_KlassForm::FXPriz, "FXPriz", "Test 0"},
    {&FR_KlassForm::FXTelvo, "FXTelvo", "Call \\Telvo\\a4"},
};

TEST_F(Classroom, EachZoneLeavesItsCommandAtScalesOneAndTwoInBothLayouts)
{
    for (const int edition : {20, 18}) {
        for (const int scale : {1, 2}) {
            SCOPED_TRACE(QStringLiteral("edition %1 scale %2").arg(edition).arg(scale).toStdString());
            // The edition and the scaled frame are set before the form exists, because the place
            // and size checks below expect both to be in effect once Load is done.
            shell::writableState().EditionNumber = static_cast<int16_t>(edition);
            frame(scale);
            auto *f = new FR_KlassForm;
            f->Load();
            // ShowKlass arms these two zones, and it is not called here. Without planted tags
            // their clicks would leave nothing to compare.
            f->FXTelvo->setTag(QStringLiteral("Call \\Telvo\\a4"));
            f->FXPriz->setTag(QStringLiteral("Test 0"));
            f->setVisible(true);
            f->ZOrder(0);
            for (const ZoneCase &c : kZoneTags) {
                plat::Image &zone = *(f->*c.zone);
                if (edition < 20 && c.zone == &FR_KlassForm::FXTelvo) {
                    EXPECT_FALSE(zone.Visible()) << "no guide character below edition 20";
                    continue;
                }
                // Cleared before each click, so a match proves that this zone wrote the command.
                // Otherwise a dead zone would show the tag of the zone before it.
                f->LExit->setTag(QString());
                QTest::mouseClick(zone.widget(), Qt::LeftButton);
                EXPECT_EQ(f->LExit->Tag(), QString::fromUtf8(c.tag)) << c.name;
            }
            // The maps sit at their place of the layout, grown with the scale.
            const double expected[2][4] = {{600, 5280, 1452, 1452}, {8490, 2100, 1800, 1950}};
            // Row 0 holds left, top, width and height in twips for edition 20, row 1 for edition
            // 18. At edition 18 and scale 2 the maps must start at 8490 * 2 = 16980 and be 1800 *
            // 2 = 3600 wide.
            const double *r = expected[edition < 20 ? 1 : 0];
            EXPECT_DOUBLE_EQ(f->FXMap->Left(), r[0] * scale);
            EXPECT_DOUBLE_EQ(f->FXMap->Top(), r[1] * scale);
            EXPECT_DOUBLE_EQ(f->FXMap->Width(), r[2] * scale);
            EXPECT_DOUBLE_EQ(f->FXMap->Height(), r[3] * scale);
            EXPECT_DOUBLE_EQ(f->Help->FontSize(), 8.25 * scale);
            // Form and host both go at the end of a round, so the next combination is laid out on
            // a new host and takes over no size or tag from this one.
            plat::Form::Unload(f);
            plat::destroyHost();
        }
    }
}

TEST_F(Classroom, UnarmedPrizeTipsAfterOneSecondAndItsClickLeavesNothing)
{
    frame(1);
    auto *f = new FR_KlassForm;
    f->Load();
    f->setVisible(true);
    // The first move sets the caption at once but leaves the tip hidden; only the display waits
    // for the delay.
    QTest::mouseMove(f->FXPriz->widget(), QPoint(10, 10));
    EXPECT_EQ(f->Help->Caption(), QStringLiteral("Приз пока не заработан"));
    plat::Sleep(900);
    QTest::mouseMove(f->FXPriz->widget(), QPoint(20, 30)); // moving within the zone keeps the delay
    EXPECT_FALSE(f->Help->Visible());
    // 900 + 150 = 1050 ms have passed since the first move, but only 150 ms since the second. The
    // tip can be visible here only if the second move did not restart the delay.
    plat::Sleep(150);
    EXPECT_TRUE(f->Help->Visible()) << "one second after the first move";
    // 180 twips are 12 pixels at 15 twips a pixel, so the tip's top edge lies that far above the
    // zone's.
    EXPECT_DOUBLE_EQ(f->Help->Top(), f->FXPriz->Top() - 180);
    // An unarmed zone has an empty tag, so its click must not put a command into LExit.
    QTest::mouseClick(f->FXPriz->widget(), Qt::LeftButton);
    EXPECT_EQ(f->LExit->Tag(), QString());
    // Over the background the tip goes; the unarmed guide has none.
    QTest::mouseMove(f->ImagePhon->widget(), QPoint(1, 1));
    EXPECT_FALSE(f->Help->Visible());
    EXPECT_EQ(f->Help->Caption(), QString());
    QTest::mouseMove(f->FXTelvo->widget(), QPoint(5, 5));
    EXPECT_EQ(f->Help->Caption(), QString());
    QTest::mouseClick(f->FXTelvo->widget(), Qt::LeftButton);
    EXPECT_EQ(f->LExit->Tag(), QString());
    plat::Form::Unload(f);
}

TEST_F(Classroom, EscLeavesTheExitCommandAndMinimisingSetsAppMinimized)
{
    frame(1);
    auto *f = new FR_KlassForm;
    f->Load();
    f->setVisible(true);
    QTest::keyClick(f, Qt::Key_Escape);
    EXPECT_EQ(f->LExit->Tag(), QStringLiteral("Call \\ini\\Exit"));
    // Esc has just left a command in LExit. It is removed so that the check after minimising sees
    // only what minimising did.
    f->LExit->setTag(QString());
    QTest::mouseClick(f->FXMin->widget(), Qt::LeftButton);
    EXPECT_TRUE(appMinimized());
    EXPECT_EQ(f->LExit->Tag(), QString()) << "minimising chooses nothing";
    // State 0 is the normal window state; restoring the window has to clear the flag again.
    f->setWindowState(0);
    EXPECT_FALSE(appMinimized());
    plat::Form::Unload(f);
}

TEST_F(Classroom, F4EndsTheProgramWithoutAChoice)
{
    frame(1);
    // The statement runs in a child process, because F4 ends the program. The closing step prints
    // LExit's tag on the way out, and the pattern wants that empty tag as the last line of the
    // error output. If the program went on, "still running" would follow it and the match would
    // fail.
    EXPECT_EXIT(
        {
            auto *f = new FR_KlassForm;
            f->Load();
            f->setVisible(true);
            plat::addClosingStep([f] { std::fprintf(stderr, "tag [%s]\n", qPrintable(f->LExit->Tag())); });
            QTest::keyClick(f, Qt::Key_F4);
            std::fprintf(stderr, "still running\n");
        },
        ::testing::ExitedWithCode(0), "(^|\n)tag \\[\\]\n$");
}

TEST_F(Classroom, TheChosenCommandRunsAfterTheWindowIsUnloaded)
{
    frame(1);
    // Queued before ShowKlass because that call does not return until a choice is made; a step
    // added after it would come too late.
    steps.push_back([this] {
        FR_KlassForm &f = *FR_KlassIfOpen();
        QTest::mouseMove(f.FXCalend->widget(), QPoint(5, 5));
        // The tip appears one second after the move, so the step sleeps that long before it looks
        // at the tip and takes the picture.
        plat::Sleep(1000);
        EXPECT_TRUE(f.Help->Visible());
        EXPECT_EQ(f.Help->Caption(), QStringLiteral("Хронология"));
        screenshot(QStringLiteral("classroom_tip.png"));
        QTest::mouseClick(f.FXCalend->widget(), Qt::LeftButton);
    });
    ShowKlass();
    // The entry has no " (window open)" at its end, so the command ran when the classroom was
    // already gone.
    EXPECT_EQ(routines.calls, QStringList{QStringLiteral("Call \\ini\\Hron")});
    EXPECT_EQ(FR_KlassIfOpen(), nullptr);
    EXPECT_TRUE(lecture::FR_Photo().Visible());
    EXPECT_FALSE(lecture::FR_Photo().PicE(0).Picture().isNull()) << "the lecture screen behind carries main.pic";
}

// A script showed a picture with its caption before the classroom (the map): the lecture
// screen that comes back after the choice, under whatever the choice shows first, carries
// the classroom's picture alone.
TEST_F(Classroom, TheLectureScreenAfterTheChoiceKeepsNoPictureOfThePageBefore)
{
    frame(1);
    lecture::FR_PhotoForm &photo = lecture::FR_Photo();
    QImage map(560, 400, QImage::Format_RGB32);
    map.fill(Qt::darkGreen);
    // Picture 1 and its caption play the page left by an earlier script. Both are made visible, so
    // the checks below fail if the classroom leaves either of them standing.
    photo.PicE(1).setProp(plat::FxProp::Picture, map);
    photo.PicE(1).setVisible(true);
    photo.Podpis(1).setCaption(QStringLiteral("Окрестности города (нажмите на карту)"));
    photo.Podpis(1).setVisible(true);
    bool pageGone = false;
    steps.push_back([this] { QTest::mouseClick(FR_KlassIfOpen()->FXCalend->widget(), Qt::LeftButton); });
    // This observer is used in place of the fixture's log, so routines.calls is not checked here.
    // It looks at the lecture screen at the moment the command runs, since a check after ShowKlass
    // would miss a page cleared too late. pageGone starts false, so a command that does not run
    // fails the test too.
    plat::setTraceObserver([&](plat::TraceTopic topic, const QString &text) {
        if (topic == plat::TraceTopic::Commands && text.startsWith(QLatin1String("Call ")))
            pageGone = !lecture::FR_Photo().PicE(1).Visible() && !lecture::FR_Photo().Podpis(1).Visible();
    });
    ShowKlass();
    EXPECT_TRUE(pageGone) << "the choice ran with the page before the classroom on the lecture screen";
    EXPECT_TRUE(photo.Visible());
    EXPECT_FALSE(photo.PicE(1).Visible());
    EXPECT_TRUE(photo.PicE(1).Picture().isNull());
    EXPECT_FALSE(photo.Podpis(1).Visible());
    EXPECT_TRUE(photo.Podpis(1).Caption().isEmpty());
    EXPECT_FALSE(photo.PicE(0).Picture().isNull()) << "the lecture screen behind carries main.pic";
}

TEST_F(Classroom, TheGuideAndThePrizeAreArmedFromTheCommonFileWithBareNamesOnly)
{
    // common is written to the common file and files are created under course. guide and prize are
    // the tags expected on FXTelvo and FXPriz, where an empty string means unarmed.
    struct Case {
        const char *what;
        std::vector<std::pair<const char *, const char *>> common; // key, value
        std::vector<const char *> files;
        const char *guide;
        const char *prize;
    };
    // XYZ picks the number at the end of the other keys: with XYZ = 2 the section is read from
    // RAZ2 and the prize from PRZ2. RAZ2 = 5 together with A5.scr gives "Call \Telvo\a5". In the
    // last case files matching the path-like values are present, so the empty tags come from the
    // form of the values and not from a missing file.
    const Case cases[] = {
        {"no common file: section 0", {}, {"TELVO/a0.SCR"}, "Call \\Telvo\\a0", ""},
        {"no episode script", {}, {}, "", ""},
        {"the pupil's section and prize",
         {{"XYZ", "2"}, {"RAZ2", "5"}, {"PRZ2", "clip.scr"}},
         {"TELVO/A5.scr", "TELVO/A0.scr", "ANEK/clip.scr"},
         "Call \\Telvo\\a5",
         "Test 0"},
        {"a removed prize clip", {{"XYZ", "2"}, {"PRZ2", "clip.scr"}}, {}, "", ""},
        {"a section with a path arms nothing",
         {{"XYZ", "2"}, {"RAZ2", "..\\x"}, {"PRZ2", "..\\ANEK\\clip.scr"}},
         {"x.scr", "TELVO/A..\\x.scr", "ANEK/clip.scr"},
         "",
         ""},
    };
    frame(1);
    env.folder(QStringLiteral("work/USERS"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The common file and both script folders are removed before each case, so no key or
        // script of the case before can arm a zone.
        QFile::remove(shell::CommonUserFilePath());
        QDir(env.root() + QStringLiteral("/course/TELVO")).removeRecursively();
        QDir(env.root() + QStringLiteral("/course/ANEK")).removeRecursively();
        for (const auto &[key, value] : c.common)
            ASSERT_TRUE(shell::WriteCommonValue(QString::fromLatin1(key), QString::fromLatin1(value)));
        for (const char *file : c.files)
            env.writeText(QStringLiteral("course/") + QLatin1String(file), QStringLiteral("' episode\n"));
        // The tags are copied out while the window is open, because the form is gone when
        // ShowKlass returns.
        QString guide, prize;
        steps.push_back([&] {
            FR_KlassForm &f = *FR_KlassIfOpen();
            guide = f.FXTelvo->Tag();
            prize = f.FXPriz->Tag();
            // The custom pointer has to go together with the tag: an armed zone shows it and an
            // unarmed one does not.
            EXPECT_EQ(f.FXTelvo->MousePointer() == plat::vbCustom, !guide.isEmpty());
            EXPECT_EQ(f.FXPriz->MousePointer() == plat::vbCustom, !prize.isEmpty());
            // Each case leaves by Esc, which is why the same Exit command is expected whatever was
            // armed.
            QTest::keyClick(&f, Qt::Key_Escape);
        });
        routines.calls.clear();
        ShowKlass();
        EXPECT_EQ(guide, QString::fromLatin1(c.guide));
        EXPECT_EQ(prize, QString::fromLatin1(c.prize));
        EXPECT_EQ(routines.calls, QStringList{QStringLiteral("Call \\ini\\Exit")});
    }
}

TEST_F(Classroom, TheJournalRepeatsUntilThePupilLeavesAndThenTheLevelIsThree)
{
    frame(1);
    // The level starts at 1, so the 3 expected at the end must have been set by the journal.
    shell::writableState().CurrentLevel = QStringLiteral("1");
    shell::SetCourseTables(); // the edition's sections, so that row 1's cells can be entered
    env.folder(QStringLiteral("work/USERS"));
    // UN and UR give this pupil's name and level, and U1 in the common file enters him in the
    // list. Together they make the second row, "Петров Иван, 2-й уровень".
    ASSERT_TRUE(shell::WriteUserValue(QStringLiteral("ivan"), QStringLiteral("UN"), QStringLiteral("Петров Иван")));
    ASSERT_TRUE(shell::WriteUserValue(QStringLiteral("ivan"), QStringLiteral("UR"), QStringLiteral("2")));
    ASSERT_TRUE(shell::WriteCommonValue(QStringLiteral("U1"), QStringLiteral("ivan")));
    int shown = 0;
    // The same closure is queued twice, so the rows are checked again after the journal has come
    // back from a section.
    const auto choose = [&] {
        journal::FR_JornForm &j = *journal::FR_JornIfOpen();
        ++shown;
        EXPECT_EQ(j.Uchenik[0]->Tag(), QStringLiteral("Иванов Иван, 3-й уровень"));
        EXPECT_EQ(j.Uchenik[1]->Tag(), QStringLiteral("Петров Иван, 2-й уровень"));
        if (shown == 1)
            screenshot(QStringLiteral("journal.png"));
        QTest::mouseClick(j.Ocenka[journal::JournalCellIndex(1, 1)], Qt::LeftButton);
    };
    steps.push_back(choose);
    steps.push_back(choose);
    // The third showing is left by Esc instead of a cell. Two choices and one exit make the three
    // showings counted below.
    steps.push_back([&] {
        ++shown;
        QTest::keyClick(journal::FR_JornIfOpen(), Qt::Key_Escape);
    });
    journal::ShowJorn();
    EXPECT_EQ(shown, 3);
    EXPECT_EQ(routines.calls, (QStringList{QStringLiteral("Call \\R1"), QStringLiteral("Call \\R1")}))
        << "each chosen section runs with the journal closed";
    // Neither row 1's level 2 nor the starting level 1 may remain after the journal is left.
    EXPECT_EQ(shell::state().CurrentLevel, QStringLiteral("3"));
    EXPECT_EQ(journal::FR_JornIfOpen(), nullptr);
}

} // namespace
