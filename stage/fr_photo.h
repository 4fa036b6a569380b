#pragma once
// The lecture screen: one full-screen form that stays loaded until the program ends. It
// carries the course title as its caption, so it is the window a second start of the
// program finds. Its picture slots PicE(0..9) share the lecture picture frame; POK(0..6)
// hold the mark pictures of the choice items.

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/fx/fxlabel.h"
#include "platform/fx/fxpicture.h"

#include <array>

class FR_PhotoForm : public plat::Form {
    Q_OBJECT
public:
    FR_PhotoForm();
    std::array<plat::FxLabel *, 10> PicE{};
    std::array<plat::FxImage *, 7> POK{};
    plat::Label *Minim = nullptr;
    // The text lines of the text panel and of the choice items; T(0) is the measuring line.
    std::array<plat::FxLabel *, 49> T{};
    plat::FxLabel &TLine(int i) { return *T[static_cast<size_t>(i)]; }

private:
    void load();
};

// What a mouse press on a text line T(index) does (button 1 left, shift 1 Shift). The
// script engine installs it: a text line may be a choice item, whose command it runs.
using TextLineMouseDownHandler = void (*)(int index, int button, int shift);
void setTextLineMouseDown(TextLineMouseDownHandler handler);

// What a mouse press (button 1 left, 2 right, 4 middle) on the lecture screen or its
// picture slots and a key press on it do: the script engine installs the lecture's one
// key and click policy.
using LectureInputHandler = void (*)(int code);
void setLectureInputHandlers(LectureInputHandler mouseDown, LectureInputHandler keyDown);

// A plain text panel until the stage lays texts out in the player's style: each text goes
// on the next text line T(TextLabelCount + 1) (at x, y design pixels on the picture frame,
// or below the line before it when y is 0) and TextLabelCount grows by one; "" hides the
// lines in use and sets TextLabelCount to 0.
void StandInTextPanel(const QString &text, int16_t x, int16_t y, int16_t width, int16_t height);

// The lecture screen, loaded at its first use.
FR_PhotoForm &FR_Photo();
// True once the lecture screen was loaded.
bool FR_PhotoLoaded();
