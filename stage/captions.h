#pragma once
// Picture captions: the labels Podpis(1..9) of the lecture screen, one under the picture
// of each slot, in the caption style of the player. A caption is prepared hidden and comes
// into view at the next pause; a "+" in it shows the part before it at once (with the
// captions of the lower slots). A caption that begins with a link runs the link's command
// when clicked while the lecture waits; Shift+click looks its text up in the dictionary.

#include <QString>
#include <array>
#include <cstdint>

namespace plat {
class Form;
class FxLabel;
} // namespace plat

namespace stage {

// The labels the captions use: the picture frame PicE(0), the working frame PicW (the
// last placed picture, Left and Top measured from the frame's corner) and Podpis(1..9).
struct CaptionLabels {
    plat::Form *screen = nullptr;
    plat::FxLabel *frame = nullptr;
    plat::FxLabel *workFrame = nullptr;
    std::array<plat::FxLabel *, 10> Podpis{}; // [0] unused
};
// The lecture screen installs its labels when it is made and takes them back when it goes.
void setCaptionLabels(const CaptionLabels &labels);

// Prepares Podpis(slot) for the picture just placed in PicW. `text` comes back as the
// shown first part (markup removed, line breaks converted, cut at "+"). A negative speed
// never shows the caption at once. capx, capy: design pixels on the frame, -1 = not given.
void SetCaption(QString &text, int16_t slot, int16_t speed, int16_t capx, int16_t capy);

// A mouse press on Podpis(index): Shift alone looks the caption up; a link runs only while
// the lecture waits for the user; any other press is a click on the lecture.
void Podpis_MouseDown(int index, int button, int shift);

} // namespace stage
