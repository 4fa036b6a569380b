/*
 * Shows one course text over a background picture, with clickable links, line-by-line scrolling
 * and printing, as a modal step. ShowDop opens the file, creates and loads the form, collects the
 * filtered lines in Text, hands over the picture, calls SetPod and then runs the window. SetPod
 * turns Text into the layout that the handlers share afterwards: scrolling needs its height and
 * the link count, printing takes the layout itself. Positions, heights and LinePitch are in twips,
 * while the scroll offset is in pixels, 0 at the start of the text and negative further on. The
 * handlers do not close the window themselves; LExit's Tag carries the result.
 */
#include "reference/fr_dop.h"

#include "platform/files/paths.h"
#include "reference/writable_state.h"
#include "stage/fr_pic.h"
#include "reference/reading_window.h"
#include "reference/linked_text.h"
#include "services/reference_services.h"

#include "lecture/choice.h"
#include "lecture/link_run.h"
#include "platform/files/handles.h"
#include "platform/forms/screen.h"
#include "platform/forms/vb.h"
#include "platform/runtime/messages.h"
#include "platform/runtime/runtime.h"
#include "platform/text/text.h"
#include "platform/fx/fxpointer.h"
#include "script/engine_state.h"
#include "script/line_filter.h"
#include "script/line_source.h"
#include "shell/folders.h"
#include "shell/layout.h"
#include "shell/linereader.h"
#include "shell/state.h"
#include "stage/modal_step.h"
#include "stage/screen_pictures.h"
#include "reference/reference_state.h"

#include <QPointer>
#include <algorithm>

