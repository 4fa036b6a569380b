// The control panel and the contents list as the pupil uses them, through the headless
// runner: one press is one action, and every press on the panel or a contents item counts
// as activity for the idle handling (call sound after WAIT minutes).
#include "tests/tools/runner/runner_client.h"
#include "tests/tools/testenv.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

class PanelRunTest : public testenv::Test {
protected:
    // \Main offers "§ 1. A" (the paragraph \P1\P1 with the lines given) again and again; the
    // narration \P1\n.wav lasts 300 s, the clip \P1\c.avi 40 s; WAIT is `idleMinutes`.
    runner::RunResult run(const QStringList &paragraph, const QStringList &actions, int idleMinutes = 0)
    {
        env.writeText(QStringLiteral("course/Main.SCR"),
                      QStringLiteral(
                          "Menu:\r\nText\r\nSelect \"§ 1. A\",40,120,560\r\nCall \\P1\\P1\r\nSelect\r\nGoto Menu\r\n"));
        env.writeText(QStringLiteral("course/P1/P1.SCR"),
                      paragraph.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
        env.writeFile(QStringLiteral("course/P1/n.wav"), "RIFF");
        env.writeFile(QStringLiteral("course/P1/c.avi"), "RIFF");
        env.writeFile(QStringLiteral("course/Zast/Hrap.Wav"), "RIFF");
        QDir().mkpath(env.folder(QStringLiteral("work/USERS")));
        const QStringList args = runner::courseRun(
            env.folder(QStringLiteral("course")), env.folder(QStringLiteral("work")),
            {QStringLiteral("--media"), QStringLiteral("P1/n.wav=300000"), QStringLiteral("--media"),
             QStringLiteral("P1/c.avi=40000x640x480"), QStringLiteral("--set"),
             QStringLiteral("IdleMinutes=%1").arg(idleMinutes), QStringLiteral("--limit"), QStringLiteral("400000")},
            actions);
        last = runner::runScript(args);
        return last;
    }
    std::string log() const { return last.lines.join(u'\n').toStdString(); }
    bool has(const QString &line) const { return last.find(line) >= 0; }
    runner::RunResult last;
};

const QStringList kLecture = {QStringLiteral("Wav \\P1\\n.wav"), QStringLiteral("Wait 5"), QStringLiteral("Wait 100")};

TEST_F(PanelRunTest, PanelButtonsRestartTheIdleCountAndStopTheCallSound)
{
    // Paused at 10 s with WAIT 2: the panel's presses at 100 s and 110 s put the call
    // sound off until 230 s; a press while it plays stops it.
    run(kLecture,
        {QStringLiteral("1000 click FR_Photo.T(1)"), QStringLiteral("10000 click FR_Photo"),
         QStringLiteral("100000 click FR_Menu.Comm(10)"), QStringLiteral("110000 click FR_Menu.Comm(10)"),
         QStringLiteral("135000 probe IdleSoundOn"), QStringLiteral("235000 probe IdleSoundOn"),
         QStringLiteral("236000 click FR_Menu.Comm(11)"), QStringLiteral("236001 probe IdleSoundOn"),
         QStringLiteral("237000 key 115 FR_Photo")},
        2);
    EXPECT_EQ(last.starting(QStringLiteral("probe IdleSoundOn=")),
              (QStringList{QStringLiteral("probe IdleSoundOn=0"), QStringLiteral("probe IdleSoundOn=-1"),
                           QStringLiteral("probe IdleSoundOn=0")}))
        << log();
}

TEST_F(PanelRunTest, AChosenItemEndsTheIdleStateSoTheNextPauseKeepsItsPlace)
{
    // The call sound plays from 120 s on; the item is chosen at 150 s, the lecture paused
    // at 10 s of its narration: it goes on from the 5 s mark, not from the start.
    run(kLecture,
        {QStringLiteral("125000 probe IdleSoundOn"), QStringLiteral("150000 click FR_Photo.T(1)"),
         QStringLiteral("150001 probe IdleSoundOn"), QStringLiteral("160000 click FR_Photo"),
         QStringLiteral("165000 click FR_Menu.Comm(1)"), QStringLiteral("166000 probe NarrationStart"),
         QStringLiteral("170000 key 115 FR_Photo")},
        2);
    EXPECT_TRUE(has(QStringLiteral("probe IdleSoundOn=-1"))) << log();
    EXPECT_TRUE(has(QStringLiteral("probe IdleSoundOn=0"))) << log();
    EXPECT_TRUE(has(QStringLiteral("probe NarrationStart=5000"))) << log();
}

TEST_F(PanelRunTest, OnePressOnThePanelIsOneAction)
{
    struct Case {
        const char *name;
        QStringList paragraph;
        QStringList actions;
    };
    const QStringList clip = {QStringLiteral("Wav \\P1\\n.wav"), QStringLiteral("Wait 2"),
                              QStringLiteral("Video \\P1\\c.avi"), QStringLiteral("Wait 100")};
    for (const Case &c : {
             // "X" ends the paragraph: the panel is gone over the contents list.
             Case{"stop",
                  kLecture,
                  {QStringLiteral("1000 click FR_Photo.T(1)"), QStringLiteral("4000 click FR_Photo.PicE(0)"),
                   QStringLiteral("7000 click FR_Menu.Comm(2)"), QStringLiteral("9000 probe MenuVisible"),
                   QStringLiteral("9500 key 115 FR_Photo")}},
             // "Continue" during a clip: the clip plays on without the panel.
             Case{"continue",
                  clip,
                  {QStringLiteral("1000 click FR_Photo.T(1)"), QStringLiteral("8000 click FR_Avi.FXLabel1"),
                   QStringLiteral("11000 click FR_Menu.Comm(1)"), QStringLiteral("13000 probe MenuVisible"),
                   QStringLiteral("13000 probe ClipVisible"), QStringLiteral("14000 key 115 FR_Photo")}},
         }) {
        run(c.paragraph, c.actions);
        EXPECT_EQ(last.starting(QStringLiteral("pause 0")).size(), 1) << c.name << log();
        EXPECT_TRUE(has(QStringLiteral("probe MenuVisible=0"))) << c.name << log();
    }
}

} // namespace
