#pragma once
// Picture files: decoded by content, not by extension (".pic" files are JPEG data), with
// BMP, JPEG, GIF, PNG and ICO through Qt's readers and PCX through our own. The colour
// depth is read from the file's header.

#include <QByteArray>
#include <QImage>
#include <QString>

namespace plat {

struct PictureFile {
    QImage image;        // null when nothing was loaded
    int error = 0;       // 0 loaded, -1 file not found, 1 not a picture we can decode
    QString errorText;
    int depth = 0;       // bits per pixel as the header gives them
    qint64 fileSize = 0; // bytes
};

PictureFile loadPictureFile(const QString &path);
PictureFile decodePicture(const QByteArray &data);

// PCX: 1, 2, 4 and 8 bits in one plane, 1 bit in up to 4 planes (EGA), 8 bits in 3 or 4
// planes (true colour). A null image for anything else or a short file.
QImage decodePcx(const QByteArray &data, int *depth = nullptr);

// Bits per pixel from the header of a BMP, JPEG, GIF, PNG, ICO or PCX file; 0 unknown.
int headerColorDepth(const QByteArray &data);

} // namespace plat
