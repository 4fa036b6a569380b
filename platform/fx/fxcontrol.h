#pragma once
// What the FX controls share: a store of numbered properties (values as written, read
// back as stored) over a widget with the run time's members and events.

#include "platform/forms/control.h"

#include <QHash>
#include <QImage>
#include <QVariant>
#include <QWidget>

class QPainter;

namespace plat {

class FxControl : public QWidget, public ControlBase {
    Q_OBJECT
public:
    explicit FxControl(QWidget *parent = nullptr);
    QVariant propValue(int id) const { return m_props.value(id); }
    void setPropValue(int id, const QVariant &value);
    // Helpers for the numbers' usual kinds.
    double number(int id) const { return m_props.value(id).toDouble(); }
    bool flag(int id) const;
    QImage image(int id) const { return m_props.value(id).value<QImage>(); }

protected:
    // Called after a property was written.
    virtual void propChanged(int id) { Q_UNUSED(id); }
    void store(int id, const QVariant &value) { m_props.insert(id, value); }
    // Applies a pointer number of the FX family (21 = link).
    void applyFxPointer(int pointer);

private:
    QHash<int, QVariant> m_props;
};

// A picture as a property value (an empty QImage is the empty picture).
inline QVariant pictureValue(const QImage &image) { return QVariant::fromValue(image); }

// Bands of a two-band border: width, colour one (top and left), colour two, style
// (0 none; 2 draws the colours the other way round).
struct FxBand {
    int width = 0;
    int style = 0;
    QColor one, two;
};
void drawFxBands(QPainter &painter, const QRect &outer, const FxBand &first, const FxBand &second);

} // namespace plat
