/*
 * Shows one picture on a black full-screen window, moves it with scroll bars when it is larger
 * than the screen, and prints it. The picture sits in FXPic1 or Pic99; the ways out all lead to
 * CloseViewer, which empties both and brings the lecture screen back. ShowOwnSize centres FXPic1
 * and decides which bars are needed, after which scrollH and scrollV place the picture from the
 * bars' values. PrintPicture works from Pic99 and first copies the picture over when FXPic1 is the
 * one on show.
 */
#include "stage/fr_pic.h"

#include "platform/forms/screen.h"
#include "platform/forms/vb.h"
#include "platform/print/printer.h"
#include "platform/runtime/messages.h"
#include "platform/runtime/runtime.h"
#include "platform/fx/fxpointer.h"
#include "lecture/fr_exit.h"
#include "lecture/lecture_clock.h"
#include "shell/state.h"
#include "lecture/fr_photo.h"

namespace stage {

namespace {
plat::FormSlot<FR_PicForm> g_pic;
constexpr int kLeftButton = 1;
// The full travel is 100 steps, which is why scrollH and scrollV divide by 100; change them
// together.
constexpr int kScrollRange = 50;     // scroll values -50..50, 0 centres the picture
constexpr double kPrintMargin = 720; // half an inch around the printed picture
} // namespace

FR_PicForm &FR_Pic() { return g_pic.get(); }

FR_PicForm *FR_PicIfLoaded() { return g_pic.peek(); }

void UnloadFR_Pic() { g_pic.unload(); }

FR_PicForm::FR_PicForm() : plat::Form(plat::Form::Hosted)
{
    setName(QStringLiteral("FR_Pic"));
    setVisible(false);
    setBackColor(0); // black
    setKeyPreview(true);

    FXPic1 = new plat::FxPic(this);
    FXPic1->setName(QStringLiteral("FXPic1"));
    Pic99 = new plat::FxImage(this);
    Pic99->setName(QStringLiteral("Pic99"));
    FXLabel1 = new plat::FxLabel(this);
    FXLabel1->setName(QStringLiteral("FXLabel1"));
    HScroll1 = new plat::ScrollBar(Qt::Horizontal, this);
    HScroll1->setName(QStringLiteral("HScroll1"));
    HScroll1->Move(0, 0, 3000, 255);
    VScroll1 = new plat::ScrollBar(Qt::Vertical, this);
    VScroll1->setName(QStringLiteral("VScroll1"));
    VScroll1->Move(0, 0, 255, 3000);
    for (plat::ScrollBar *bar : {HScroll1, VScroll1}) {
        bar->setSmallChange(10);
        bar->setMin(-kScrollRange);
        bar->setMax(kScrollRange);
    }
    Label_Exit = new plat::FxLabel(this);
    Label_Exit->setName(QStringLiteral("Label_Exit"));
    Label_Exit->setCaption(QStringLiteral("Выход"));
    Label_Print = new plat::FxLabel(this);
    Label_Print->setName(QStringLiteral("Label_Print"));
    Label_Print->setCaption(QStringLiteral("Печать"));
    for (QWidget *w :
         std::initializer_list<QWidget *>{FXPic1, Pic99, FXLabel1, HScroll1, VScroll1, Label_Exit, Label_Print})
        w->setVisible(false);
    for (plat::FxLabel *l : {Label_Exit, Label_Print}) {
        l->setProp(plat::FxProp::TextColor, 0xFFFFFF);
        l->setProp(plat::FxProp::MousePointer, plat::kFxLinkPointer);
    }

    onMouseDown = [this](int, int, double, double) { CloseViewer(); };
    FXPic1->onMouseDown = [this](int button, int, double, double) {
        if (button == kLeftButton)
            CloseViewer();
        else
            ShowOwnSize();
    };
    Pic99->onMouseDown = [this](int button, int, double, double) {
        if (button == kLeftButton)
            CloseViewer();
    };
    Label_Exit->onClick = [this] { CloseViewer(); };
    Label_Print->onClick = [this] { PrintPicture(); };
    HScroll1->onChange = [this] { scrollH(); };
    VScroll1->onChange = [this] { scrollV(); };
    // Esc leaves, as in every reference window.
    onKeyDown = [this](int &keyCode, int) {
        if (keyCode == 27) {
            keyCode = 0;
            CloseViewer();
        }
    };
    onLoad = [this] { load(); };
}

void FR_PicForm::load()
{
    const shell::ShellState &s = shell::state();
    // Where a pixel has kTwipsPerPixel twips this is 12 times the scale, so 24 at scale 2. The
    // form gets the same font as the labels because TextHeight and TextWidth below measure with
    // the form's font.
    const double size = plat::Screen::TwipsPerPixelX() * 12 * s.ScaleFactor / plat::kTwipsPerPixel;
    setFontName(s.FontArial);
    setFontSize(size);
    for (plat::FxLabel *l : {Label_Print, Label_Exit}) {
        l->setFontName(s.FontArial);
        l->setFontSize(size);
        l->setHeight(TextHeight(l->Caption()));
        l->setWidth(TextWidth(l->Caption()));
    }
    setWindowState(2);
}

void FR_PicForm::CloseViewer()
{
    setVisible(false);
    FXPic1->setVisible(false);
    Pic99->setVisible(false);
    FXPic1->setPicture(QImage());
    Pic99->setPicture(QImage());
    lecture::FR_Photo().setVisible(true);
    // Raised after the lecture screen is shown, which could otherwise cover it. The exit window
    // follows, so it ends up in front of the legend.
    if (plat::Form *legend = lecture::lectureNeighbours().legendWindow; legend && legend->Visible())
        legend->ZOrder(0);
    if (lecture::FR_ExitForm *exit = lecture::FR_ExitIfLoaded(); exit && exit->Visible()) {
        exit->setEnabled(true);
        exit->ZOrder(0);
    }
}

void FR_PicForm::ShowOwnSize()
{
    const double sw = plat::Screen::Width();
    const double sh = plat::Screen::Height();
    const double w = FXPic1->FXWidth();
    const double h = FXPic1->FXHeight();
    // Hidden during the move, so the picture is not seen jumping to its new size and place.
    FXPic1->setVisible(false);
    FXPic1->Move((sw - w) / 2, (sh - h) / 2, w, h);
    Label_Exit->setVisible(false);
    Label_Print->setVisible(false);
    FXPic1->setVisible(true);

    // A negative top means the picture is taller than the screen: heights of 12000 and 9000 give
    // -1500. The bar stands at the picture's right edge, or at the screen's edge when it would not
    // fit there.
    if (FXPic1->Top() < 0) {
        VScroll1->ZOrder(0);
        double left = FXPic1->Left() + w;
        if (left + VScroll1->Width() > sw)
            left = sw - VScroll1->Width();
        VScroll1->Move(left, 0, VScroll1->Width(), sh);
        // Zero is the centred place that Move has just given the picture, so a change event raised
        // here leaves it where it is.
        VScroll1->setValue(0);
        VScroll1->setVisible(true);
        VScroll1->setEnabled(true);
    } else {
        VScroll1->setVisible(false);
        VScroll1->setEnabled(false);
    }
    if (FXPic1->Left() < 0) {
        HScroll1->ZOrder(0);
        // Enabled serves as the record of whether the vertical bar is in use, so that bar must be
        // settled first; the horizontal one then stops short of the corner.
        const double width = sw - (VScroll1->Enabled() ? VScroll1->Width() : 0);
        double top = FXPic1->Top() + h;
        if (top + HScroll1->Height() > sh)
            top = sh - HScroll1->Height();
        HScroll1->Move(0, top, width, HScroll1->Height());
        HScroll1->setValue(0);
        HScroll1->setVisible(true);
    } else {
        HScroll1->setVisible(false);
    }
}

void FR_PicForm::scrollH()
{
    // A bar can change while the picture is hidden, and then there is nothing to move.
    if (!FXPic1->Visible())
        return;
    const double sw = plat::Screen::Width();
    const double w = FXPic1->FXWidth();
    // The picture's far edge can be scrolled clear of the vertical bar. With a screen of 15000, a
    // picture of 21000 and a bar of 255, value 0 gives -3000 and value 50 gives -6382.5, so the
    // right edge lies at 14617.5, one and a half bar widths inside the screen.
    FXPic1->setLeft((sw - w) / 2 + (sw - 3 * VScroll1->Width() - w) * HScroll1->Value() / 100);
}

void FR_PicForm::scrollV()
{
    if (!FXPic1->Visible())
        return;
    const double sh = plat::Screen::Height();
    const double h = FXPic1->FXHeight();
    // The same formula as in scrollH, with the room at the ends taken from the horizontal bar's
    // height.
    FXPic1->setTop((sh - h) / 2 + (sh - 3 * HScroll1->Height() - h) * VScroll1->Value() / 100);
}

void FR_PicForm::PrintPicture()
{
    plat::Screen::setMousePointer(plat::vbHourglass);
    // The size and the picture are read from Pic99 below, so a course picture on show in FXPic1
    // has to be copied there first.
    if (FXPic1->Visible())
        Pic99->setProp(plat::FxImageProp::Picture, FXPic1->Picture());
    plat::Printer &p = plat::printer();
    const double imageWidth = Pic99->naturalWidth();
    const double imageHeight = Pic99->naturalHeight();
    // This also protects the divisions below from a zero width or height.
    if (Pic99->picture().isNull() || imageWidth <= 0 || imageHeight <= 0) {
        plat::Screen::setMousePointer(plat::vbDefault);
        return; // nothing loaded: nothing to print
    }
    // The picture fills the page's width less an inch, in its own proportions, and is
    // narrowed when that would run past the page's height less an inch.
    double width = p.Width() - 2 * kPrintMargin;
    // On a page of 12240 by 15840 the width is 10800. An 800 by 600 picture gets a height of 8100
    // and fits; a 600 by 1200 one would need 21600, so its height becomes 14400 and its width
    // 7200.
    double height = width * imageHeight / imageWidth;
    if (p.Height() - 2 * kPrintMargin < height) {
        height = p.Height() - 2 * kPrintMargin;
        width = height * imageWidth / imageHeight;
    }
    Pic99->setProp(plat::FxImageProp::PrintTop, kPrintMargin);
    Pic99->setProp(plat::FxImageProp::PrintLeft, kPrintMargin);
    Pic99->setProp(plat::FxImageProp::PrintWidth, width);
    Pic99->setProp(plat::FxImageProp::PrintHeight, height);
    p.Print();
    // The margins are measured from the page's edge; the printer places from the corner
    // of its printable area.
    p.PaintPicture(Pic99->picture(), kPrintMargin - (p.Width() - p.ScaleWidth()) / 2,
                   kPrintMargin - (p.Height() - p.ScaleHeight()) / 2, width, height);
    // The outcome is kept before the job is ended and reported after the hourglass is gone, so the
    // message box appears with the normal pointer.
    const bool failed = p.Failed();
    p.EndDoc();
    plat::Screen::setMousePointer(plat::vbDefault);
    if (failed)
        plat::MsgBox(QStringLiteral("Рисунок не удалось напечатать: принтер недоступен."), plat::vbExclamation);
}

} // namespace stage
