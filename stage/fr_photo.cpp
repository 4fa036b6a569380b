#include "stage/fr_photo.h"

#include "shell/folders.h"
#include "shell/state.h"

#include <QApplication>

namespace {
plat::FormSlot<FR_PhotoForm> g_photo;
TextLineMouseDownHandler g_textLineMouseDown = nullptr;
}

void setTextLineMouseDown(TextLineMouseDownHandler handler) { g_textLineMouseDown = handler; }

FR_PhotoForm &FR_Photo() { return g_photo.get(); }

bool FR_PhotoLoaded() { return g_photo.loaded(); }

FR_PhotoForm::FR_PhotoForm() : plat::Form(plat::Form::Hosted)
{
    setName(QStringLiteral("FR_Photo"));
    setBackColor(0); // black
    for (size_t i = 0; i < PicE.size(); ++i) {
        PicE[i] = new plat::FxLabel(this);
        PicE[i]->setName(QStringLiteral("PicE"));
        PicE[i]->setIndex(static_cast<int>(i));
        PicE[i]->setVisible(false);
    }
    for (size_t k = 0; k < POK.size(); ++k) {
        POK[k] = new plat::FxImage(this);
        POK[k]->setName(QStringLiteral("POK"));
        POK[k]->setIndex(static_cast<int>(k));
        POK[k]->setVisible(false);
        POK[k]->Move(0, 0, 360, 360);
    }
    for (size_t i = 0; i < T.size(); ++i) {
        T[i] = new plat::FxLabel(this);
        T[i]->setName(QStringLiteral("T"));
        T[i]->setIndex(static_cast<int>(i));
        T[i]->setVisible(false);
        T[i]->onMouseDown = [i](int button, int shift, double, double) {
            if (g_textLineMouseDown)
                g_textLineMouseDown(static_cast<int>(i), button, shift);
        };
    }
    Minim = new plat::Label(this);
    Minim->setName(QStringLiteral("Minim"));
    Minim->setVisible(false);
    onLoad = [this] { load(); };
}

void FR_PhotoForm::load()
{
    for (size_t k = 0; k < POK.size(); ++k)
        POK[k]->loadFile(FindImage(QStringLiteral("\\ZAST\\O%1.bmp").arg(k + 1)));
    setIcon(QApplication::windowIcon());
    setCaption(shell().CourseTitle);
    const int scale = shell().ScaleFactor;
    if (scale > 1)
        for (plat::FxImage *pok : POK)
            pok->Move(pok->Left(), pok->Top(), pok->Width() * scale, pok->Height() * scale);
    Minim->setFontSize(10.0 * scale);
    setWindowState(2);
}
