#pragma once
// The button's font object. Like the run time's font objects it tells whoever listens
// when any attribute is set, so a caller may take the object from the button and change
// one attribute (the name, bold) and the button repaints in the changed font.

#include <QFont>
#include <QObject>
#include <QString>

namespace tovrel {

class ButtonFont : public QObject {
    Q_OBJECT
public:
    explicit ButtonFont(QObject *parent = nullptr) : QObject(parent) {}

    QString name() const { return m_font.family(); }
    double size() const; // points
    bool bold() const { return m_font.bold(); }
    bool italic() const { return m_font.italic(); }
    bool underline() const { return m_font.underline(); }
    bool strikethrough() const { return m_font.strikeOut(); }
    int weight() const { return m_font.weight(); }
    int charset() const { return m_charset; }

    // Each setter announces the change, even when the value stays the same.
    void setName(const QString &name);
    void setSize(double points);
    void setBold(bool on);
    void setItalic(bool on);
    void setUnderline(bool on);
    void setStrikethrough(bool on);
    void setWeight(int weight);
    void setCharset(int charset);

    // The font as Qt draws it.
    const QFont &font() const { return m_font; }
    // Takes over a whole font without announcing it.
    void assign(const QFont &font) { m_font = font; }

signals:
    void fontChanged(const QString &propertyName);

private:
    QFont m_font;
    int m_charset = 204; // Cyrillic, as the forms' fonts have it
};

// The point size of a font, also when it was given in pixels (96 pixels per inch).
double pointSizeOf(const QFont &font);

} // namespace tovrel
