#pragma once
// The run time's numbering of colours, keys, mouse buttons and cursors, mapped to Qt.

#include <QColor>
#include <QCursor>
#include <QPalette>
#include <Qt>
#include <cstdint>

class QKeyEvent;

namespace tovrel {

// Colours are red + 256 * green + 65536 * blue, or, with the top bit set, the index of a
// system colour in the low byte.
constexpr uint32_t kSystemColorFlag = 0x80000000u;
constexpr uint32_t systemColor(int index) { return kSystemColorFlag | uint32_t(index); }
enum SystemColorIndex : int {
    ColorButtonFace = 15,
    ColorButtonShadow = 16,
    ColorGrayText = 17,
    ColorButtonText = 18,
    ColorButtonHighlight = 20,
    Color3DDarkShadow = 21,
    Color3DLight = 22,
};
// System colours come from the palette: button face = Button, shadow = Dark,
// highlight = Light, dark shadow = Shadow, 3D light = Midlight, and so on.
QColor resolveColor(uint32_t color, const QPalette &palette);
// An RGB colour in the run time's form.
uint32_t colorValue(const QColor &color);

// Key codes: 13 Enter, 27 Esc, 32 Space, 16/17/18 Shift/Ctrl/Alt, letters and digits by
// their upper-case character, 112.. F1.., arrows 37..40; 0 for keys without a code.
int keyCode(const QKeyEvent *event);
// The character code of a character key in the Cyrillic code page (13 for Enter,
// 27 for Esc), or -1 when the key produces no character.
int keyAscii(const QKeyEvent *event);
// Shift state: 1 Shift, 2 Ctrl, 4 Alt.
int shiftState(Qt::KeyboardModifiers modifiers);
// Mouse buttons: 1 left, 2 right, 4 middle (a combination for the held buttons).
int mouseButtons(Qt::MouseButtons buttons);

// The run time's MousePointer numbers (0 default, 1 arrow, 2 cross, 3 I-beam, 11
// hourglass, 99 custom ...) as a Qt cursor shape; Qt::BitmapCursor for 99.
Qt::CursorShape cursorShape(int mousePointer);

} // namespace tovrel
