#include "reference/fr_pers.h"

#include "platform/files/profile.h"
#include "reference/writable_state.h"

#include "stage/fr_pic.h"
#include "reference/linked_text.h"
#include "reference/reading_window.h"
#include "reference/person_index.h"
#include "services/reference_services.h"
#include "reference/section_windows.h"
#include "reference/window_keys.h"

#include "services/journal_services.h"
#include "lecture/link_run.h"
#include "platform/forms/screen.h"
#include "platform/forms/vb.h"
#include "platform/runtime/messages.h"
#include "platform/state/program_state.h"
#include "platform/runtime/runtime.h"
#include "platform/fx/fxpointer.h"
#include "script/engine_state.h"
#include "shell/delay.h"
#include "shell/folders.h"
#include "shell/fr_r1.h"
#include "shell/layout.h"
#include "shell/state.h"
#include "lecture/fr_photo.h"
#include "stage/picture_helpers.h"
#include "stage/screen_pictures.h"
#include "services/stage_services.h"
#include "reference/reference_state.h"

#include <QPointer>
#include <QSignalBlocker>
#include <algorithm>
#include <cmath>

namespace reference {

namespace {
void ShowPerson(FR_PersForm &window);

using plat::FxProp;

// The page of "foto.pic" behind the biography: a link label covers its dotted word with it.
constexpr int32_t kPaperColor = 0xE2F4FA;
constexpr int32_t kTextColor = 0x202020;
constexpr int32_t kLinkColor = 0x8B3A1A;
constexpr int32_t kEditionLabelColor = 0x00384F; // RGB(79, 56, 0) below edition 20
// A person's links leave an earlier suppression of reference windows in force.
constexpr lecture::LinkRunOptions kPersonLinkRun{false, false, false, false, false};
// An entry longer than this starts at the top of the text box, with the forward arrow.
constexpr int kShortEntry = 500;
// A title longer than this moves up to make room for its second line.
constexpr int kShortTitle = 40;
constexpr int kScrollSteps = 8; // steps a click, two lines each
constexpr int kHomeClicks = 25;

plat::FxLabel *label(QWidget *parent, const QString &name, double l, double t, double w, double h)
{
    plat::FxLabel *c = ReadingLabel(parent, name, l, t, w, h);
    c->setProp(FxProp::TextColor, kTextColor);
    return c;
}

plat::FxImage *image(QWidget *parent, const QString &name, double l, double t, double w, double h)
{
    auto *c = new plat::FxImage(parent);
    c->setName(name);
    c->Move(l, t, w, h);
    c->setSizeMode(2);
    c->setVisible(false);
    return c;
}

double tppX() { return plat::Screen::TwipsPerPixelX(); }
double tppY() { return plat::Screen::TwipsPerPixelY(); }

int textOffset(const plat::FxLabel &l) { return l.propInt(FxProp::TextOffsetY); }

// The numeric value of one character, as Val reads it: a digit's value, else 0.
int digitValue(QChar c) { return c.isDigit() ? c.digitValue() : 0; }

} // namespace

PersonState &personState() { return plat::program().part<PersonState>(); }

QString DefaultPerson(int16_t edition)
{
    // Course content: each edition's course names its own in "\ini\Course.ini"
    // ([Course] DefaultPerson=...); a course without one opens on the first person.
    if (edition < 18 || edition > 20)
        return QString();
    const QString file = shell::FindFile(QStringLiteral("\\ini\\Course.ini"));
    if (file.isEmpty())
        return QString();
    return plat::readProfileString(file, QStringLiteral("Course"), QStringLiteral("DefaultPerson"), QString());
}

FR_PersForm::FR_PersForm() : plat::Form(plat::Form::Hosted)
{
    setName(QStringLiteral("FR_Pers"));
    setVisible(false);
    setKeyPreview(true);
    setBackColor(0);

    makePage();
    makeNavigation();
    makePortraits();

    onKeyDown = [this](int &keyCode, int) { Form_KeyDown(keyCode); };
    onLoad = [this] { Form_Load(); };
}

// The background, the text page with its title and the link labels laid over it.
void FR_PersForm::makePage()
{
    FXPhon = label(this, QStringLiteral("FXPhon"), 240, 480, 612, 792);
    FXPhon->setVisible(true);
    FXPhon->setProp(FxProp::Notify, true);
    FXPhon->onNotify = [this] { FXPhon->setProp(FxProp::Effect, 0); };
    FXPhon->onMouseMove = [this](int, int, double, double) { FXPhon_MouseMove(); };

    FXT = label(this, QStringLiteral("FXT"), 4752, 792, 4788, 5868);
    // The laid-out caption carries every line break, so the label wraps nothing itself
    // (and a long biography is drawn a screenful at a time).
    FXT->setWordWrap(false);
    FXTitle = label(this, QStringLiteral("FXTitle"), 4776, 240, 4440, 804);
    for (plat::FxLabel *l : {FXT, FXTitle}) {
        l->setFontName(QStringLiteral("Arial"));
        l->setFontBold(true);
    }

    auto *pod = label(this, QStringLiteral("FXPod"), 4752, 792, 2052, 252);
    pod->setFontName(QStringLiteral("Arial"));
    pod->setFontBold(true);
    pod->setProp(FxProp::BackStyle, 1);
    pod->setProp(FxProp::BackColor, kPaperColor);
    pod->setProp(FxProp::TextColor, kLinkColor);
    pod->setProp(FxProp::LinkLook, true);
    pod->setProp(FxProp::MousePointer, plat::kFxLinkPointer);
    pod->setCursor(Qt::PointingHandCursor);
    // A link's caption is one line; the label's own wrap would break a bold caption that
    // the layout's finer measure just fits.
    pod->setWordWrap(false);
    FXPod.add(0, pod);
    FXPod.onClick = [this](int i) { FXPod_Click(i); };
}

// The person's name with its list of persons, the arrows, "Печать" and "Выход".
void FR_PersForm::makeNavigation()
{
    Pers = label(this, QStringLiteral("Pers"), 510, 6210, 3465, 460);
    Pers->setFontName(QStringLiteral("Arial"));
    Pers->setFontBold(true);
    Pers->setFontUnderline(true);
    Pers->setCursor(Qt::PointingHandCursor);
    Pers->onClick = [this] { Pers_Click(); };
    Butt = image(this, QStringLiteral("Butt"), 3960, 6240, 192, 192);
    Butt->setCursor(Qt::PointingHandCursor);
    Butt->onClick = [this] { Butt_Click(); };

    ComboPers = new plat::ComboBox(this, 2);
    ComboPers->setName(QStringLiteral("ComboPers"));
    ComboPers->Move(2124, 6276, 1752, 240);
    ComboPers->setFontName(QStringLiteral("Arial"));
    ComboPers->setSorted(true);
    ComboPers->setVisible(false);
    ComboPers->onClick = [this] { ComboPers_Click(); };

    Back = image(this, QStringLiteral("Back"), 9228, 276, 180, 420);
    BTop = image(this, QStringLiteral("BTop"), 9252, 6480, 180, 480);
    for (plat::FxImage *arrow : {Back, BTop})
        arrow->setCursor(Qt::PointingHandCursor);
    Back->onClick = [this] { Back_Click(); };
    BTop->onClick = [this] { BTop_Click(); };

    LPrint = label(this, QStringLiteral("LPrint"), 5760, 6570, 1305, 420);
    LPrint->setCaption(QStringLiteral("Печать"));
    LPrint->onClick = [this] { LPrint_Click(); };
    LExit = label(this, QStringLiteral("LExit"), 7590, 6570, 1305, 420);
    LExit->setCaption(QStringLiteral("Выход"));
    LExit->onClick = [this] { LExit_Click(); };
    for (plat::FxLabel *l : {LPrint, LExit}) {
        l->setFontName(QStringLiteral("Courier New"));
        l->setFontBold(true);
        l->setFontUnderline(true);
        l->setCursor(Qt::PointingHandCursor);
    }
}

// The portrait, the portrait buttons PicN above it, the answer marks and the help sign.
void FR_PersForm::makePortraits()
{
    Portret = new plat::FxPic(this);
    Portret->setName(QStringLiteral("Portret"));
    Portret->Move(792, 1800, 852, 1452);
    Portret->setSizeMode(2);
    Portret->setVisible(false);
    Portret->setCursor(Qt::PointingHandCursor);
    Portret->onMouseDown = [this](int, int, double, double) { Portret_MouseDown(); };
    Portret->onMouseMove = [this](int, int, double, double) { Portret_MouseMove(); };
    for (int i = 1; i <= kPortraits; ++i) {
        plat::FxImage *b = image(this, QStringLiteral("PicN"), 960 + 300 * (i - 1), 1200, 192, 192);
        b->setIndex(i);
        b->setCursor(Qt::PointingHandCursor);
        b->onClick = [this, i] { PicN_Click(i); };
        PicN[static_cast<size_t>(i)] = b;
    }
    PicYes = image(this, QStringLiteral("PicYes"), 1200, 5880, 192, 192);
    PicNo = image(this, QStringLiteral("PicNo"), 660, 6000, 192, 192);
    Help = label(this, QStringLiteral("Help"), 1995, 540, 135, 195);
    Help->setFontName(QStringLiteral("Arial"));
}

void FR_PersForm::Form_Load()
{
    const shell::ShellState &s = shell::state();
    const double sc = s.ScaleFactor;
    Back->setProp(plat::FxImageProp::FileName, shell::FindFile(QStringLiteral("\\ZAST\\ARROWDN.PNG")));
    BTop->setProp(plat::FxImageProp::FileName, shell::FindFile(QStringLiteral("\\ZAST\\ARROWUP.PNG")));
    PicNo->setProp(plat::FxImageProp::FileName, shell::FindFile(QStringLiteral("\\ZAST\\PORTRNO.BMP")));
    PicYes->setProp(plat::FxImageProp::FileName, shell::FindFile(QStringLiteral("\\ZAST\\PORTRYES.BMP")));
    const bool buttons = s.EditionNumber < 20;
    if (buttons) {
        Butt->setProp(plat::FxImageProp::FileName, shell::FindFile(QStringLiteral("\\ZAST\\ARROW.BMP")));
        LPrint->setLeft(LPrint->Left() - 23 * tppX());
    }
    shell::ScaleForm(*this);
    PersBackStack.clear();
    for (int i = 1; i < kLinkLabels; ++i)
        FXPod.Load(i);

    Help->setFontSize(tppY() * 8.25 * sc / plat::kTwipsPerPixel);
    Pers->setFontSize(tppY() * 9 * sc / plat::kTwipsPerPixel);
    ComboPers->setFontSize(Pers->FontSize());
    FXT->setFontSize(tppY() * 9.75 * sc / plat::kTwipsPerPixel);
    FXTitle->setFontSize(FXT->FontSize());
    LPrint->setFontSize(tppY() * 18 * sc / plat::kTwipsPerPixel);
    LExit->setFontSize(LPrint->FontSize());

    if (buttons) {
        const plat::ControlBase *frame = shell::PictureFrame();
        const double left0 = frame ? frame->Left() : 0;
        const double top0 = frame ? frame->Top() : 0;
        for (int i = 1; i <= kPortraits; ++i)
            PicN[static_cast<size_t>(i)]->Move(left0 + (19 * i + 56) * sc * tppX(), top0 + 326 * sc * tppY());
        Pers->setProp(FxProp::TextColor, kEditionLabelColor);
        Help->setProp(FxProp::TextColor, kEditionLabelColor);
        Help->setProp(FxProp::BackStyle, 1);
        // The backgrounds of these editions carry the words: the labels are click zones.
        LExit->setCaption(QString());
        LPrint->setCaption(QString());
    }
    if (sc != 1) {
        Back->setProp(plat::FxImageProp::CaptureMode, 5);
        BTop->setProp(plat::FxImageProp::CaptureMode, 5);
    }

    // Whole lines, and none of them under the print and exit labels.
    PersLinePitch = LinePitchOf(FXT->font());
    const double room = std::min(FXT->Height(), LExit->Top() - LExit->Height() / 3 - FXT->Top());
    if (PersLinePitch > 0 && room >= PersLinePitch)
        FXT->setHeight(PersLinePitch * std::floor(room / PersLinePitch));
}

void FR_PersForm::Pers_Click()
{
    ComboPers->ZOrder(0);
    ComboPers->setVisible(true);
    ComboPers->SetFocus();
}

void FR_PersForm::Butt_Click() { Pers_Click(); }

void FR_PersForm::ComboPers_Click() { ShowPerson(*this); }

void FR_PersForm::ShowPersonText()
{
    const shell::ShellState &s = shell::state();
    for (int i = 0; i < kLinkLabels; ++i)
        FXPod(i)->setVisible(false);
    PersLinePitch = LinePitchOf(FXT->font());
    LinkedLayoutParams p;
    // The label's own width in pixels may be narrower than its twips say.
    p.width = std::min(FXT->Width(), FXT->width() * tppX());
    p.linePitch = PersLinePitch;
    p.edgeTolerance = tppX() / 2; // a word overflowing by half a pixel or less stays
    p.linkLabels = kLinkLabels;
    p.lineEnd = s.LineEndCR;
    p.userLevel = s.CurrentLevel;
    p.showAllLinks = showAllLinks();
    // The biography's last paragraph has no line end of its own.
    layout = LayOutLinkedText(Biography + s.LineEndCR, p, MeasureIn(FXT->font()));
    PersLinkCount = layout.linkCount;
    const LinkLabelAt at = [this](int i) { return link(i); };
    PlaceLinkLabels(layout, *FXT, at, kLinkLabels, PersLinePitch - s.ScaleFactor * tppX());
    FXT->setCaption(QString());
    FXT->setCaption(layout.caption);
    // Also when the text fills the box exactly.
    BTop->setVisible(FXT->Height() <= layout.height);
    RepositionLinks(*FXT, at, PersLinkCount, textOffset(*FXT));
    plat::DoEvents();
}

void FR_PersForm::moveText(plat::FxImage &arrow, bool forward, int clicks)
{
    // One scroll at a time: a second click on the same arrow during its steps is dropped.
    if (!arrow.isEnabled())
        return;
    arrow.setEnabled(false);
    const QPointer<FR_PersForm> alive(this);
    const int old = textOffset(*FXT);
    for (int i = 0; i < PersLinkCount; ++i)
        FXPod(i)->setVisible(false);
    const double twoLines = 2 * PersLinePitch / tppY();
    // Forward stops where the end of the text has come into view.
    const double lowest = std::min<double>(old, std::floor((FXT->Height() - layout.height) / tppY()));
    for (int c = 0; c < clicks * kScrollSteps; ++c) {
        const int offset = textOffset(*FXT);
        const int next = forward
                             ? static_cast<int>(std::max(lowest, std::round(offset - twoLines)))
                             : (offset < 0 ? static_cast<int>(std::min(0.0, std::round(offset + twoLines))) : offset);
        if (next == offset)
            break; // no step, no wait
        FXT->setProp(FxProp::TextOffsetY, next);
        shell::Delay(0.03f);
        if (!alive)
            return;
    }
    RepositionLinks(
        *FXT, [this](int i) { return link(i); }, PersLinkCount, old);
    Back->setVisible(textOffset(*FXT) < 0);
    plat::DoEvents();
    if (alive)
        arrow.setEnabled(true);
}

void FR_PersForm::Back_Click() { moveText(*Back, false, 1); }

void FR_PersForm::BTop_Click() { moveText(*BTop, true, 1); }

void FR_PersForm::FXPod_Click(int index)
{
    plat::FxLabel *l = FXPod(index);
    if (!l || l->Tag().isEmpty())
        return;
    const QString tag = l->Tag();
    if (!tag.startsWith(QLatin1String("Pers"))) {
        l->setProp(FxProp::MousePointer, plat::vbHourglass);
        const QPointer<FR_PersForm> alive(this);
        lecture::RunLink(tag, kPersonLinkRun);
        if (!alive)
            return;
        l->setProp(FxProp::MousePointer, plat::kFxLinkPointer);
        ComeToFront(*this);
        return;
    }
    // "Pers <name> : Pers" shows the person here; the person left goes on the back stack.
    const qsizetype p = tag.indexOf(QLatin1String(" :"));
    if (p < 0)
        return;
    if (tag.contains(QLatin1String("Select")))
        stage::setLaunchedFromWindow(true);
    plat::Screen::setMousePointer(plat::vbHourglass);
    l->setProp(FxProp::MousePointer, plat::vbHourglass);
    plat::DoEvents();
    const QString name = tag.mid(5, p - 5);
    const plat::ListBox &list = *shell::FR_R1().ListPers();
    int found = 0; // a name not in the list shows the first person
    for (int i = 0; i < list.ListCount(); ++i)
        if (list.List(i) == name)
            found = i;
    // A full stack refuses the link with a beep: Esc must still walk back to the first person.
    if (static_cast<int>(PersBackStack.size()) >= kBackStackSize) {
        plat::Beep();
    } else {
        PersBackStack.emplace_back(ComboPers->ListIndex(), textOffset(*FXT));
        ComboPers->setListIndex(found);
    }
    stage::setLaunchedFromWindow(false);
    plat::Screen::setMousePointer(plat::vbDefault);
    l->setProp(FxProp::MousePointer, plat::kFxLinkPointer);
    ComeToFront(*this);
}

void FR_PersForm::LExit_Click()
{
    if (PersBackStack.empty()) {
        LExit->setTag(QStringLiteral("1"));
        return;
    }
    const auto [index, offset] = PersBackStack.back();
    PersBackStack.pop_back();
    ComboPers->setListIndex(index);
    FXT->setProp(FxProp::TextOffsetY, offset);
    Back->setVisible(offset < 0);
    ShowPersonText();
}

void FR_PersForm::LPrint_Click()
{
    plat::Screen::setMousePointer(plat::vbHourglass);
    PrintWindowText(layout, QStringLiteral("Персоналии"), FXTitle->Caption());
    plat::Screen::setMousePointer(plat::vbDefault);
}

void FR_PersForm::Form_KeyDown(int &keyCode)
{
    if (HandleReferenceWindowKey(
            keyCode, *this, *LExit, [this] { LExit_Click(); }, QStringLiteral("\\ini\\person.txt")))
        return;
    switch (keyCode) {
    case plat::vbKeyPageUp:
        Back_Click();
        break;
    case plat::vbKeyPageDown:
    case plat::vbKeyEnd:
        BTop_Click();
        break;
    case plat::vbKeyHome:
        moveText(*Back, false, kHomeClicks);
        break;
    default:
        break;
    }
}

void FR_PersForm::PicN_Click(int index)
{
    if (index < 1 || index > kPortraits)
        return;
    plat::Screen::setMousePointer(plat::vbHourglass);
    for (int i = 1; i <= kPortraits; ++i) {
        plat::FxImage &b = *PicN[static_cast<size_t>(i)];
        if (i == index) {
            b.setProp(plat::FxImageProp::Picture, PicYes->Picture());
            b.setTag(QStringLiteral("1"));
        } else if (b.Tag() == QLatin1String("1")) {
            b.setProp(plat::FxImageProp::Picture, PicNo->Picture());
            b.setTag(QStringLiteral("0"));
        }
    }
    const PersonState &ps = personState();
    Portret->setVisible(false);
    int caption = index;
    Portret->setFileName(
        stage::ResolveMediaPath(ps.PortraitPath.chopped(1) + QString::number(index) + QStringLiteral(".pic"), false));
    if (Portret->FileName().isEmpty()) {
        // A missing alternate falls back to the main portrait and its caption.
        Portret->setFileName(stage::ResolveMediaPath(ps.PortraitPath + QStringLiteral(".pic"), false));
        caption = 1;
    }
    stage::FitPortrait(*Portret);
    Portret->setVisible(true);
    Portret->setTag(PortraitCaption(ps.PortraitCaptions, caption));
    plat::Screen::setMousePointer(plat::vbDefault);
}

void FR_PersForm::Portret_MouseDown()
{
    const QString file = Portret->FileName();
    if (file.size() < 5)
        return;
    const PersonState &ps = personState();
    const int d = digitValue(file.at(file.size() - 5)); // the digit before ".pic"
    const bool alternate = !ps.PortraitPath.isEmpty() && digitValue(ps.PortraitPath.back()) > 0 && d > 1;
    const QString enlarged = alternate ? ps.PortraitPath.chopped(1) + QString::number(d) + QStringLiteral(".pic")
                                       : ps.PortraitPath + QStringLiteral(".pic");
    plat::Screen::setMousePointer(plat::vbHourglass);
    stage::ShowPictureEnlarged(enlarged);
    stage::FR_PicForm &viewer = stage::FR_Pic();
    viewer.Show();
    plat::Screen::setMousePointer(plat::vbDefault);
    const QPointer<FR_PersForm> alive(this);
    Hide();
    // The viewer hides itself when it is closed.
    const QPointer<stage::FR_PicForm> open(&viewer);
    while (open && open->Visible() && alive) {
        plat::DoEvents();
        plat::Sleep(5);
    }
    if (!alive)
        return;
    ZOrder(0);
    Show();
    lecture::FR_Photo().setVisible(false);
}

void FR_PersForm::Portret_MouseMove()
{
    const QString tip = Portret->Tag();
    if (tip == Help->Caption())
        return;
    Help->setVisible(false);
    Help->setCaption(tip);
    const QSizeF size = shell::OneLineLabelSize(*Help, tip);
    Help->setWidth(size.width());
    Help->setHeight(std::max(Help->Height(), size.height()));
    plat::DoEvents();
    const shell::ShellState &s = shell::state();
    const plat::ControlBase *frame = shell::PictureFrame();
    const double top0 = frame ? frame->Top() : 0;
    Help->setTop(top0 + (s.EditionNumber == 20 ? 370 : 355) * s.ScaleFactor * tppX());
    // Never left of the window's edge.
    Help->setLeft(std::max(0.0, Portret->Left() + (Portret->Width() - Help->Width()) / 2));
    Help->ZOrder(0);
    Help->setVisible(!tip.isEmpty());
}

void FR_PersForm::FXPhon_MouseMove()
{
    if (Help->Caption().isEmpty())
        return;
    Help->setVisible(false);
    Help->setCaption(QString());
}

FR_PersForm *PersWindow(int depth) { return SectionWindowAt<FR_PersForm>(sectionWindows().Pers, depth); }

void FillPersonList()
{
    plat::ListBox &list = *shell::FR_R1().ListPers();
    if (list.ListCount() != 0)
        return;
    // The list keeps the index's order (PersonNameLess), which the window's list copies.
    for (const PersonListItem &item : LoadPersonList()) {
        list.AddItem(item.name, list.ListCount());
        list.setItemData(list.NewIndex(), item.offset);
    }
}

void LoadPersonIndex(FR_PersForm &window)
{
    FillPersonList();
    const plat::ListBox &list = *shell::FR_R1().ListPers();
    QString wanted = script::engine().MenuButtonTag[4];
    if (const qsizetype tip = wanted.indexOf(QLatin1String("~~")); tip >= 0)
        wanted.truncate(tip);
    if (wanted.isEmpty())
        wanted = DefaultPerson(shell::state().EditionNumber);
    plat::ComboBox &combo = *window.ComboPers;
    int selected = 0;
    {
        const QSignalBlocker quiet(&combo);
        combo.Clear();
        for (int i = 0; i < list.ListCount(); ++i) {
            combo.AddItem(list.List(i), i);
            if (list.List(i) == wanted)
                selected = i;
        }
    }
    if (combo.ListCount() > 0)
        combo.setListIndex(selected);
}

namespace {

// The entry of the person chosen in the window's list, read and split; false when there is
// none to show (the person shown already, no such entry, an entry without a title).
bool readChosenPerson(FR_PersForm &w, PersonEntryRead &read, PersonEntryParts &parts)
{
    const QString name = w.ComboPers->Text();
    const int index = w.ComboPers->ListIndex();
    const plat::ListBox &list = *shell::FR_R1().ListPers();
    if (name == w.Pers->Caption() || index < 0 || index >= list.ListCount())
        return false;
    w.Pers->setCaption(name);
    read = ReadPersonEntry(name, list.ItemData(index));
    if (read.result == PersonEntryRead::NotFound)
        plat::MsgBox(QStringLiteral("Не найден ") + name, plat::vbOKOnly);
    if (read.result != PersonEntryRead::Found)
        return false;
    journal::services().WriteProtocol(QStringLiteral("Просмотр персоналии ") + name);

    parts = SplitPersonEntry(read.entry, read.lifeDates);
    if (!parts.titled)
        return false;
    if (parts.captionUnclosed) {
        plat::Beep();
        plat::MsgBox(QStringLiteral("Error: ") + read.entry, plat::vbOKOnly);
    }
    return true;
}

// The portrait of the entry's code, when it has one, with its captions.
void showPortrait(FR_PersForm &w, const PersonEntryParts &parts)
{
    PersonState &ps = personState();
    ps.PortraitCaptions = parts.captions;
    w.Portret->setTag(PortraitCaption(parts.captions, 1));
    w.Portret->setVisible(false);
    if (!parts.code.isEmpty()) {
        ps.PortraitPath = QStringLiteral("\\Pers\\") + parts.code;
        w.Portret->setFileName(stage::ResolveMediaPath(ps.PortraitPath + QStringLiteral(".pic"), false));
        if (!w.Portret->FileName().isEmpty())
            stage::FitPortrait(*w.Portret);
    } else {
        w.Portret->setFileName(QString());
    }
}

// The last of the alternate portraits: the series of files with 2, 3... in place of the
// code's last character, up to the first missing one (0 for none).
int lastAlternatePortrait(const QString &code)
{
    const PersonState &ps = personState();
    int last = 0;
    for (int n = 2; n <= FR_PersForm::kPortraits && !code.isEmpty(); ++n) {
        if (stage::ResolveMediaPath(ps.PortraitPath.chopped(1) + QString::number(n) + QStringLiteral(".pic"), false)
                .isEmpty())
            break;
        last = n;
    }
    return last;
}

// A button a portrait up to the last alternate one, the first marked as shown; none
// without alternates.
void showPortraitButtons(FR_PersForm &w, int last)
{
    for (int j = 1; j <= FR_PersForm::kPortraits; ++j) {
        plat::FxImage &b = *w.PicN[static_cast<size_t>(j)];
        if (last < 2) {
            b.setVisible(false);
            b.setTag(QString());
        } else if (j == 1) {
            b.setProp(plat::FxImageProp::Picture, w.PicYes->Picture());
            b.setTag(QStringLiteral("1"));
            b.ZOrder(0);
            b.setVisible(true);
        } else {
            if (b.Tag().isEmpty() || b.Tag() == QLatin1String("1")) {
                b.setProp(plat::FxImageProp::Picture, w.PicNo->Picture());
                b.setTag(QStringLiteral("0"));
            }
            if (j <= last && !b.Visible())
                b.ZOrder(0);
            b.setVisible(j <= last);
        }
    }
}

// Shows the person chosen in the window's list: title, biography, portrait and, below
// edition 20, the portrait buttons. Nothing while FXT is hidden (the opener is still
// preparing the window) or when the person is shown already.
void ShowPerson(FR_PersForm &w)
{
    if (!w.FXT->Visible())
        return;
    plat::Screen::setMousePointer(plat::vbHourglass);
    w.ComboPers->setVisible(false);
    PersonEntryRead read;
    PersonEntryParts parts;
    if (!readChosenPerson(w, read, parts)) {
        plat::Screen::setMousePointer(plat::vbDefault);
        return;
    }
    w.Pers->ZOrder(0);
    const shell::ShellState &s = shell::state();
    const bool longEntry = read.entry.size() > kShortEntry;
    w.FXT->setProp(FxProp::TextOffsetY, longEntry ? 0 : static_cast<int>(25 * s.ScaleFactor));
    w.FXTitle->setProp(FxProp::TextOffsetY, longEntry ? 0 : static_cast<int>(20 * s.ScaleFactor));
    w.BTop->setVisible(longEntry);

    w.Biography = parts.text;
    showPortrait(w, parts);
    // Edition 20 has no buttons for the alternate portraits.
    if (s.EditionNumber < 20)
        showPortraitButtons(w, lastAlternatePortrait(parts.code));
    w.Portret->ZOrder(0);
    w.Portret->setVisible(true);
    w.Back->setVisible(false);

    w.FXTitle->setCaption(parts.title);
    if (parts.title.size() > kShortTitle && w.FXTitle->propInt(FxProp::TextOffsetY) > 0)
        w.FXTitle->setProp(FxProp::TextOffsetY, 10);
    // The new title is what lays the biography out.
    w.ShowPersonText();
    plat::Screen::setMousePointer(plat::vbDefault);
}
} // namespace

void ShowPers()
{
    const std::function<FR_PersForm *()> create = [] {
        auto *w = new FR_PersForm;
        w->Load();
        plat::DoEvents();
        return w;
    };
    const std::function<void(FR_PersForm &)> show = [](FR_PersForm &w) {
        const shell::ShellState &s = shell::state();
        const double sc = s.ScaleFactor;
        const plat::ControlBase *frame = shell::PictureFrame();
        const double left0 = frame ? frame->Left() : 0;
        const double top0 = frame ? frame->Top() : 0;
        if (s.EditionNumber == 20) {
            w.Pers->Move(left0 + 43 * tppX() * sc, top0 + 411 * tppY() * sc);
        } else {
            w.Pers->Move(left0 + 59 * tppX() * sc, top0 + 363 * tppY() * sc, 188 * tppX() * sc, 45 * tppY() * sc);
            w.Butt->Move(w.Pers->Left() + w.Pers->Width(), w.Pers->Top() + w.Pers->Height() * 0.33);
            w.Butt->setVisible(true);
        }
        w.ComboPers->Move(w.Pers->Left() - 450 * sc, w.Pers->Top() + w.Pers->Height() / 3);
        w.ComboPers->setWidth(w.Pers->Width() + 900 * sc);
        w.Pers->ZOrder(0);

        w.Portret->setVisible(false);
        LoadPersonIndex(w);

        // The background, as every stacked window takes it: through the viewer's holder.
        w.FXPhon->setProp(FxProp::CaptureState, 1);
        stage::LoadZastPicture(QStringLiteral("foto.pic"));
        plat::FxPic &holder = *stage::FR_Pic().FXPic1;
        w.FXPhon->setProp(FxProp::Picture, holder.Picture());
        w.FXPhon->setVisible(true);
        w.Show();
        w.ZOrder(0);
        plat::DoEvents();
        lecture::FR_Photo().setVisible(false);
        holder.setFileName(QString());
        w.FXPhon->setProp(FxProp::CaptureState, 2);

        w.Portret->setVisible(true);
        w.Pers->setVisible(true);
        w.FXTitle->setVisible(true);
        w.FXT->ZOrder(0);
        plat::DoEvents();
        w.FXT->setProp(FxProp::CaptureState, 1);
        w.FXT->setVisible(true);
        ShowPerson(w);
        w.LExit->setVisible(true);
        w.LPrint->setVisible(true);
        w.BTop->setVisible(true);
        plat::Screen::setMousePointer(plat::vbDefault);
        w.SetFocus();
    };
    OpenSectionWindow(referenceState().PersDepth, sectionWindows().Pers, false, create, show);
}

} // namespace reference
