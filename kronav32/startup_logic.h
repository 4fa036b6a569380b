#pragma once
// The start-up's arithmetic and choices, apart from the forms: screen scale, the lecture
// picture frame, the colour count and the choice of the course fonts.

#include <QString>
#include <QStringList>
#include <cstdint>

// Whole 480-pixel heights and 640-pixel widths of the screen, the smaller, at most 3.
// A screen smaller than 640 x 480 would give 0, which later layout divides by: it gives 1.
int16_t ComputeScaleFactor(double screenWidthTwips, double screenHeightTwips, double twipsPerPixelX,
                           double twipsPerPixelY);

// Top of the lecture picture frame in twips: half the free height on a 4-pixel step,
// moved up so that 60 pixels stay below the control panel, never above the screen.
double PictureFrameTop(double screenHeightTwips, double basePicHeight, double panelHeight, double twipsPerPixelY);

// 2 to the bits per pixel times the colour planes.
double GetColorCount(int bitsPerPixel, int planes);

struct CourseFonts {
    QString arial, sansSerif, courier, times;
};

// True when the stored Arial, Courier and Times names are all installed under exactly
// those names (the sans-serif name is not looked for).
bool CourseFontsPresent(const CourseFonts &fonts, const QStringList &installed);

// Chooses the four fonts from the installed ones, in the system's order: the exact "Cyr"
// names win, then the first candidate of each family, then the fallbacks.
CourseFonts ChooseCourseFonts(const QStringList &installed);
