/*
 * Builds the lecture screen with its picture slots, mark pictures and text lines, and forwards
 * input to handlers that other code installs through the two setters. The constructor creates the
 * controls hidden; load() then adds what depends on the shell's state, such as the title and the
 * scale. StandInTextPanel fills the text lines one after another, with TextLabelCount in the
 * shared stage state as its place marker.
 */
#include "stage/fr_photo.h"

#include "shell/folders.h"
#include "stage/stage_services.h"
#include "shell/state.h"

#include <QApplication>

namespace {
plat::FormSlot<FR_PhotoForm> g_photo;
// The handlers start as null and are tested at each press, so input that comes before they are
// installed is dropped.
TextLineMouseDownHandler g_textLineMouseDown = nullptr;
LectureInputHandler g_lectureMouseDown = nullptr;
LectureInputHandler g_lectureKeyDown = nullptr;

void lectureMouseDown(int button, int, double, double)
{
    if (g_lectureMouseDown)
        g_lectureMouseDown(button);
}
}

void setLectureInputHandlers(LectureInputHandler mouseDown, LectureInputHandler keyDown)
{
    g_lectureMouseDown = mouseDown;
    g_lectureKeyDown = keyDown;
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
        PicE[i]->onMouseDown = lectureMouseDown;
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
        // The index is captured by value, because the loop variable is gone by the time a press
        // arrives.
        T[i]->onMouseDown = [i](int button, int shift, double, double) {
            if (g_textLineMouseDown)
                g_textLineMouseDown(static_cast<int>(i), button, shift);
        };
    }
    Minim = new plat::Label(this);
    Minim->setName(QStringLiteral("Minim"));
    Minim->setVisible(false);
    onMouseDown = lectureMouseDown;
    setKeyPreview(true);
    onKeyDown = [](int &keyCode, int) {
        if (g_lectureKeyDown)
            g_lectureKeyDown(keyCode);
    };
    onLoad = [this] { load(); };
}

void FR_PhotoForm::load()
{
    // File names count from 1 and the array from 0: POK(0) takes O1.bmp and POK(6) takes O7.bmp.
    for (size_t k = 0; k < POK.size(); ++k)
        POK[k]->loadFile(FindImage(QStringLiteral("\\ZAST\\O%1.bmp").arg(k + 1)));
    setIcon(QApplication::windowIcon());
    setCaption(shell().CourseTitle);
    const int scale = shell().ScaleFactor;
    // The size is multiplied in place, 360 becoming 720 at scale 2, so a second run on the same
    // controls would enlarge them again.
    if (scale > 1)
        for (plat::FxImage *pok : POK)
            pok->Move(pok->Left(), pok->Top(), pok->Width() * scale, pok->Height() * scale);
    Minim->setFontSize(10.0 * scale);
    setWindowState(2);
}

void StandInTextPanel(const QString &text, int16_t x, int16_t y, int16_t width, int16_t height)
{
    FR_PhotoForm &photo = FR_Photo();
    StageState &s = stageState();
    if (text.isEmpty()) {
        // Starts at 1 to leave the measuring line T(0) alone; the second bound keeps a too large
        // count inside the array.
        for (int i = 1; i <= s.TextLabelCount && i < static_cast<int>(photo.T.size()); ++i) {
            photo.TLine(i).setVisible(false);
            photo.TLine(i).setProp(plat::FxProp::Picture, QImage());
        }
        s.TextLabelCount = 0;
        return;
    }
    // The last line is T(48): with 47 in use one more text fits, with 48 in use the text is
    // dropped and the count stays.
    if (s.TextLabelCount + 1 >= static_cast<int>(photo.T.size()))
        return;
    const int n = ++s.TextLabelCount;
    const double unit = 15.0 * shell().ScaleFactor; // twips of a design pixel
    const plat::FxLabel &frame = *photo.PicE[0];
    const double lineHeight = (height > 0 ? height : 24) * unit;
    // Without a y the first text starts 40 design pixels below the frame's top, and a later one
    // directly under the line before it. At scale 2 a design pixel is 30 twips, so the default
    // height of 24 gives 720.
    double top = frame.Top() + (y > 0 ? y : 40) * unit;
    if (y <= 0 && n > 1)
        top = photo.TLine(n - 1).Top() + photo.TLine(n - 1).Height();
    plat::FxLabel &t = photo.TLine(n);
    t.setFontSize(14.0 * shell().ScaleFactor);
    t.setProp(plat::FxProp::TextColor, 0xFFFFFF);
    t.setCaption(text);
    t.Move(frame.Left() + (x > 0 ? x : 40) * unit, top, (width > 0 ? width : 560) * unit, lineHeight);
}
