#pragma once
// A picture as the button holds it. "No picture" and an "empty picture" (loaded from an
// empty file name) differ: the layout gives an empty picture its room, no picture none.
// Bitmaps cover their whole rectangle; icons keep their transparent parts; a picture of
// another kind (a metafile) has a size but nothing the button can draw.

#include <QImage>
#include <QMetaType>
#include <QSize>
#include <QString>

namespace tovrel {

class Picture {
public:
    enum class Kind { None, Empty, Bitmap, Icon, Other };

    Picture() = default; // no picture
    static Picture empty();
    static Picture bitmap(const QImage &image);
    static Picture icon(const QImage &image);
    static Picture other(QSize ownSize);
    // Loads a file by its content (".pic" files are JPEG data); an empty name gives the
    // empty picture, a missing or unreadable file no picture with *ok false. ICO and CUR
    // data load as icons, everything else as bitmaps. Content paths ("\ini\x.bmp") work.
    static Picture load(const QString &path, bool *ok = nullptr);

    Kind kind() const { return m_kind; }
    bool isNone() const { return m_kind == Kind::None; }
    // The size in pixels; 0 x 0 for no picture and for the empty picture.
    QSize ownSize() const { return m_size; }
    const QImage &image() const { return m_image; }

    bool operator==(const Picture &other) const;
    bool operator!=(const Picture &other) const { return !(*this == other); }

private:
    Kind m_kind = Kind::None;
    QSize m_size;
    QImage m_image;
};

} // namespace tovrel

Q_DECLARE_METATYPE(tovrel::Picture)
