/*
 * Builds and takes down the lecture screen that stage tests run on. The constructor resets the
 * shared shell, engine, stage and neighbour state, then listens to the trace for waits and lays
 * out the frame. A test can lay it out again at another scale, write course pictures and start a
 * narration on the fake media. The destructor undoes this in an order that matters, because the
 * trace observer points into the fixture.
 */
#include "tests/stage/stage_helpers.h"

#include "script/writable_state.h"
#include "services/exercise_services.h"
#include "lecture/fr_menu.h"
#include "lecture/lecture_clock.h"
#include "lecture/narration.h"
#include "lecture/narration_start.h"
#include "lecture/writable_state.h"
#include "platform/forms/screen.h"
#include "platform/runtime/trace.h"
#include "shell/folders.h"
#include "shell/writable_state.h"
#include "stage/stage_state.h"
#include "stage/writable_state.h"

#include <QBuffer>
#include <QFile>

using namespace stage;

namespace stagetest {

StageTest::StageTest()
{
    shell::resetShellState();
    script::resetEngineState();
    stageState() = StageState();
    lecture::writableNeighbours() = lecture::LectureNeighbours{};
    shell::writableState().ProgramFolder = env.folder(QStringLiteral("course"));
    shell::writableState().WorkFolder = env.folder(QStringLiteral("work"));
    shell::writableState().SoundVolume = 100;
    plat::setTraceObserver([this](plat::TraceTopic topic, const QString &text) {
        if (topic != plat::TraceTopic::Waits || !text.startsWith(QLatin1String("wait ")))
            return;
        // The number follows the five characters of "wait ", so "wait 1.5" gives 1.5.
        const float seconds = text.mid(5).toFloat();
        // Logged before `during` runs, so the callback finds its own wait at the end of the list.
        waits.waits << seconds;
        if (waits.during)
            waits.during(seconds);
    });
    layOut(1);
    env.answers.clear(); // the course has no mark icons: their messages are not what is tested
    script::writableEngine().CallLevel = 0;
}

StageTest::~StageTest()
{
    // The observer holds `this`, so it goes first, before anything below can trace another wait.
    plat::setTraceObserver(nullptr);
    plat::FxSnd &p = lecture::NarrationPlayer();
    // Notification is switched off before the close. The player is closed here because the fake
    // media, a member, is destroyed after this body.
    p.setProp(plat::SndProp::StatusNotify, false);
    p.command(plat::MediaCmd::Close);
    lecture::writableNeighbours() = lecture::LectureNeighbours{};
    plat::destroyHost();
}

void StageTest::layOut(int scale)
{
    shell::ShellState &s = shell::writableState();
    s.ScaleFactor = static_cast<int16_t>(scale);
    // At scale 2 this is 640 * 15 * 2 = 19200.
    s.BasePicWidth = static_cast<float>(640 * 15 * scale);
    s.BasePicHeight = static_cast<float>(480 * 15 * scale);
    script::ResetPlayerDefaults();                   // the border width follows the scale
    s.FontArial = QStringLiteral("Liberation Sans"); // as the start-up finds it
    script::writablePlayerStyle().PFontName = script::writablePlayerStyle().TextFontName =
        s.FontArial; // pinned metrics
    lecture::FR_PhotoForm &photo = lecture::FR_Photo();
    for (plat::FxLabel *slot : photo.PictureSlots())
        slot->Move(0, 0, s.BasePicWidth, s.BasePicHeight);
}

QString StageTest::writePicture(const QString &relative, int w, int h, const char *format, qint64 bytes,
                                QImage::Format imageFormat)
{
    QImage image(w, h, imageFormat);
    if (imageFormat == QImage::Format_Grayscale8)
        image.fill(128);
    else
        image.fill(QColor(200, 40, 40));
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    // With 20000 asked for and 5000 encoded, 15000 zero bytes are added; a smaller `bytes`, or 0,
    // leaves the data as it is.
    if (bytes > data.size())
        data.append(QByteArray(bytes - data.size(), '\0')); // after the picture's end
    return env.writeFile(QStringLiteral("course/") + relative, data);
}

void StageTest::playNarration(qint64 lengthMs, qint64 atMs)
{
    const QString path = env.writeFile(QStringLiteral("course/P1/talk.wav"), "RIFF");
    // The length comes from this entry, so the file needs no real sound, but it must be registered
    // before PlayWav opens it.
    media.add(path, {lengthMs});
    lecture::PlayWav(path, 0, 0);
    plat::Sleep(static_cast<int>(atMs));
}

double StageTest::lectureSeconds() { return lecture::LectureClockMs() / 1000.0; }

} // namespace stagetest
