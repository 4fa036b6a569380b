// The players on the real back end (Qt Multimedia over GStreamer) with media files made
// at test time. No audio device is needed: playback still runs to its end on time.
#include "platform/media/fxsnd.h"
#include "platform/media/fxvid.h"
#include "platform/runtime/messages.h"
#include "platform/runtime/modules.h"
#include "platform/runtime/runtime.h"
#include "tests/platform/media/media_helpers.h"
#include "tests/tools/testenv.h"
#include "tests/tools/xvfb.h"

#include <QCoreApplication>
#include <QProcess>

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using plat::MediaCmd;
using plat::SndProp;
using plat::VidProp;

// Waits on the real clock (the media framework runs in real time), pumping events.
bool waitFor(const std::function<bool()> &done, int timeoutMs) { return plat::waitUntil(done, timeoutMs, 5); }

class QtMediaTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        s_wav = s_dir->filePath(QStringLiteral("tone.wav"));
        s_avi = s_dir->filePath(QStringLiteral("clip.avi"));
        ASSERT_TRUE(mediatest::writeBytes(s_wav, mediatest::makeWav(1500)));
        ASSERT_TRUE(mediatest::writeBytes(s_avi, mediatest::makeMjpegAvi(320, 240, 15, 15)));
    }
    static void TearDownTestSuite() { delete s_dir; }

    static inline QTemporaryDir *s_dir = nullptr;
    static inline QString s_wav;
    static inline QString s_avi;
};

TEST_F(QtMediaTest, SoundOpensSynchronouslyAndRaisesOneStatusEventAtItsEnd)
{
    for (const bool notifyOn : {true, false}) {
        SCOPED_TRACE(notifyOn ? "switch on" : "switch off");
        plat::FxSnd snd;
        int events = 0;
        snd.onStatusChange = [&] { ++events; };
        snd.setProp(SndProp::FileName, s_wav);
        ASSERT_TRUE(snd.command(MediaCmd::Open)) << snd.lastError().toStdString();
        EXPECT_NEAR(snd.prop(SndProp::Length).toInt(), 1500, 20);
        EXPECT_EQ(snd.prop(SndProp::Command).toInt(), 3);
        snd.setProp(SndProp::Volume, 26214.0);
        EXPECT_DOUBLE_EQ(snd.prop(SndProp::Volume).toDouble(), 26214.0);
        snd.setProp(SndProp::StartPosition, 0);
        ASSERT_TRUE(snd.command(MediaCmd::PlayFrom));
        snd.setProp(SndProp::StatusNotify, notifyOn);
        EXPECT_EQ(snd.mode(), QStringLiteral("playing"));
        QElapsedTimer t;
        t.start();
        ASSERT_TRUE(waitFor([&] { return !plat::isPlayingMode(snd.mode()); }, 15000));
        EXPECT_GE(t.elapsed(), 1000); // played in real time, not skipped
        EXPECT_NEAR(snd.prop(SndProp::Position).toInt(), 1500, 20);
        plat::waitUntil([] { return false; }, 100);
        EXPECT_EQ(events, notifyOn ? 1 : 0);
    }
}

TEST_F(QtMediaTest, SoundSeeksPausesAndCloses)
{
    plat::FxSnd snd;
    snd.setProp(SndProp::FileName, s_wav);
    ASSERT_TRUE(snd.command(MediaCmd::Open));
    snd.setProp(SndProp::StartPosition, 900);
    ASSERT_TRUE(snd.command(MediaCmd::SeekTo));
    EXPECT_TRUE(waitFor([&] { return std::abs(snd.prop(SndProp::Position).toInt() - 900) <= 20; }, 5000))
        << snd.prop(SndProp::Position).toInt();

    ASSERT_TRUE(snd.command(MediaCmd::Play));
    ASSERT_TRUE(waitFor([&] { return snd.prop(SndProp::Position).toInt() > 1000; }, 5000));
    ASSERT_TRUE(snd.command(MediaCmd::Pause));
    EXPECT_EQ(snd.mode(), QStringLiteral("paused"));
    const int held = snd.prop(SndProp::Position).toInt();
    EXPECT_GT(held, 1000);
    EXPECT_LT(held, 1500);

    ASSERT_TRUE(snd.command(MediaCmd::Close));
    EXPECT_EQ(snd.prop(SndProp::Length).toInt(), 0);
    EXPECT_EQ(snd.prop(SndProp::Command).toInt(), 1);
    EXPECT_FALSE(plat::isPlayingMode(snd.mode()));
}

