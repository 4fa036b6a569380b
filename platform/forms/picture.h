#pragma once
// Picture files: decoded by content, not by extension, with BMP, JPEG, GIF, PNG and ICO
// through Qt's readers and PCX through our own. ".pic" files are a JPEG stream, possibly
// behind a small header of their own. The colour depth is read from the file's header. A
// file that is cut short, empty or of no size gives an error and no picture at all.

#include <QByteArray>
#include <QImage>
#include <QString>

class QFile;

namespace plat {

constexpr int kPictureNotFound = -1;
constexpr int kPictureUnsupported = 1; // not a picture format we know
constexpr int kPictureDamaged = 2;     // a known format, but cut short, empty or broken

struct PictureFile {
    QImage image;  // null when nothing was loaded
    int error = 0; // 0 loaded, or one of the codes above
    QString errorText;
    int depth = 0;       // bits per pixel as the header gives them
    qint64 fileSize = 0; // bytes
};

PictureFile loadPictureFile(const QString &path);
// Decodes the bytes of a picture file (any size, any content: never more than an error).
// `file`, when given, is the open file they were read from: an icon is then read from it
// by its suffix, which loads Qt's icon plug-in alone.
PictureFile decodePicture(const QByteArray &data, QFile *file = nullptr);

// The largest picture side any reader accepts.
constexpr int kMaxPictureSide = 16384;
// True when a picture of that size may be decoded: both sides within kMaxPictureSide and
// the pixels within the allocation limit of Qt's image readers. Readers check the size a
// header claims before they allocate anything.
bool pictureSizeAllowed(qint64 width, qint64 height);

// PCX: 1, 2, 4 and 8 bits in one plane, 1 bit in up to 4 planes (EGA), 8 bits in 3 or 4
// planes (true colour). A null image for anything else, a short file, or a header that
// claims more than pictureSizeAllowed or than the file can hold.
QImage decodePcx(const QByteArray &data, int *depth = nullptr);

// Bits per pixel from the header of a BMP, JPEG, GIF, PNG, ICO or PCX file; 0 unknown.
int headerColorDepth(const QByteArray &data);

} // namespace plat
