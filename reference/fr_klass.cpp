#include "reference/fr_klass.h"
#include "platform/fx/fxeffects.h"

#include "journal/fr_jorn.h"
#include "lecture/idle.h"
#include "lecture/fr_avi.h"
#include "lecture/keys.h"
#include "stage/clearing.h"
#include "stage/fr_pic.h"
#include "services/reference_services.h"
#include "platform/forms/screen.h"
#include "platform/forms/vb.h"
#include "platform/runtime/runtime.h"
#include "script/dispatcher.h"
#include "shell/fr_r1.h"
#include "shell/folders.h"
#include "shell/layout.h"
#include "shell/scramble.h"
#include "shell/state.h"
#include "lecture/fr_photo.h"
#include "stage/screen_pictures.h"
#include "services/stage_services.h"

#include <QPointer>

namespace reference {

namespace {

plat::FormSlot<FR_KlassForm> g_open;

using plat::FxProp;

// A zone's design rectangle in twips of the 640 x 480 layout.
struct Rect {
    double left, top, width, height;
};

enum class Tip { Plain, Guide, Prize, BelowZone };

struct ZoneSpec {
    plat::Image *FR_KlassForm::*member;
    const char16_t *name;
    Rect design;             // editions 20 and above
    Rect below20;            // editions below 20; width < 0: unchanged, left < 0: hidden
    const char16_t *command; // nullptr: the zone's own Tag (guide, prize) or minimise
    const char16_t *tip;
    Tip tipKind;
    double dx, dy; // the tip's offset from the zone, screen twips
};

constexpr Rect kSame{-1, -1, -1, -1};
constexpr Rect kHidden{-2, 0, 0, 0};

// In stacking order, bottom first: where two zones touch, the later one takes the click.
const ZoneSpec kZones[] = {
    {&FR_KlassForm::FXTelvo, u"FXTelvo", {3120, 240, 2772, 492}, kHidden, nullptr, nullptr, Tip::Guide, -120, -180},
    {&FR_KlassForm::FXMin, u"FXMin", {8760, 0, 852, 612}, kSame, nullptr, u"Свернуть", Tip::Plain, -150, 50},
    {&FR_KlassForm::FXList,
     u"FXList",
     {7920, 2040, 732, 852},
     {4725, 1875, 750, 975},
     u"Call \\ini\\List",
     u"Список литературы",
     Tip::Plain,
     -600,
     -300},
    {&FR_KlassForm::FXSun,
     u"FXSun",
     {8640, 1080, 972, 1452},
     {240, 5400, 960, 1680},
     u"Call \\ini\\Titres",
     u"Титры",
     Tip::Plain,
     0,
     -300},
    {&FR_KlassForm::FXCalend,
     u"FXCalend",
     {6120, 1320, 732, 1212},
     {1200, 4620, 720, 1260},
     u"Call \\ini\\Hron",
     u"Хронология",
     Tip::Plain,
     0,
     -150},
    {&FR_KlassForm::FXTerm,
     u"FXTerm",
     {5400, 3240, 1332, 1932},
     {2736, 2820, 1200, 1260},
     u"Call \\ini\\Term",
     u"Термины",
     Tip::Plain,
     0,
     -150},
    {&FR_KlassForm::FXFind,
     u"FXFind",
     {3720, 6000, 1092, 972},
     {1680, 5880, 1440, 1080},
     u"Call \\ini\\Find",
     u"Поиск",
     Tip::Plain,
     0,
     -300},
    {&FR_KlassForm::Jornal,
     u"Jornal",
     {4920, 5520, 2292, 1212},
     {3240, 5280, 1620, 1560},
     u"Call \\ini\\Jorn",
     u"Учёба",
     Tip::Plain,
     0,
     -150},
    {&FR_KlassForm::FXMap,
     u"FXMap",
     {600, 5280, 1452, 1452},
     {8490, 2100, 1800, 1950},
     u"Call \\ini\\Maps",
     u"Карты",
     Tip::Plain,
     300,
     -300},
    {&FR_KlassForm::FXPriz,
     u"FXPriz",
     {1920, 3240, 612, 1452},
     {2700, 150, 1500, 1140},
     nullptr,
     nullptr,
     Tip::Prize,
     0,
     -180},
    {&FR_KlassForm::LExit,
     u"LExit",
     {480, 960, 1212, 3732},
     {5760, 780, -1, 2400},
     u"Call \\ini\\Exit",
     u"Выход из программы",
     Tip::Plain,
     0,
     -150},
    {&FR_KlassForm::FXPers,
     u"FXPers",
     {1440, 0, 612, 972},
     {240, 2760, 1080, 1560},
     u"Call \\ini\\Person",
     u"Персоналии",
     Tip::BelowZone,
     -150,
     120},
    {&FR_KlassForm::FXDoc,
     u"FXDoc",
     {2520, 1320, 1092, 732},
     {7020, 4080, 2520, 3120},
     u"Call \\ini\\Doc",
     u"Звуковые документы",
     Tip::Plain,
     -150,
     -300},
};

const ZoneSpec *specOf(const FR_KlassForm &form, const plat::Image &zone)
{
    for (const ZoneSpec &z : kZones)
        if (form.*z.member == &zone)
            return &z;
    return nullptr;
}

// The tip for the zone now; "" when the zone has none (an unarmed guide character).
QString tipText(const ZoneSpec &z, const plat::Image &zone)
{
    switch (z.tipKind) {
    case Tip::Guide:
        if (zone.Tag().isEmpty())
            return {};
        return QStringLiteral("''Экзамен'' (") + zone.Tag().right(1) + QStringLiteral("-я серия)");
    case Tip::Prize:
        return zone.Tag().isEmpty() ? QStringLiteral("Приз пока не заработан") : QStringLiteral("Приз");
    default:
        return QString::fromUtf16(z.tip);
    }
}

} // namespace

FR_KlassForm::FR_KlassForm() : plat::Form(plat::Form::Hosted)
{
    setName(QStringLiteral("FR_Klass"));
    setVisible(false);
    setKeyPreview(true);
    setFontName(QStringLiteral("MS Sans Serif"));
    setFontSize(7.8);
    setFontBold(true);

    FXPhon = new plat::FxLabel(this);
    FXPhon->setName(QStringLiteral("FXPhon"));
    FXPhon->Move(2040, 2280, 672, 768);
    FXPhon->setProp(FxProp::Notify, true);
    FXPhon->onNotify = [this] { FXPhon->setProp(FxProp::Effect, 0); };

    ImagePhon = new plat::Image(this);
    ImagePhon->setName(QStringLiteral("ImagePhon"));
    ImagePhon->Move(4080, 2040, 1212, 732);
    ImagePhon->setStretch(true);
    ImagePhon->onMouseMove = [this](int, int, double, double) { ImagePhon_MouseMove(); };

    for (const ZoneSpec &z : kZones) {
        auto *zone = new plat::Image(this);
        zone->setName(QString::fromUtf16(z.name));
        zone->Move(z.design.left, z.design.top, z.design.width, z.design.height);
        zone->onClick = [this, zone] { Zone_Click(*zone); };
        zone->onMouseMove = [this, zone](int, int, double, double) { Zone_MouseMove(*zone); };
        this->*z.member = zone;
    }

    Help = new plat::FxLabel(this);
    Help->setName(QStringLiteral("Help"));
    Help->Move(2880, 3480, 852, 216);
    Help->setVisible(false);
    Help->setProp(FxProp::BackStyle, 1);
    Help->setProp(FxProp::BackColor, 0xE1FFFF); // the tooltip's pale yellow
    Help->setProp(FxProp::TextColor, 0);
    Help->setProp(FxProp::Alignment, 6);
    Help->setProp(FxProp::Border1Width, 1);
    // The pointer over the tip is over what lies under it: a tip that stands beside its
    // zone goes when the pointer, leaving the zone, comes onto it.
    Help->widget()->setAttribute(Qt::WA_TransparentForMouseEvents);

    TimerHelp = new plat::Timer(this);
    TimerHelp->setInterval(1000);
    TimerHelp->setEnabled(false);
    TimerHelp->onTick = [this] { TimerHelp_Timer(); };

    onKeyDown = [this](int &keyCode, int) { Form_KeyDown(keyCode); };
    onResize = [this] { Form_Resize(); };
    onLoad = [this] { Form_Load(); };
}

std::vector<plat::Image *> FR_KlassForm::zones() const
{
    std::vector<plat::Image *> out;
    for (const ZoneSpec &z : kZones)
        out.push_back(this->*z.member);
    return out;
}

void FR_KlassForm::setZonePointer(plat::Image &zone, bool custom)
{
    if (!custom) {
        zone.setMousePointer(plat::vbDefault);
        zone.widget()->setCursor(Qt::ArrowCursor);
        return;
    }
    // The program's common pointer for clickable things is the start-up form's; where
    // it has none, the pointing hand stands for it.
    zone.setMouseIcon(shell::FR_R1().Label1->MouseIcon());
    zone.setMousePointer(plat::vbCustom);
    if (zone.MouseIcon().isNull())
        zone.widget()->setCursor(Qt::PointingHandCursor);
}

void FR_KlassForm::Form_Load()
{
    const shell::ShellState &s = shell::state();
    setIcon(shell::FR_R1().Icon());
    for (plat::Image *zone : zones())
        setZonePointer(*zone, true);
    if (s.EditionNumber < 20) {
        for (const ZoneSpec &z : kZones) {
            plat::Image &zone = *(this->*z.member);
            if (z.below20.left == kHidden.left) {
                zone.setVisible(false);
            } else if (z.below20.left >= 0) {
                zone.Move(z.below20.left, z.below20.top, z.below20.width < 0 ? zone.Width() : z.below20.width,
                          z.below20.height);
            }
        }
    }
    shell::ScaleForm(*this);
    const double size = plat::Screen::TwipsPerPixelX() * 8.25 * s.ScaleFactor / plat::kTwipsPerPixel;
    Help->setFontName(s.FontArial);
    setFontName(s.FontArial);
    Help->setFontSize(size);
    setFontSize(size);
}

void FR_KlassForm::Form_Resize() { setAppMinimized(WindowState() == 1); }

void FR_KlassForm::Form_KeyDown(int &keyCode)
{
    if (keyCode == plat::vbKeyEscape)
        Zone_Click(*LExit);
    else
        lecture::QuitOnF4(keyCode);
}

void FR_KlassForm::Zone_Click(plat::Image &zone)
{
    if (&zone == FXMin) {
        setWindowState(1);
        return;
    }
    const ZoneSpec *z = specOf(*this, zone);
    if (!z)
        return;
    // An unarmed guide or prize leaves an empty Tag: the opener goes on waiting.
    LExit->setTag(z->command ? QString::fromUtf16(z->command) : zone.Tag());
}

void FR_KlassForm::Zone_MouseMove(plat::Image &zone)
{
    const ZoneSpec *z = specOf(*this, zone);
    if (!z)
        return;
    const QString text = tipText(*z, zone);
    if (text.isEmpty()) {
        ImagePhon_MouseMove(); // a zone without a tip is left as the background is
        return;
    }
    if (Help->Caption() == text)
        return; // this one is already pending or shown: the delay is not restarted
    if (z->tipKind == Tip::Prize) {
        // Not hidden first; centred by the width the previous tip was given.
        Help->setCaption(text);
        Help->setLeft(zone.Left() - (Help->Width() - zone.Width()) / 2);
        Help->setTop(zone.Top() + z->dy);
    } else {
        Help->setVisible(false);
        Help->setLeft(zone.Left() + z->dx);
        Help->setTop(zone.Top() + (z->tipKind == Tip::BelowZone ? zone.Height() : 0) + z->dy);
        Help->setCaption(text);
    }
    TimerHelp->setEnabled(true);
}

void FR_KlassForm::leaveEvent(QEvent *event)
{
    ImagePhon_MouseMove();
    plat::Form::leaveEvent(event);
}

void FR_KlassForm::ImagePhon_MouseMove()
{
    if (Help->Caption().isEmpty())
        return;
    TimerHelp->setEnabled(false);
    Help->setVisible(false);
    Help->setCaption(QString());
}

void FR_KlassForm::TimerHelp_Timer()
{
    TimerHelp->setEnabled(false);
    Help->setWidth(TextWidth(Help->Caption()) + 4 * plat::Screen::TwipsPerPixelX());
    Help->setVisible(true);
    Help->ZOrder(0);
    Help->Refresh();
}

FR_KlassForm *FR_KlassIfOpen() { return g_open.peek(); }

namespace {

// The guide character tells the episode of the section the current pupil entered last,
// when the course has that episode.
void armGuide(FR_KlassForm &form)
{
    QString row, section;
    shell::ReadCommonValue(QStringLiteral("XYZ"), row, QStringLiteral("0"));
    shell::ReadCommonValue(QStringLiteral("RAZ") + shell::BareFileName(row), section, QStringLiteral("0"));
    section = shell::BareFileName(section);
    const bool armed = !section.isEmpty()
                       && !shell::FindFile(QStringLiteral("\\TELVO\\A") + section + QStringLiteral(".scr")).isEmpty();
    form.FXTelvo->setTag(armed ? QStringLiteral("Call \\Telvo\\a") + section : QString());
    FR_KlassForm::setZonePointer(*form.FXTelvo, armed);
}

// The prize: the pupil's pending clip script, when it is still there.
void armPrize(FR_KlassForm &form)
{
    QString row, prize;
    form.FXPriz->setTag(QString());
    FR_KlassForm::setZonePointer(*form.FXPriz, false);
    shell::ReadCommonValue(QStringLiteral("XYZ"), row, QString());
    shell::ReadCommonValue(QStringLiteral("PRZ") + shell::BareFileName(row), prize, QString());
    prize = shell::BareFileName(prize);
    if (prize.isEmpty() || shell::FindFile(QStringLiteral("\\ANEK\\") + prize).isEmpty())
        return;
    form.FXPriz->setTag(QStringLiteral("Test 0"));
    FR_KlassForm::setZonePointer(*form.FXPriz, true);
}

// The lecture screen behind the classroom carries the same picture: it is what the pupil
// sees once the classroom has gone, under the journal's first boxes too. The background
// may be hidden (no lecture picture yet) or no longer drawing since its last transition
// ended, keeping the frame it showed: it shows this picture at once.
void showPictureBehind(lecture::FR_PhotoForm &photo, const QImage &picture)
{
    plat::FxLabel &back = photo.PicE(0);
    back.setProp(FxProp::Picture, picture);
    if (!back.prop(FxProp::DrawSwitch).toBool()) {
        back.setProp(FxProp::Effect, 0);
        back.setProp(FxProp::Speed, 0);
        back.setProp(FxProp::DrawSwitch, true);
        back.setProp(FxProp::DrawSwitch, false);
    }
    back.setVisible(true);
}

constexpr int kEntranceEffect = 44; // the double wipe out

// The classroom window made, still hidden: its entrance transition, the background it
// shares with the lecture screen, the guide and the prize armed.
FR_KlassForm *openClassroom()
{
    const shell::ShellState &s = shell::state();
    auto *form = new FR_KlassForm;
    g_open.hold(form);
    form->Load();
    form->FXPhon->setProp(FxProp::Effect, kEntranceEffect);
    form->FXPhon->setProp(FxProp::Speed, 5.0 / s.ScaleFactor);
    form->FXPhon->setProp(FxProp::Step, 10 * s.ScaleFactor);
    lecture::FR_PhotoForm &photo = lecture::FR_Photo();
    showPictureBehind(photo, stage::FR_Pic().FXPic1->Picture());
    plat::DoEvents();
    form->FXPhon->setProp(FxProp::Picture, photo.PicE(0).Picture());
    form->ImagePhon->ZOrder(1);
    form->ImagePhon->Move(form->FXPhon->Left(), form->FXPhon->Top(), form->FXPhon->Width(), form->FXPhon->Height());
    armGuide(*form);
    armPrize(*form);
    stage::FR_Pic().FXPic1->setFileName(QString());
    form->LExit->setTag(QString());
    form->ImagePhon->setPicture(form->FXPhon->Picture());
    form->ZOrder(0);
    return form;
}

// The window shown with its entrance, the windows behind it hidden.
void enterClassroom(FR_KlassForm *form, lecture::FR_PhotoForm &photo)
{
    plat::Screen::setMousePointer(plat::vbDefault);
    form->setVisible(true);
    form->SetFocus();
    plat::DoEvents(); // the entrance transition plays
    if (g_open.loaded())
        form->FXPhon->setVisible(false);
    plat::DoEvents();
    photo.setVisible(false);
    shell::FR_R1().setVisible(false);
    if (lecture::FR_AviForm *avi = lecture::FR_AviIfLoaded())
        avi->setVisible(false);
}

// Waits while the pupil chooses; false when the window went away without a choice. The
// idle handler's sound, banner and demonstration work meanwhile; the demonstration hides
// this window, which then shows itself again.
bool waitForChoice(FR_KlassForm *form)
{
    lecture::StartIdleCount();
    while (g_open.peek() == form && form->LExit->Tag().isEmpty()) {
        plat::DoEvents();
        plat::Sleep(5);
        lecture::CheckIdle();
        if (g_open.peek() != form)
            break;
        lecture::StartIdleCountIfStopped();
        if (!form->Visible()) {
            form->setVisible(true);
            lecture::StartIdleCount();
        }
    }
    lecture::EndIdle();
    return g_open.peek() == form;
}

// The window gone after the choice, the lecture screen back with the classroom's picture
// alone: the page the script showed before the classroom (a map with its caption) ends
// while the classroom still covers it, so what the choice brings first (the journal's
// boxes) stands over the classroom.
void closeClassroom(FR_KlassForm *form, lecture::FR_PhotoForm &photo)
{
    // The click that chose is not taken again as a lecture click in the same second.
    lecture::NoteClickActed();
    stage::ClearPage();
    photo.setVisible(true);
    plat::DoEvents();
    if (g_open.peek() == form) {
        form->setVisible(false);
        plat::Form::Unload(form);
    }
    g_open.hold(nullptr);
}

// Runs the command chosen. The examination is the work of the pupil who entered a section
// last (the episode is that section's): the pupil is logged in for it as at a section
// entry, so that its protocol lines and its mark are kept, and the work ends with it. A
// pupil turned away (working elsewhere, no password) is back in the classroom.
void runChoice(const QString &command, bool examination)
{
    const bool logIn = examination && journal::currentUser().isEmpty();
    if (logIn && !journal::LogInRowPupil())
        return;
    script::ExecCommand(command);
    if (logIn)
        journal::services().EndUserSession();
}

} // namespace

void ShowKlass()
{
    plat::Screen::setMousePointer(plat::vbHourglass);
    // The entrance's frame memory is filled on a helper thread while the picture loads: a
    // reference window opened before gave the memory kept for transitions back.
    plat::fxPrepareTransition(kEntranceEffect, lecture::FR_Photo().PicE(0).size());
    plat::DoEvents();
    stage::services().ShowTextPanel(QString(), 0, 0, 0, 0);
    stage::LoadZastPicture(QStringLiteral("main.pic"));

    FR_KlassForm *form = openClassroom();
    lecture::FR_PhotoForm &photo = lecture::FR_Photo();
    enterClassroom(form, photo);
    if (!waitForChoice(form))
        return;
    const QString command = form->LExit->Tag();
    const bool examination = command == form->FXTelvo->Tag();
    closeClassroom(form, photo);
    runChoice(command, examination);
}

} // namespace reference
