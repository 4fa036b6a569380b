// The narration on the real sound back end: a WAV made at test time narrates a short
// lecture to its end. Runs in real time (about two seconds); no audio device is needed.
#include "lecture/narration.h"
#include "script/dispatcher.h"
#include "script/engine_state.h"
#include "script/writable_state.h"
#include "shell/writable_state.h"
#include "tests/tools/testenv.h"

#include "platform/media/fxsnd.h"
#include "platform/runtime/runtime.h"
#include "shell/state.h"

#include <QElapsedTimer>
#include <QtEndian>
#include <cmath>

using namespace lecture;

namespace {

// 16-bit mono PCM at 8 kHz: a quiet 440 Hz tone of lengthMs.
QByteArray makeWav(int lengthMs)
{
    const quint32 rate = 8000;
    const quint32 samples = rate * lengthMs / 1000;
    QByteArray b(44 + samples * 2, '\0');
    char *d = b.data();
    auto put32 = [&](int at, quint32 v) { qToLittleEndian(v, d + at); };
    auto put16 = [&](int at, quint16 v) { qToLittleEndian(v, d + at); };
    memcpy(d, "RIFF", 4);
    put32(4, 36 + samples * 2);
    memcpy(d + 8, "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, 1); // PCM
    put16(22, 1); // mono
    put32(24, rate);
    put32(28, rate * 2);
    put16(32, 2);
    put16(34, 16);
    memcpy(d + 36, "data", 4);
    put32(40, samples * 2);
    for (quint32 i = 0; i < samples; ++i)
        put16(44 + 2 * i, static_cast<quint16>(static_cast<qint16>(3000 * std::sin(2 * M_PI * 440.0 * i / rate))));
    return b;
}

class NarrationSoundTest : public testenv::Test {
protected:
    NarrationSoundTest()
    {
        plat::setRuntime(nullptr); // the media framework runs in real time
        shell::writableState().ProgramFolder = env.folder(QStringLiteral("course"));
        shell::writableState().WorkFolder = env.folder(QStringLiteral("work"));
        script::writableEngine().CallLevel = 0;
    }
    ~NarrationSoundTest() override { plat::setRuntime(&env.clock); }
};

TEST_F(NarrationSoundTest, AGeneratedWavNarratesAThreeLineScriptToItsEnd)
{
    env.writeFile(QStringLiteral("course/P1/tone.wav"), makeWav(1500));
    QElapsedTimer t;
    t.start();
    for (const char *line : {"Wav \\P1\\tone.wav", "Wait 0.5", "Wait 30"})
        script::ExecCommand(QString::fromLatin1(line));
    const qint64 took = t.elapsed();
    // The second Wait outlives the sound and returns when it stops.
    EXPECT_GE(took, 1300);
    EXPECT_LT(took, 8000);
    EXPECT_TRUE(env.answers.records().empty());
    // The status event closes the player and keeps the final position.
    ASSERT_TRUE(
        plat::waitUntil([] { return NarrationPlayer().prop(plat::SndProp::FileName).toString().isEmpty(); }, 3000));
    EXPECT_GE(script::engine().level().LevelSoundPos, 1400);
    EXPECT_TRUE(script::engine().level().LevelSoundFile.endsWith(QStringLiteral("P1/tone.wav")));
}

} // namespace
