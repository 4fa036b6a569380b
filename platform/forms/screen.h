#pragma once
// The Screen, Clipboard and Beep of the run time, the installed fonts with the design
// names the course uses, and a fixed screen size for tests.

#include <QCursor>
#include <QImage>
#include <QString>
#include <QStringList>

namespace plat {

namespace Screen {
// Size of the primary screen in twips.
double Width();
double Height();
double TwipsPerPixelX();
double TwipsPerPixelY();
// The pointer shown over every window while not 0 (0 default, 11 hourglass, 99 MouseIcon).
// The layer keeps the value so it can be read back.
int MousePointer();
void setMousePointer(int pointer);
QImage MouseIcon();
void setMouseIcon(const QImage &icon);
// Installed font families, plus "Arial", "Times New Roman", "Courier New", "MS Sans Serif"
// and "Georgia" where an installed family stands in for them.
QStringList Fonts();
} // namespace Screen

// The cursor for a pointer number (99 uses the icon given); the screen's pointer and every
// control's are drawn with it.
QCursor cursorFor(int pointer, const QImage &icon = QImage());

// The installed family a design font name is drawn with ("Arial Cyr" -> the family that
// stands in for Arial); an installed family comes back as it is, an unknown one too.
QString resolveFontFamily(const QString &name);
// True when the name is in Screen::Fonts() (compared case-insensitively).
bool isFontInstalled(const QString &name);

namespace Clipboard {
QString GetText();
void SetText(const QString &text);
void Clear();
} // namespace Clipboard

// The system's warning sound; counted so tests can see it.
void Beep();
int beepCount();

// For test programs: call before the QApplication exists (e.g. from a static
// initializer). When the offscreen platform is in use (or none chosen), it is given one
// screen of width x height pixels at 96 dpi. True when the request was made.
bool useFixedOffscreenScreen(int widthPixels, int heightPixels);

} // namespace plat

// In a test program: gives the offscreen platform a fixed screen before main() runs.
#define KRON_FIXED_TEST_SCREEN(width, height)                                                                          \
    static const bool kronFixedTestScreen = ::plat::useFixedOffscreenScreen(width, height)