TEST_F(QtMediaTest, UnloadableSoundGivesLengthZeroAndAnError)
{
    const QString garbage = s_dir->filePath(QStringLiteral("garbage.wav"));
    ASSERT_TRUE(mediatest::writeBytes(garbage, QByteArray("this is not a sound file", 24)));
    for (const QString &file : {garbage, s_dir->filePath(QStringLiteral("missing.wav"))}) {
        plat::FxSnd snd;
        snd.setProp(SndProp::FileName, file);
        EXPECT_FALSE(snd.command(MediaCmd::Open));
        EXPECT_FALSE(snd.lastError().isEmpty());
        EXPECT_EQ(snd.prop(SndProp::Length).toInt(), 0);
        EXPECT_FALSE(snd.command(MediaCmd::PlayFrom));
        EXPECT_FALSE(plat::isPlayingMode(snd.mode()));
    }
}

// A copy of the program that lost its media module plays nothing and crashes on nothing:
// every clip fails with the reason, and the user is told once which module is missing.
TEST_F(QtMediaTest, WithoutTheMediaModuleEveryClipFailsAndTheUserIsToldOnce)
{
    testenv::Environment env;
    plat::setModuleFolder(env.folder(QStringLiteral("lib")));
    for (const QString &file : {s_wav, s_avi}) {
        plat::FxSnd snd;
        snd.setProp(SndProp::FileName, file);
        EXPECT_FALSE(snd.command(MediaCmd::Open));
        EXPECT_TRUE(snd.lastError().contains(QStringLiteral("no media module"))) << snd.lastError().toStdString();
        EXPECT_FALSE(snd.command(MediaCmd::PlayFrom));
        EXPECT_FALSE(plat::isPlayingMode(snd.mode()));
    }
    plat::setModuleFolder(QString());
    ASSERT_EQ(env.answers.records().size(), 1u);
    const plat::MessageRequest &told = env.answers.records()[0].request;
    EXPECT_TRUE(told.text.startsWith(
        QStringLiteral("Не удалось загрузить модуль libkronavia_media.so, нужный для звука и видео:\n")))
        << told.text.toStdString();
    EXPECT_EQ(told.icon(), plat::vbCritical);
}

TEST_F(QtMediaTest, VideoReportsItsSizeAtOpenPlaysToItsEndAndNotifies)
{
    plat::FxVid vid;
    vid.resize(100, 100);
    vid.show();
    int notifies = 0;
    vid.onNotify = [&] { ++notifies; };
    vid.setProp(VidProp::SizeMode, 1);
    vid.setProp(VidProp::FileName, s_avi);
    ASSERT_TRUE(vid.command(MediaCmd::Open)) << vid.lastError().toStdString();
    EXPECT_EQ(vid.prop(VidProp::ClipWidth).toInt(), 320);
    EXPECT_EQ(vid.prop(VidProp::ClipHeight).toInt(), 240);
    EXPECT_NEAR(vid.prop(VidProp::Length).toInt(), 1000, 67); // within a frame
    // Size mode 1: the control took the clip's size.
    EXPECT_EQ(vid.Width(), 320 * 15.0);
    EXPECT_EQ(vid.size(), QSize(320, 240));

    ASSERT_TRUE(vid.command(MediaCmd::Play));
    vid.setProp(VidProp::NotifySwitch, true);
    EXPECT_TRUE(plat::isPlayingMode(vid.mode()));
    ASSERT_TRUE(waitFor([&] { return !plat::isPlayingMode(vid.mode()); }, 15000));
    EXPECT_EQ(vid.prop(VidProp::NotifyValue).toInt(), 1);
    EXPECT_TRUE(waitFor([&] { return notifies > 0; }, 2000));

    // The last picture stays on screen after the end.
    const QImage shot = vid.grab().toImage();
    EXPECT_NE(shot.pixelColor(160, 120), QColor(Qt::black));
}

