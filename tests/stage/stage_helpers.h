#pragma once
// A lecture screen for stage tests: fresh shell, engine and stage state, the picture frame
// laid out as the start-up lays it at the given scale, a narration on the fake media, and
// every wait of the engine for the lecture clock logged (from its trace).

#include "lecture/narration.h"
#include "platform/forms/form.h"
#include "platform/media/fakemedia.h"
#include "platform/media/fxsnd.h"
#include "script/engine_state.h"
#include "script/player_style.h"
#include "shell/state.h"
#include "lecture/fr_photo.h"
#include "services/stage_services.h"
#include "tests/tools/testenv.h"

#include <QImage>
#include <QStringList>
#include <functional>
#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace stagetest {

// The engine's waits for the lecture clock, each logged with the seconds waited for;
// `during` runs at the start of every wait (to look at the stage then, or to pause the
// lecture).
struct LoggedWaits {
    QList<float> waits;
    std::function<void(float)> during;
};

class StageTest : public testenv::Test {
protected:
    StageTest();
    ~StageTest() override;

    // The lecture frame at this scale, as the start-up lays it out (frame at the top left).
    void layOut(int scale);
    // A picture file of the course: a w x h image, padded to `bytes` when that is larger.
    QString writePicture(const QString &relative, int w, int h, const char *format = "JPEG", qint64 bytes = 0,
                         QImage::Format imageFormat = QImage::Format_RGB32);
    // Starts a narration of the given length and lets it play `atMs` milliseconds.
    void playNarration(qint64 lengthMs, qint64 atMs);
    static double lectureSeconds();

    plat::FakeMedia media;
    LoggedWaits waits;
};

} // namespace stagetest
