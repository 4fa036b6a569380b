// The players on the fake back end: registered clips run on the virtual clock, so the
// engine's timing (positions, ends, notifications) is tested in milliseconds.
#include "platform/media/fakemedia.h"
#include "platform/media/fxsnd.h"
#include "platform/media/fxvid.h"
#include "tests/tools/testenv.h"

namespace {

using plat::MediaCmd;
using plat::SndProp;
using plat::VidProp;

class FakeMediaTest : public testenv::Test {
protected:
    // Pumps events the way the engine's waits do (the events come through the pump).
    void pump() { plat::DoEvents(); }

    plat::FakeMedia media;
    const QString narration = QStringLiteral("/course/Snd/R1.wav");
    const QString clip = QStringLiteral("/course/Avi/P1.avi");
};

TEST_F(FakeMediaTest, PlayFromStartPositionRunsOnTheVirtualClock)
{
    // Six seconds of sound; from 2 s on, four of them are left to play.
    media.add(narration, {6000});
    for (const bool notifyOn : {true, false}) {
        SCOPED_TRACE(notifyOn ? "switch on" : "switch off");
        plat::FxSnd snd;
        int events = 0;
        snd.onStatusChange = [&] { ++events; };
        snd.setProp(SndProp::FileName, narration);
        ASSERT_TRUE(snd.command(3));
        EXPECT_EQ(snd.prop(SndProp::Length).toInt(), 6000);
        snd.setProp(SndProp::StartPosition, 2000);
        ASSERT_TRUE(snd.command(16));
        snd.setProp(SndProp::StatusNotify, notifyOn);

        plat::Sleep(3000);
        pump();
        EXPECT_EQ(snd.prop(SndProp::Position).toInt(), 5000);
        EXPECT_EQ(snd.prop(SndProp::Mode).toString(), QStringLiteral("playing"));
        EXPECT_EQ(events, 0);

        plat::Sleep(1000);
        pump();
        EXPECT_EQ(events, notifyOn ? 1 : 0);
        EXPECT_EQ(snd.prop(SndProp::Position).toInt(), 6000);
        EXPECT_FALSE(plat::isPlayingMode(snd.mode()));
        plat::Sleep(2000);
        pump();
        EXPECT_EQ(events, notifyOn ? 1 : 0);
    }
}

TEST_F(FakeMediaTest, PauseAndStopKeepThePositionAndOnlyAStopWithTheSwitchOnIsReported)
{
    media.add(narration, {10000});
    plat::FxSnd snd;
    int events = 0;
    snd.onStatusChange = [&] { ++events; };
    snd.setProp(SndProp::FileName, narration);
    ASSERT_TRUE(snd.command(MediaCmd::Open));
    ASSERT_TRUE(snd.command(MediaCmd::Play));
    plat::Sleep(1500);
    // The engine's own stops come with the switch off: no event.
    ASSERT_TRUE(snd.command(MediaCmd::Pause));
    EXPECT_EQ(snd.mode(), QStringLiteral("paused"));
    plat::Sleep(1000);
    EXPECT_EQ(snd.prop(SndProp::Position).toInt(), 1500);
    ASSERT_TRUE(snd.command(MediaCmd::Play));
    snd.setProp(SndProp::StatusNotify, true);
    plat::Sleep(500);
    // An outside stop with the switch on is reported, through the event pump.
    ASSERT_TRUE(snd.command(MediaCmd::Stop));
    EXPECT_EQ(events, 0);
    pump();
    EXPECT_EQ(events, 1);
    EXPECT_EQ(snd.mode(), QStringLiteral("stopped"));
    EXPECT_EQ(snd.prop(SndProp::Position).toInt(), 2000);

    // A switch turned off before the pump drops a pending event.
    ASSERT_TRUE(snd.command(MediaCmd::Play));
    ASSERT_TRUE(snd.command(MediaCmd::Stop));
    snd.setProp(SndProp::StatusNotify, false);
    pump();
    EXPECT_EQ(events, 1);

    ASSERT_TRUE(snd.command(MediaCmd::Close));
    EXPECT_EQ(snd.prop(SndProp::Command).toInt(), 1);
    EXPECT_EQ(snd.prop(SndProp::Length).toInt(), 0);
    EXPECT_EQ(snd.prop(SndProp::Position).toInt(), 0);
    EXPECT_EQ(snd.mode(), QStringLiteral("not ready"));
    EXPECT_FALSE(snd.command(MediaCmd::Play));
}

TEST_F(FakeMediaTest, SeekToMovesAPlayingSoundAndLoopRestartsIt)
{
    media.add(narration, {3000});
    plat::FxSnd snd;
    int events = 0;
    snd.onStatusChange = [&] { ++events; };
    snd.setProp(SndProp::FileName, narration);
    snd.setProp(SndProp::Loop, -1);
    ASSERT_TRUE(snd.command(MediaCmd::Open));
    ASSERT_TRUE(snd.command(MediaCmd::Play));
    snd.setProp(SndProp::StatusNotify, true);
    snd.setProp(SndProp::StartPosition, 2500);
    ASSERT_TRUE(snd.command(MediaCmd::SeekTo));
    EXPECT_EQ(snd.prop(SndProp::Position).toInt(), 2500);
    plat::Sleep(1000); // past the end: starts again from 0
    pump();
    EXPECT_TRUE(plat::isPlayingMode(snd.mode()));
    EXPECT_EQ(snd.prop(SndProp::Position).toInt(), 500);
    EXPECT_EQ(events, 0);
}

TEST_F(FakeMediaTest, UnknownFileFailsToOpenWithLengthZero)
{
    plat::FxSnd snd;
    snd.setProp(SndProp::FileName, QStringLiteral("/course/Snd/none.wav"));
    EXPECT_FALSE(snd.command(MediaCmd::Open));
    EXPECT_FALSE(snd.lastError().isEmpty());
    EXPECT_EQ(snd.prop(SndProp::Length).toInt(), 0);
    EXPECT_EQ(media.loads(), 1);
    snd.setProp(SndProp::FileName, QString());
    EXPECT_FALSE(snd.command(MediaCmd::Open));
}

TEST_F(FakeMediaTest, VideoNotifiesEveryIntervalWhileTheSwitchIsOnAndOnceAtTheEnd)
{
    media.add(clip, {5000, 320, 240});
    plat::FxVid vid;
    std::vector<int64_t> at;
    vid.onNotify = [&] { at.push_back(plat::runtime().elapsedMs()); };
    const int64_t t0 = plat::runtime().elapsedMs();
    vid.setProp(VidProp::FileName, clip);
    ASSERT_TRUE(vid.command(3));
    EXPECT_EQ(vid.prop(VidProp::ClipWidth).toInt(), 320);
    EXPECT_EQ(vid.prop(VidProp::ClipHeight).toInt(), 240);
    EXPECT_EQ(vid.prop(VidProp::Length).toInt(), 5000);
    plat::Sleep(2000); // opened, not playing, switch off: nothing
    EXPECT_TRUE(at.empty());

    vid.setProp(VidProp::NotifyInterval, 1000);
    ASSERT_TRUE(vid.command(7));
    vid.setProp(VidProp::NotifySwitch, true);
    plat::Sleep(3500);
    ASSERT_EQ(at.size(), 3u);
    EXPECT_EQ(at[0] - t0, 3000);
    EXPECT_EQ(vid.prop(VidProp::NotifyValue).toInt(), 0);

    // Silent mode's interval, then the end of the clip at 7000 ms.
    vid.setProp(VidProp::NotifyInterval, 3000);
    ASSERT_TRUE(plat::waitUntil([&] { return at.size() == 4; }, 5000)); // the engine's wait
    EXPECT_FALSE(plat::isPlayingMode(vid.mode()));
    EXPECT_EQ(vid.prop(VidProp::NotifyValue).toInt(), 1);
    EXPECT_GE(at[3] - t0, 7000);
    EXPECT_LE(at[3] - t0, 7005);

    vid.setProp(VidProp::NotifySwitch, false);
    plat::Sleep(10000);
    pump();
    EXPECT_EQ(at.size(), 4u);
}

TEST_F(FakeMediaTest, ClipThatNeverStartsOrCannotOpenStillNotifies)
{
    media.add(clip, {4000, 160, 120, true});
    const QString missing = QStringLiteral("/course/Avi/none.avi");
    for (const QString &file : {clip, missing}) {
        SCOPED_TRACE(file.toStdString());
        plat::FxVid vid;
        int notifies = 0;
        vid.onNotify = [&] { ++notifies; };
        vid.setProp(VidProp::FileName, file);
        EXPECT_EQ(vid.command(3), file == clip);
        vid.command(7);
        EXPECT_FALSE(plat::isPlayingMode(vid.mode()));
        pump();
        EXPECT_EQ(notifies, 1);
        EXPECT_EQ(vid.prop(VidProp::NotifyValue).toInt(), 1);
        EXPECT_EQ(vid.prop(VidProp::Position).toInt(), 0);
        // With the switch on the regular notifications come on top.
        vid.setProp(VidProp::NotifySwitch, true);
        plat::Sleep(1000);
        EXPECT_EQ(notifies, 2);
    }
}

TEST_F(FakeMediaTest, VideoPlayFromSeekToAndACommandedStop)
{
    media.add(clip, {8000, 320, 240});
    plat::FxVid vid;
    int notifies = 0;
    vid.onNotify = [&] { ++notifies; };
    vid.setProp(VidProp::FileName, clip);
    ASSERT_TRUE(vid.command(MediaCmd::Open));
    vid.setProp(VidProp::SeekPosition, 12.5 * 1000);
    ASSERT_TRUE(vid.command(MediaCmd::SeekTo)); // beyond the end: to the end
    EXPECT_EQ(vid.prop(VidProp::Position).toInt(), 8000);
    vid.setProp(VidProp::SeekPosition, 2500.0);
    ASSERT_TRUE(vid.command(MediaCmd::SeekTo));
    EXPECT_EQ(vid.prop(VidProp::Position).toInt(), 2500);
    vid.setProp(VidProp::StartPosition, 6000);
    ASSERT_TRUE(vid.command(MediaCmd::PlayFrom));
    plat::Sleep(1000);
    EXPECT_EQ(vid.prop(VidProp::Position).toInt(), 7000);
    // A pause for the user stops the clip without ending it: no Notify, not counted.
    ASSERT_TRUE(vid.command(MediaCmd::Stop));
    pump();
    EXPECT_EQ(notifies, 0);
    EXPECT_EQ(vid.prop(VidProp::NotifyValue).toInt(), 4);
    ASSERT_TRUE(vid.command(MediaCmd::Play)); // resumes where it stood
    plat::Sleep(999);
    EXPECT_TRUE(plat::isPlayingMode(vid.mode()));
    plat::Sleep(1);
    pump();
    EXPECT_EQ(notifies, 1);
    EXPECT_EQ(vid.prop(VidProp::NotifyValue).toInt(), 1);
}

TEST_F(FakeMediaTest, PlayerMadeBeforeTheRegistryFollowsItAtTheNextOpen)
{
    plat::FxSnd snd;
    {
        plat::FakeMedia other;
        other.add(narration, {1234});
        snd.setProp(SndProp::FileName, narration);
        ASSERT_TRUE(snd.command(MediaCmd::Open));
        EXPECT_EQ(snd.prop(SndProp::Length).toInt(), 1234);
    }
    // The registry of the fixture is in force again; it does not know the file.
    EXPECT_FALSE(snd.command(MediaCmd::Open));
}

} // namespace
