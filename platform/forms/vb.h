#pragma once
// The run time's numbers as the program's code uses them: twips, colours in the
// blue-green-red integer form, key codes, shift masks and mouse buttons.

#include <QColor>
#include <QRect>
#include <cmath>
#include <cstdint>

class QKeyEvent;
class QMouseEvent;

namespace plat {

// A 96-dpi screen: 15 twips to the pixel, across and down.
constexpr double kTwipsPerPixel = 15.0;
// Geometry is kept in twips as written; it becomes pixels only when applied.
inline int twipsToPixels(double twips) { return static_cast<int>(std::lround(twips / kTwipsPerPixel)); }
inline double pixelsToTwips(double pixels) { return pixels * kTwipsPerPixel; }
QRect twipsToPixelRect(double left, double top, double width, double height);

// Colours as the run time stores them: 0x00BBGGRR (red is 255, white 16777215); a
// system colour &H800000nn gives the application palette's colour of that part.
QColor vbColor(int32_t value);
int32_t vbColorValue(const QColor &color);

// Key codes of KeyDown.
enum VbKey : int {
    vbKeyBack = 8,
    vbKeyTab = 9,
    vbKeyReturn = 13,
    vbKeyShift = 16,
    vbKeyControl = 17,
    vbKeyMenu = 18,
    vbKeyPause = 19,
    vbKeyEscape = 27,
    vbKeySpace = 32,
    vbKeyPageUp = 33,
    vbKeyPageDown = 34,
    vbKeyEnd = 35,
    vbKeyHome = 36,
    vbKeyLeft = 37,
    vbKeyUp = 38,
    vbKeyRight = 39,
    vbKeyDown = 40,
    vbKeyInsert = 45,
    vbKeyDelete = 46,
    vbKey0 = 48,
    vbKeyA = 65,
    vbKeyZ = 90,
    vbKeyF1 = 112,
    vbKeyF2,
    vbKeyF3,
    vbKeyF4,
    vbKeyF5,
    vbKeyF6,
    vbKeyF7,
    vbKeyF8,
    vbKeyF9,
    vbKeyF10,
    vbKeyF11,
    vbKeyF12,
};
// Shift argument of key and mouse events.
enum VbShift : int { vbShiftMask = 1, vbCtrlMask = 2, vbAltMask = 4 };
// Mouse buttons.
enum VbButton : int { vbLeftButton = 1, vbRightButton = 2, vbMiddleButton = 4 };
// Mouse pointers (Screen, forms and controls).
enum VbPointer : int { vbDefault = 0, vbArrow = 1, vbIbeam = 3, vbSizeNS = 7, vbHourglass = 11, vbCustom = 99 };
// Drag actions (ControlBase::Drag; the run time calls the first vbCancel, a name the
// message boxes already hold here) and the states of DragOver.
enum VbDrag : int { vbCancelDrag = 0, vbBeginDrag = 1, vbEndDrag = 2 };
enum VbDragState : int { vbEnter = 0, vbLeave = 1, vbOver = 2 };
// Window states.
enum VbWindowState : int { vbNormal = 0, vbMinimized = 1, vbMaximized = 2 };

// A Qt key as the run time's key code (0 for keys it has no code for).
int vbKeyCode(int qtKey);
int vbShiftState(Qt::KeyboardModifiers modifiers);
int vbButton(Qt::MouseButton button);
int vbButtons(Qt::MouseButtons buttons);
// The character code KeyPress gives (Windows-1251 byte), 0 when the key types nothing.
int vbKeyAscii(const QKeyEvent &event);

} // namespace plat
