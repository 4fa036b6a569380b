/*
 * Translates between the run time's numbers and Qt's values in both directions: colours and cursor
 * numbers into Qt, key events, modifiers and buttons out of it. The functions keep no state, and
 * numbers outside the tables fall to a fixed default instead of failing. A key event can be asked
 * for two things, the key itself (keyCode) and the character it types (keyAscii), and the answers
 * differ for the same key.
 */
#include "controls/tovrelbutton/codes.h"

#include "platform/text/text.h"

#include <QKeyEvent>

namespace tovrel {

QColor resolveColor(uint32_t color, const QPalette &pal)
{
    // Without the flag the low byte is red: 33023 = 255 + 128 * 256 gives red 255, green 128, blue
    // 0. Bits 24 to 30 are ignored.
    if (!(color & kSystemColorFlag))
        return QColor(int(color & 0xff), int((color >> 8) & 0xff), int((color >> 16) & 0xff));
    // Only the low byte selects the colour; the bits between it and the flag are ignored.
    switch (int(color & 0xff)) {
    case 1:
        return pal.color(QPalette::Window); // desktop
    case 2:
        return pal.color(QPalette::Highlight); // active caption
    case 3:
        return pal.color(QPalette::Mid); // inactive caption
    case 4:
        return pal.color(QPalette::Window); // menu
    case 5:
        return pal.color(QPalette::Base); // window
    case 6:
        return pal.color(QPalette::Shadow); // window frame
    case 7:
        return pal.color(QPalette::WindowText); // menu text
    case 8:
        return pal.color(QPalette::Text); // window text
    case 9:
        return pal.color(QPalette::HighlightedText); // caption text
    case 12:
        return pal.color(QPalette::Mid); // application workspace
    case 13:
        return pal.color(QPalette::Highlight);
    case 14:
        return pal.color(QPalette::HighlightedText);
    case ColorButtonFace:
        return pal.color(QPalette::Button);
    case ColorButtonShadow:
        return pal.color(QPalette::Dark);
    case ColorGrayText:
        // The Disabled group is named outright, so the text is grey even when the palette's
        // current group is active.
        return pal.color(QPalette::Disabled, QPalette::Text);
    case ColorButtonText:
        return pal.color(QPalette::ButtonText);
    case 19:
        return pal.color(QPalette::Disabled, QPalette::WindowText);
    case ColorButtonHighlight:
        return pal.color(QPalette::Light);
    case Color3DDarkShadow:
        return pal.color(QPalette::Shadow);
    case Color3DLight:
        return pal.color(QPalette::Midlight);
    case 23:
        return pal.color(QPalette::ToolTipText);
    case 24:
        return pal.color(QPalette::ToolTipBase);
    case 26:
        return pal.color(QPalette::Link);
    // Indexes without a closer palette role share the button face.
    case 0:
    case 10:
    case 11:
    case 25:
        return pal.color(QPalette::Button);
    default:
        return QColor(Qt::black); // an unknown system colour reads as 0
    }
}

// The inverse of resolveColor for plain RGB colours; alpha is dropped, and the flag is never set.
uint32_t colorValue(const QColor &c)
{
    return uint32_t(c.red()) | (uint32_t(c.green()) << 8) | (uint32_t(c.blue()) << 16);
}

int keyCode(const QKeyEvent *e)
{
    const int k = e->key();
    // Qt numbers letters, digits and function keys in unbroken runs, so an offset is enough: F5 is
    // 112 + 4 = 116.
    if (k >= Qt::Key_A && k <= Qt::Key_Z)
        return 'A' + (k - Qt::Key_A);
    if (k >= Qt::Key_0 && k <= Qt::Key_9)
        return '0' + (k - Qt::Key_0);
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24)
        return 112 + (k - Qt::Key_F1);
    switch (k) {
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as a key of its own; both give 9, and shiftState tells them apart.
    case Qt::Key_Backtab:
        return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Shift:
        return 16;
    case Qt::Key_Control:
        return 17;
    case Qt::Key_Alt:
        return 18;
    case Qt::Key_Pause:
        return 19;
    case Qt::Key_CapsLock:
        return 20;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Space:
        return 32;
    case Qt::Key_PageUp:
        return 33;
    case Qt::Key_PageDown:
        return 34;
    case Qt::Key_End:
        return 35;
    case Qt::Key_Home:
        return 36;
    case Qt::Key_Left:
        return 37;
    case Qt::Key_Up:
        return 38;
    case Qt::Key_Right:
        return 39;
    case Qt::Key_Down:
        return 40;
    case Qt::Key_Insert:
        return 45;
    case Qt::Key_Delete:
        return 46;
    default:
        return 0;
    }
}

int keyAscii(const QKeyEvent *e)
{
    // These keys are settled before the text is looked at, because their control characters would
    // be turned away below as smaller than 32.
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Backspace:
        return 8;
    default:
        break;
    }
    const QString text = e->text();
    // Tab and Ctrl with a letter yield control characters and so count as no character, like keys
    // without text.
    if (text.isEmpty() || text.at(0).unicode() < 32)
        return -1;
    // The unsigned cast keeps the upper half of the code page positive: я is 255, which as a
    // signed char would be -1, the mark for no character. Only the first UTF-16 unit of the text
    // counts.
    return static_cast<unsigned char>(plat::toCp1251Char(text.at(0)));
}

int shiftState(Qt::KeyboardModifiers m)
{
    // The values add up: Shift with Alt is 1 + 4 = 5. Other modifiers, such as the keypad flag,
    // are dropped.
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) | (m & Qt::AltModifier ? 4 : 0);
}

int mouseButtons(Qt::MouseButtons b)
{
    // Built bit by bit so that extra buttons, such as back and forward, do not leak into the
    // result.
    return (b & Qt::LeftButton ? 1 : 0) | (b & Qt::RightButton ? 2 : 0) | (b & Qt::MiddleButton ? 4 : 0);
}

Qt::CursorShape cursorShape(int p)
{
    switch (p) {
    case 1:
    case 4:
        return Qt::ArrowCursor;
    case 2:
        return Qt::CrossCursor;
    case 3:
        return Qt::IBeamCursor;
    case 5:
    case 15:
        return Qt::SizeAllCursor;
    case 6:
        return Qt::SizeBDiagCursor;
    case 7:
        return Qt::SizeVerCursor;
    case 8:
        return Qt::SizeFDiagCursor;
    case 9:
        return Qt::SizeHorCursor;
    case 10:
        return Qt::UpArrowCursor;
    case 11:
        return Qt::WaitCursor;
    case 12:
        return Qt::ForbiddenCursor;
    case 13:
        return Qt::BusyCursor;
    case 14:
        return Qt::WhatsThisCursor;
    case 99:
        // Only a marker: the shape carries no image, so the caller has to supply the cursor's
        // picture.
        return Qt::BitmapCursor;
    default:
        return Qt::ArrowCursor;
    }
}

} // namespace tovrel
