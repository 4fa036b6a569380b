#include "works/work_export.h"

#include "platform/files/paths.h"
#include "platform/forms/screen.h"
#include "platform/forms/vb.h"
#include "platform/runtime/messages.h"
#include "platform/runtime/shellopen.h"
#include "script/arguments.h"
#include "script/command_line.h"
#include "shell/folders.h"
#include "shell/state.h"
#include "stage/stage_capture.h"
#include "services/stage_services.h"
#include "works/link_walk.h"
#include "works/office_documents.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <algorithm>
#include <cmath>

namespace works {

namespace {

const QString kNewWork = QStringLiteral("Новая работа");

QByteArray pngBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QString rowText(const WorkGrid &grid, int row)
{
    QString text = grid.cell(row, 1);
    text.remove(u'\r');
    return text;
}

// A further sentence of a message: after a blank, or nothing.
QString noteAfter(const QString &note) { return note.isEmpty() ? note : QLatin1Char(' ') + note; }

// Where an export goes: the work's folder (the work folder for a new work, "Новая работа",
// or when the work's folder takes no file), the work's base name and the extension, " (2)",
// " (3)" ... when taken. Writes the bytes there (never over a file) and opens the file;
// when nothing opens it: "Документ записан в файл <path>". "" when it could not be written
// (the user is told).
QString saveExport(const QByteArray &bytes, const QString &workCaption, const QString &extension)
{
    const QString workFolder = shell::LocalPath(shell::state().WorkFolder);
    QString folder = workFolder;
    QString base = kNewWork;
    if (workCaption != kNewWork && !workCaption.isEmpty()) {
        const QFileInfo file(shell::LocalPath(workCaption));
        folder = file.absolutePath();
        base = file.completeBaseName();
    }
    QString path;
    if (!bytes.isEmpty()) {
        path = plat::writeNewFile(folder, base, extension, bytes);
        if (path.isEmpty() && folder != workFolder)
            path = plat::writeNewFile(workFolder, base, extension, bytes);
    }
    if (path.isEmpty()) {
        plat::MsgBox(QStringLiteral("Документ не удалось записать в папку ") + folder, plat::vbExclamation);
        return QString();
    }
    if (!plat::openWrittenFile(path))
        plat::MsgBox(QStringLiteral("Документ записан в файл ") + path, plat::vbInformation);
    return path;
}

} // namespace

ClipPlace ClipPlaceFor(const QString &x, const QString &y, double twipsPerPixel)
{
    // Points a design pixel, in single precision as the position was always computed.
    const float k = 0.9f * static_cast<float>(plat::kTwipsPerPixel) / static_cast<float>(twipsPerPixel);
    const auto emu = [](float points) { return static_cast<int64_t>(std::llround(double(points) * kEmuPerPoint)); };
    return ClipPlace{emu(static_cast<float>(script::argNumber(x)) * k),
                     emu(static_cast<float>(script::argNumber(y)) * k), emu(320 * k), emu(240 * k)};
}

void ExportToWord(const WorkGrid &grid, const QString &workCaption)
{
    QList<DocParagraph> document;
    QString refused;
    {
        IllustrationRun run;
        for (int row = 0; row < WorkGrid::kRows; ++row) {
            run.walkRow(row, grid.link(row), false, [&](const QString &, bool last) {
                const QImage picture = stage::CaptureStagePicture();
                DocParagraph p;
                p.png = pngBytes(picture);
                p.width = picture.width();
                p.height = picture.height();
                p.blankBefore = last;
                document << p;
            });
            const QString text = rowText(grid, row);
            if (!text.isEmpty()) {
                DocParagraph p;
                p.text = text;
                document << p;
            }
        }
        refused = run.refusedRowsNote();
    }
    // An empty document would be reported as written: the pupil is told why there is none.
    if (document.isEmpty()) {
        plat::MsgBox(QStringLiteral("В работе нет ни текста, ни иллюстраций для передачи в документ.")
                         + noteAfter(refused),
                     plat::vbInformation);
        return;
    }
    if (!saveExport(DocxBytes(document), workCaption, QStringLiteral(".docx")).isEmpty() && !refused.isEmpty())
        plat::MsgBox(refused, plat::vbExclamation);
}

void PPTRef(const WorkGrid &grid, const QString &workCaption, int addAvi)
{
    QList<SlideContent> slides; // in row order
    int leftOut = 0;
    QString refused;
    {
        IllustrationRun run;
        const bool withVideo = addAvi != 0;
        for (int row = 0; row < WorkGrid::kRows; ++row) {
            run.walkRow(row, grid.link(row), withVideo, [&](const QString &piece, bool last) {
                // The first pictures of the work are kept; the rest are counted for the pupil.
                if (slides.size() >= kMaxSlides) {
                    ++leftOut;
                    return;
                }
                SlideContent slide;
                slide.png = pngBytes(stage::CaptureStagePicture());
                if (last && withVideo && piece.startsWith(QLatin1String("Video "))) {
                    QString word;
                    script::CommandArgs args;
                    script::SplitCommand(piece, word, args);
                    const QString clip = stage::services().ResolveMediaPath(args[1], false);
                    if (!clip.isEmpty()) {
                        const ClipPlace place = ClipPlaceFor(args[2], args[3], plat::Screen::TwipsPerPixelX());
                        slide.videoFile = QFileInfo(shell::LocalPath(clip)).absoluteFilePath();
                        slide.videoLeft = place.left;
                        slide.videoTop = place.top;
                        slide.videoWidth = place.width;
                        slide.videoHeight = place.height;
                    }
                }
                slides << slide;
            });
        }
        refused = run.refusedRowsNote();
    }
    // A presentation without slides would be reported as written.
    if (slides.isEmpty()) {
        plat::MsgBox(QStringLiteral("В работе нет иллюстраций для передачи в PowerPoint: ни одна её ссылка не "
                                    "показывает рисунок, который можно передать (точку показа, например Select).")
                         + noteAfter(refused),
                     plat::vbInformation);
        return;
    }
    if (saveExport(PptxBytes(slides), workCaption, QStringLiteral(".pptx")).isEmpty())
        return;
    QString note = refused;
    if (leftOut > 0)
        note = QStringLiteral("В презентацию вошли первые %1 иллюстраций работы; не вошли ещё %2.")
                   .arg(kMaxSlides)
                   .arg(leftOut)
               + noteAfter(note);
    if (!note.isEmpty())
        plat::MsgBox(note, plat::vbExclamation);
}

} // namespace works
