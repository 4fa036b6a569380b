/*
 * Shows a course document as an open book of two pages with clickable links, page turns and
 * printing. ShowDoc turns a menu button's tag into a target and hands OpenSectionWindow two steps,
 * one that builds and loads the window and one that reveals it. Loading scales the form, fixes how
 * many lines a page holds and lays the whole text out once. After that a turn only changes
 * DocSpread, refills the two page labels from Book and has PaintPod move the link labels to match.
 * Printing does not use the laid-out pages but reads the file again.
 */
#include "reference/fr_doc.h"

#include "lecture/link_run.h"
#include "platform/forms/screen.h"
#include "platform/forms/vb.h"
#include "platform/runtime/runtime.h"
#include "platform/text/text.h"
#include "platform/fx/fxpointer.h"
#include "reference/writable_state.h"
#include "stage/fr_pic.h"
#include "reference/linked_text.h"
#include "reference/section_windows.h"
#include "reference/window_keys.h"
#include "shell/text_printing.h"
#include "shell/layout.h"
#include "shell/state.h"
#include "stage/screen_pictures.h"
#include "reference/reference_state.h"

#include <array>
#include <cmath>

namespace reference {

namespace {

using plat::FxProp;

// The pages of "papka.pic" are this colour: a link label covers its dotted word with it.
constexpr int32_t kPaperColour = 0xD2EBF5;
constexpr int32_t kTextColour = 0x101010;
constexpr int32_t kLinkColour = 0x8B3A1A;
// Home turns back this many spreads.
constexpr int kHomeTurns = 8;
// A page's transition never holds a turn longer than this.
constexpr int kTurnLimitMs = 3000;

// Places a label in the form's design coordinates, which Form_Load scales later. It starts hidden,
// so nothing appears before ShowDoc or a mouse handler reveals it.
plat::FxLabel *label(QWidget *parent, const QString &name, double l, double t, double w, double h)
{
    auto *c = new plat::FxLabel(parent);
    c->setName(name);
    c->Move(l, t, w, h);
    c->setProp(FxProp::BackStyle, 0);
    c->setVisible(false);
    return c;
}

plat::FxLabel *chrome(QWidget *parent, const QString &name, const QString &caption, double l, double t, double w,
                      double h)
{
    plat::FxLabel *c = label(parent, name, l, t, w, h);
    c->setCaption(caption);
    c->setFontName(QStringLiteral("Arial"));
    c->setFontBold(true);
    c->setProp(FxProp::TextColor, 0xFFFFFF);
    return c;
}

} // namespace

// Only builds the controls and wires their handlers. No file is read here, because the layout
// needs the scaled page size and the final font, which Form_Load settles.
FR_DocForm::FR_DocForm(const DocTarget &target)
    : plat::Form(plat::Form::Hosted), DocFile(target.file), DocFilter(target.filter)
{
    setName(QStringLiteral("FR_Doc"));
    setVisible(false);
    setKeyPreview(true);
    setBackColor(0);

    FXPhon = label(this, QStringLiteral("FXPhon"), 480, 1020, 675, 765);
    FXPhon->setVisible(true);
    FXPhon->setProp(FxProp::Notify, true);
    FXPhon->onNotify = [this] { FXPhon->setProp(FxProp::Effect, 0); };

    FXR = label(this, QStringLiteral("FXR"), 810, 645, 3830, 5460);
    FXT = label(this, QStringLiteral("FXT"), 5025, 645, 3830, 5460);
    for (plat::FxLabel *page : {FXR, FXT}) {
        // The pages and the labels over them paint in the font the layout measures with.
        page->setFontName(QStringLiteral("Arial"));
        page->setFontBold(true);
        page->setProp(FxProp::TextColor, kTextColour);
        page->setProp(FxProp::Speed, 10); // ms a step: a page turns in about a third of a second
        page->setProp(FxProp::Step, 8);
        page->setCursor(Qt::PointingHandCursor);
    }
    FXT->onClick = [this] { FXT_Click(); };
    FXR->onClick = [this] { FXR_Click(); };

    auto *pod = label(this, QStringLiteral("FXPod"), 0, 0, 2055, 255);
    pod->setFontName(QStringLiteral("Arial"));
    pod->setFontBold(true);
    pod->setProp(FxProp::BackStyle, 1);
    pod->setProp(FxProp::BackColor, kPaperColour);
    pod->setProp(FxProp::TextColor, kLinkColour);
    pod->setProp(FxProp::LinkLook, true);
    pod->setProp(FxProp::MousePointer, plat::kFxLinkPointer);
    pod->setCursor(Qt::PointingHandCursor);
    // Element 0 is the only link label built by hand. Form_Load loads the other indexes up to
    // kLinkLabels - 1, so the look set above has to be complete by then.
    FXPod.add(0, pod);
    FXPod.onClick = [this](int i) { FXPod_Click(i); };

    LExit = chrome(this, QStringLiteral("LExit"), QStringLiteral("Выход"), 7470, 6690, 1485, 420);
    LExit->setFontUnderline(true);
    LExit->setCursor(Qt::PointingHandCursor);
    LExit->onClick = [this] { LExit_Click(); };
    FXPrint = chrome(this, QStringLiteral("FXPrint"), QStringLiteral("Печать"), 5160, 6720, 1485, 420);
    FXPrint->setFontUnderline(true);
    FXPrint->setCursor(Qt::PointingHandCursor);
    // Qt reports moves without a pressed button only when tracking is on, and the number box
    // appears on such a move.
    FXPrint->setMouseTracking(true);
    FXPrint->onClick = [this] { FXPrint_Click(); };
    FXPrint->onMouseMove = [this](int, int, double, double) { FXPrint_MouseMove(); };
    FXLabel1 = chrome(this, QStringLiteral("FXLabel1"), QStringLiteral("Печать документов:"), 465, 6945, 1875, 255);
    ListDoc = new plat::TextBox(this);
    ListDoc->setName(QStringLiteral("ListDoc"));
    ListDoc->Move(2340, 6930, 2475, 315);
    ListDoc->setFontName(QStringLiteral("Arial"));
    ListDoc->setVisible(false);

    onLoad = [this] { Form_Load(); };
    onKeyDown = [this](int &keyCode, int) { Form_KeyDown(keyCode); };
}

// The order matters: scaling comes first because the sizes below are read from the scaled
// controls, the font is set before the line pitch is taken from it, and the pages get their final
// size before LoadDocPages wraps the text to it.
void FR_DocForm::Form_Load()
{
    shell::ScaleForm(*this);
    for (int i = 1; i < kLinkLabels; ++i)
        FXPod.Load(i);
    const shell::ShellState &s = shell::state();
    const double tppY = plat::Screen::TwipsPerPixelY();
    const double size = tppY * 8.25 * s.ScaleFactor / plat::kTwipsPerPixel;
    for (plat::FxLabel *l : {FXLabel1, FXT, FXR, LExit, FXPrint})
        l->setFontSize(size);
    ListDoc->setFontSize(size);
    // The number box's design place reaches three design pixels past the frame, where the
    // window ends: the box and its caption come up, so that the box shows whole.
    const double overflow = ListDoc->Top() + ListDoc->Height() - (FXPhon->Top() + FXPhon->Height());
    if (overflow > 0) {
        ListDoc->setTop(ListDoc->Top() - overflow - tppY);
        FXLabel1->setTop(FXLabel1->Top() - overflow - tppY);
    }
    DocSpread = 0;
    // FXT copies the step that FXR has just had scaled, so the factor is applied once to each
    // page. With a factor of 1.5 the step of 8 becomes 12 on both.
    FXR->setProp(FxProp::Step, FXR->propInt(FxProp::Step) * s.ScaleFactor);
    FXT->setProp(FxProp::Step, FXR->propInt(FxProp::Step));

    // A page holds whole lines, spaced as the page label paints them.
    DocLineHeight = LinePitchOf(FXT->font());
    // Rounding to the nearest line can make the page slightly taller as well as shorter: a height
    // of 5460 with a pitch of 240 gives 22.75, so 23 lines and a new height of 5520. The minimum
    // of 1 matters because DocBook::lastSpread divides by the lines per page.
    DocLinesPerPage = std::max<int>(1, static_cast<int>(plat::roundHalfEven(FXT->Height() / DocLineHeight)));
    FXT->setHeight(DocLineHeight * DocLinesPerPage);
    FXR->setHeight(FXT->Height());
    // The text is wrapped to FXT's width and its lines fall on either page, so both pages must be
    // equally wide.
    FXR->setWidth(FXT->Width());

    LoadDocPages();
    FXR->setCaption(Book.pageText(0, false, QStringLiteral("\r")));
    FXT->setCaption(Book.pageText(0, true, QStringLiteral("\r")));
}

// Fills Book, Links and DocLinkCount from the file. They are reset first, so a file that cannot be
// opened leaves an empty book, whose last spread is 0 and in which no turn does anything.
void FR_DocForm::LoadDocPages()
{
    plat::Screen::setMousePointer(plat::vbHourglass);
    plat::DoEvents();
    Book = DocBook{};
    Book.linesPerPage = DocLinesPerPage;
    Links.clear();
    DocLinkCount = 0;
    const std::optional<QStringList> lines = ReadDocumentFile(DocFile);
    if (!lines) { // empty pages, no links
        plat::Screen::setMousePointer(plat::vbDefault);
        return;
    }
    const DocSelection chosen = SelectDocuments(*lines, DocFilter);
    // A filter of ";3;5;" puts "3;5" in the box. Without a filter the box gets the numbers of all
    // the headers, and it is left alone when that list is empty.
    if (!DocFilter.isEmpty() || !chosen.listDoc.isEmpty())
        ListDoc->setText(chosen.listDoc);
    const shell::ShellState &s = shell::state();
    const LinkedLayout laid =
        LayOutLinkedText(chosen.text, DocumentPageParams(FXT->Width(), DocLineHeight, s.CurrentLevel, showAllLinks()),
                         MeasureIn(FXT->font()));
    Book.lines = laid.lines;
    Links = laid.links;
    DocLinkCount = laid.linkCount;
    // Placed as on the left page of spread 0; PaintPod puts them where the spread shows them.
    PlaceLinkLabels(
        laid, *FXR, [this](int i) { return FXPod(i); }, kLinkLabels, DocLineHeight);
    plat::Screen::setMousePointer(plat::vbDefault);
}

void FR_DocForm::PaintPod()
{
    for (int i = 0; i < DocLinkCount; ++i) {
        plat::FxLabel *pod = FXPod(i);
        const LaidLink &k = Links[static_cast<size_t>(i)];
        const std::optional<DocLinkPlace> at = PlaceOnSpread(k.line, DocSpread, DocLinesPerPage);
        if (!at) {
            pod->setVisible(false);
            continue;
        }
        pod->Move((at->right ? FXT->Left() : FXR->Left()) + k.x, FXT->Top() + at->row * DocLineHeight);
        pod->ZOrder(0);
        pod->setVisible(true);
    }
    plat::DoEvents();
}

// Turns one spread and returns only when both pages have come in. Events are handled during the
// waits, so a click or key can arrive in the middle of a turn; m_turning makes such a request do
// nothing. A turn past either end of the book is ignored too.
void FR_DocForm::turn(bool forward)
{
    if (m_turning || (forward ? DocSpread >= Book.lastSpread() : DocSpread <= 0))
        return;
    m_turning = true;
    // The link labels still stand where the old spread had them, so they are hidden until PaintPod
    // places them for the new one.
    for (int i = 0; i < DocLinkCount; ++i)
        FXPod(i)->setVisible(false);
    plat::DoEvents();
    // A forward turn brings the right page in first, from right to left; a back turn the
    // left page, from left to right.
    const int effect = forward ? 2 : 1;
    FXT->setProp(FxProp::Effect, effect);
    FXR->setProp(FxProp::Effect, effect);
    DocSpread += forward ? 1 : -1;
    const QString lineEnd = QStringLiteral("\r\n");
    const std::array<plat::FxLabel *, 2> order = forward ? std::array{FXT, FXR} : std::array{FXR, FXT};
    for (plat::FxLabel *page : order) {
        page->setProp(FxProp::DrawSwitch, false);
        page->setCaption(Book.pageText(DocSpread, page == FXT, lineEnd));
        page->setProp(FxProp::DrawSwitch, true);
        page->update();
        // The page comes in with its transition before the other one follows.
        const QPointer<plat::FxLabel> alive(page);
        plat::waitUntil([&] { return !alive || !alive->transitionRunning(); }, kTurnLimitMs);
        // The window may be closed during the wait. If the page label is gone the form may be gone
        // with it, so no member is touched after this point.
        if (!alive)
            return;
    }
    for (plat::FxLabel *page : {FXR, FXT}) {
        page->setProp(FxProp::DrawSwitch, false);
        page->setProp(FxProp::Effect, 0);
    }
    PaintPod();
    for (plat::FxLabel *page : {FXR, FXT})
        page->setProp(FxProp::DrawSwitch, true);
    plat::DoEvents();
    m_turning = false;
}

void FR_DocForm::FXT_Click() { turn(true); }

void FR_DocForm::FXR_Click() { turn(false); }

void FR_DocForm::FXPod_Click(int index)
{
    plat::FxLabel *pod = FXPod(index);
    if (!pod || pod->Tag().isEmpty())
        return;
    // Following a link can run for a while and may destroy this label, so the old pointer is
    // restored only if the label still exists.
    const QPointer<plat::FxLabel> alive(pod);
    const int pointer = pod->propInt(FxProp::MousePointer);
    pod->setProp(FxProp::MousePointer, plat::vbHourglass);
    ActivateLink(*this, *pod, lecture::kDocumentLinkRun);
    if (alive)
        alive->setProp(FxProp::MousePointer, pointer);
}

// Closes nothing itself: it only leaves the mark "1" in LExit's tag. Form_KeyDown passes the same
// handler on, so keys and clicks can share one way out.
void FR_DocForm::LExit_Click() { LExit->setTag(QStringLiteral("1")); }

void FR_DocForm::FXPrint_MouseMove()
{
    FXLabel1->setVisible(true);
    ListDoc->setVisible(true);
    plat::DoEvents();
}

// Prints the documents named in the number box at this moment, so the user's edits to the list
// count. "3;5" prints documents 3 and 5 in file order, whatever order the box gives them in.
void FR_DocForm::FXPrint_Click()
{
    plat::Screen::setMousePointer(plat::vbHourglass);
    std::optional<QStringList> lines = ReadDocumentFile(DocFile);
    const QString text = lines ? DocumentsToPrint(*lines, ListDoc->Text()) : QString();
    shell::PrintRunningText(text, DocumentPrintHeader(DocFile), QStringLiteral("Документы"),
                            shell::RunningText::AsWritten);
    plat::Screen::setMousePointer(plat::vbDefault);
}

void FR_DocForm::Form_KeyDown(int &keyCode)
{
    // F3 edits this window's own file, whatever windows above it showed.
    if (HandleReferenceWindowKey(
            keyCode, *this, *LExit, [this] { LExit_Click(); }, DocFile))
        return;
    switch (keyCode) {
    case plat::vbKeyPageUp:
        FXR_Click();
        break;
    case plat::vbKeyPageDown:
    case plat::vbKeyEnd:
        FXT_Click();
        break;
    case plat::vbKeyHome:
        // Home is a run of ordinary back turns, not a jump. From spread 10 it ends on spread 2;
        // from spread 5 it reaches 0 after five turns and the other three do nothing.
        for (int i = 0; i < kHomeTurns; ++i)
            FXR_Click();
        break;
    default:
        break;
    }
}

FR_DocForm *DocWindow(int depth) { return SectionWindowAt<FR_DocForm>(sectionWindows().Doc, depth); }

void ShowDoc()
{
    const QString tag = script::engine().MenuButtonTag[6];
    if (tag.isEmpty())
        return;
    // The tag is captured by reference, so this function must not be kept for use after ShowDoc
    // returns. Load has to finish here because the show step paints links from the layout it
    // makes.
    const std::function<FR_DocForm *()> create = [&tag] {
        plat::Screen::setMousePointer(plat::vbHourglass);
        plat::DoEvents();
        auto *w = new FR_DocForm(ReadDocTarget(tag));
        w->Load();
        return w;
    };
    const std::function<void(FR_DocForm &)> show = [](FR_DocForm &w) {
        plat::Screen::setMousePointer(plat::vbHourglass); // until the window waits for the user
        // The folder picture comes in through the viewer's holder, as every stacked
        // window's background does; the lecture screen stays visible under the window.
        w.FXPhon->setProp(FxProp::CaptureState, 1);
        stage::LoadZastPicture(QStringLiteral("papka.pic"));
        plat::FxPic &holder = *stage::FR_Pic().FXPic1;
        w.setVisible(true);
        w.ZOrder(0);
        w.FXPhon->setProp(FxProp::Picture, holder.Picture());
        plat::DoEvents();
        for (plat::FxLabel *page : {w.FXT, w.FXR}) {
            page->setProp(FxProp::CaptureState, 1);
            page->setVisible(true);
        }
        w.update();
        w.FXPrint->setVisible(true);
        w.LExit->setVisible(true);
        w.FXPhon->setProp(FxProp::CaptureState, 2);
        // The holder is shared with other windows, so it is emptied, but only after FXPhon has
        // been given the picture.
        holder.setFileName(QString());
        // Comes after the pages are made visible, so that the link labels end up on top of them.
        w.PaintPod();
        w.SetFocus();
    };
    OpenSectionWindow(referenceState().DocDepth, sectionWindows().Doc, false, create, show);
}

} // namespace reference
