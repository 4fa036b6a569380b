#pragma once
// Laying windows out for the current screen. The program is designed for 640 x 480
// pixels; full-screen section windows are stretched at load time onto the lecture
// picture frame (the first picture slot of the lecture screen), dialogs are centred, and
// text is measured with a control's font on the start-up form.

#include <QSizeF>
#include <QString>
#include <functional>

class QWidget;
namespace plat {
class ControlBase;
class Form;
class FxLabel;
class Label;
} // namespace plat

namespace shell {

// The lecture picture frame: PicE(0) of the lecture screen FR_Photo, found by name among
// the host's forms; nullptr while the lecture screen is not loaded.
plat::ControlBase *PictureFrame();

// A design length in twips (15 per pixel of the 640 x 480 design) on the screen now.
double ScaleDesignLength(double twips);

// The mapping of design font names to the fonts chosen at start-up (the lecture stage's
// MapFontName); ScaleForm leaves font names alone while none is installed.
void setFontNameMapper(std::function<QString(const QString &)> map);

// Lays a full-screen section window out on the picture frame: black background, its
// background control FXPhon over the whole frame (its transition grain, the dynamic
// property "MGrain", times ScaleFactor), every control moved (and, when narrower than
// the frame, sized) by the scale, design fonts mapped to the chosen ones, caption
// CourseTitle. A control that takes no part of a step is left as it is.
void ScaleForm(plat::Form &form);
// The form takes the picture frame's place and size.
void FitFormToPicArea(plat::Form &form);
// Centres the form on the screen.
void CenterForm(plat::Form &form);

// Height of "X" in the font given, in pixels; the width of a caption, in twips. Both
// measure on the start-up form FR_R1, whose font keeps the values copied last.
float GetTextHeight(const QString &fontName, double size, bool bold, bool italic);
float GetCaptionWidth(const QString &caption, const QString &fontName, double size, bool bold, bool italic);
// The same for the program's controls, with their own font and caption.
float GetTextHeight(const plat::ControlBase &control);
float GetCaptionWidth(const plat::Label &control);
float GetCaptionWidth(const plat::FxLabel &control);

// The size, in twips, at which a label shows `caption` whole on one line in the font it
// draws with, whole pixels rounded up: a tip sized by a width that rounds down to the
// pixel wraps its last word out of sight ("Ратибор в" for "Ратибор в молодости").
QSizeF OneLineLabelSize(const QWidget &label, const QString &caption);

// When the pupil types with the mouse (setting Mouse = 1): the form's list box Abc gets
// the capital letters А to Я and is shown. Otherwise nothing happens.
void FillAbc(plat::Form &form);

// The screen's scale (the whole 640 x 480 designs it holds across and down, 1..3): the base
// picture is the design's 640 x 480 pixels in this screen's twips, that many times over.
void SetScreenScale(int16_t scaleFactor, double twipsPerPixelX, double twipsPerPixelY);

} // namespace shell
