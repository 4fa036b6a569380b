#pragma once
// The picture holders of the FX family: FxPic (the course's ".pic" pictures and the
// portraits) and FxImage (every other picture). Both load a file by content, report the
// natural size in twips, show the picture at its own size or scaled to the control, and
// can make the scaled image the picture itself (capture). Each has its own numbering.

#include "platform/fx/fxcontrol.h"
#include "platform/fx/fxprops.h"

namespace plat {

class FxPictureHolder : public FxControl {
    Q_OBJECT
public:
    explicit FxPictureHolder(QWidget *parent = nullptr);
    // Loads the file before returning; "" empties the control. A failed load leaves the
    // control empty and the file name "".
    void loadFile(const QString &path);
    QString fileName() const { return m_fileName; }
    int error() const { return m_error; }
    QString errorText() const { return m_errorText; }
    QImage picture() const { return m_picture; }
    void setPicture(const QImage &picture);
    double naturalWidth() const { return m_naturalWidth; }
    double naturalHeight() const { return m_naturalHeight; }
    qint64 fileSize() const { return m_fileSize; }
    int colorDepth() const { return m_depth; }
    // 1: the control takes the picture's size; 2: the picture is scaled to the control.
    void setSizeMode(int mode);
    int sizeMode() const { return m_sizeMode; }
    // 5: the image as scaled to the control becomes the picture; 2: reset.
    void capture(int mode);
    void setCrop(double x, double y);
    double cropX() const { return m_cropX; }
    double cropY() const { return m_cropY; }
    // What a load (and a capture after it) left in the control: taken after a load and
    // given back later, it shows the same unchanged file again without decoding (or
    // scaling) it once more. The size mode and the control's place are not part of it.
    struct Loaded {
        QString fileName;
        QImage picture;
        double naturalWidth = 0, naturalHeight = 0;
        qint64 fileSize = 0;
        int depth = 0;
    };
    Loaded loaded() const;
    void setLoaded(const Loaded &loaded);

protected:
    void paintEvent(QPaintEvent *event) override;
    void geometryApplied() override;

private:
    void fit();
    QString m_fileName;
    int m_error = 0;
    QString m_errorText;
    QImage m_picture;
    double m_naturalWidth = 0, m_naturalHeight = 0;
    qint64 m_fileSize = 0;
    int m_depth = 0;
    int m_sizeMode = 1;
    double m_cropX = 0, m_cropY = 0;
};

class FxPic : public FxPictureHolder {
    Q_OBJECT
public:
    explicit FxPic(QWidget *parent = nullptr) : FxPictureHolder(parent) {}
    void setProp(FxPicProp id, const QVariant &value);
    void setProp(FxPicProp id, const QImage &picture) { setProp(id, pictureValue(picture)); }
    QVariant prop(FxPicProp id) const;
    // The names of the type library.
    QString FileName() const { return fileName(); }
    void setFileName(const QString &path) { loadFile(path); }
    double FXWidth() const { return naturalWidth(); }
    double FXHeight() const { return naturalHeight(); }
    int FXError() const { return error(); }
    QImage Picture() const { return picture(); }
};

class FxImage : public FxPictureHolder {
    Q_OBJECT
public:
    explicit FxImage(QWidget *parent = nullptr) : FxPictureHolder(parent) {}
    void setProp(FxImageProp id, const QVariant &value);
    void setProp(FxImageProp id, const QImage &picture) { setProp(id, pictureValue(picture)); }
    QVariant prop(FxImageProp id) const;
    // The error text of the last load.
    QString Err() const { return errorText(); }
    QImage Picture() const { return picture(); }
    void copyFrom(const FxImage &other);
};

} // namespace plat
