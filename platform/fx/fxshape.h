#pragma once
// The shape control: a region outline read from a region file (shape 16) laid over a
// picture, filled in its fill colour and transparent elsewhere, which tells whether the
// mouse is inside the outline; and the composer of shadowed or shaped pictures (capture
// 3 then 4 draws shadow, border bands and picture into its picture).

#include "platform/fx/fxcontrol.h"
#include "platform/fx/fxprops.h"

#include <QPolygon>

namespace plat {

// The outline of the region with the given number in a region file (pixels from the
// picture's top left corner). False when the file cannot be read or has no such region;
// a region cut short by the end of the file keeps the points read.
bool readRegionOutline(const QString &path, int regionNumber, QPolygon &outline);

class FxShape : public FxControl {
    Q_OBJECT
public:
    explicit FxShape(QWidget *parent = nullptr);
    void setProp(FxShapeProp id, const QVariant &value);
    void setProp(FxShapeProp id, const QImage &picture) { setProp(id, pictureValue(picture)); }
    QVariant prop(FxShapeProp id) const;
    // 103 redraws (reading the region file when it has not been read yet).
    void Command(int id);
    QPolygon outline() const { return m_outline; }
    bool mouseInside() const;
    void copyFrom(const FxShape &other);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void loadRegion();
    QImage compose() const;
    QPolygon m_outline;
    bool m_regionRead = false;
};

} // namespace plat
