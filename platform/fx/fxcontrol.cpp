/*
 * Stores an FX control's numbered properties, sets its cursor and draws two-band borders. A write
 * through setPropValue reaches the subclass by propChanged, while store() in the header writes
 * silently.
 */
#include "platform/fx/fxcontrol.h"

#include "platform/forms/screen.h"
#include "platform/forms/vb.h"
#include "platform/fx/fxpointer.h"

#include <QCursor>
#include <QPainter>

namespace plat {

FxControl::FxControl(QWidget *parent) : QWidget(parent), ControlBase(this) {}

void FxControl::setPropValue(int id, const QVariant &value)
{
    // Stored first, so propChanged already reads the new value; it runs even when the value is
    // unchanged.
    m_props.insert(id, value);
    propChanged(id);
}

bool FxControl::flag(int id) const
{
    const QVariant v = m_props.value(id);
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    // A property never set counts as 0, hence false; -1 is true.
    return v.toDouble() != 0;
}

void FxControl::applyFxPointer(int pointer)
{
    // Tested before cursorFor, which would turn the link number into an arrow.
    if (pointer == kFxLinkPointer)
        setCursor(Qt::PointingHandCursor);
    else if (pointer == vbDefault)
        unsetCursor();
    else
        setCursor(cursorFor(pointer));
}

void drawFxBands(QPainter &p, const QRect &outer, const FxBand &first, const FxBand &second)
{
    QRect r = outer;
    for (const FxBand *band : {&first, &second}) {
        if (band->style == 0 || band->width <= 0) {
            // An undrawn band still takes its width, moving the second band inwards.
            if (band->width > 0)
                r.adjust(band->width, band->width, -band->width, -band->width);
            continue;
        }
        const QColor light = band->style == 2 ? band->two : band->one;
        const QColor dark = band->style == 2 ? band->one : band->two;
        for (int i = 0; i < band->width && r.width() > 1 && r.height() > 1; ++i) {
            p.setPen(light);
            p.drawLine(r.left(), r.top(), r.right(), r.top());
            p.drawLine(r.left(), r.top(), r.left(), r.bottom());
            p.setPen(dark);
            // Starting one pixel in leaves the bottom left corner light, as the next line does for
            // the top right.
            p.drawLine(r.left() + 1, r.bottom(), r.right(), r.bottom());
            p.drawLine(r.right(), r.top() + 1, r.right(), r.bottom());
            r.adjust(1, 1, -1, -1);
        }
    }
}

} // namespace plat