namespace reference {

namespace {

// ShowDop puts the new form here, and FR_DopIfOpen reads it back; a null result means that no
// window is held.
plat::FormSlot<FR_DopForm> g_open;

using plat::FxProp;

// The board of the background picture: the link labels cover their dotted words with it.
constexpr int32_t kBoardColor = 0x324628;
constexpr int32_t kChalkColor = 0xF0F0F0;
constexpr int32_t kLinkColor = 0xEEEEEE; // turns 0xBBBBBB once visited
// A text shorter than this (markup and line ends counted) gets the large type.
constexpr int kShortText = 130;
// Edition 20 shows the print label only for a text longer than this.
constexpr int kPrintableText = 80;

// Both arrows start hidden: SetPod reveals BTop when the text is taller than its window, and
// scroll reveals Back once the text has moved.
plat::FxImage *arrow(QWidget *parent, const QString &name, double left, double top)
{
    auto *a = new plat::FxImage(parent);
    a->setName(name);
    a->Move(left, top, 240, 480);
    a->setVisible(false);
    a->setCursor(Qt::PointingHandCursor);
    return a;
}

double tppX() { return plat::Screen::TwipsPerPixelX(); }
double tppY() { return plat::Screen::TwipsPerPixelY(); }

} // namespace

// Builds the controls at their design positions in twips and wires the handlers. Nothing is scaled
// or laid out yet: Form_Load does the scaling, SetPod the text.
FR_DopForm::FR_DopForm() : plat::Form(plat::Form::Hosted)
{
    setName(QStringLiteral("FR_Dop"));
    setVisible(false);
    setKeyPreview(true);
    setBackColor(0);

    FXPhon = ReadingLabel(this, QStringLiteral("FXPhon"), 480, 990, 675, 765);
    FXPhon->setVisible(true);
    FXPhon->setProp(FxProp::Notify, true);
    // Puts Effect back to 0 after the opening, for which ShowDop sets it to 34.
    FXPhon->onNotify = [this] { FXPhon->setProp(FxProp::Effect, 0); };
    FXT = ReadingLabel(this, QStringLiteral("FXT"), 780, 1140, 7860, 5085);
    FXT->setFontName(QStringLiteral("Arial Cyr"));
    FXT->setProp(FxProp::TextColor, kChalkColor);
    for (int i = 0; i < kLinkLabels; ++i) {
        plat::FxLabel *pod = ReadingLabel(this, QStringLiteral("FXPod"), 1710, 120, 2055, 255);
        pod->setIndex(i);
        pod->setProp(FxProp::BackStyle, 1);
        pod->setProp(FxProp::BackColor, kBoardColor);
        pod->setProp(FxProp::TextColor, kLinkColor);
        pod->setProp(FxProp::LinkLook, true);
        pod->setProp(FxProp::MousePointer, plat::kFxLinkPointer);
        // The index is captured by value, so each label keeps its own number after the loop has
        // moved on.
        pod->onClick = [this, i] { FXPod_Click(i); };
        FXPod[static_cast<size_t>(i)] = pod;
    }
    Back = arrow(this, QStringLiteral("Back"), 8640, 510);
    BTop = arrow(this, QStringLiteral("BTop"), 8640, 5730);
    Back->onClick = [this] { Back_Click(); };
    BTop->onClick = [this] { BTop_Click(); };
    LPrint = ReadingLabel(this, QStringLiteral("LPrint"), 1836, 6252, 1080, 300);
    LPrint->setCaption(QStringLiteral("Печать"));
    LExit = ReadingLabel(this, QStringLiteral("LExit"), 6876, 6252, 960, 300);
    LExit->setCaption(QStringLiteral("Выход"));
    for (plat::FxLabel *l : {LPrint, LExit}) {
        l->setFontName(QStringLiteral("Arial Cyr"));
        l->setFontBold(true);
        l->setFontUnderline(true);
        l->setProp(FxProp::TextColor, kChalkColor);
        l->setCursor(Qt::PointingHandCursor);
    }
    LPrint->onClick = [this] { LPrint_Click(); };
    LExit->onClick = [this] { LExit_Click(); };

    onKeyDown = [this](int &keyCode, int) { Form_KeyDown(keyCode); };
    onLoad = [this] { Form_Load(); };
}

void FR_DopForm::Form_Load()
{
    const shell::ShellState &s = shell::state();
    Back->setProp(plat::FxImageProp::FileName, shell::FindFile(QStringLiteral("\\ZAST\\ARROWDN.PNG")));
    BTop->setProp(plat::FxImageProp::FileName, shell::FindFile(QStringLiteral("\\ZAST\\ARROWUP.PNG")));
    // Scaling must come before the width is worked out, which reads FXT's Left as scaled. With a
    // frame at 0 that is 9600 wide and the text at 780, the width is 9600 - 1755 = 7845, which
    // leaves 975 on the right, 1.25 times 780.
    shell::ScaleForm(*this);
    FXT->setFontName(s.FontArial);
    // The right margin of the text is 1.25 times its left margin inside the frame.
    if (const plat::ControlBase *frame = shell::PictureFrame())
        FXT->setWidth(frame->Width() - 2.25 * (FXT->Left() - frame->Left()));
    const double labelSize = 13.5 * s.ScaleFactor * tppY() / plat::kTwipsPerPixel;
    LPrint->setFontSize(labelSize);
    LExit->setFontSize(labelSize);
    if (s.ScaleFactor != 1) {
        Back->setProp(plat::FxImageProp::CaptureMode, 5);
        BTop->setProp(plat::FxImageProp::CaptureMode, 5);
    }
}

// Needs Text filled and the form loaded, since it reads the scaled positions of FXT and LExit. It
// replaces layout, LinkCount and LinePitch together, and scroll relies on the three matching.
void FR_DopForm::SetPod()
{
    const shell::ShellState &s = shell::state();
    const double points = Text.size() < kShortText ? 18 : 12;
    // The font size has to be set before the pitch is taken and the text measured; otherwise line
    // breaks, link positions and scroll steps would belong to another type size.
    FXT->setFontSize(points * s.ScaleFactor * tppX() / plat::kTwipsPerPixel);
    LinePitch = LinePitchOf(FXT->font());

    LinkedLayoutParams params;
    params.width = FXT->Width();
    params.linePitch = LinePitch;
    params.linkLabels = kLinkLabels;
    params.lineEnd = s.LineEndCR;
    params.userLevel = s.CurrentLevel;
    params.showAllLinks = showAllLinks();
    layout = LayOutLinkedText(Text, params, MeasureIn(FXT->font()));
    LinkCount = layout.linkCount;
    FXT->setCaption(layout.caption);
    // Gives nullptr for an index outside the label array, so the layout helpers can ask for a
    // label without reading past its end.
    const auto link = [this](int i) { return i >= 0 && i < kLinkLabels ? FXPod[static_cast<size_t>(i)] : nullptr; };
    PlaceLinkLabels(layout, *FXT, link, kLinkLabels, LinePitch - s.ScaleFactor * tppX());

    // A whole number of lines above the exit label.
    const double bound = LExit->Top() - LExit->Height() / 3;
    // Lines are rounded to the nearest whole number, then multiplied by the rounded pitch. With
    // 5012 twips free and a pitch of 300, 16.7 becomes 17 lines, or 5100 twips, so the text may
    // pass the bound by up to about half a line. The clamp keeps the product within 16 bits before
    // the cast.
    const auto h = static_cast<int16_t>(std::clamp<int64_t>(plat::roundHalfEven((bound - FXT->Top()) / LinePitch)
                                                                * static_cast<int64_t>(plat::roundHalfEven(LinePitch)),
                                                            -32768, 32767));
    // When no line fits, the height set earlier stays.
    if (h > 0)
        FXT->setHeight(h);
    BTop->setVisible(h < layout.height);
    RepositionLinks(*FXT, link, LinkCount, 0);
}

// Moves the text one line per pass and stops early at either end. With a pitch of 20 pixels and 60
// pixels of text below the view, a forward click goes 0, -20, -40, -60; the fourth pass changes
// nothing and ends the loop, though eight lines were asked for.
void FR_DopForm::scroll(plat::FxImage &arrowClicked, int lines)
{
    // One scroll at a time: a click that comes during one is dropped.
    if (!arrowClicked.isEnabled())
        return;
    // DoEvents in the loop can deliver another click on this arrow; its disabled state is what the
    // check above tests.
    arrowClicked.setEnabled(false);
    // The form can be destroyed while DoEvents runs, so members may be touched after it only once
    // this pointer has been checked.
    const QPointer<FR_DopForm> alive(this);
    FXPhon->setProp(FxProp::DrawSwitch, false);
    const auto link = [this](int i) { return i >= 0 && i < kLinkLabels ? FXPod[static_cast<size_t>(i)] : nullptr; };
    // Back stops at the start, forward once the end of the text is in view (the 16-bit
    // offset is bounded by ScrollLinkedText). The text moves a line a step, the links with it.
    const double pitch = LinePitch / tppY();
    // The lowest offset brings the end of the text to the bottom edge. For a text shorter than its
    // window the difference is positive, and min turns it into 0, so nothing scrolls.
    const double lowest = std::min(0.0, (FXT->Height() - layout.height) / tppY());
    for (int i = 0; i < std::abs(lines); ++i) {
        const int offset = FXT->propInt(FxProp::TextOffsetY);
        ScrollLinkedText(*FXT, link, LinkCount,
                         lines < 0 ? std::min(0.0, offset + pitch) : std::max(lowest, offset - pitch));
        if (FXT->propInt(FxProp::TextOffsetY) == offset)
            break;
        plat::DoEvents();
        if (!alive)
            return;
    }
    FXPhon->setProp(FxProp::DrawSwitch, true);
    // Back shows only while there is text above the view; at offset 0 it disappears again.
    Back->setVisible(FXT->propInt(FxProp::TextOffsetY) < 0);
    arrowClicked.setEnabled(true);
}

void FR_DopForm::Back_Click() { scroll(*Back, -kScrollLines); }

void FR_DopForm::BTop_Click() { scroll(*BTop, kScrollLines); }

void FR_DopForm::LExit_Click() { LExit->setTag(QStringLiteral("1")); }

// Prints the layout SetPod made last, not the raw Text, so SetPod must have run.
void FR_DopForm::LPrint_Click()
{
    // The header names the paragraph by its leading number: "12-13.1" is §12.
    const int paragraph = static_cast<int>(plat::leadingNumber(lecture::choiceState().CurrentParagraph));
    PrintWindowText(layout, u'§' + QString::number(paragraph));
}

void FR_DopForm::FXPod_Click(int index)
{
    if (index >= 0 && index < kLinkLabels)
        ActivateLink(*this, *FXPod[static_cast<size_t>(index)], lecture::kWindowLinkRun);
}

// The path is built from DopFile, which ShowDop stores before it creates the form.
void FR_DopForm::Form_KeyDown(int &keyCode)
{
    ReadingWindowKeyDown(*this, *LExit, keyCode,
                         {[this] { Back_Click(); }, [this] { BTop_Click(); }, nullptr,
                          shell::state().WorkFolder + referenceState().DopFile});
}

FR_DopForm *FR_DopIfOpen() { return g_open.peek(); }

void ShowDop()
{
    if (script::engine().SuppressInteractive != 0)
        return;
    const QString target = script::engine().MenuButtonTag[5];
    if (target.isEmpty())
        return;
    plat::Screen::setMousePointer(plat::vbHourglass);
    plat::DoEvents();
    const shell::ShellState &s = shell::state();
    QString file = target;
    // The tooltip is cut first, because the final ";" stands in front of it: "a.txt;~~Hint"
    // becomes "a.txt;" and then "a.txt". One semicolon at most is removed.
    if (const qsizetype tip = file.indexOf(QLatin1String("~~")); tip >= 0)
        file.truncate(tip);
    if (file.endsWith(u';'))
        file.chop(1);
    referenceState().DopFile = file;
    const int16_t handle = shell::OpenTextFile(shell::FindFile(file), plat::OpenShareDenyNone);
    if (handle < 0) {
        // A missing text is named rather than passed over in silence.
        plat::Screen::setMousePointer(plat::vbDefault);
        plat::MsgBox(QStringLiteral("Не найден дополнительный текст ") + plat::shownPath(file), plat::vbExclamation);
        return;
    }
    script::RewindReader(handle);
    auto *form = new FR_DopForm;
    g_open.hold(form);
    form->Load();
    // Leaves FXT empty during reading and the opening effect; SetPod sets the real caption.
    form->FXT->setCaption(QString());
    while (!script::ReaderAtEnd(handle)) {
        QString line;
        script::ReadFilteredLine(handle, line);
        // Every line gets the same line end that SetPod passes to the layout as lineEnd, blank
        // lines and the last one included.
        form->Text += line + s.LineEndCR;
    }
    plat::closeFile(handle);

    stage::LoadZastPicture(QStringLiteral("boar0000.pic"));
    plat::FxPic &holder = *stage::FR_Pic().FXPic1;
    form->ZOrder(0);
    form->setVisible(true);
    // Effect and Step are set before the picture is assigned, so that they are in place when it
    // changes.
    form->FXPhon->setProp(FxProp::Effect, 34); // horizontal blinds
    form->FXPhon->setProp(FxProp::Step, 10 * s.ScaleFactor);
    form->FXT->setProp(FxProp::TextOffsetY, 0);
    form->FXPhon->setProp(FxProp::Picture, holder.Picture());
    form->Refresh();
    form->FXPhon->setProp(FxProp::CaptureState, 2);
    // The holder belongs to the stage, not to this window, and may be emptied only after its
    // picture has been handed to FXPhon.
    holder.setFileName(QString());
    // SetPod takes the text's lower bound from LExit's Top, so it runs before the older editions
    // move that label below.
    form->SetPod();
    form->LExit->setVisible(true);
    if (s.EditionNumber >= 20) {
        // Counts the caption as laid out, not the raw Text: 80 characters leave the label hidden,
        // 81 show it.
        form->LPrint->setVisible(form->FXT->Caption().size() > kPrintableText);
    } else {
        // The background's own signs carry the words: the labels are click zones on them.
        const plat::ControlBase *frame = shell::PictureFrame();
        const double left0 = frame ? frame->Left() : 0;
        const double top0 = frame ? frame->Top() : 0;
        // Offsets are picture pixels turned into scaled twips from the frame's corner: at 15 twips
        // a pixel and scale 2, 439 becomes 13170. Without a frame they count from 0.
        form->LPrint->setTop(top0 + 439 * tppY() * s.ScaleFactor);
        form->LPrint->setLeft(left0 + 460 * tppX() * s.ScaleFactor);
        form->LExit->setTop(form->LPrint->Top());
        form->LExit->setLeft(left0 + 555 * tppX() * s.ScaleFactor);
        form->LPrint->setCaption(QString());
        form->LExit->setCaption(QString());
        form->LPrint->setVisible(true);
    }
    plat::Screen::setMousePointer(plat::vbDefault);
    form->SetFocus();
    FR_DopForm *window = g_open.peek();
    stage::RunFormModal(window);
}

} // namespace reference
