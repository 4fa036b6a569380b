/*
 * Shows wrapped text lines as an open book and lets the reader turn it one spread at a time.
 * ShowList creates the window and loads it hidden; loading sizes the two page labels to whole
 * lines and fills the book, which needs the final font and width. A turn then changes only the
 * book's spread number and takes both captions from it again. The slot g_open tells ShowList
 * whether the window outlived the events it let run.
 */
#include "reference/fr_list.h"

#include "stage/fr_pic.h"
#include "reference/reading_window.h"
#include "reference/linked_text.h"

#include "platform/forms/screen.h"
#include "platform/forms/vb.h"
#include "platform/runtime/runtime.h"
#include "shell/layout.h"
#include "shell/state.h"
#include "stage/modal_step.h"
#include "stage/screen_pictures.h"

#include <QPointer>
#include <cmath>

namespace reference {

namespace {

plat::FormSlot<FR_ListForm> g_open;

using plat::FxProp;

constexpr int kPageStep = 10;   // design transition step of the pages
constexpr int kHomeSpreads = 4; // Home turns back at most this many spreads
constexpr int32_t kInkColor = 0x202020;

// Shows a page's new lines: frozen while the caption changes, then drawn with the
// pending wipe.
void turnPage(plat::FxLabel &page, const QString &text, bool freezeFirst)
{
    if (freezeFirst)
        page.setProp(FxProp::DrawSwitch, false);
    page.setCaption(text);
    page.setProp(FxProp::DrawSwitch, true);
    page.Refresh();
}

} // namespace

FR_ListForm::FR_ListForm() : plat::Form(plat::Form::Hosted)
{
    setName(QStringLiteral("FR_List"));
    setVisible(false);
    setKeyPreview(true);
    setBackColor(0);
    setFontName(QStringLiteral("Arial Cyr"));
    setFontSize(6);
    setFontBold(true);

    FXPhon = ReadingLabel(this, QStringLiteral("FXPhon"), 480, 990, 675, 765);
    FXPhon->setVisible(true);
    FXPhon->setProp(FxProp::Notify, true);
    // Drops the effect once the label notifies, so switching its drawing off and on in a page turn
    // does not find the opening implode still set.
    FXPhon->onNotify = [this] { FXPhon->setProp(FxProp::Effect, 0); };
    FXR = ReadingLabel(this, QStringLiteral("FXR"), 1080, 900, 3585, 5490);
    FXT = ReadingLabel(this, QStringLiteral("FXT"), 5040, 900, 3585, 5490);
    for (plat::FxLabel *page : {FXR, FXT}) {
        page->setFontName(FontName());
        page->setFontBold(true);
        page->setProp(FxProp::TextColor, kInkColor);
        page->setProp(FxProp::Step, kPageStep);
        page->setCursor(Qt::PointingHandCursor);
    }
    LExit = ReadingLabel(this, QStringLiteral("LExit"), 7770, 6660, 1455, 450);
    LExit->setCursor(Qt::PointingHandCursor);

    FXT->onClick = [this] { FXT_Click(); };
    FXR->onClick = [this] { FXR_Click(); };
    LExit->onClick = [this] { LExit_Click(); };
    onKeyDown = [this](int &keyCode, int) { Form_KeyDown(keyCode); };
    onLoad = [this] { Form_Load(); };
}

void FR_ListForm::Form_Load()
{
    const shell::ShellState &s = shell::state();
    const double tppX = plat::Screen::TwipsPerPixelX();
    const double tppY = plat::Screen::TwipsPerPixelY();
    book = LiteratureBook();
    shell::ScaleForm(*this);
    // 8.25 points, scaled: with a ScaleFactor of 2 and tppX equal to kTwipsPerPixel the size is
    // 16.5.
    FXT->setFontSize(tppX * 8.25 * s.ScaleFactor / plat::kTwipsPerPixel);
    FXR->setFontSize(FXT->FontSize());
    // The wipe step grows with the page: at a ScaleFactor of 2 it is 20 instead of 10.
    FXR->setProp(FxProp::Step, kPageStep * s.ScaleFactor);
    FXT->setProp(FxProp::Step, FXR->propInt(FxProp::Step));

    // The pitch the page label paints its lines with: a page ends after a whole line.
    const double h = LinePitchOf(FXT->font()) / tppY;
    // With a height of 5490 twips and a line pitch of 200, 27 lines fit and the label shrinks to
    // 5400. A label lower than one line still gets one, and grows to hold it.
    book.linesPerPage = std::max(1, static_cast<int>(std::floor(FXT->Height() / (h * tppY))));
    FXT->setHeight(h * book.linesPerPage * tppY);
    FXR->setHeight(FXT->Height());
    // The lines are wrapped to the right page's width alone, so the left page must be equally
    // wide.
    FXR->setWidth(FXT->Width());

    plat::Screen::setMousePointer(plat::vbHourglass);
    // Lets pending events run, so the hourglass can appear before the reading starts.
    plat::DoEvents();
    // All measuring in the page's font.
    setFontName(FXT->FontName());
    setFontSize(FXT->FontSize());
    book.lines = ReadLiterature(FXT->Width(), MeasureIn(FXT->font()));
    plat::Screen::setMousePointer(plat::vbDefault);

    FXR->setCaption(book.leftPage(s.LineEndCR));
    FXT->setCaption(book.rightPage(s.LineEndCRLF));

    if (s.EditionNumber < 20) {
        // Moved only after the page height is settled, so the line count is unaffected; the left
        // page copies the new top to stay level.
        FXT->setTop(FXT->Top() - 11 * s.ScaleFactor * tppY);
        FXR->setTop(FXT->Top());
        FXT->setLeft(FXT->Left() + 21 * s.ScaleFactor * tppY);
    }
}

void FR_ListForm::FXT_Click()
{
    // Leaves before any drawing switch or effect is touched; a later return would leave the
    // background switched off.
    if (!book.canTurnForward())
        return;
    FXPhon->setProp(FxProp::DrawSwitch, false);
    FXR->setProp(FxProp::Effect, 2); // right to left
    FXT->setProp(FxProp::Effect, 2);
    // Must precede both captions, which are taken from the spread now current.
    ++book.spread;
    turnPage(*FXT, book.rightPage(shell::state().LineEndCRLF), true);
    plat::DoEvents();
    turnPage(*FXR, book.leftPage(shell::state().LineEndCR), true);
    plat::DoEvents();
    FXPhon->setProp(FxProp::DrawSwitch, true);
}

void FR_ListForm::FXR_Click()
{
    // Spread 0 is the first, so surplus calls from Home do nothing.
    if (book.spread == 0)
        return;
    FXPhon->setProp(FxProp::DrawSwitch, false);
    FXR->setProp(FxProp::Effect, 1); // left to right
    FXT->setProp(FxProp::Effect, 1);
    --book.spread;
    turnPage(*FXR, book.leftPage(shell::state().LineEndCR), false);
    turnPage(*FXT, book.rightPage(shell::state().LineEndCRLF), true);
    plat::DoEvents();
    FXPhon->setProp(FxProp::DrawSwitch, true);
}

void FR_ListForm::LExit_Click() { LExit->setTag(QStringLiteral("1")); }

void FR_ListForm::Form_KeyDown(int &keyCode)
{
    // From spread 6 this lands on 2; from spread 2 it reaches 0 and the last two calls return at
    // once.
    const auto homeward = [this] {
        for (int i = 0; i < kHomeSpreads; ++i)
            FXR_Click();
    };
    ReadingWindowKeyDown(*this, *LExit, keyCode,
                         {[this] { FXR_Click(); }, [this] { FXT_Click(); }, homeward,
                          shell::state().WorkFolder + QStringLiteral("\\ini\\Liter1.txt")});
}

FR_ListForm *FR_ListIfOpen() { return g_open.peek(); }

void ShowList()
{
    const shell::ShellState &s = shell::state();
    auto *form = new FR_ListForm;
    g_open.hold(form);
    form->Load();
    plat::FxPic &holder = *stage::FR_Pic().FXPic1;
    form->FXPhon->setProp(FxProp::CaptureState, 1);
    stage::LoadZastPicture(QStringLiteral("book.pic"));
    form->FXPhon->setProp(FxProp::Effect, 23); // implode
    form->FXPhon->setProp(FxProp::Step, 5 * s.ScaleFactor);
    // The effect and step are set beforehand, and the picture is taken before the holder's file
    // name is cleared.
    form->FXPhon->setProp(FxProp::Picture, holder.Picture());
    holder.setFileName(QString());
    form->setVisible(true);
    form->ZOrder(0);
    plat::DoEvents();
    // The window may have closed while events ran, so the form is touched only if the slot still
    // holds it.
    if (g_open.peek() == form) {
        for (plat::FxLabel *page : {form->FXT, form->FXR}) {
            page->setProp(FxProp::CaptureState, 1);
            page->setVisible(true);
        }
        form->LExit->setVisible(true);
        form->FXPhon->setProp(FxProp::CaptureState, 2);
        form->SetFocus();
    }
    holder.setProp(plat::FxPicProp::Capture, 2);
    holder.setFileName(QString());
    // Read from the slot again, since the local pointer may no longer be valid.
    FR_ListForm *window = g_open.peek();
    stage::RunFormModal(window);
}

} // namespace reference
