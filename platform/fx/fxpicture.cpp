/*
 * Loads a picture from a file or takes one as an image, keeps it with its natural size, file name
 * and error, and paints it at its own size, shifted by a crop, or stretched to the control. A
 * picture set directly or by a load passes through setPicture(), which recomputes the natural size
 * and resizes the control in size mode 1. The two subclasses only translate their own property
 * numbers into the shared setters and getters. Writes are also stored under their number, and
 * reads of numbers without live state fall back to that stored value.
 */
#include "platform/fx/fxpicture.h"

#include "platform/forms/picture.h"
#include "platform/forms/vb.h"

#include <QPainter>

namespace plat {

FxPictureHolder::FxPictureHolder(QWidget *parent) : FxControl(parent) {}

// The crop returns to zero for the new picture, also when the load fails. The name is set before
// setPicture(), which clears it again if the image is null, so a name never stands beside an empty
// picture here.
void FxPictureHolder::loadFile(const QString &path)
{
    m_cropX = m_cropY = 0;
    if (path.isEmpty()) {
        m_fileName.clear();
        m_error = 0;
        m_errorText.clear();
        m_fileSize = 0;
        m_depth = 0;
        setPicture(QImage());
        return;
    }
    const PictureFile pf = loadPictureFile(path);
    m_error = pf.error;
    m_errorText = pf.errorText;
    m_fileSize = pf.error == -1 ? 0 : pf.fileSize;
    m_depth = pf.depth;
    m_fileName = pf.error == 0 ? path : QString();
    setPicture(pf.image);
}

// A null picture empties the control and drops the file name, but fit() then leaves the control's
// size alone. The error, file size, depth and crop are not touched, so a caller that replaces them
// must do it itself.
void FxPictureHolder::setPicture(const QImage &picture)
{
    m_picture = picture;
    m_naturalWidth = pixelsToTwips(picture.width());
    m_naturalHeight = pixelsToTwips(picture.height());
    if (picture.isNull())
        m_fileName.clear();
    fit();
    update();
}

void FxPictureHolder::setSizeMode(int mode)
{
    m_sizeMode = mode;
    fit();
    update();
}

// The scaled image is assigned directly, not through setPicture(), which would overwrite the
// natural size. A 400 by 300 picture in a 200 by 150 control becomes 200 by 150, while the natural
// width still stands for 400 pixels.
void FxPictureHolder::capture(int mode)
{
    if (mode == 5 && !m_picture.isNull() && width() > 0 && height() > 0) {
        // The picture becomes what the control shows; the natural size stays reported.
        m_picture = m_picture.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        update();
    }
}

FxPictureHolder::Loaded FxPictureHolder::loaded() const
{
    return {m_fileName, m_picture, m_naturalWidth, m_naturalHeight, m_fileSize, m_depth};
}

void FxPictureHolder::setLoaded(const Loaded &loaded)
{
    m_cropX = m_cropY = 0;
    m_error = 0;
    m_errorText.clear();
    m_fileSize = loaded.fileSize;
    m_depth = loaded.depth;
    setPicture(loaded.picture);
    // A captured picture is larger than the file's: the natural size stays the file's.
    m_naturalWidth = loaded.naturalWidth;
    // Name and natural size follow setPicture() because that call recomputes the size from the
    // image's pixels.
    m_naturalHeight = loaded.naturalHeight;
    m_fileName = loaded.picture.isNull() ? QString() : loaded.fileName;
}

void FxPictureHolder::setCrop(double x, double y)
{
    m_cropX = x;
    m_cropY = y;
    update();
}

// Only size mode 1 resizes the control; its corner stays where it is.
void FxPictureHolder::fit()
{
    if (m_sizeMode == 1 && !m_picture.isNull())
        Move(m_left, m_top, pixelsToTwips(m_picture.width()), pixelsToTwips(m_picture.height()));
}

void FxPictureHolder::geometryApplied() { update(); }

void FxPictureHolder::paintEvent(QPaintEvent *)
{
    if (m_picture.isNull())
        return;
    QPainter p(this);
    // Mode 2 ignores the crop. Otherwise a crop of (10, 5) puts picture pixel (10, 5) at the
    // control's corner.
    if (m_sizeMode == 2)
        p.drawImage(rect(), m_picture);
    else
        p.drawImage(QPointF(-m_cropX, -m_cropY), m_picture);
}

void FxPic::setProp(FxPicProp id, const QVariant &value)
{
    store(static_cast<int>(id), value);
    switch (id) {
    case FxPicProp::FileName:
        // This property takes a path or an image. A string is excluded explicitly, so it always
        // goes to loadFile().
        if (value.canConvert<QImage>() && value.typeId() != QMetaType::QString)
            setPicture(value.value<QImage>());
        else
            loadFile(value.toString());
        break;
    case FxPicProp::Picture:
        setPicture(value.value<QImage>());
        break;
    case FxPicProp::AutoSize:
        setSizeMode(value.toInt());
        break;
    case FxPicProp::Capture:
        capture(value.toInt());
        break;
    case FxPicProp::CropX:
        setCrop(value.toDouble(), cropY());
        break;
    case FxPicProp::CropY:
        setCrop(cropX(), value.toDouble());
        break;
    default:
        break;
    }
}

// Live state is read before stored values: after a failed load the stored FileName is still the
// requested path, while this returns "".
QVariant FxPic::prop(FxPicProp id) const
{
    switch (id) {
    case FxPicProp::FileName:
        return fileName();
    case FxPicProp::Picture:
        return pictureValue(picture());
    case FxPicProp::FXWidth:
        return naturalWidth();
    case FxPicProp::FXHeight:
        return naturalHeight();
    case FxPicProp::FXError:
        return error();
    case FxPicProp::IFilesize:
        return fileSize();
    case FxPicProp::AutoSize:
        return sizeMode();
    case FxPicProp::CropX:
        return cropX();
    case FxPicProp::CropY:
        return cropY();
    default:
        return propValue(static_cast<int>(id));
    }
}

void FxImage::setProp(FxImageProp id, const QVariant &value)
{
    store(static_cast<int>(id), value);
    switch (id) {
    case FxImageProp::FileName:
        loadFile(value.toString());
        break;
    case FxImageProp::Picture:
        setPicture(value.value<QImage>());
        break;
    case FxImageProp::SizeMode:
        setSizeMode(value.toInt());
        break;
    case FxImageProp::CaptureMode:
        capture(value.toInt());
        break;
    case FxImageProp::CropX:
        setCrop(value.toDouble(), cropY());
        break;
    case FxImageProp::CropY:
        setCrop(cropX(), value.toDouble());
        break;
    default:
        break; // printing values are kept for the printer
    }
}

QVariant FxImage::prop(FxImageProp id) const
{
    switch (id) {
    case FxImageProp::FileName:
        return fileName();
    case FxImageProp::Picture:
        return pictureValue(picture());
    case FxImageProp::ImageWidth:
        return naturalWidth();
    case FxImageProp::ImageHeight:
        return naturalHeight();
    case FxImageProp::Error:
        return error();
    case FxImageProp::FileSize:
        return fileSize();
    case FxImageProp::ColorDepth:
        return colorDepth();
    case FxImageProp::SizeMode:
        return sizeMode();
    case FxImageProp::CropX:
        return cropX();
    case FxImageProp::CropY:
        return cropY();
    default:
        return propValue(static_cast<int>(id));
    }
}

void FxImage::copyFrom(const FxImage &o)
{
    // The size mode is set before the picture so that the fit() inside setPicture() already
    // follows the copied mode.
    copyBaseFrom(o);
    setSizeMode(o.sizeMode());
    setPicture(o.picture());
}

} // namespace plat
