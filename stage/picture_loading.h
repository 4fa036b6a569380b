#pragma once
// Loading a picture of the picture command into one of the viewer's hidden holders
// (FR_Pic.FXPic1 for ".pic" files, FR_Pic.Pic99 for the others), cutting off the Crop
// margins, and measuring it: the natural size, the display size and the estimate of the
// seconds it takes to load and draw, which paces the lecture with the narration.

#include <QImage>
#include <QString>
#include <array>
#include <cstdint>

namespace stage {

// What a loaded picture measures. Twips throughout.
struct PictureSizes {
    int16_t h = 0;         // natural height (x variant), less the top crop
    int16_t w = 0;         // natural width (x variant), less the left crop
    int32_t H = 0;         // display height
    int32_t W = 0;         // display width
    float loadSeconds = 0; // estimate added to the picture's due time
};

// What the measuring needs of a holder after loading.
struct HolderReading {
    bool picHolder = false; // FXPic1 (a ".pic" name) or Pic99
    double imageWidth = 0;  // twips of the loaded image
    double imageHeight = 0;
    double fileSize = 0; // bytes
    int colorDepth = 0;  // bits per pixel (Pic99)
};

// The measuring rules, apart from the holders. crop: the Crop margins as stored (left,
// top, right, bottom; twice the script's values); variant: PictureVariant.
// The crop sum is taken off the image as counted (pixels x variant) before the scaling to
// the display, in both holders: that is what the cut picture measures.
// scalePic comes from the script: it never enlarges the picture beyond the screen
// (screenW x screenH twips; a larger request, or one beyond any number, is held at the
// screen's size, proportions kept). It never shrinks the picture below its scale-1 size.
PictureSizes MeasurePicture(const HolderReading &r, int variant, const std::array<int16_t, 4> &crop, double scalePic,
                            int scaleFactor, double tppX, double tppY, double screenW, double screenH);

// The load estimate alone: one second per 30000 bytes of a ".pic" file or 200000 bytes of
// another, plus one per 80000000 square twips of display (twice for a 24-bit picture of
// the image holder); above 0.8 s (".pic") or 1.3 s (others) only two thirds of the excess
// count.
float LoadEstimate(const HolderReading &r, double W, double H);

// A picture loaded for the picture command.
struct LoadedPicture {
    QString file;     // as written in the command
    bool none = true; // "*": nothing loaded, every size 0
    bool picHolder = false;
    int variant = 1;
    PictureSizes sizes;
};

// Loads and measures the command's file (messages for a file that cannot be loaded; the
// command goes on with what the holder holds) and adds the estimate to the due time.
// False when the user paused meanwhile: the command returns.
bool LoadPicture(const QString &file, LoadedPicture &out);

// The loaded picture at its display size (the holder scales it where the display size
// differs from the image), taken out of the holder, which is reset for the next load.
QImage TakeHolderPicture(const LoadedPicture &picture);

} // namespace stage
