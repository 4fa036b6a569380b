#pragma once
// The shape control: a region outline read from a region file (shape 16) laid over a
// picture, filled in its fill colour and transparent elsewhere, which tells whether the
// mouse is inside the outline; and the composer of shadowed or shaped pictures (capture
// 3 then 4 draws shadow, border bands and picture into its picture).

#include "platform/fx/fxcontrol.h"
#include "platform/fx/fxprops.h"

#include <QPainterPath>
#include <QPolygon>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace plat {

// What the region shapes of one screen hold: 19 shapes of up to 101 points.
constexpr int kMaxRegionShapes = 19;
constexpr int kMaxRegionPoints = 101;

// Results of reading a region file.
constexpr int kRegionNotFound = -1; // no such file
constexpr int kRegionDamaged = 1;   // too short, more regions or points than the shapes hold,
                                    // or records that run past the end of the file
constexpr int kRegionNoSuchRegion = 2;

// A region file as it was read: little-endian 16-bit numbers, fixed single-byte texts.
struct RegionRecord {
    QByteArray name; // 32 bytes
    int16_t number = 0, value1 = 0, value2 = 0;
    QPolygon points; // 0 .. kMaxRegionPoints
};
struct RegionFileData {
    QByteArray tag;    // 7 bytes
    int16_t count = 0; // as the header gives it
    int16_t second = 0, width = 0, height = 0;
    QByteArray picture;                // 256 bytes
    std::vector<RegionRecord> regions; // the whole records, in file order, at most kMaxRegionShapes
    bool header = false;               // the header was there
    bool whole = false;                // 0 .. kMaxRegionShapes regions, every one whole and within bounds
    // The regions the shapes can show: the header's count, 0 when negative, at most the shapes.
    int countInUse() const { return std::clamp<int>(count, 0, kMaxRegionShapes); }
};
// Reads the header and the records up to the first that is broken (too many points, or
// running past the end), never more than kMaxRegionShapes. Every bound is checked before
// a value is used.
RegionFileData parseRegionFile(const QByteArray &bytes);
// The byte sizes of the file's parts.
constexpr int kRegionHeaderSize = 271;
constexpr int kRegionRecordHead = 40;

// The outline of the region with the given number in a region file (pixels from the
// picture's top left corner). False, with an empty outline and the reason in `error`,
// unless the header is sound and the region's record is whole and comes before any broken
// one (a broken record costs only itself and the records after it).
bool readRegionOutline(const QString &path, int regionNumber, QPolygon &outline, int *error = nullptr);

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
    // 0, or the reason the region file gave no outline (the codes above).
    int regionError() const { return m_regionError; }
    bool mouseInside() const;
    void copyFrom(const FxShape &other);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void loadRegion();
    QImage compose() const;
    QPolygon m_outline;
    QPainterPath m_path; // the outline as the hit test sees it
    bool m_regionRead = false;
    int m_regionError = 0;
};

} // namespace plat
