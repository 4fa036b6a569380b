/*
 * Works out screen layout numbers and font names purely from the values passed in, and keeps no
 * state between calls. The start-up takes the scale first, then the frame top, then the colour
 * count. The font check runs only when the launch count is above zero, and a false answer leads to
 * a fresh choice.
 */
#include "kronav32/startup_logic.h"

#include <cmath>

int16_t ComputeScaleFactor(double screenWidthTwips, double screenHeightTwips, double twipsPerPixelX,
                           double twipsPerPixelY)
{
    int scale = static_cast<int>(std::floor(screenHeightTwips / (twipsPerPixelY * 480)));
    const int w = static_cast<int>(std::floor(screenWidthTwips / (twipsPerPixelX * 640)));
    // The tighter direction decides: 1920 x 1080 pixels gives 3 by width but 2 by height, so 2.
    if (w < scale)
        scale = w;
    if (scale > 3)
        scale = 3;
    return static_cast<int16_t>(scale < 1 ? 1 : scale);
}

double PictureFrameTop(double screenHeightTwips, double basePicHeight, double panelHeight, double twipsPerPixelY)
{
    const double p = twipsPerPixelY;
    const double free = screenHeightTwips - basePicHeight - panelHeight;
    double top = 4 * p * std::floor(free / 2 / (4 * p));
    // With 15 twips per pixel and 1500 free, the stepped top 720 leaves 780, under 900, so it
    // becomes 600, off the 4-pixel step.
    if (screenHeightTwips - top - basePicHeight - panelHeight < 60 * p) {
        top = free - 60 * p;
        if (top < 0)
            top = 0;
    }
    return top;
}

// A double holds 2 to the 32nd, which a 32-bit int could not.
double GetColorCount(int bitsPerPixel, int planes) { return std::pow(2.0, bitsPerPixel) * planes; }

bool CourseFontsPresent(const CourseFonts &fonts, const QStringList &installed)
{
    bool arial = false, courier = false, times = false;
    for (const QString &f : installed) {
        // No else here: one installed font may answer for several stored names.
        arial |= f == fonts.arial;
        courier |= f == fonts.courier;
        times |= f == fonts.times;
        if (arial && courier && times)
            return true;
    }
    return false;
}

CourseFonts ChooseCourseFonts(const QStringList &installed)
{
    CourseFonts c;
    for (const QString &f : installed) {
        // Having no isEmpty test lets this exact name replace an earlier "Cour" match.
        if (f == u"Courier New Cyr")
            c.courier = f;
        if (f.left(4) == u"Cour" && c.courier.isEmpty())
            c.courier = f;
        if (f == u"Times New Roman Cyr")
            c.times = f;
        if (f == u"Times New Roman" && c.times.isEmpty())
            c.times = f;
        if (f == u"Arial Cyr")
            c.arial = f;
        if (f.left(5) == u"Arial" && c.arial.isEmpty())
            c.arial = f;
        if (f.left(13) == u"MS Sans Serif" && c.sansSerif.isEmpty())
            c.sansSerif = f;
        if (f == u"MS Sans Serif Cyr")
            c.sansSerif = f;
    }
    // With nothing installed, all four names stay empty.
    const QString first = installed.isEmpty() ? QString() : installed.first();
    if (c.sansSerif.isEmpty())
        c.sansSerif = c.arial.isEmpty() ? first : c.arial;
    for (QString *font : {&c.arial, &c.times, &c.courier})
        if (font->isEmpty())
            *font = first;
    return c;
}
