#pragma once
// Forms are designed for a 640 x 480 screen at 15 twips a pixel. MapFontName gives the
// installed font for a design font name; ScaleFormToScreen enlarges a dialog and every
// control on it by the scale factor (the full-screen section windows use ScaleForm of
// shell/layout.h instead).

#include <QString>

namespace plat {
class Form;
}

namespace shell {

// "Arial", "Arial Cyr" -> FontArial; "MS Sans Serif" -> FontSansSerif at scale 1 on a
// 15-twips screen, else FontArial; "Times New Roman[ Cyr]" -> FontTimes; "Courier New[ Cyr]"
// -> FontCourier; any other name as it is. A result no installed font serves gives the
// message "Неверное имя шрифта <name>" and FontArial. "" stays "".
QString MapFontName(const QString &name);

// Scales the form's size and every control's place, size and font size by ScaleFactor x
// twips per pixel / 15 and maps the font names; a button with a pressed-state and a hover
// font (the Qt properties "FontDown" and "FontOver", as such outside buttons are addressed
// by property name) gets them at the new size too. Controls without a property keep it.
// Call once from the form's load handler, before it is shown.
void ScaleFormToScreen(plat::Form &form);

} // namespace shell
