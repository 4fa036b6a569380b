#include "stage/picture_loading.h"

#include "platform/files/paths.h"
#include "platform/forms/screen.h"
#include "platform/runtime/messages.h"
#include "platform/runtime/runtime.h"
#include "platform/text/text.h"
#include "script/player_style.h"
#include "shell/folders.h"
#include "shell/state.h"
#include "stage/fr_pic.h"
#include "stage/picture_helpers.h"
#include "services/stage_services.h"
#include "stage/stage_state.h"
#include "stage/writable_state.h"

#include <algorithm>

namespace stage {

namespace {

enum Crop { kLeft = 0, kTop = 1, kRight = 2, kBottom = 3 };

// Cuts the crop margins off the holder's picture through the viewer's FXLabel1: the label
// takes the cut size, draws the picture shifted up and left and renders itself into its
// own picture, which goes back to the holder.
QImage cropThroughLabel(const QImage &picture, const HolderReading &r, int variant, const std::array<int16_t, 4> &crop,
                        double tppX, double tppY)
{
    plat::FxLabel &label = *FR_Pic().FXLabel1;
    label.setHeight(r.imageHeight - (crop[kBottom] / double(variant) + crop[kTop] / double(variant)) * tppY);
    label.setWidth(r.imageWidth - (crop[kRight] / double(variant) + crop[kLeft] / double(variant)) * tppX);
    label.setProp(plat::FxProp::PictureX, -crop[kLeft] / double(variant));
    label.setProp(plat::FxProp::PictureY, -crop[kTop] / double(variant));
    label.setProp(plat::FxProp::Picture, picture);
    label.setProp(plat::FxProp::CaptureState, 3);
    label.setProp(plat::FxProp::CaptureState, 4);
    const QImage cut = label.Picture();
    label.setProp(plat::FxProp::CaptureState, 2);
    label.setProp(plat::FxProp::Picture, QImage());
    return cut;
}

bool anyCrop(const std::array<int16_t, 4> &crop)
{
    for (int16_t c : crop)
        if (c >= 1)
            return true;
    return false;
}

// Loads a ".pic" file into the viewer's FXPic1 with the crop's left and top taken off, and
// reads what the measuring needs; true when the file could not be loaded, which is reported.
bool readPicHolder(const QString &file, const std::array<int16_t, 4> &crop, int &variant, HolderReading &r)
{
    plat::FxPic &holder = *FR_Pic().FXPic1;
    holder.setProp(plat::FxPicProp::FileName, ResolveMediaPath(file, false));
    variant = pictureVariant();
    bool reported = false;
    const int error = holder.prop(plat::FxPicProp::FXError).toInt();
    if (error != 0 || holder.prop(plat::FxPicProp::FileName).toString().isEmpty()) {
        // This holder has no error text: its code is what there is to show.
        if (error == -1 || error == 0)
            shell::ReportMissingImage(file);
        else
            plat::MsgBox(QStringLiteral("Error ") + QString::number(error), plat::vbOKOnly);
        reported = true;
    }
    holder.setProp(plat::FxPicProp::CropX, crop[kLeft] / double(variant));
    holder.setProp(plat::FxPicProp::CropY, crop[kTop] / double(variant));
    r.imageWidth = holder.prop(plat::FxPicProp::FXWidth).toDouble();
    r.imageHeight = holder.prop(plat::FxPicProp::FXHeight).toDouble();
    r.fileSize = holder.prop(plat::FxPicProp::IFilesize).toDouble();
    return reported;
}

// The same for any other file, through the viewer's Pic99.
bool readImageHolder(const QString &file, const std::array<int16_t, 4> &crop, int &variant, HolderReading &r)
{
    plat::FxImage &holder = *FR_Pic().Pic99;
    holder.setProp(plat::FxImageProp::SizeMode, 1);
    holder.setProp(plat::FxImageProp::FileName, ResolveMediaPath(file, false));
    variant = pictureVariant();
    holder.setProp(plat::FxImageProp::CropX, crop[kLeft] / double(variant));
    holder.setProp(plat::FxImageProp::CropY, crop[kTop] / double(variant));
    bool reported = false;
    const int error = holder.prop(plat::FxImageProp::Error).toInt();
    if (error != 0 || holder.prop(plat::FxImageProp::FileName).toString().isEmpty()) {
        if (error == -1 || error == 0)
            shell::ReportMissingImage(file);
        else
            plat::MsgBox(QStringLiteral("Error ") + holder.Err(), plat::vbOKOnly);
        reported = true;
    }
    r.imageWidth = holder.prop(plat::FxImageProp::ImageWidth).toDouble();
    r.imageHeight = holder.prop(plat::FxImageProp::ImageHeight).toDouble();
    r.fileSize = holder.prop(plat::FxImageProp::FileSize).toDouble();
    r.colorDepth = holder.prop(plat::FxImageProp::ColorDepth).toInt();
    return reported;
}

// The crop margins cut off the picture in its holder.
void cropHolderPicture(const LoadedPicture &picture, const HolderReading &r, const std::array<int16_t, 4> &crop,
                       double tppX, double tppY)
{
    FR_PicForm &viewer = FR_Pic();
    if (picture.picHolder) {
        plat::FxPic &holder = *viewer.FXPic1;
        holder.setProp(plat::FxPicProp::Picture,
                       cropThroughLabel(holder.Picture(), r, picture.variant, crop, tppX, tppY));
    } else {
        plat::FxImage &holder = *viewer.Pic99;
        holder.setProp(plat::FxImageProp::Picture,
                       cropThroughLabel(holder.Picture(), r, picture.variant, crop, tppX, tppY));
    }
}

// True when the file name selects the ".pic" holder (the last three characters "pic",
// exactly so).
bool UsesPicHolder(const QString &file) { return file.right(3) == u"pic"; }
} // namespace

float LoadEstimate(const HolderReading &r, double W, double H)
{
    double seconds;
    double threshold;
    if (r.picHolder) {
        seconds = r.fileSize / 30000 + W / 80000000 * H;
        threshold = 0.8;
    } else {
        seconds = r.fileSize / 200000 + W / 80000000 * H;
        if (r.colorDepth == 24)
            seconds += W / 80000000 * H;
        threshold = 1.3;
    }
    if (seconds > threshold)
        seconds = (seconds - threshold) / 1.5 + threshold;
    return static_cast<float>(seconds);
}

PictureSizes MeasurePicture(const HolderReading &r, int variant, const std::array<int16_t, 4> &crop, double scalePic,
                            int scaleFactor, double tppX, double tppY, double screenW, double screenH)
{
    const double var = variant;
    PictureSizes s;
    s.h = plat::toInt16((r.imageHeight - crop[kTop] / var * tppY) * var);
    s.w = plat::toInt16((r.imageWidth - crop[kLeft] / var * tppX) * var);
    const double unscaledH = (r.imageHeight * var - (crop[kTop] + crop[kBottom]) * tppY) * scaleFactor;
    const double unscaledW = (r.imageWidth * var - (crop[kLeft] + crop[kRight]) * tppX) * scaleFactor;
    // The holders render the display size: "ScalePic 1000" would ask for an image of
    // gigabytes. Beyond the screen nothing more can be seen.
    if (scalePic > 1 && unscaledH > 0 && unscaledW > 0)
        scalePic = std::min(scalePic, std::max(1.0, std::min(screenH / unscaledH, screenW / unscaledW)));
    if (unscaledH <= 0 || unscaledW <= 0 || !(scalePic > 0)) {
        // Nothing left to show (a crop that takes it all, two negative sizes whose product
        // would be positive): nothing to load or wait for.
        s.H = s.W = 0;
        s.loadSeconds = 0;
        return s;
    }
    s.H = plat::toInt32(unscaledH * scalePic);
    s.W = plat::toInt32(unscaledW * scalePic);
    s.loadSeconds = LoadEstimate(r, s.W, s.H);
    return s;
}

bool LoadPicture(const QString &file, LoadedPicture &out)
{
    out = LoadedPicture();
    out.file = file;
    if (file == u"*")
        return true; // an empty picture: nothing loaded, nothing to wait for
    out.none = false;
    out.picHolder = UsesPicHolder(file);

    const std::array<int16_t, 4> crop = script::playerStyle().CropMargins;
    const double tppX = plat::Screen::TwipsPerPixelX();
    const double tppY = plat::Screen::TwipsPerPixelY();
    HolderReading r;
    r.picHolder = out.picHolder;
    const bool reported =
        out.picHolder ? readPicHolder(file, crop, out.variant, r) : readImageHolder(file, crop, out.variant, r);
    const double scalePic = script::playerStyle().ScalePic;
    if (!(scalePic > 0) && !reported) {
        // The file is there; the scale is what is wrong.
        plat::MsgBox(QStringLiteral("Картинка ") + plat::shownPath(file)
                         + QStringLiteral(" не показана: масштаб ScalePic ") + QString::number(scalePic)
                         + QStringLiteral(" должен быть больше нуля"),
                     plat::vbOKOnly);
        return false;
    }
    out.sizes = MeasurePicture(r, out.variant, crop, scalePic, shell::state().ScaleFactor, tppX, tppY,
                               plat::Screen::Width(), plat::Screen::Height());
    if (anyCrop(crop)) {
        // A crop that leaves nothing of a picture shows nothing and waits for nothing.
        if (r.imageWidth > 0 && r.imageHeight > 0 && (out.sizes.H <= 0 || out.sizes.W <= 0))
            return false;
        cropHolderPicture(out, r, crop, tppX, tppY);
    }
    // A ".pic" picture with no height to show is as good as missing; a file already
    // reported is not reported twice.
    if (out.picHolder && out.sizes.H == 0 && !reported)
        shell::ReportMissingImage(file);

    plat::DoEvents();
    if (pictureAborted())
        return false;
    stageState().PictureDueTime += out.sizes.loadSeconds;
    return true;
}

QImage TakeHolderPicture(const LoadedPicture &picture)
{
    if (picture.none)
        return QImage();
    const shell::ShellState &sh = shell::state();
    // The image is scaled to the display size where the two differ: a larger scale, a
    // ScalePic, or a plain variant that counts double.
    const bool scale = script::playerStyle().ScalePic != 1 || sh.ScaleFactor != 1 || picture.variant != 1;
    const double H = picture.sizes.H, W = picture.sizes.W;
    FR_PicForm &viewer = FR_Pic();
    QImage image;
    if (picture.picHolder) {
        plat::FxPic &holder = *viewer.FXPic1;
        if (scale && H > 0 && W > 0) {
            holder.setProp(plat::FxPicProp::AutoSize, 2);
            holder.setHeight(H);
            holder.setWidth(W);
            holder.setProp(plat::FxPicProp::Capture, 5);
        }
        image = holder.Picture();
        holder.setProp(plat::FxPicProp::Picture, QImage());
        holder.setProp(plat::FxPicProp::AutoSize, 1);
        holder.setProp(plat::FxPicProp::Capture, 2);
        holder.setProp(plat::FxPicProp::CropX, 0);
        holder.setProp(plat::FxPicProp::CropY, 0);
    } else {
        plat::FxImage &holder = *viewer.Pic99;
        if (scale && H > 0 && W > 0) {
            holder.setProp(plat::FxImageProp::SizeMode, 2);
            holder.setHeight(H);
            holder.setWidth(W);
            holder.setProp(plat::FxImageProp::CaptureMode, 5);
        }
        image = holder.Picture();
        holder.setProp(plat::FxImageProp::Picture, QImage());
        holder.setProp(plat::FxImageProp::SizeMode, 1);
        holder.setProp(plat::FxImageProp::CaptureMode, 2);
        holder.setProp(plat::FxImageProp::CropX, 0);
        holder.setProp(plat::FxImageProp::CropY, 0);
    }
    return image;
}

} // namespace stage