// The first clip a player plays runs its whole length: on an X display without a sound
// server the first pipeline broke off with "Internal data stream error" a few tenths of a
// second in (the offscreen platform never showed it). The test runs itself again as a
// child on an Xvfb of its own, where the child's process is such a first player.
TEST_F(QtMediaTest, TheFirstClipPlaysItsWholeLength)
{
    if (qEnvironmentVariableIsEmpty("KRON_QTMEDIA_ON_X")) {
        testenv::Xvfb x;
        const QString why = x.start(640, 480);
        if (!why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        QProcess child;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("KRON_QTMEDIA_ON_X"), QStringLiteral("1"));
        e.insert(QStringLiteral("DISPLAY"), x.display());
        e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        e.remove(QStringLiteral("WAYLAND_DISPLAY"));
        child.setProcessEnvironment(e);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=QtMediaTest.TheFirstClipPlaysItsWholeLength")});
        ASSERT_TRUE(child.waitForFinished(60000));
        const QString out = QString::fromUtf8(child.readAll());
        EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
        EXPECT_TRUE(out.contains(QStringLiteral("[  PASSED  ] 1 test"))) << out.toStdString();
        return;
    }
    const QString clip = s_dir->filePath(QStringLiteral("long.avi"));
    ASSERT_TRUE(mediatest::writeBytes(clip, mediatest::makeMjpegAvi(160, 120, 30, 10)));
    plat::FxVid vid;
    vid.resize(160, 120);
    vid.show();
    vid.setProp(VidProp::FileName, clip);
    ASSERT_TRUE(vid.command(MediaCmd::Open)) << vid.lastError().toStdString();
    const int length = vid.prop(VidProp::Length).toInt();
    EXPECT_NEAR(length, 3000, 100);
    QElapsedTimer played;
    played.start();
    ASSERT_TRUE(vid.command(MediaCmd::Play));
    ASSERT_TRUE(waitFor([&] { return !plat::isPlayingMode(vid.mode()); }, 20000));
    EXPECT_GE(played.elapsed(), length - 150) << "it ended early: " << vid.lastError().toStdString();
    EXPECT_TRUE(vid.lastError().isEmpty()) << vid.lastError().toStdString();
}

// A missing clip, garbage, and a clip of 300 bytes whose header claims megabytes (a copy
// broken off): each fails to open well before the load time-out (such a header used to
// freeze the lecture for half a minute) and still notifies its end.
TEST_F(QtMediaTest, MissingOrBrokenClipStillNotifiesSoNoWaitHangs)
{
    const QString garbage = s_dir->filePath(QStringLiteral("garbage.avi"));
    ASSERT_TRUE(mediatest::writeBytes(garbage, QByteArray(4000, 'x')));
    const QString lying = s_dir->filePath(QStringLiteral("lying.avi"));
    QByteArray header = QByteArray("RIFF") + QByteArray("\x00\x00\xa0\x00", 4) + "AVI LIST"
                        + QByteArray("\x00\x00\x01\x00", 4) + "hdrlavih" + QByteArray("\x38\x00\x00\x00", 4);
    header.append(300 - header.size(), '\0');
    ASSERT_TRUE(mediatest::writeBytes(lying, header));
    for (const QString &file : {s_dir->filePath(QStringLiteral("missing.avi")), garbage, lying}) {
        SCOPED_TRACE(file.toStdString());
        plat::FxVid vid;
        int notifies = 0;
        vid.onNotify = [&] { ++notifies; };
        vid.setProp(VidProp::FileName, file);
        QElapsedTimer opening;
        opening.start();
        EXPECT_FALSE(vid.command(MediaCmd::Open));
        EXPECT_LT(opening.elapsed(), 10000) << "the load time-out is 15 s";
        EXPECT_EQ(vid.prop(VidProp::Length).toInt(), 0);
        EXPECT_EQ(vid.prop(VidProp::ClipWidth).toInt(), 0);
        vid.command(MediaCmd::Play);
        vid.setProp(VidProp::NotifySwitch, true);
        EXPECT_TRUE(waitFor([&] { return notifies > 0; }, 3000));
        EXPECT_FALSE(plat::isPlayingMode(vid.mode()));
    }
}

} // namespace
