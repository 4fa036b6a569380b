/*
 * Translates between Qt's values and the run time's numbers: twips to pixels, packed colours both
 * ways, and keys, modifiers and mouse buttons to integer codes. Nothing is kept between calls;
 * only system colours depend on outside state, the application palette. A key press has two
 * separate answers: vbKeyCode tells which key it was, vbKeyAscii which character it typed, and
 * either is 0 when there is none.
 */
#include "platform/forms/vb.h"

#include "platform/text/text.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPalette>

namespace plat {

QRect twipsToPixelRect(double left, double top, double width, double height)
{
    // Position and size are rounded separately, so the right edge can differ from rounding left +
    // width: 8 and 8 twips give 1 + 1 = 2 pixels, though 16 twips alone give 1. Negative sizes
    // become 0; negative positions stay.
    return QRect(twipsToPixels(left), twipsToPixels(top), std::max(0, twipsToPixels(width)),
                 std::max(0, twipsToPixels(height)));
}

QColor vbColor(int32_t value)
{
    // System colours arrive as negative numbers; unsigned, their top bit and shifts are plain bit
    // work.
    const uint32_t v = static_cast<uint32_t>(value);
    if (v & 0x80000000u) {
        // A system colour (&H800000nn): the desktop's colour of that part of a window.
        const QPalette p = QGuiApplication::palette();
        switch (v & 0xFFu) {
        case 5:
            return p.color(QPalette::Base); // window background
        case 8:
            return p.color(QPalette::Text); // window text
        case 13:
            return p.color(QPalette::Highlight);
        case 14:
            return p.color(QPalette::HighlightedText);
        case 18:
            return p.color(QPalette::ButtonText);
        default:
            return p.color(QPalette::Button); // button face (15) and the rest
        }
    }
    // Red is the lowest byte: 16711680 (0xFF0000) is pure blue.
    return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
}

// Alpha is dropped, and a system colour passed through vbColor comes back as its plain RGB value,
// not its &H80 number.
int32_t vbColorValue(const QColor &color) { return color.red() | (color.green() << 8) | (color.blue() << 16); }

int vbKeyCode(int qtKey)
{
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return qtKey; // the same codes
    // Relies on both enumerations running without gaps: F5 gives 112 + 4 = 116.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12)
        return vbKeyF1 + (qtKey - Qt::Key_F1);
    switch (qtKey) {
    case Qt::Key_Backspace:
        return vbKeyBack;
    // Qt reports Shift+Tab as Key_Backtab; the Shift itself is told by vbShiftState.
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return vbKeyTab;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return vbKeyReturn;
    case Qt::Key_Shift:
        return vbKeyShift;
    case Qt::Key_Control:
        return vbKeyControl;
    case Qt::Key_Alt:
        return vbKeyMenu;
    case Qt::Key_Pause:
        return vbKeyPause;
    case Qt::Key_Escape:
        return vbKeyEscape;
    case Qt::Key_Space:
        return vbKeySpace;
    case Qt::Key_PageUp:
        return vbKeyPageUp;
    case Qt::Key_PageDown:
        return vbKeyPageDown;
    case Qt::Key_End:
        return vbKeyEnd;
    case Qt::Key_Home:
        return vbKeyHome;
    case Qt::Key_Left:
        return vbKeyLeft;
    case Qt::Key_Up:
        return vbKeyUp;
    case Qt::Key_Right:
        return vbKeyRight;
    case Qt::Key_Down:
        return vbKeyDown;
    case Qt::Key_Insert:
        return vbKeyInsert;
    case Qt::Key_Delete:
        return vbKeyDelete;
    default:
        return 0;
    }
}

int vbShiftState(Qt::KeyboardModifiers m)
{
    // The masks combine: Shift with Alt gives 1 + 4 = 5.
    return (m & Qt::ShiftModifier ? vbShiftMask : 0) | (m & Qt::ControlModifier ? vbCtrlMask : 0)
           | (m & Qt::AltModifier ? vbAltMask : 0);
}

int vbButton(Qt::MouseButton b)
{
    switch (b) {
    case Qt::LeftButton:
        return vbLeftButton;
    case Qt::RightButton:
        return vbRightButton;
    case Qt::MiddleButton:
        return vbMiddleButton;
    default:
        return 0;
    }
}

int vbButtons(Qt::MouseButtons b)
{
    // Unlike vbButton, several buttons can be held at once: left and middle give 5.
    return (b & Qt::LeftButton ? vbLeftButton : 0) | (b & Qt::RightButton ? vbRightButton : 0)
           | (b & Qt::MiddleButton ? vbMiddleButton : 0);
}

int vbKeyAscii(const QKeyEvent &event)
{
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Tab:
        return 9;
    default:
        break;
    }
    const QString text = event.text();
    // Ctrl combinations can carry control characters as text, such as U+0003 for Ctrl+C; these
    // count as typing nothing.
    if (text.isEmpty() || text.at(0).unicode() < 32)
        return 0;
    // The cast keeps the code within 0..255: a Cyrillic capital A is byte 0xC0 and must arrive as
    // 192, not -64.
    return static_cast<unsigned char>(toCp1251Char(text.at(0)));
}

} // namespace plat
