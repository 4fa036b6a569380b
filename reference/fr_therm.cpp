/*
 * Runs a two-pane glossary window, each pane with its own title, definition text, drop-down term
 * list and arrow picture. Every change of term goes through a list selection: ComboTherm_Click
 * takes the record at that position from the shared term table, cuts out the definition and has
 * ShowTermText lay it out with its link labels. A link to another term pushes the old list
 * position and pane on ThermBackStack before it selects the new one, and the exit handler pops
 * them in reverse. The table must be loaded before the lists are filled, because list positions
 * stand for record numbers.
 */
#include "reference/fr_therm.h"

#include "reference/writable_state.h"
#include "services/reference_services.h"
#include "reference/linked_text.h"
#include "reference/term_index.h"
#include "reference/window_keys.h"

#include "services/journal_services.h"
#include "lecture/link_run.h"
#include "platform/forms/screen.h"
#include "platform/forms/vb.h"
#include "platform/runtime/runtime.h"
#include "platform/text/text.h"
#include "script/arguments.h"
#include "script/engine_state.h"
#include "shell/folders.h"
#include "shell/layout.h"
#include "shell/link_markup.h"
#include "shell/state.h"
#include "shell/textutil.h"
#include "services/stage_services.h"

#include <QSignalBlocker>

namespace reference {

namespace {

// The page colour of the panes in the background picture: a link label covers its
// dotted word with it.
constexpr int32_t kPaperColor = 0xE2F4FA;
constexpr int32_t kTextColor = 0x202020;
constexpr int32_t kLinkColor = 0x8B3A1A;
// The glossary's links leave an earlier suppression of reference windows in force.
constexpr lecture::LinkRunOptions kGlossaryLinkRun{false, false, false, false, false};
// A definition up to this many characters (markup removed) is shown in the larger size.
constexpr int kShortDefinition = 300;

// Positions and sizes are in twips. BackStyle 0 lets the background show through. The parent
// widget owns the label, so nothing here deletes it.
plat::FxLabel *label(QWidget *parent, const QString &name, double l, double t, double w, double h)
{
    auto *c = new plat::FxLabel(parent);
    c->setName(name);
    c->Move(l, t, w, h);
    c->setProp(plat::FxProp::BackStyle, 0);
    c->setProp(plat::FxProp::TextColor, kTextColor);
    return c;
}

double tppX() { return plat::Screen::TwipsPerPixelX(); }
double tppY() { return plat::Screen::TwipsPerPixelY(); }

} // namespace

// Creates the controls at fixed design coordinates and leaves them hidden, apart from the
// background label and the arrows. Scaling, font sizes, arrow pictures and the remaining link
// labels wait for Form_Load, which runs through onLoad.
FR_ThermForm::FR_ThermForm() : plat::Form(plat::Form::Hosted)
{
    setName(QStringLiteral("FR_Therm"));
    setVisible(false);
    setKeyPreview(true);
    setBackColor(0);

    FXPhon = label(this, QStringLiteral("FXPhon"), 420, 852, 672, 708);
    FXPhon->onNotify = [this] { FXPhon->setProp(plat::FxProp::Effect, 0); };

    const double titleGeometry[2][4] = {{240, 600, 4308, 468}, {4560, 3192, 4452, 516}};
    const double textGeometry[2][4] = {{240, 1104, 4308, 3372}, {4584, 3816, 4428, 3372}};
    const double comboPlace[2][2] = {{780, 4680}, {1140, 5280}};
    const double buttPlace[2][2] = {{2760, 4680}, {3120, 4680}};
    for (int p = 0; p < 2; ++p) {
        const auto &tg = titleGeometry[p];
        Therm[p] = label(this, QStringLiteral("Therm"), tg[0], tg[1], tg[2], tg[3]);
        Therm[p]->setIndex(p);
        Therm[p]->setFontName(QStringLiteral("Arial"));
        Therm[p]->setFontBold(true);
        Therm[p]->setFontUnderline(true);
        Therm[p]->setVisible(false);
        Therm[p]->setCursor(Qt::PointingHandCursor);
        // p is captured by value because the loop variable is gone by the time a click arrives.
        Therm[p]->onClick = [this, p] { Therm_Click(p); };

        const auto &xg = textGeometry[p];
        FXT[p] = label(this, QStringLiteral("FXT"), xg[0], xg[1], xg[2], xg[3]);
        FXT[p]->setIndex(p);
        FXT[p]->setFontName(QStringLiteral("Arial"));
        FXT[p]->setVisible(false);

        ComboTherm[p] = new plat::ComboBox(this, 0);
        ComboTherm[p]->setName(QStringLiteral("ComboTherm"));
        ComboTherm[p]->setIndex(p);
        ComboTherm[p]->Move(comboPlace[p][0], comboPlace[p][1], 1755, 330);
        ComboTherm[p]->setFontName(QStringLiteral("Arial"));
        ComboTherm[p]->setVisible(false);
        ComboTherm[p]->onClick = [this, p] { ComboTherm_Click(p); };

        Butt[p] = new plat::FxImage(this);
        Butt[p]->setName(QStringLiteral("Butt"));
        Butt[p]->setIndex(p);
        Butt[p]->Move(buttPlace[p][0], buttPlace[p][1], 150, 150);
        Butt[p]->setCursor(Qt::PointingHandCursor);
        Butt[p]->onClick = [this, p] { Butt_Click(p); };
    }

    auto *pod = label(this, QStringLiteral("FXPod"), 4560, 840, 2052, 252);
    pod->setFontName(QStringLiteral("Arial"));
    // Overrides the transparent style set by label(): the link has to be opaque to hide the dotted
    // word beneath it.
    pod->setProp(plat::FxProp::BackStyle, 1);
    pod->setProp(plat::FxProp::BackColor, kPaperColor);
    pod->setProp(plat::FxProp::TextColor, kLinkColor);
    pod->setProp(plat::FxProp::LinkLook, true);
    pod->setCursor(Qt::PointingHandCursor);
    pod->setVisible(false);
    FXPod.add(0, pod);
    FXPod.onClick = [this](int i) { FXPod_Click(i); };

    LExit = label(this, QStringLiteral("LExit"), 8532, 6840, 960, 360);
    LExit->setCaption(QStringLiteral("Выход"));
    LExit->setFontName(QStringLiteral("Arial"));
    LExit->setFontBold(true);
    LExit->setFontUnderline(true);
    LExit->setProp(plat::FxProp::TextColor, 0xFFFFFF);
    LExit->setCursor(Qt::PointingHandCursor);
    LExit->setVisible(false);
    LExit->onClick = [this] { LExit_Click(); };

    onKeyDown = [this](int &keyCode, int) { Form_KeyDown(keyCode); };
    onLoad = [this] { Form_Load(); };
}

void FR_ThermForm::Form_Load()
{
    const shell::ShellState &s = shell::state();
    // From edition 20 on, the arrow images get no picture here.
    if (s.EditionNumber < 20) {
        Butt[0]->loadFile(shell::FindFile(QStringLiteral("\\ZAST\\ARROWB.BMP")));
        Butt[1]->loadFile(shell::FindFile(QStringLiteral("\\ZAST\\ARROWR.BMP")));
    }
    shell::ScaleForm(*this);
    // Element 0 was added in the constructor, so loading starts at 1; the array then holds
    // kLinksPerPane labels for each of the two panes.
    for (int i = 1; i < 2 * kLinksPerPane; ++i)
        FXPod.Load(i);

    // Where a screen pixel measures exactly kTwipsPerPixel twips, the last factor is 1 and a
    // ScaleFactor of 2 gives 19.5 points.
    const double titleSize = s.ScaleFactor * 9.75 * tppX() / plat::kTwipsPerPixel;
    for (int p = 0; p < 2; ++p) {
        ComboTherm[p]->setFontSize(titleSize);
        Therm[p]->setFontSize(titleSize);
    }
    LExit->setFontSize(12.0 * s.ScaleFactor * tppX() / plat::kTwipsPerPixel);

    // Placement by edition, in design pixels from the lecture picture frame.
    const plat::ControlBase *frame = shell::PictureFrame();
    // With no picture frame the placement counts from the form's own corner.
    const double left0 = frame ? frame->Left() : 0;
    const double top0 = frame ? frame->Top() : 0;
    // Turns design pixels into twips: 14 pixels at a ScaleFactor of 1.5 and 15 twips per pixel lie
    // 315 twips right of the frame's edge.
    const auto x = [&](double px) { return left0 + px * s.ScaleFactor * tppX(); };
    const auto y = [&](double px) { return top0 + px * s.ScaleFactor * tppY(); };
    const auto below = [&](const plat::FxLabel *title, double px) {
        return title->Top() + px * s.ScaleFactor * tppY();
    };
    const bool e20 = s.EditionNumber >= 20;
    // Each title moves before its text, since the text takes its left edge and top from the
    // title's new place.
    Therm[0]->Move(x(e20 ? 11 : 14), y(e20 ? 38 : 34));
    FXT[0]->Move(Therm[0]->Left(), below(Therm[0], e20 ? 32 : 34));
    Therm[1]->Move(x(e20 ? 300 : 324), y(e20 ? 225 : 180));
    FXT[1]->Move(Therm[1]->Left(), below(Therm[1], 34));
    if (!e20) {
        LExit->setCaption(QString()); // a click area on the picture's own exit sign
        LExit->Move(x(520), y(425), 110 * s.ScaleFactor * tppX(), 41 * s.ScaleFactor * tppY());
    }
}

// Shows the term selected in the pane's list. With no valid selection, or a record without ",-",
// the definition stays empty and the pane's text is laid out as empty.
void FR_ThermForm::ComboTherm_Click(int pane)
{
    plat::ComboBox *combo = ComboTherm[pane];
    combo->setVisible(false);
    plat::Screen::setMousePointer(plat::vbHourglass);
    Therm[pane]->setCaption(combo->Text());
    const int index = combo->ListIndex();
    QString definition;
    if (index >= 0 && index < ThermCount()) {
        journal::services().WriteProtocol(QStringLiteral("Просмотр термина ") + Therm[pane]->Caption());
        // Records count from 1 and list positions from 0, hence the + 1.
        const QString record = script::TrimBlanks(termTable().ThermTable[static_cast<size_t>(index) + 1]);
        Therm[pane]->ZOrder(0);
        // The first ",-" ends the term: in "атом,- частица" k is 4, so the definition starts at
        // character 7, "частица".
        const qsizetype k = record.indexOf(QLatin1String(",-"));
        if (k >= 0)
            definition = record.mid(k + 3); // ",-" and the separator after it
    }
    // Short definitions get the larger type.
    const double points = shell::StripLinks(definition).size() <= kShortDefinition ? 9.75 : 8.25;
    // Must come before ShowTermText, which measures the words in the label's current font.
    FXT[pane]->setFontSize(tppX() * points * shell::state().ScaleFactor / plat::kTwipsPerPixel);
    ShowTermText(pane, definition);
    plat::Screen::setMousePointer(plat::vbDefault);
}

void FR_ThermForm::ShowTermText(int pane, const QString &definition)
{
    const shell::ShellState &s = shell::state();
    plat::FxLabel *text = FXT[pane];
    const LinkLabelAt link = [this, pane](int i) { return paneLink(pane, i); };
    const QFont font = text->font();
    LinePitch = LinePitchOf(font);
    LinkedLayoutParams p;
    // The label's own width in pixels may be narrower than its twips say.
    p.width = std::min(text->Width(), text->width() * tppX());
    p.linePitch = LinePitch;
    p.linkLabels = kLinksPerPane + 1; // later links stay plain dotted text
    p.lineEnd = s.LineEndCR;
    p.userLevel = s.CurrentLevel;
    p.showAllLinks = showAllLinks();
    const LinkedLayout laid = LayOutLinkedText(definition, p, MeasureIn(font));
    // LinkCount and LinePitch are shared by both panes, so after this they describe only the pane
    // laid out last.
    LinkCount = laid.linkCount;
    PlaceLinkLabels(laid, *text, link, kLinksPerPane, LinePitch - s.ScaleFactor * tppX());
    text->setCaption(laid.caption);
    // Moves the labels just placed to match the text's current vertical offset.
    RepositionLinks(*text, link, LinkCount, text->propInt(plat::FxProp::TextOffsetY));
}

// A tag that does not start with "Therm" goes to the general link handling. A term link belongs to
// the right pane when its left edge is at or beyond that of FXT[1], otherwise to the left one.
void FR_ThermForm::FXPod_Click(int index)
{
    plat::FxLabel *link = FXPod(index);
    if (!link)
        return;
    const QString tag = link->Tag();
    if (tag.isEmpty())
        return;
    if (!tag.startsWith(QLatin1String("Therm"))) {
        ActivateLink(*this, *link, kGlossaryLinkRun);
        return;
    }
    // "Therm <name>+<second name>...": the name replaces the term of the link's own pane.
    const int pane = link->Left() >= FXT[1]->Left() ? 1 : 0;
    if (tag.contains(QLatin1String("Select")))
        stage::setLaunchedFromWindow(true);
    plat::Screen::setMousePointer(plat::vbHourglass);
    // Pending events are handled here, so other handlers may run before the term changes.
    plat::DoEvents();
    if (const qsizetype plus = tag.indexOf(u'+'); plus >= 0) {
        // "Therm " takes six characters: in "Therm атом+ядро" the plus is at 10, so four
        // characters from 6 give "атом". The second name is not used.
        const QString name = tag.mid(6, plus - 6);
        plat::ComboBox *combo = ComboTherm[pane];
        int found = 0; // a name that is no term selects the first
        // The search runs on after a match, so the last of several equal names wins.
        for (int i = 0; i < ThermCount() && i < combo->ListCount(); ++i)
            if (combo->List(i) == name)
                found = i;
        // The old position is pushed before setListIndex overwrites it. When the stack is full the
        // window beeps and keeps the current term, so every step taken can be undone.
        if (static_cast<int>(ThermBackStack.size()) < kBackStackSize) {
            ThermBackStack.emplace_back(combo->ListIndex(), pane);
            combo->setListIndex(found);
        } else {
            plat::Beep();
        }
    }
    // Cleared even when it was not set above, so the flag does not outlast this click.
    stage::setLaunchedFromWindow(false);
    plat::Screen::setMousePointer(plat::vbDefault);
    ComeToFront(*this);
}

// Undoes one term link per call, in whichever pane it was followed; only with the stack empty does
// the label's Tag become "1". Going back pushes nothing, so the stack always shrinks.
void FR_ThermForm::LExit_Click()
{
    if (ThermBackStack.empty()) {
        LExit->setTag(QStringLiteral("1"));
        return;
    }
    // The pair is copied, not referenced, so it survives the pop_back that follows.
    const auto [index, pane] = ThermBackStack.back();
    ThermBackStack.pop_back();
    ComboTherm[pane]->setListIndex(index);
}

// The list is made visible before it gets the focus; ComboTherm_Click hides it again once a term
// is chosen.
void FR_ThermForm::Therm_Click(int pane)
{
    ComboTherm[pane]->ZOrder(0);
    ComboTherm[pane]->setVisible(true);
    ComboTherm[pane]->SetFocus();
}

void FR_ThermForm::Butt_Click(int pane) { Therm_Click(pane); }

void FR_ThermForm::Form_KeyDown(int &keyCode)
{
    HandleReferenceWindowKey(
        keyCode, *this, *LExit, [this] { LExit_Click(); }, QStringLiteral("\\ini\\therm.ini"));
}

// Fills both lists from the table, loading it first if it is empty, and selects the terms named in
// the menu button's tag. A tag "A+B~~tip" loses its tip, then puts A in the left pane and B in the
// right; without a plus only the left pane is named.
void FillTermList(FR_ThermForm &window)
{
    if (ThermCount() == 0)
        LoadTermTable();
    QString target = script::engine().MenuButtonTag[3];
    if (const qsizetype tip = target.indexOf(QLatin1String("~~")); tip >= 0)
        target.truncate(tip);
    if (target.isEmpty()) {
        window.Therm[0]->setCaption(QString());
        window.Therm[1]->setCaption(QString());
    } else if (const qsizetype plus = target.indexOf(u'+'); plus >= 0) {
        window.Therm[0]->setCaption(target.left(plus));
        window.Therm[1]->setCaption(target.mid(plus + 1));
    } else {
        window.Therm[0]->setCaption(target);
        window.Therm[1]->setCaption(QString());
    }

    const int count = ThermCount();
    QStringList terms;
    terms.reserve(count);
    // Terms not found fall back to the first record on the left and the last on the right. Among
    // equal terms the last one wins.
    int left = 1;
    int right = count;
    for (int i = 1; i <= count; ++i) {
        const QString term = TermOfRecord(termTable().ThermTable[static_cast<size_t>(i)]);
        terms << term;
        if (window.Therm[0]->Caption() == term)
            left = i;
        if (window.Therm[1]->Caption() == term)
            right = i;
    }
    // The lists keep the table's order: a list position is its record number - 1.
    for (plat::ComboBox *combo : window.ComboTherm) {
        // Keeps clearing and refilling from raising selection signals. The blocker ends with each
        // pass, so the setListIndex calls after the loop are not muted and can bring up the
        // definitions.
        const QSignalBlocker quiet(combo);
        combo->Clear();
        combo->addItems(terms);
    }
    window.ComboTherm[0]->setListIndex(left - 1);
    window.ComboTherm[1]->setListIndex(right - 1);
}

// Reads the table on each call, unlike FillTermList, which loads it only when empty. The lists are
// refilled only if there are records and the left title is visible; a newly built window has it
// hidden and so gets the table alone.
void LoadTermIndex(FR_ThermForm &window)
{
    LoadTermTable();
    // The table alone is loaded here; filling the lists is FillTermList's, once.
    if (ThermCount() != 0 && window.Therm[0]->Visible())
        FillTermList(window);
}

} // namespace reference
