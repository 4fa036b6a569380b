#include "stage/stage_services.h"

#include "stage/fr_photo.h"
#include "stage/running_text.h"

#include "platform/forms/picture.h"
#include "platform/forms/screen.h"
#include "platform/runtime/messages.h"
#include "platform/text/text.h"
#include "shell/folders.h"
#include "shell/state.h"

#include <QPainter>

namespace {
PlaceholderStage g_placeholder;
StageServices *g_installed = nullptr;
StageState g_state;
} // namespace

StageServices &stage() { return g_installed ? *g_installed : g_placeholder; }

void setStageServices(StageServices *services) { g_installed = services; }

StageState &stageState() { return g_state; }

void PlaceholderStage::ShowTextPanel(const QString &text, int16_t x, int16_t y, int16_t w, int16_t h)
{
    StandInTextPanel(text, x, y, w, h);
}

void PlaceholderStage::ShowMovingText(const QString &text, int16_t x, int16_t y, int16_t, int16_t speed)
{
    ::ShowMovingText(text, x, y, speed);
}

void PlaceholderStage::ResetMovingTextLines() { ResetTickerLineCount(); }

void PlaceholderStage::ShowPicture(int16_t slot, const QString &file, const QString &, const QString &x,
                                   const QString &y, int16_t, int16_t, const QString &, const QString &)
{
    if (slot < 0 || slot > 9)
        return;
    FR_PhotoForm &photo = FR_Photo();
    plat::FxLabel &label = *photo.PicE[static_cast<size_t>(slot)];
    if (file.isEmpty()) {
        label.setVisible(false);
        label.setProp(plat::FxProp::Picture, QImage());
        return;
    }
    const plat::PictureFile picture = plat::loadPictureFile(FindFile(file));
    if (picture.image.isNull())
        return;
    // Every slot covers the lecture frame: the background fills it, a framed picture sits
    // at x, y design pixels (centred where they are empty) at the course's scale.
    const plat::FxLabel &frame = *photo.PicE[0];
    const QSize size(qRound(frame.Width() / 15), qRound(frame.Height() / 15));
    QImage canvas(size, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter p(&canvas);
    if (slot == 0) {
        p.drawImage(QRect(QPoint(0, 0), size), picture.image);
    } else {
        const int scale = shell().ScaleFactor;
        const QSize shown = picture.image.size() * scale;
        const int left = x.trimmed().isEmpty() ? (size.width() - shown.width()) / 2 : plat::textToInt(x) * scale;
        const int top = y.trimmed().isEmpty() ? (size.height() - shown.height()) / 2 : plat::textToInt(y) * scale;
        p.drawImage(QRect(QPoint(left, top), shown), picture.image);
    }
    p.end();
    label.Move(frame.Left(), frame.Top(), frame.Width(), frame.Height());
    label.setProp(plat::FxProp::DrawSwitch, true);
    label.setProp(plat::FxProp::Picture, canvas);
    label.setVisible(true);
    if (!photo.Visible())
        photo.Show();
}

void PlaceholderStage::ClearPicturesWithEffect(int16_t slot, int16_t, int16_t)
{
    FR_PhotoForm &photo = FR_Photo();
    for (int i = slot < 0 ? 1 : slot; i <= 9; ++i)
        photo.PicE[static_cast<size_t>(i)]->setVisible(false);
}

QString PlaceholderStage::ResolveMediaPath(const QString &path, bool forced)
{
    StageState &s = stageState();
    s.MediaVariant = 1;
    QString wanted = path;
    const qsizetype x4 = plat::upperCase(path).indexOf(QStringLiteral("\\X4\\"));
    QString cut = path;
    if (x4 >= 0)
        cut.remove(x4, 3); // the backslash after "\X4" stays
    if (x4 >= 0 && shell().ScaleFactor == 1 && !forced) {
        wanted = cut;
        s.MediaVariant = 2;
    }
    QString found = FindFile(wanted);
    if (found.isEmpty() && x4 >= 0) {
        found = FindFile(cut);
        s.MediaVariant = 2;
    }
    return found;
}

QString PlaceholderStage::MapFontName(const QString &name)
{
    const ShellState &s = shell();
    QString mapped = name;
    if (name == u"Arial" || name == u"Arial Cyr")
        mapped = s.FontArial;
    else if (name == u"MS Sans Serif")
        mapped = (plat::Screen::TwipsPerPixelX() == 15 && s.ScaleFactor == 1) ? s.FontSansSerif : s.FontArial;
    else if (name == u"Times New Roman" || name == u"Times New Roman Cyr")
        mapped = s.FontTimes;
    else if (name == u"Courier New" || name == u"Courier New Cyr")
        mapped = s.FontCourier;
    if (!plat::isFontInstalled(mapped) && !plat::isFontInstalled(plat::resolveFontFamily(mapped))) {
        plat::MsgBox(QStringLiteral("Неверное имя шрифта ") + name);
        return s.FontArial;
    }
    return mapped;
}
