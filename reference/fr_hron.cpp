#include "reference/fr_hron.h"

#include "reference/writable_state.h"
#include "services/journal_services.h"
#include "lecture/link_run.h"
#include "platform/forms/picture.h"
#include "platform/forms/screen.h"
#include "platform/forms/vb.h"
#include "platform/runtime/runtime.h"
#include "platform/text/text.h"
#include "platform/fx/fxpointer.h"
#include "reference/chronology.h"
#include "reference/section_windows.h"
#include "stage/fr_pic.h"
#include "reference/linked_text.h"
#include "services/reference_services.h"
#include "script/dispatcher.h"
#include "script/engine_state.h"
#include "shell/folders.h"
#include "shell/layout.h"
#include "shell/state.h"
#include "stage/modal_step.h"
#include "stage/screen_pictures.h"
#include "services/works_services.h"
#include "reference/reference_state.h"

#include <QFontMetrics>
#include <QPointer>
#include <algorithm>
#include <cmath>

namespace reference {

namespace {

plat::FormSlot<FR_HronForm> g_open;

using plat::FxProp;

// Design places in twips of the 640 x 480 design.
constexpr double kHotLeft[10] = {1230, 1185, 1200, 1185, 1190, 1170, 1140, 1170, 1185, 1140};
constexpr double kHotTop[10] = {2040, 2340, 2730, 3090, 3450, 3810, 4200, 4530, 4920, 5280};
// The tip stands this far right of and below its ruler label (fixed twips, not scaled).
constexpr double kTipGap = 120; // twips between a decade's label and its year tip
// A scroll step of ten pixels shows for this long.
constexpr int kScrollStepMs = 10;

constexpr int kKeyEscape = 27, kKeyPageUp = 33, kKeyPageDown = 34, kKeyEnd = 35, kKeyHome = 36;
constexpr int kKeyF3 = 114, kKeyF4 = 115;

plat::FxLabel *label(QWidget *parent, const QString &name, double left, double top, double width, double height,
                     bool visible = false)
{
    auto *l = new plat::FxLabel(parent);
    l->setName(name);
    l->Move(left, top, width, height);
    l->setVisible(visible);
    return l;
}

} // namespace

int16_t ChronoRulerYear(int16_t edition, int index, double x, double width)
{
    const double tenth = width > 0 ? std::floor(10 * x / width) : 0;
    return static_cast<int16_t>((edition - 1) * 100 + 10 * index + static_cast<int>(tenth));
}

FR_HronForm::FR_HronForm() : plat::Form(plat::Form::Hosted)
{
    setName(QStringLiteral("FR_Hron"));
    setVisible(false);
    setKeyPreview(true);
    setFontName(QStringLiteral("MS Sans Serif"));
    setFontSize(7.8);
    setFontBold(true);

    FXPhon = label(this, QStringLiteral("FXPhon"), 6090, 4590, 675, 765, true);
    FXT = label(this, QStringLiteral("FXT"), 4560, 150, 4200, 6720);
    FXT->setFontName(QStringLiteral("Arial Cyr"));
    for (int i = 0; i < kChronoLinkLabels; ++i) {
        FXPod[i] = label(this, QStringLiteral("FXPod"), 0, 0, 0, 0);
        FXPod[i]->setIndex(i);
        // The label covers the dotted caption in the text with the caption as written.
        FXPod[i]->setProp(FxProp::BackStyle, 1);
        FXPod[i]->setProp(FxProp::BackColor, 0xFFFFFF);
        FXPod[i]->setProp(FxProp::TextColor, 0xC00000);
        FXPod[i]->setProp(FxProp::LinkLook, true);
        FXPod[i]->setProp(FxProp::MousePointer, plat::kFxLinkPointer);
        FXPod[i]->onClick = [this, i] { FXPod_Click(i); };
    }
    for (int i = 0; i < 10; ++i) {
        FXHot[i] = label(this, QStringLiteral("FXHot"), kHotLeft[i], kHotTop[i], 2100, 315);
        FXHot[i]->setIndex(i);
        FXHot[i]->setMouseTracking(true); // the tip follows the mouse, no button held
        FXHot[i]->onMouseMove = [this, i](int, int, double x, double) { FXHot_MouseMove(i, x); };
        FXHot[i]->onClick = [this, i] { FXHot_Click(i); };
    }
    Back = label(this, QStringLiteral("Back"), 8670, 150, 675, 675);
    BTop = label(this, QStringLiteral("BTop"), 8670, 6360, 705, 675);
    LExit = label(this, QStringLiteral("LExit"), 1170, 6360, 2085, 705);
    Help = label(this, QStringLiteral("Help"), 888, 120, 228, 192);
    Help->setProp(FxProp::BackStyle, 1);
    Help->setProp(FxProp::BackColor, 0xE1FFFF);
    Help->setProp(FxProp::Alignment, 6);
    Back->onClick = [this] { Back_Click(); };
    BTop->onClick = [this] { BTop_Click(); };
    LExit->onClick = [this] { LExit_Click(); };
    FXPhon->setMouseTracking(true);
    FXPhon->onMouseMove = [this](int, int, double, double) { FXPhon_MouseMove(); };
    // The opening transition has run: later redraws go without it.
    FXPhon->setProp(FxProp::Notify, true);
    FXPhon->onNotify = [this] { FXPhon->setProp(FxProp::Effect, 0); };

    onLoad = [this] { Form_Load(); };
    onKeyDown = [this](int &keyCode, int shift) { Form_KeyDown(keyCode, shift); };
}

void FR_HronForm::Form_Load()
{
    shell::ScaleForm(*this);
    const shell::ShellState &s = shell::state();
    const double tppX = plat::Screen::TwipsPerPixelX();
    const double tppY = plat::Screen::TwipsPerPixelY();
    const double size = tppY * 9.75 * s.ScaleFactor / plat::kTwipsPerPixel;
    Help->setFontSize(size);
    FXT->setFontSize(size);
    // The form measures the text's words: it takes the text's font.
    setFontName(FXT->FontName());
    setFontSize(FXT->FontSize());
    setFontBold(FXT->FontBold());

    if (s.EditionNumber < 20) {
        const plat::ControlBase *frame = shell::PictureFrame();
        const double left0 = frame ? frame->Left() : 0;
        const double top0 = frame ? frame->Top() : 0;
        const auto across = [&](double px) { return left0 + px * s.ScaleFactor * tppX; };
        const auto down = [&](double px) { return top0 + px * s.ScaleFactor * tppY; };
        FXT->setLeft(across(35));
        FXT->setTop(down(18));
        FXT->setHeight(420 * s.ScaleFactor * tppY);
        FXT->setProp(FxProp::TextColor, 0);
        Back->setLeft(across(320));
        BTop->setLeft(Back->Left());
        LExit->setLeft(across(540));
        LExit->setTop(down(430));
        for (int i = 0; i < 10; ++i) {
            FXHot[i]->setLeft(across(420));
            FXHot[i]->setTop(down(160 + 21.5 * i));
        }
    }

    // The text label draws its lines a whole number of pixels apart: the layout and the
    // link labels must use that spacing, not the unrounded height of the font.
    const auto lineHeight = static_cast<int16_t>(plat::roundHalfEven(tppY * QFontMetrics(FXT->font()).height()));
    if (lineHeight > 0)
        FXT->setHeight(std::floor(FXT->Height() / lineHeight) * lineHeight);
    view.frame.lineHeight = lineHeight > 0 ? lineHeight : int16_t(1);
    view.frame.scale = s.ScaleFactor;
    view.frame.twipsPerPixelY = tppY;
    view.textWidth = [this](const QString &text) { return TextWidth(text); };
}

void FR_HronForm::OpenView(const QString &query)
{
    view.frame.left = FXT->Left();
    view.frame.top = FXT->Top();
    view.frame.width = FXT->Width();
    view.frame.height = FXT->Height();
    view.userLevel = shell::state().CurrentLevel;
    view.showAll = showAllLinks();
    view.open(query, 30);
}

void FR_HronForm::ResetChronoEntries()
{
    const double height = view.frame.lineHeight - shell::state().ScaleFactor * plat::Screen::TwipsPerPixelX();
    for (plat::FxLabel *pod : FXPod) {
        pod->setFontName(FXT->FontName());
        pod->setFontSize(FXT->FontSize());
        pod->setVisible(false);
        pod->setHeight(height);
    }
}

void FR_HronForm::FillChronology()
{
    view.fill();
    const ChronoLayout &l = view.layout();
    FXT->setCaption(l.caption);
    // Every link of the text writes into its label; those after the thirtieth into the last.
    for (int k = 0; k <= std::min<int>(l.linkCount, kChronoLinkLabels - 1); ++k) {
        FXPod[k]->setTag(l.links[k].tag);
        FXPod[k]->setCaption(l.links[k].caption);
        FXPod[k]->setLeft(l.links[k].left);
        // One pixel more than the dotted caption: the caption with its blanks must not wrap
        // when the label's width is rounded to whole pixels.
        FXPod[k]->setWidth(l.links[k].width + plat::Screen::TwipsPerPixelX());
    }
}

void FR_HronForm::ShowVisibleChronoEntries()
{
    setTextDrawing(false);
    const ChronoLayout &l = view.layout();
    for (int k = 0; k < l.linkCount; ++k) {
        plat::FxLabel *pod = FXPod[k];
        const int32_t top = l.links[k].top;
        if (FXT->Top() <= top && top + pod->Height() <= FXT->Top() + FXT->Height()) {
            pod->setTop(top);
            pod->ZOrder(0);
            pod->setVisible(true);
        } else {
            pod->setVisible(false);
        }
    }
    plat::DoEvents();
    setTextDrawing(true);
}

void FR_HronForm::setTextDrawing(bool on) { FXT->setProp(FxProp::DrawSwitch, on); }

void FR_HronForm::showScrolled()
{
    FXT->setProp(FxProp::TextOffsetY, view.offset());
    plat::DoEvents();
    plat::Sleep(kScrollStepMs);
}

void FR_HronForm::hideLinkLabels()
{
    for (int k = 0; k < view.layout().linkCount; ++k)
        FXPod[k]->setVisible(false);
}

void FR_HronForm::setChrome(bool visible)
{
    Back->setVisible(visible);
    BTop->setVisible(visible);
    LExit->setVisible(visible);
    for (plat::FxLabel *hot : FXHot)
        hot->setVisible(visible);
}

void FR_HronForm::Form_KeyDown(int &keyCode, int)
{
    switch (keyCode) {
    case kKeyEscape:
        LExit_Click();
        break;
    case kKeyPageUp:
    case kKeyHome: // one page, not the start of the chronology
        Back_Click();
        break;
    case kKeyPageDown:
    case kKeyEnd:
        BTop_Click();
        break;
    case kKeyF3: {
        setEnabled(false);
        works::services().RunEditor(shell::state().WorkFolder + QStringLiteral("\\ini\\Hronolog.txt"), QString());
        setEnabled(true);
        LExit->setTag(QStringLiteral("1"));
        // The edited text is loaded again at the next use (rebuilt when newer than its index).
        referenceState().ChronoCount = 0;
        break;
    }
    case kKeyF4:
        script::QuitProgram();
    default:
        break;
    }
}

void FR_HronForm::FXHot_MouseMove(int index, double x)
{
    const QString year =
        QString::number(ChronoRulerYear(shell::state().EditionNumber, index, x, FXHot[index]->Width()));
    if (Help->Caption() == year)
        return;
    Help->setVisible(false);
    plat::DoEvents();
    Help->setCaption(year);
    // As wide as the year: the design size holds two digits at the larger scales.
    const QSizeF tip = shell::OneLineLabelSize(*Help, year);
    Help->setWidth(tip.width());
    Help->setHeight(std::max(Help->Height(), tip.height()));
    // Beside its own decade, level with it: a fixed distance below it put the tip onto the
    // next decade's label, the one the mouse goes to next.
    const plat::FxLabel &hot = *FXHot[index];
    Help->setLeft(hot.Left() + hot.Width() + kTipGap);
    Help->setTop(hot.Top() + (hot.Height() - Help->Height()) / 2);
    Help->ZOrder(0);
    Help->setVisible(true);
    Help->Refresh();
    plat::DoEvents();
}

void FR_HronForm::FXPhon_MouseMove()
{
    if (!Help->Caption().isEmpty()) {
        Help->setVisible(false);
        Help->setCaption(QString());
    }
}

void FR_HronForm::FXHot_Click(int)
{
    if (m_busy)
        return;
    m_busy = true;
    QPointer<FR_HronForm> self(this);
    // The year comes from the tip; a click before any tip waits for the mouse to move
    // over the ruler (or for the window to close).
    while (self && plat::leadingNumber(Help->Caption()) == 0 && LExit->Tag().isEmpty()) {
        plat::DoEvents();
        plat::Sleep(5);
    }
    if (!self)
        return;
    if (LExit->Tag().isEmpty()) {
        view.setOffset(0);
        FXT->setProp(FxProp::TextOffsetY, 0);
        OpenView(Help->Caption());
        // The year is shown in the text now; its tip goes until the mouse moves again.
        Help->setVisible(false);
        Help->setCaption(QString());
        hideLinkLabels();
        FillChronology();
        plat::DoEvents();
        if (self)
            ShowVisibleChronoEntries();
    }
    if (self)
        m_busy = false;
}

void FR_HronForm::FXPod_Click(int index)
{
    const QString tag = FXPod[index]->Tag();
    if (tag.isEmpty() || m_busy)
        return;
    m_busy = true;
    QPointer<FR_HronForm> self(this);
    QPointer<plat::FxLabel> pod(FXPod[index]);
    const QVariant pointer = pod->prop(FxProp::MousePointer);
    pod->setProp(FxProp::MousePointer, plat::vbHourglass);
    setChrome(false);
    plat::DoEvents();
    // The command may show pictures, open other windows or even open the chronology again.
    lecture::RunLink(tag, lecture::kChronologyLinkRun);
    if (!self)
        return;
    if (pod)
        pod->setProp(FxProp::MousePointer, pointer);
    ComeToFront(*this);
    setChrome(true);
    m_busy = false;
}

void FR_HronForm::LExit_Click() { LExit->setTag(QStringLiteral("1")); }

void FR_HronForm::Back_Click() { pageStep(Back, false); }

void FR_HronForm::BTop_Click() { pageStep(BTop, true); }

void FR_HronForm::pageStep(plat::FxLabel *button, bool down)
{
    // The label stays disabled while its step runs: a second press is ignored.
    if (!button->isEnabled() || m_busy)
        return;
    m_busy = true;
    button->setEnabled(false);
    QPointer<FR_HronForm> self(this);
    FXPhon->setProp(FxProp::DrawSwitch, false);
    setTextDrawing(false);
    hideLinkLabels();
    // Lines come and go at the ends with the drawing held, then the text scrolls.
    if (down)
        view.prepareDown();
    else
        view.prepareUp();
    FillChronology();
    FXT->setProp(FxProp::TextOffsetY, view.offset());
    setTextDrawing(true);
    const auto step = [&] {
        if (self)
            showScrolled();
    };
    if (down)
        view.scrollDown(step);
    else
        view.scrollUp(step);
    if (!self)
        return;
    FillChronology();
    ShowVisibleChronoEntries();
    FXPhon->setProp(FxProp::DrawSwitch, true);
    plat::DoEvents();
    if (!self)
        return;
    button->setEnabled(true);
    m_busy = false;
}

FR_HronForm *FR_HronIfOpen() { return g_open.peek(); }

void ShowHron()
{
    plat::Screen::setMousePointer(plat::vbHourglass);
    ComingOverTheStage();
    QString query = script::engine().MenuButtonTag[7];
    // Every call opens a window of its own, also from a link inside an open chronology:
    // Esc then closes the one on top and the one under it shows what it showed.
    const QPointer<FR_HronForm> outer = g_open.peek();
    auto *form = new FR_HronForm;
    g_open.hold(form);
    form->Load();

    form->FXPhon->setProp(FxProp::CaptureState, 1);
    stage::LoadZastPicture(QStringLiteral("kalend.pic"));
    form->FXPhon->setProp(FxProp::Effect, 34); // horizontal blinds
    form->FXPhon->setProp(FxProp::Picture, stage::FR_Pic().FXPic1->Picture());
    stage::FR_Pic().FXPic1->setPicture(QImage());

    form->OpenView(query);
    journal::services().WriteProtocol(QStringLiteral("Просмотр хронологии"));
    form->ResetChronoEntries();
    form->FillChronology();
    plat::Screen::setMousePointer(plat::vbDefault);

    form->FXT->setProp(FxProp::CaptureState, 1);
    form->setVisible(true);
    form->ZOrder(0);
    plat::DoEvents();
    if (g_open.peek() == form) {
        form->FXPhon->setProp(FxProp::CaptureState, 2);
        form->FXT->ZOrder(0);
        form->FXT->setVisible(true);
        form->setChrome(true);
        form->SetFocus();
        plat::DoEvents();
    }
    if (g_open.peek() == form)
        form->ShowVisibleChronoEntries();
    stage::FR_Pic().FXPic1->setPicture(QImage());
    FR_HronForm *window = g_open.peek();
    stage::RunFormModal(window);
    g_open.hold(outer);
}

} // namespace reference
