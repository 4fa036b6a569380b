/*
 * Applies single attributes to the wrapped QFont and then emits fontChanged with the attribute's
 * name, so listeners already read the new value.
 */
#include "controls/tovrelbutton/buttonfont.h"

namespace tovrel {

double pointSizeOf(const QFont &font)
{
    // Qt reports -1 here for a font set in pixels; 11 pixels then become 11 * 72 / 96 = 8.25
    // points.
    if (font.pointSizeF() > 0)
        return font.pointSizeF();
    return font.pixelSize() > 0 ? font.pixelSize() * 72.0 / 96.0 : 8.25;
}

double ButtonFont::size() const { return pointSizeOf(m_font); }

void ButtonFont::setName(const QString &name)
{
    m_font.setFamily(name);
    emit fontChanged(QStringLiteral("Name"));
}

void ButtonFont::setSize(double points)
{
    // A size of zero or less keeps the old one, yet the signal still goes out.
    if (points > 0)
        m_font.setPointSizeF(points);
    emit fontChanged(QStringLiteral("Size"));
}

void ButtonFont::setBold(bool on)
{
    m_font.setBold(on);
    emit fontChanged(QStringLiteral("Bold"));
}

void ButtonFont::setItalic(bool on)
{
    m_font.setItalic(on);
    emit fontChanged(QStringLiteral("Italic"));
}

void ButtonFont::setUnderline(bool on)
{
    m_font.setUnderline(on);
    emit fontChanged(QStringLiteral("Underline"));
}

void ButtonFont::setStrikethrough(bool on)
{
    m_font.setStrikeOut(on);
    emit fontChanged(QStringLiteral("Strikethrough"));
}

void ButtonFont::setWeight(int weight)
{
    // Clamped to the range Qt accepts. Weight and bold share one QFont value, so this can change
    // bold() too.
    m_font.setWeight(static_cast<QFont::Weight>(qBound(1, weight, 1000)));
    emit fontChanged(QStringLiteral("Weight"));
}

void ButtonFont::setCharset(int charset)
{
    // Only stored: the QFont is not touched.
    m_charset = charset;
    emit fontChanged(QStringLiteral("Charset"));
}

} // namespace tovrel
