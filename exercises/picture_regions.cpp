/*
 * Turns a region file into clickable shapes over the picture and scores the marks made on them.
 * LoadHotspot has ScaleHotspotFile write a scaled temporary copy and fill the shared
 * PictureRegionState, lets the shapes read the copy and then deletes it. CheckPictureAnswer
 * compares each shape's fill colour with the list of right region numbers, and HideRegionShapes
 * then sets the count to 0, so a picture has to be loaded again before the next check. Shape i and
 * Regions[i] stand for the same region throughout.
 */
#include "exercises/picture_regions.h"

#include "exercises/answer_report.h"
#include "exercises/test_state.h"
#include "exercises/writable_state.h"
#include "platform/files/paths.h"
#include "platform/runtime/messages.h"
#include "platform/state/program_state.h"
#include "shell/folders.h"
#include "shell/state.h"
#include "lecture/fr_photo.h"
#include "services/stage_services.h"

#include <QFile>
#include <QtEndian>

namespace exercises {

PictureRegionState &pictureRegions() { return plat::program().part<PictureRegionState>(); }

namespace {

constexpr int kWhite = 16777215;
// The fill colour is the only record of a mark. CheckPictureAnswer tests for exactly this value,
// so the code that toggles a region has to write the same one.
constexpr int kMarked = 255;

// Writes the copy field by field; the first value beyond 16 bits stops it.
class ScaledWriter {
public:
    ScaledWriter(QFile &out, int scale) : m_out(out), m_scale(scale) {}
    void bytes(const QByteArray &b) { m_out.write(b); }
    void value(int16_t v) { put(v); }
    bool scaled(int16_t v)
    {
        // The product is formed as int and tested before it is narrowed: 20000 at scale 2 is
        // 40000, above 32767, so it is refused and nothing is written for it.
        const int s = v * m_scale;
        if (s > INT16_MAX || s < INT16_MIN)
            return false;
        put(static_cast<int16_t>(s));
        return true;
    }

private:
    void put(int16_t v)
    {
        char b[2];
        // The file holds its numbers low byte first, whatever the byte order of the machine.
        qToLittleEndian(v, b);
        m_out.write(b, 2);
    }
    QFile &m_out;
    int m_scale;
};

void openFailed(const QString &path)
{
    plat::MsgBox(QStringLiteral("Ошибка при открытии файла ") + plat::shownPath(path) + QLatin1Char('.'),
                 plat::vbOKOnly);
}

// The copy of a parsed file; false where it stopped.
bool writeScaled(QFile &out, const plat::RegionFileData &file, PictureRegionState &st)
{
    ScaledWriter w(out, shell::state().ScaleFactor);
    if (!file.header)
        return false;
    // The count the shapes can show (a negative count is none, more than the shapes
    // there are is cut to them), so the shapes find the regions of the copy.
    st.RegionCount = static_cast<int16_t>(file.countInUse());
    // All records are made at once, so Regions[i] exists for every i below RegionCount even if the
    // copy stops early; the records not reached stay at their defaults.
    st.Regions.assign(static_cast<size_t>(st.RegionCount), plat::RegionRecord());
    // The order of the writes from here on is the file format: tag, count, second, width, height,
    // picture, then each region with its point count before its points. Only the sizes and points
    // are scaled.
    w.bytes(file.tag);
    w.value(st.RegionCount);
    w.value(file.second);
    if (!w.scaled(file.width) || !w.scaled(file.height))
        return false;
    w.bytes(file.picture);
    for (int i = 0; i < st.RegionCount; ++i) {
        if (i >= static_cast<int>(file.regions.size()))
            return false;
        const plat::RegionRecord &r = file.regions[static_cast<size_t>(i)];
        plat::RegionRecord &kept = st.Regions[static_cast<size_t>(i)];
        kept.name = r.name;
        kept.number = r.number;
        kept.value1 = r.value1;
        kept.value2 = r.value2;
        w.bytes(r.name);
        w.value(r.number);
        w.value(r.value1);
        w.value(r.value2);
        w.value(static_cast<int16_t>(r.points.size()));
        for (const QPoint &p : r.points) {
            if (!w.scaled(static_cast<int16_t>(p.x())) || !w.scaled(static_cast<int16_t>(p.y())))
                return false;
            // The state keeps the point as the file has it; only the copy holds the scaled one.
            kept.points << p;
        }
    }
    return true;
}

} // namespace

void ScaleHotspotFile(const QString &path, QString &copy)
{
    // Everything is emptied first, so a failure leaves no regions of an earlier picture behind.
    copy.clear();
    PictureRegionState &st = pictureRegions();
    st.RegionCount = 0;
    st.Regions.clear();
    QFile in(path.isEmpty() ? QString() : plat::resolvePath(path));
    if (path.isEmpty() || !in.open(QIODevice::ReadOnly)) {
        openFailed(path);
        return;
    }
    const QString temp = shell::MakeTempFileName();
    QFile out(temp.isEmpty() ? QString() : plat::resolvePath(temp));
    if (temp.isEmpty() || !out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        // No copy to hand on: the name would only lead the shapes to an empty file.
        if (!temp.isEmpty())
            QFile::remove(out.fileName());
        // The message names the region file even when it was the temporary file that could not be
        // opened.
        openFailed(path);
        return;
    }
    copy = temp;
    // No more than the shapes can hold is read.
    const qint64 most = plat::kRegionHeaderSize
                        + qint64(plat::kMaxRegionShapes) * (plat::kRegionRecordHead + 4 * plat::kMaxRegionPoints);
    // The result is not used, because copy already names the file. out is closed when the function
    // returns, which completes the copy before LoadHotspot gives its name to the shapes.
    writeScaled(out, plat::parseRegionFile(in.read(most)), st); // a broken file leaves the partial copy
}

void HideRegionShapes()
{
    PictureRegionState &st = pictureRegions();
    lecture::FR_PhotoForm &photo = lecture::FR_Photo();
    const int count = std::min<int>(st.RegionCount, static_cast<int>(photo.RegionShapes().size()));
    for (int i = 0; i < count; ++i) {
        plat::FxShape &shape = photo.FXShape(i);
        shape.setVisible(false);
        shape.setProp(plat::FxShapeProp::CaptureState, 2);
        shape.setProp(plat::FxShapeProp::RegionFile, QString());
    }
    // Regions keeps its records; the functions here go by the count alone.
    st.RegionCount = 0;
}

void LoadHotspot(const QString &file)
{
    QString copy;
    ScaleHotspotFile(shell::FindFile(file), copy);
    // An empty name is the only failure seen here. A broken region file still names its partial
    // copy and goes on to the shapes.
    if (copy.isEmpty()) {
        plat::MsgBox(QStringLiteral("Хотспот") + plat::shownPath(file) + QStringLiteral(" не найден."), plat::vbOKOnly);
        return;
    }
    PictureRegionState &st = pictureRegions();
    lecture::FR_PhotoForm &photo = lecture::FR_Photo();
    const plat::FxLabel &picture = photo.PicE(0);
    const int count = std::min<int>(st.RegionCount, static_cast<int>(photo.RegionShapes().size()));
    // The run state is switched off for the set-up and on again after the last redraw; a return
    // added in between would leave it off.
    stage::services().SetLabelsRunState(false);
    for (int i = 0; i < count; ++i) {
        plat::FxShape &shape = photo.FXShape(i);
        shape.setProp(plat::FxShapeProp::Shape, 16);
        shape.setProp(plat::FxShapeProp::RegionFile, copy);
        shape.setProp(plat::FxShapeProp::RegionNumber, st.Regions[static_cast<size_t>(i)].number);
        shape.setProp(plat::FxShapeProp::FillColor, kWhite);
        shape.Move(picture.Left(), picture.Top(), picture.Width(), picture.Height());
        shape.setProp(plat::FxShapeProp::RegionStyle, 1);
        shape.setProp(plat::FxShapeProp::CaptureState, 2);
        shape.ZOrder(0);
    }
    // The shapes are shown in a second pass, once all of them have their file, number and place.
    // The last one gets capture state 1, the others keep 2.
    for (int i = 0; i < count; ++i) {
        plat::FxShape &shape = photo.FXShape(i);
        if (i == count - 1)
            shape.setProp(plat::FxShapeProp::CaptureState, 1);
        shape.setVisible(true);
        shape.Command(plat::kFxShapeRedraw);
    }
    stage::services().SetLabelsRunState(true);
    // The shapes have read their outlines; the copy is not needed any more.
    QFile::remove(plat::resolvePath(copy));
}

void CheckPictureAnswer(const QString &list)
{
    PictureRegionState &st = pictureRegions();
    lecture::FR_PhotoForm &photo = lecture::FR_Photo();
    const int count = std::min<int>(st.RegionCount, static_cast<int>(photo.RegionShapes().size()));
    int wrong = 0;
    for (int i = 0; i < count; ++i) {
        const QString r = QString::number(st.Regions[static_cast<size_t>(i)].number);
        // The "+" on both sides keeps numbers apart: in "+1+12+" region 2 is not found, although
        // "12" contains the digit.
        const bool listed = list.contains(QLatin1Char('+') + r + QLatin1Char('+'));
        const bool marked = photo.FXShape(i).prop(plat::FxShapeProp::FillColor).toInt() == kMarked;
        // A missed region and a wrongly marked one count alike. With the list "+1+3+" and marks on
        // 1 and 2, regions 2 and 3 give wrong = 2, and a single one is enough to fail the answer.
        if (listed != marked)
            ++wrong;
    }
    TestState &t = testState();
    if (wrong == 0)
        ++t.TestRight;
    ++t.TestQuestions;
    ReportAnswer(wrong == 0, QString());
    // This comes last because the marks are read from the shapes and the count above.
    HideRegionShapes();
}

} // namespace exercises
