#include "stage/screen_pictures.h"

#include "platform/files/handles.h"
#include "platform/state/program_state.h"
#include "platform/forms/screen.h"
#include "platform/fx/fxpicture.h"
#include "platform/runtime/runtime.h"
#include "platform/text/text.h"
#include "stage/fr_pic.h"
#include "lecture/fr_exit.h"
#include "shell/folders.h"
#include "shell/state.h"
#include "lecture/fr_photo.h"
#include "services/stage_services.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <deque>

namespace stage {

namespace {
constexpr int kScaledToControl = 2; // size mode: the picture is drawn at the control's size
constexpr int kCaptureScaled = 5;   // capture: the scaled image becomes the picture
} // namespace

void ShowPictureEnlarged(const QString &file)
{
    FR_PicForm &viewer = FR_Pic();
    const double sw = plat::Screen::Width();
    const double sh = plat::Screen::Height();
    viewer.HScroll1->setVisible(false);
    viewer.VScroll1->setVisible(false);

    plat::FxLabel &exit = *viewer.Label_Exit;
    plat::FxLabel &print = *viewer.Label_Print;
    exit.Move(sw - 1.3 * exit.Width(), sh - 1.3 * exit.Height());
    exit.setVisible(true);
    print.Move(exit.Left() - 1.2 * print.Width(), exit.Top());
    print.setVisible(true);

    const bool coursePicture = file.right(3).toLower() == QLatin1String("pic");
    plat::FxPictureHolder &target = coursePicture ? static_cast<plat::FxPictureHolder &>(*viewer.FXPic1)
                                                  : static_cast<plat::FxPictureHolder &>(*viewer.Pic99);
    const QString path = stage::services().ResolveMediaPath(file, true);
    target.loadFile(path);
    plat::DoEvents();
    target.setSizeMode(kScaledToControl);

    // A plain picture is drawn for the design screen: enlarged, it shows at least at the
    // size the scaled lecture screen gave it (as its large variant would), then shrunk to
    // fit the screen, never enlarged further.
    const bool large = pictureVariant() == 1 && plat::upperCase(file).contains(QStringLiteral("\\X4\\"));
    const double grow = large ? 1 : std::max<int>(shell::state().ScaleFactor, 1);
    const double w = grow * target.naturalWidth();
    const double h = grow * target.naturalHeight();
    double f = 1;
    if (sh < h)
        f = sh / h;
    if (w > 0 && sw / w < f)
        f = sw / w;
    const double width = f * w;
    const double height = f * h;
    double left = (sw - width) / 2;
    const double top = (sh - height) / 2;
    // The picture keeps clear of the print label.
    if (left + width > print.Left() - 0.2 * print.Width() && top + height > print.Top()) {
        left = print.Left() - width - 0.2 * print.Width();
        if (left < 0)
            left = 0;
    }
    target.Move(left, top, width, height);
    target.setVisible(true);

    if (lecture::FR_ExitForm *exitWindow = lecture::FR_ExitIfLoaded(); exitWindow && exitWindow->Visible())
        exitWindow->setEnabled(false);
}

namespace {

// A screen picture as LoadZastPicture scaled it. At scale 3 the scaled copy is 11 MB whose
// making (and first touch) was most of a window's opening; the windows that open again
// (and the classroom the pupil comes back to) show the same pixels from here. A lecture's
// reference windows (glossary, persons, chronology) and the classroom each have their own
// picture, and a pupil goes from one to another in any order: the last four are kept, so
// that none of them is read and scaled again while the pupil moves among them. A picture
// shown by an open window costs nothing more here; at most the four not shown cost their
// memory. The file's stamp (device, inode, size, modification time) and the scale are part
// of the key, so a changed file is read and scaled again.
struct ScaledScreenPicture {
    QString path;
    plat::FileStamp stamp;
    int scale = 0;
    plat::FxPictureHolder::Loaded loaded;
};
constexpr size_t kScaledScreenPicturesKept = 4;

struct ScaledScreenPictures {
    std::deque<ScaledScreenPicture> kept;
};

std::deque<ScaledScreenPicture> &scaledScreenPictures() { return plat::program().part<ScaledScreenPictures>().kept; }

} // namespace

void LoadZastPicture(const QString &name)
{
    const shell::ShellState &s = shell::state();
    plat::FxPic &holder = *FR_Pic().FXPic1;
    QString path;
    int factor = s.ScaleFactor;
    if (s.ScaleFactor == 1 || s.EditionNumber >= 20) {
        path = shell::FindFile(QStringLiteral("\\zast\\") + name);
        factor = 1;
    } else {
        path = stage::services().ResolveMediaPath(QStringLiteral("\\zast\\x4\\") + name, false);
        // The plain picture taken for a missing large one is drawn for the design size.
        factor = pictureVariant() == 2 ? 1 : s.ScaleFactor;
    }
    if (factor == s.ScaleFactor) {
        holder.setFileName(path);
        return;
    }
    std::deque<ScaledScreenPicture> &kept = scaledScreenPictures();
    plat::FileStamp stamp;
    const bool stamped = plat::fileStamp(path, stamp);
    const auto same = [&](const ScaledScreenPicture &p) {
        return p.path == path && p.stamp == stamp && p.scale == s.ScaleFactor;
    };
    const auto found = stamped ? std::find_if(kept.begin(), kept.end(), same) : kept.end();
    if (found != kept.end()) {
        const ScaledScreenPicture hit = *found;
        kept.erase(found);
        kept.push_front(hit);
        holder.setProp(plat::FxPicProp::AutoSize, kScaledToControl);
        holder.setHeight(hit.loaded.naturalHeight * s.ScaleFactor);
        holder.setWidth(hit.loaded.naturalWidth * s.ScaleFactor);
        holder.setLoaded(hit.loaded);
        return;
    }
    // What was kept of an earlier state of the file is stale now, and the oldest makes room
    // before the new copy is made, never standing beside it.
    kept.erase(std::remove_if(kept.begin(), kept.end(), [&](const ScaledScreenPicture &p) { return p.path == path; }),
               kept.end());
    if (kept.size() >= kScaledScreenPicturesKept)
        kept.pop_back();
    holder.setFileName(path);
    holder.setProp(plat::FxPicProp::AutoSize, kScaledToControl);
    holder.setHeight(holder.FXHeight() * s.ScaleFactor);
    holder.setWidth(holder.FXWidth() * s.ScaleFactor);
    holder.setProp(plat::FxPicProp::Capture, kCaptureScaled);
    // A file changed just now may change again unseen under the same stamp.
    if (!stamped || plat::changedJustNow(stamp.modifiedNs) || holder.Picture().isNull())
        return;
    kept.push_front({path, stamp, s.ScaleFactor, holder.loaded()});
}

void ForgetZastPicture(const QString &name)
{
    // Whichever folder it came from (the large pictures' or the plain ones').
    std::deque<ScaledScreenPicture> &kept = scaledScreenPictures();
    const auto named = [&](const ScaledScreenPicture &p) {
        return QFileInfo(p.path).fileName().compare(name, Qt::CaseInsensitive) == 0;
    };
    kept.erase(std::remove_if(kept.begin(), kept.end(), named), kept.end());
}

void FitPortrait(plat::FxPic &portrait)
{
    const shell::ShellState &s = shell::state();
    const double tppX = plat::Screen::TwipsPerPixelX();
    const double tppY = plat::Screen::TwipsPerPixelY();
    const double boxW = std::round(tppX * 190 * s.ScaleFactor);
    const double boxH = std::round(tppY * 260 * s.ScaleFactor);

    // A large portrait of exactly twice the box was drawn for the large screen: the plain
    // one fits. Paths may be written with either separator; the case is exact.
    if (portrait.FXHeight() == 2 * boxH || portrait.FXWidth() == 2 * boxW) {
        QString file = portrait.FileName();
        for (const QString &x4 : {QStringLiteral("\\X4\\"), QStringLiteral("/X4/")}) {
            const qsizetype p = file.indexOf(x4);
            if (p >= 0) {
                file.remove(p + 1, 3);
                portrait.setFileName(file);
                break;
            }
        }
    }
    if (portrait.FileName().isEmpty())
        return;

    const double w = portrait.FXWidth();
    const double h = portrait.FXHeight();
    double width = boxW;
    double height = boxH;
    if (h / w > boxH / boxW)
        width = boxH * w / h;
    else
        height = boxW * h / w;

    // The box's corner on the lecture picture frame, in design pixels at the scale.
    const bool edition20 = s.EditionNumber == 20;
    const plat::FxLabel &frame = lecture::FR_Photo().PicE(0);
    const double boxLeft = frame.Left() + (edition20 ? 62 : 63) * tppX * s.ScaleFactor;
    const double boxTop = frame.Top() + (edition20 ? 102 : 66) * tppY * s.ScaleFactor;
    portrait.Move(boxLeft + (boxW - width) / 2, boxTop + (boxH - height) / 2, width, height);
}

} // namespace stage
