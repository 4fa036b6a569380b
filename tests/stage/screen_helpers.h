#pragma once
// The lecture screen for the stage's caption, running-text and legend handlers: a fresh
// program, the real FR_Photo with its picture frame PicE(0) over the frame of a 640 x 480
// course at the given scale (optionally moved off the screen's corner). Fonts are pinned;
// the player has its defaults; screenshots go to build*/screenshots/.

#include "lecture/fr_exit.h"
#include "platform/forms/form.h"
#include "platform/forms/screen.h"
#include "platform/fx/fxlabel.h"
#include "platform/state/program_state.h"
#include "script/engine_state.h"
#include "script/player_style.h"
#include "script/writable_state.h"
#include "shell/state.h"
#include "shell/writable_state.h"
#include "stage/captions.h"
#include "lecture/fr_photo.h"
#include "stage/running_text.h"
#include "tests/tools/testenv.h"

#include <QDir>
#include <QImage>

namespace stagetest {

class ScreenTest : public testenv::Test {
protected:
    void SetUp() override { setUpScreen(1); }
    void TearDown() override { plat::destroyHost(); }

    void setUpScreen(int scale, double frameLeft = 0, double frameTop = 0)
    {
        plat::resetProgramState();
        shell::ShellState &sh = shell::writableState();
        sh.ProgramFolder = env.folder("course");
        sh.WorkFolder = env.folder("work");
        sh.ScaleFactor = static_cast<int16_t>(scale);
        sh.BasePicWidth = 9600.0f * scale;
        sh.BasePicHeight = 7200.0f * scale;
        sh.FontArial = QStringLiteral("Liberation Sans");
        // The mark pictures the lecture screen loads.
        QImage mark(16, 16, QImage::Format_RGB32);
        mark.fill(Qt::green);
        for (int k = 1; k <= 7; ++k)
            mark.save(env.folder("course/ZAST") + QStringLiteral("/O%1.bmp").arg(k), "BMP");
        script::ResetPlayerDefaults();
        script::writablePlayerStyle().PFontName = QStringLiteral("Liberation Sans");
        script::writablePlayerStyle().TextFontName = QStringLiteral("Liberation Sans");
        photo = &lecture::FR_Photo();
        frame = &photo->PicE(0);
        frame->Move(frameLeft, frameTop, sh.BasePicWidth, sh.BasePicHeight);
        frame->setProp(plat::FxProp::BackStyle, 1);
        frame->setProp(plat::FxProp::BackColor, 0x503020);
        frame->setVisible(true);
        F = photo->RunningLines();
        PicW = photo->PicW;
        Podpis = photo->Captions();
        photo->Show();
    }

    // Saves what the host shows as build*/screenshots/<name>.png.
    // The screen as painted, also kept under the build folder for a person to look at.
    QImage screenshot(const QString &name)
    {
        const QString dir = QStringLiteral(KRONAV_BINARY_DIR "/screenshots");
        QDir().mkpath(dir);
        const QImage shot = plat::host().grab().toImage();
        shot.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
        return shot;
    }

    lecture::FR_PhotoForm *photo = nullptr;
    plat::FxLabel *frame = nullptr;
    plat::FxLabel *PicW = nullptr;
    std::array<plat::FxLabel *, 9> F{};
    std::array<plat::FxLabel *, 10> Podpis{};
};

} // namespace stagetest
