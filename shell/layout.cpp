/*
 * Converts design coordinates to the current screen's twips and measures text for the rest of the
 * program. SetScreenScale stores the factor in the shared state, and ScaleDesignLength, ScaleForm
 * and FillAbc read it back, so it has to be set before a window is laid out. ScaleForm and
 * FitFormToPicArea look the picture frame up afresh on each call. The text measurements work by
 * setting the font of the start-up form and asking that form for the size.
 */
#include "shell/layout.h"

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/screen.h"
#include "platform/forms/vb.h"
#include "platform/fx/fxlabel.h"
#include "shell/fr_r1.h"
#include "shell/state.h"
#include "shell/writable_state.h"

#include <QFontMetricsF>
#include <QImage>
#include <QVariant>
#include <cmath>

namespace shell {

namespace {

// The form's controls in creation order (the order of the Controls collection).
QList<plat::ControlBase *> controlsOf(plat::Form &form)
{
    QList<plat::ControlBase *> result;
    for (QWidget *w : form.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (auto *c = dynamic_cast<plat::ControlBase *>(w))
            result.push_back(c);
    return result;
}

// The first match in creation order wins. A negative index accepts any control of that name, and a
// control whose own index is negative matches whatever index is asked for.
plat::ControlBase *controlNamed(plat::Form &form, const QString &name, int index = -1)
{
    for (plat::ControlBase *c : controlsOf(form))
        if (c->Name() == name && (index < 0 || c->Index() == index || c->Index() < 0))
            return c;
    return nullptr;
}

std::function<QString(const QString &)> &fontMapper()
{
    static std::function<QString(const QString &)> map;
    return map;
}

// Sets all four font values on each call, so nothing left by an earlier measurement counts. The
// result must be measured before the next call changes the font.
plat::Form &measuringForm(const QString &fontName, double size, bool bold, bool italic)
{
    plat::Form &r1 = FR_R1();
    r1.setFontName(fontName);
    r1.setFontSize(size);
    r1.setFontBold(bold);
    r1.setFontItalic(italic);
    return r1;
}

} // namespace

void setFontNameMapper(std::function<QString(const QString &)> map) { fontMapper() = std::move(map); }

plat::ControlBase *PictureFrame()
{
    if (!plat::hostExists())
        return nullptr;
    for (plat::Form *f : plat::host().forms())
        if (f->Name() == QLatin1String("FR_Photo"))
            return controlNamed(*f, QStringLiteral("PicE"), 0);
    return nullptr;
}

// With 12 twips a pixel and ScaleFactor 2, 1500 design twips give 1500 * 12 * 2 / 15 = 2400. The
// horizontal ratio also serves for heights and tops.
double ScaleDesignLength(double twips)
{
    return twips * plat::Screen::TwipsPerPixelX() * shell::state().ScaleFactor / plat::kTwipsPerPixel;
}

// Run it once per loaded form: positions, sizes and the grain are scaled from their current
// values, so a second run would scale them again.
void ScaleForm(plat::Form &form)
{
    form.setBackColor(0);
    plat::ControlBase *frame = PictureFrame();
    plat::ControlBase *phon = controlNamed(form, QStringLiteral("FXPhon"));
    if (phon && frame) {
        // Placed at 0, 0 because the loop below visits this control too and adds the frame's
        // offset to it. Its width then equals phonWidth, so the loop moves it without resizing it.
        phon->Move(0, 0, frame->Width(), frame->Height());
        const QVariant grain = phon->widget()->property("MGrain");
        if (grain.isValid())
            phon->widget()->setProperty("MGrain", grain.toDouble() * shell::state().ScaleFactor);
    }
    const double frameTop = frame ? frame->Top() : 0;
    const double frameLeft = frame ? frame->Left() : 0;
    // With neither background nor frame this is 0, so no control passes the width test and they
    // are only moved.
    const double phonWidth = phon ? phon->Width() : (frame ? frame->Width() : 0);
    for (plat::ControlBase *c : controlsOf(form)) {
        const double top = ScaleDesignLength(c->Top()) + frameTop;
        const double left = ScaleDesignLength(c->Left()) + frameLeft;
        if (c->Width() < phonWidth)
            c->Move(left, top, ScaleDesignLength(c->Width()), ScaleDesignLength(c->Height()));
        else
            c->Move(left, top);
        if (!c->FontName().isEmpty() && fontMapper())
            c->setFontName(fontMapper()(c->FontName()));
    }
    form.setCaption(shell::state().CourseTitle);
}

void FitFormToPicArea(plat::Form &form)
{
    if (plat::ControlBase *frame = PictureFrame())
        form.Move(frame->Left(), frame->Top(), frame->Width(), frame->Height());
}

void CenterForm(plat::Form &form)
{
    form.setTop((plat::Screen::Height() - form.Height()) / 2);
    form.setLeft((plat::Screen::Width() - form.Width()) / 2);
}

float GetTextHeight(const QString &fontName, double size, bool bold, bool italic)
{
    const plat::Form &r1 = measuringForm(fontName, size, bold, italic);
    return float(r1.TextHeight(QStringLiteral("X")) / plat::Screen::TwipsPerPixelY());
}

float GetCaptionWidth(const QString &caption, const QString &fontName, double size, bool bold, bool italic)
{
    return float(measuringForm(fontName, size, bold, italic).TextWidth(caption));
}

float GetTextHeight(const plat::ControlBase &c)
{
    return GetTextHeight(c.FontName(), c.FontSize(), c.FontBold(), c.FontItalic());
}

float GetCaptionWidth(const plat::Label &c)
{
    return GetCaptionWidth(c.Caption(), c.FontName(), c.FontSize(), c.FontBold(), c.FontItalic());
}

float GetCaptionWidth(const plat::FxLabel &c)
{
    return GetCaptionWidth(c.Caption(), c.FontName(), c.FontSize(), c.FontBold(), c.FontItalic());
}

// An advance of 57.2 pixels becomes 58 + 2 = 60, or 900 twips at 15 a pixel.
QSizeF OneLineLabelSize(const QWidget &label, const QString &caption)
{
    // The program's labels draw at 96 dots an inch, on an image or on the screen alike.
    QImage device(1, 1, QImage::Format_RGB32);
    const QFontMetricsF fm(label.font(), &device);
    const double width = std::ceil(fm.horizontalAdvance(caption)) + 2; // a pixel clear each side
    const double height = std::ceil(fm.height());
    return {width * plat::Screen::TwipsPerPixelX(), height * plat::Screen::TwipsPerPixelY()};
}

void FillAbc(plat::Form &form)
{
    if (shell::state().MouseOnly != 1)
        return;
    // The cast gives null both for a missing control and for one that is no list box.
    auto *abc = dynamic_cast<plat::ListBox *>(controlNamed(form, QStringLiteral("Abc")));
    if (!abc)
        return;
    abc->Clear();
    abc->setFontSize(plat::Screen::TwipsPerPixelX() * 13.5 * shell::state().ScaleFactor / plat::kTwipsPerPixel);
    // The range holds 32 letters; Ё lies outside it in Unicode and is not added.
    for (char16_t ch = u'А'; ch <= u'Я'; ++ch)
        abc->AddItem(QString(QChar(ch)));
    abc->setVisible(true);
}

// At factor 2 and 15 twips a pixel the picture is 640 * 15 * 2 = 19200 by 480 * 15 * 2 = 14400
// twips.
void SetScreenScale(int16_t scaleFactor, double twipsPerPixelX, double twipsPerPixelY)
{
    ShellState &s = writableState();
    s.ScaleFactor = scaleFactor;
    // In float, as the picture's size is kept, before the scale multiplies it.
    s.BasePicWidth = static_cast<float>(640 * twipsPerPixelX) * scaleFactor;
    s.BasePicHeight = static_cast<float>(480 * twipsPerPixelY) * scaleFactor;
}

} // namespace shell
