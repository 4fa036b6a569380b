/*
 * Builds the settings dialog in code, fills it from the stored settings when the form loads and
 * writes them back on save. Loading also lists the display modes in cboMode; each entry carries
 * its mode number as item data, while the indexes kept in the start state are positions in that
 * list. One table ties the option keys to their boxes, so loading and saving share it. Switching
 * the mode acts at once through its own button, whereas saving only stores which mode later starts
 * should choose. RestoreMode and the save read the filled controls, so the form has to be loaded
 * before either runs.
 */
#include "startprog/fr_newsize.h"

#include "platform/files/paths.h"
#include "platform/forms/screen.h"
#include "platform/forms/vb.h"
#include "platform/runtime/messages.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/trace.h"
#include "shell/folders.h"
#include "shell/layout.h"
#include "shell/settings.h"
#include "shell/state.h"
#include "startprog/display_modes.h"
#include "startprog/fr_start.h"
#include "startprog/start_program.h"
#include "startprog/writable_state.h"

#include <QCloseEvent>

#include <cstdlib>

namespace startprog {

namespace {
plat::FormSlot<FR_NewSizeForm> g_newSize;

const QString kModeFailed = QStringLiteral("Ошибка при установе нового режима.");
const QString kModeUnreadable = QStringLiteral("Ошибка при опросе информации о режиме.");

// The settings of the option boxes, in the order the save writes them.
struct OptionKey {
    // The key's name in the settings, and below it the text handed to ReadIni as the default.
    const char *key;
    const char *fallback;
    // A pointer to member, not to a box: the table is constant and exists before the form, and
    // this->*box finds the control in the form at hand.
    plat::CheckBox *FR_NewSizeForm::*box;
};
// Form_Load addresses these entries by position in its readOrder, so an entry added, removed or
// moved here needs that list changed too.
const OptionKey kOptions[] = {
    {"Udvoen", "0", &FR_NewSizeForm::CUdvoen}, {"Extern", "0", &FR_NewSizeForm::CExtern},
    {"Mouse", "0", &FR_NewSizeForm::CMouse},   {"Test", "0", &FR_NewSizeForm::CTest},
    {"Humor", "0", &FR_NewSizeForm::CHumor},   {"NoAnim", "1", &FR_NewSizeForm::CAnim},
    {"FTP", "1", &FR_NewSizeForm::CFTP},
};

// The font keys by combo index, with their defaults; the save writes them in kFontWriteOrder.
const char *const kFontKeys[4] = {"SSERIF", "ARIAL", "TIMES", "COURIER"};
// Matched by position with kFontKeys and FontCombo: index 2 is the TIMES key, its default family
// and the third combo.
const char *const kFontDefaults[4] = {"MS Sans Serif", "Arial Cyr", "Times New Roman Cyr", "Courier New Cyr"};
// Gives the order ARIAL, SSERIF, COURIER, TIMES; Form_Load repeats the same sequence when it
// reads.
const int kFontWriteOrder[4] = {1, 0, 3, 2};

QString readSetting(const char *key, const char *fallback)
{
    QString value;
    shell::ReadIni(QString::fromLatin1(key), value, QString::fromUtf8(fallback));
    return value;
}

// Takes off one separator at most: "C:\Kurs\" gives "C:\Kurs", and a path ending in two keeps one.
// An empty path comes back empty.
QString withoutTrailing(QString path, QChar separator)
{
    if (path.size() > 1 && path.endsWith(separator)) // "/" alone stays the root
        path.chop(1);
    return path;
}

// The control arrives already created; returning its own type lets one statement create it, place
// it and assign it to a member.
template <class C>
C *place(plat::Form *form, const char *name, double left, double top, double width, double height, C *control)
{
    control->setName(QString::fromLatin1(name));
    control->Move(left, top, width, height);
    return control;
}

// Captions wrap at the given width, so the height must leave room for all the rows of a long text.
plat::Label *label(plat::Form *form, const char *name, const QString &caption, double left, double top, double width,
                   double height)
{
    auto *l = place(form, name, left, top, width, height, new plat::Label(form));
    l->setCaption(caption);
    l->setWordWrap(true);
    return l;
}

plat::CheckBox *check(plat::Form *form, const char *name, const QString &caption, double left, double top, double width)
{
    auto *c = place(form, name, left, top, width, 285, new plat::CheckBox(form));
    c->setCaption(caption);
    return c;
}

plat::Frame *frame(plat::Form *form, const QString &caption, double left, double top, double width, double height)
{
    auto *f = new plat::Frame(form);
    f->setCaption(caption);
    f->Move(left, top, width, height);
    return f;
}
} // namespace

// Only creates the controls and connects them. The stored values come in with Form_Load through
// onLoad, so until then the lists are empty and the fields hold nothing to save.
FR_NewSizeForm::FR_NewSizeForm() : plat::Form(plat::Form::Windowed)
{
    setName(QStringLiteral("FR_NewSize"));
    // CustomizeWindowHint with the title hint alone asks for a title bar without a close button;
    // closeEvent covers the other ways of closing.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFontName(QStringLiteral("MS Sans Serif"));
    setFontSize(8.4);
    Move(0, 0, 9552, 6504);

    // Frames first: the controls over them are the form's own and lie above.
    frame(this, QStringLiteral("Параметры программы"), 120, 60, 4560, 3240);
    frame(this, QStringLiteral("Режим работы монитора"), 4800, 60, 4632, 3240);
    frame(this, QStringLiteral("Размещение программы"), 120, 3360, 4560, 2460);
    frame(this, QStringLiteral("Шрифты (fonts)"), 4800, 3360, 4632, 2460);

    // CHrap and CRolik share the minutes in Hrap: one setting, WAIT, holds both, and its sign
    // tells which box is ticked.
    CHrap = check(this, "CHrap", QStringLiteral("Начинать \"сон с храпом\" после "), 240, 330, 3000);
    Hrap = place(this, "Hrap", 3300, 315, 540, 315, new plat::TextBox(this));
    Label7 = label(this, "Label7", QStringLiteral("минут простоя"), 3300, 660, 1300, 255);
    CRolik = check(this, "CRolik", QStringLiteral("Запускать деморолик после "), 240, 660, 3000);
    CFTP = check(this, "CFTP", QStringLiteral("Хранить дубль журнала в интернет-архиве"), 240, 1020, 4320);
    CExtern =
        check(this, "CExtern", QStringLiteral("Разрешить \"экстерн\" для 1-го уровня сложности"), 240, 1320, 4320);
    CUdvoen = check(this, "CUdvoen", QStringLiteral("Показывать видео в \"удвоенном\" окне"), 240, 1620, 4320);
    CMouse = check(this, "CMouse", QStringLiteral("Работа без клавиатуры"), 240, 1920, 4320);
    CTest = check(this, "CTest", QStringLiteral("Отключить внутрилекционные упражнения"), 240, 2220, 4320);
    CHumor = check(this, "CHumor", QStringLiteral("Отключить юмористические видеофрагменты"), 240, 2520, 4320);
    CAnim = check(this, "CAnim", QStringLiteral("Отключить анимационные спецэффекты"), 240, 2820, 4320);

    Label3 = label(this, "Label3",
                   QStringLiteral("Для маломощных компьютеров с мониторами диагональю менее 17'' рекомендуются режимы "
                                  "640 x 480 (16) и 800 x 600 (16).")
                       + QString(30, u' ')
                       + QStringLiteral("Для систем с мониторами от 17\" и процессором от 1 ГГц рекомендуется режим "
                                        "1280 x 1024 (24).")
                       + QString(58, u' ')
                       + QStringLiteral("Для жидкокристаллических мониторов почти всегда лучше использовать режим, "
                                        "соответствующий физическим характеристикам матрицы."),
                   4920, 300, 4400, 1260);
    Label3->setFontSize(7.8);
    Label1 = label(this, "Label1", QStringLiteral("Режимы:"), 4920, 1650, 800, 255);
    cboMode = place(this, "cboMode", 5760, 1605, 3560, 315, new plat::ComboBox(this, 2));
    Check1 = place(this, "Check1", 4920, 2010, 4400, 450, new plat::CheckBox(this));
    Check1->setCaption(QStringLiteral("Изменять режим автоматически при последующих вызовах."));
    Check1->setFontSize(7.8);
    LabelReg = label(this, "LabelReg", QStringLiteral("Исходный режим: "), 4920, 2490, 4400, 255);
    cmdSetMode = place(this, "cmdSetMode", 7320, 2790, 2000, 390, new plat::CommandButton(this));
    cmdSetMode->setCaption(QStringLiteral("Изменить режим"));

    Label8 = label(this, "Label8", QStringLiteral("Каталог с программой:"), 240, 3630, 4300, 255);
    CDDIR = place(this, "CDDIR", 240, 3900, 4320, 315, new plat::TextBox(this));
    Label5 = label(this, "Label5", QStringLiteral("Рабочий каталог:"), 240, 4290, 4300, 255);
    WDIR = place(this, "WDIR", 240, 4560, 4320, 315, new plat::TextBox(this));
    Label10 = label(this, "Label10",
                    QStringLiteral("Рабочий каталог обязательно должен быть размещён на жёстком диске. В случае "
                                   "размещения программы на жёстком диске  (полная установка) каталог с программой и "
                                   "рабочий каталог могут совпадать."),
                    240, 4950, 4320, 810);
    Label10->setFontSize(7.8);

    // Same order as kFontKeys, since the loop index picks the label, the combo and later the key.
    const char *const fontLabels[4] = {"Sans Serif", "Arial", "Times", "Courier"};
    for (int i = 0; i < 4; ++i) {
        const double top = 3690 + i * 480;
        label(this, "LabelFont", QString::fromLatin1(fontLabels[i]), 4920, top + 30, 1140, 255);
        // Editable: a stored family that is not installed stays as it is written.
        FontCombo[size_t(i)] = place(this, "FontCombo", 6120, top, 3200, 315, new plat::ComboBox(this, 0));
        // Sorting means a family's position is not the order it was added in, so Form_Load looks
        // the stored font up by its text.
        FontCombo[size_t(i)]->setSorted(true);
        // The four combos share one name; this number tells them apart and is no list position.
        FontCombo[size_t(i)]->setIndex(i);
    }

    LSave = place(this, "LSave", 2520, 5940, 2400, 420, new plat::CommandButton(this));
    LSave->setCaption(QStringLiteral("&Запись параметров"));
    LExit = place(this, "LExit", 5280, 5940, 1800, 420, new plat::CommandButton(this));
    LExit->setCaption(QStringLiteral("&Выход"));

    LSave->onClick = [this] { LSave_Click(); };
    LExit->onClick = [this] { LExit_Click(); };
    cmdSetMode->onClick = [this] { cmdSetMode_Click(); };
    onLoad = [this] { Form_Load(); };
}

void FR_NewSizeForm::closeEvent(QCloseEvent *event)
{
    event->ignore(); // no control box: "Выход" leaves the dialog
}

// Meant to run once for a form: the mode list and the font lists are appended to without being
// cleared, so a second run would double their entries.
void FR_NewSizeForm::Form_Load()
{
    const shell::ShellState &s = shell::state();
    plat::Screen::setMousePointer(plat::vbHourglass);
    if (FR_StartForm *start = FR_StartIfLoaded()) {
        // Centres the dialog over the start form: with that form at top 600 and 9000 high, and
        // this one 6504 high, the top becomes 600 + 1248 = 1848. A smaller start form gives a
        // negative offset, which still centres.
        setTop(start->Top() + (start->Height() - Height()) / 2);
        setLeft(start->Left() + (start->Width() - Width()) / 2);
    }
    loadModes();
    QString programFolder;
    // The program folder in force is the default, so without a stored Currdir it is simply set
    // again.
    shell::ReadIni(QStringLiteral("Currdir"), programFolder, s.ProgramFolder);
    shell::SetProgramFolder(programFolder);

    QString fonts[4];
    for (int i : {1, 0, 3, 2})
        fonts[i] = readSetting(kFontKeys[i], kFontDefaults[i]);
    int options[std::size(kOptions)];
    // Positions in kOptions. The values are kept by table position whatever the reading order, so
    // the boxes can be set straight through further down.
    const int readOrder[] = {3, 4, 5, 6, 0, 1, 2}; // Test, Humor, NoAnim, FTP, Udvoen, Extern, Mouse
    for (int i : readOrder) {
        // A box shows 0, 1 or 2 (grey); anything else a hand put there shows cleared.
        const int value = WholeNumberOr(readSetting(kOptions[i].key, kOptions[i].fallback), 0);
        // A stored "2" shows grey, while "7" or "-1" gives 0. Text that is no number gives 0 as
        // well, even for NoAnim and FTP, whose default of 1 stands only for the missing key.
        options[i] = value >= 0 && value <= 2 ? value : 0;
    }
    const QStringList families = plat::Screen::Fonts();
    for (int i = 0; i < 4; ++i) {
        plat::ComboBox *combo = FontCombo[size_t(i)];
        for (const QString &family : families)
            combo->AddItem(family);
        // The match is exact including case: a stored "arial" does not select "Arial" but goes
        // into the edit field as it is.
        const int found = combo->findText(fonts[i], Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (found >= 0)
            combo->setListIndex(found);
        else
            combo->setText(fonts[i]); // not installed here: kept, and saved as it was
    }

    QString waitText;
    shell::ReadIni(QStringLiteral("WAIT"), waitText, QStringLiteral("10"));
    // The sign carries the choice and the size the minutes: 10 shows 10 with CHrap ticked, -15
    // shows 15 with CRolik ticked, and 0 ticks neither.
    const int wait = WholeNumberOr(waitText, 10);
    (void)shell::WriteIni(QStringLiteral("WAIT"), QString::number(wait)); // only the number's form
    Hrap->setText(QString::number(std::abs(wait)));
    CHrap->setValue(wait > 0 ? 1 : 0);
    CRolik->setValue(wait < 0 ? 1 : 0);

    // s refers to the live shell state, so the two fields below show the folders as the calls
    // above and here have left them.
    if (s.WorkFolder.isEmpty())
        shell::WorkInProgramFolder();
    WDIR->setText(s.WorkFolder);
    CDDIR->setText(s.ProgramFolder);
    for (size_t i = 0; i < std::size(kOptions); ++i)
        (this->*kOptions[i].box)->setValue(options[i]);
    plat::Screen::setMousePointer(plat::vbDefault);
}

// Fills cboMode and settles three list positions in the start state: the automatic, the initial
// and the current mode, with -1 for none.
void FR_NewSizeForm::loadModes()
{
    StartState &st = startState();
    QString newIndex;
    shell::ReadIni(QStringLiteral("NewIndex"), newIndex, QStringLiteral("-1"));
    st.AutoModeIndex = WholeNumberOr(newIndex, -1);
    Check1->setValue(st.AutoModeIndex >= 0 ? 1 : 0);
    // Stays -1 if the list turns out empty, because the early return below skips the assignment at
    // the end.
    st.CurrentModeIndex = -1;

    DisplayModes &modes = displayModes();
    DisplayMode current;
    QString currentText;
    if (modes.current(current))
        currentText = DescribeMode(current);
    else
        TitledMsgBox(QStringLiteral("Не удается получить информацию о текущем режиме."));
    // Remains -1 when the current mode cannot be read or no entry has the same text. Modes are
    // compared by their description, so equal size, depth and whole-number frequency count as the
    // same mode.
    int initial = -1;
    DisplayMode mode;
    // The limit ends the loop even if a mode list never reports its end, and it keeps each
    // position within the 16 bits the indexes are cast to below.
    for (int n = 0; n < 10000 && modes.mode(n, mode); ++n) {
        const QString text = DescribeMode(mode);
        cboMode->AddItem(text);
        // The position in the list and the mode number are different things: switchTo needs the
        // number, the start state holds positions.
        cboMode->setItemData(cboMode->NewIndex(), n);
        if (!currentText.isEmpty() && text == currentText) {
            initial = cboMode->NewIndex(); // of equal modes the last is the initial one
            LabelReg->setCaption(QStringLiteral("Исходный режим: ") + text);
        }
    }
    if (cboMode->ListCount() == 0) {
        TitledMsgBox(QStringLiteral("Не удается получить информацию о доступных режимах."));
        return;
    }
    // A stored index past the list (another screen, another driver) is no automatic mode.
    if (st.AutoModeIndex >= cboMode->ListCount()) {
        // Only the value in memory and the box change; the stored NewIndex stays until a save or
        // RestoreMode writes it.
        st.AutoModeIndex = -1;
        Check1->setValue(0);
    }
    // The automatic mode takes precedence over the one in force. With neither, nothing is selected
    // and cmdSetMode_Click returns at once.
    const int selected = st.AutoModeIndex >= 0 ? st.AutoModeIndex : initial;
    if (selected >= 0)
        cboMode->setListIndex(selected);
    st.InitialModeIndex = int16_t(initial);
    st.CurrentModeIndex = int16_t(initial);
}

// Takes a mode number, not a list position. True means the mode is in force and stored; the
// callers need no message of their own, since failures are reported here.
bool FR_NewSizeForm::switchTo(int n)
{
    DisplayModes &modes = displayModes();
    DisplayMode mode;
    if (!modes.mode(n, mode)) {
        TitledMsgBox(kModeUnreadable);
        return false;
    }
    // Two steps: the mode is first tried for the session and only made the stored one after that
    // has worked.
    const int result = modes.change(n, ChangeFullScreen);
    if (result == ChangeSuccessful) {
        if (modes.change(n, ChangeUpdateStore) == ChangeSuccessful)
            return true;
        TitledMsgBox(kModeFailed);
        return false;
    }
    if (result == ChangeRestart) {
        if (TitledMsgBox(QStringLiteral("Для переключения режима необходима перезагрузка. Произвести перезагрузку?"),
                         plat::vbYesNo)
            != plat::vbYes)
            return false;
        if (modes.change(n, ChangeUpdateStore) != ChangeSuccessful) {
            TitledMsgBox(kModeFailed);
            return false;
        }
        // The computer is never restarted from here: the mode is stored and applies once
        // the user restarts the session.
        plat::trace(plat::TraceTopic::Platform, QStringLiteral("display mode stored; no restart is made"));
        // False although the mode was stored: the screen has not changed yet, so the caller must
        // neither centre the forms nor move CurrentModeIndex.
        return false;
    }
    TitledMsgBox(kModeFailed);
    return false;
}

void FR_NewSizeForm::cmdSetMode_Click()
{
    const int index = cboMode->ListIndex();
    if (index < 0)
        return; // nothing chosen: nothing to switch to
    // DoEvents below handles waiting input, so without this a second click could start another
    // switch inside the first.
    setEnabled(false);
    if (switchTo(cboMode->ItemData(index))) {
        // Lets the events of the switch be handled first, so that the centring works with the new
        // screen size.
        plat::DoEvents();
        if (FR_StartForm *start = FR_StartIfLoaded())
            shell::CenterForm(*start);
        shell::CenterForm(*this);
        // Set only after a successful switch, and to the list position, not to the mode number
        // passed to switchTo.
        startState().CurrentModeIndex = int16_t(index);
    }
    setEnabled(true);
}

// Takes a list position such as the start state holds, so cboMode must be filled. With 12 entries
// 0 to 11 are accepted, while -1 or 12 gives the message and resets NewIndex. CurrentModeIndex is
// left as it is, whether or not the switch works.
void FR_NewSizeForm::RestoreMode(int index)
{
    if (index < 0 || index >= cboMode->ListCount()) {
        TitledMsgBox(QStringLiteral("Попытка переключения в недопустимый режим."));
        // Unwritten, the next start tries the same mode and says this again.
        (void)shell::WriteIni(QStringLiteral("NewIndex"), QStringLiteral("-1"));
        return;
    }
    switchTo(cboMode->ItemData(index));
}

// Saves in a fixed sequence: mode, fonts, folders, minutes, option boxes. A refused folder or
// unusable minutes skip only their own part; the rest is still written.
void FR_NewSizeForm::LSave_Click()
{
    const shell::ShellState &s = shell::state();
    StartState &st = startState();
    // Stores a position, so ticking the box with the third entry chosen saves 2. Without the tick
    // or without a choice -1 is saved, which loadModes reads as no automatic mode.
    if (Check1->Value() == 1 && cboMode->ListIndex() >= 0)
        st.AutoModeIndex = int16_t(cboMode->ListIndex());
    else
        st.AutoModeIndex = -1;
    // What the settings window saves is the person's choice: a key the file does not take
    // is said once at the end.
    bool saved = shell::WriteIni(QStringLiteral("NewIndex"), QString::number(st.AutoModeIndex));

    // WriteIni stands left of && here and below on purpose of order: with saved first, one failed
    // key would short-circuit the remaining writes.
    for (int i : kFontWriteOrder)
        saved = shell::WriteIni(QString::fromLatin1(kFontKeys[i]), FontCombo[size_t(i)]->Text()) && saved;

    // This is the work folder in force; a newly typed one goes through ChooseWorkFolder below.
    saved = shell::WriteIni(QStringLiteral("VDIR"), s.WorkFolder) && saved;
    if (WDIR->Text() != s.WorkFolder) {
        // A folder of this system ("/home/teacher/wd/") is kept as typed: with backslashes it
        // would be no path here. Any other ("C:/Kurs/", "//server/share") gets the
        // settings' own separators.
        QString typed = WDIR->Text();
        // One leading slash marks a path of this system; two mark a network share, which takes
        // backslashes like a drive path.
        const bool native = typed.startsWith(u'/') && !typed.startsWith(QStringLiteral("//"));
        if (!native)
            typed.replace(u'/', u'\\');
        // "C:/Kurs/" shows as "C:\Kurs\" in the field, while the folder chosen on the next line is
        // "C:\Kurs".
        WDIR->setText(typed);
        shell::ChooseWorkFolder(withoutTrailing(typed, native ? u'/' : u'\\'));
        // Must follow ChooseWorkFolder: s is a reference, so WorkFolder is read here after the
        // choice and turned into a local path.
        shell::MakeWorkFolder(shell::LocalPath(s.WorkFolder));
    }

    if (CDDIR->Text() != s.ProgramFolder) {
        const QString folder = withoutTrailing(CDDIR->Text(), u'\\');
        // A program folder counts only if main.scr is listed in it. The empty text is refused
        // first, as it would otherwise look for "\main.scr".
        if (!folder.isEmpty() && shell::FileListed(folder + QStringLiteral("\\main.scr"))) {
            shell::ChooseProgramFolder(folder);
            CreateStartProgramShortcuts();
        } else {
            TitledMsgBox(CDDIR->Text() + QStringLiteral(" не может быть стартовым каталогом, т.к. там нет программы."));
            // Back to the folder in force, so the next save finds no difference and does not
            // repeat the message.
            CDDIR->setText(s.ProgramFolder);
        }
    }

    // Minutes that are no whole number of 16 bits leave WAIT as it is stored.
    bool ok = false;
    // Empty text, "abc" or "1.5" leaves ok false; 40000 converts but fails the range test. Either
    // way WAIT and the field stay untouched.
    const int typed = Hrap->Text().trimmed().toInt(&ok);
    if (ok && typed >= -32768 && typed <= 32767) {
        int wait = typed;
        if (CRolik->Value() == 1) {
            // CRolik wins when both boxes are ticked: 15 is stored as -15. The limit -32768 also
            // survives, since abs works in int and the result is negated again.
            wait = -std::abs(typed);
        } else if (CHrap->Value() == 0) {
            // With neither box ticked the minutes are dropped and the field shows it; with CHrap
            // alone, 15 is stored as 15.
            wait = 0;
            Hrap->setText(QStringLiteral("0"));
        }
        saved = shell::WriteIni(QStringLiteral("WAIT"), QString::number(wait)) && saved;
    }

    // The raw box value is written, so a grey box is stored as 2 and comes back grey.
    for (const OptionKey &option : kOptions)
        saved =
            shell::WriteIni(QString::fromLatin1(option.key), QString::number((this->*option.box)->Value())) && saved;
    // Nothing is rolled back: the keys written before or after a failed one keep their new values.
    if (!saved)
        TitledMsgBox(plat::writeFailureText(shell::SettingsFilePath()));
}

// Hides the form without saving or unloading it, so the filled mode list stays there for
// RestoreMode.
void FR_NewSizeForm::LExit_Click() { Hide(); }

// Works in two passes whose order matters: the first colours the form's direct child controls,
// entry fields included, and the second puts those fields back to black on white.
void FR_NewSizeForm::paintControls(int32_t back, int32_t fore)
{
    // Direct children only, so widgets inside a control are left to that control; the cast passes
    // over children that are no ControlBase.
    for (QWidget *w : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (auto *control = dynamic_cast<plat::ControlBase *>(w)) {
            control->setBackColor(back);
            control->setForeColor(fore);
        }
    }
    // A new entry field has to be added here, or it keeps the form's colours from the first pass.
    QList<plat::ControlBase *> fields = {cboMode, Hrap, CDDIR, WDIR};
    for (plat::ComboBox *combo : FontCombo)
        fields.push_back(combo);
    for (plat::ControlBase *field : fields) {
        field->setBackColor(0xFFFFFF);
        field->setForeColor(0);
    }
}

FR_NewSizeForm &FR_NewSize() { return g_newSize.get(); }
// For callers that want the form only if it already exists; test the pointer before using it.
FR_NewSizeForm *FR_NewSizeIfLoaded() { return g_newSize.peek(); }
void UnloadFR_NewSize() { g_newSize.unload(); }

} // namespace startprog
