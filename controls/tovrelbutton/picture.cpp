/*
 * Builds picture values of several kinds and loads them from files, where the content decides
 * between icon and bitmap. A null image gives a default Picture, which is also what a failed load
 * returns.
 */
#include "controls/tovrelbutton/picture.h"

#include "platform/files/paths.h"

#include <QImageReader>

namespace tovrel {

Picture Picture::empty()
{
    Picture p;
    p.m_kind = Kind::Empty;
    p.m_size = QSize(0, 0);
    return p;
}

Picture Picture::bitmap(const QImage &image)
{
    if (image.isNull())
        return Picture();
    Picture p;
    p.m_kind = Kind::Bitmap;
    p.m_image = image;
    p.m_size = image.size();
    return p;
}

Picture Picture::icon(const QImage &image)
{
    if (image.isNull())
        return Picture();
    Picture p;
    p.m_kind = Kind::Icon;
    // Icons are held in one format with alpha, whatever the source had.
    p.m_image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    p.m_size = image.size();
    return p;
}

Picture Picture::other(QSize ownSize)
{
    Picture p;
    p.m_kind = Kind::Other;
    p.m_size = ownSize;
    return p;
}

Picture Picture::load(const QString &path, bool *ok)
{
    if (ok)
        *ok = true;
    // An empty path is no error: it gives the empty picture and leaves ok true.
    if (path.isEmpty())
        return empty();
    QImageReader reader(plat::resolvePath(path));
    // The file's content decides the format, so a wrong extension does no harm.
    reader.setDecideFormatFromContent(true);
    const QByteArray format = reader.format().toLower();
    const QImage image = reader.read();
    if (image.isNull()) {
        if (ok)
            *ok = false;
        return Picture();
    }
    return (format == "ico" || format == "cur") ? icon(image) : bitmap(image);
}

bool Picture::operator==(const Picture &o) const
{
    // Equal cache keys mean shared image data, which spares the comparison pixel by pixel.
    return m_kind == o.m_kind && m_size == o.m_size
           && (m_image.cacheKey() == o.m_image.cacheKey() || m_image == o.m_image);
}

} // namespace tovrel
