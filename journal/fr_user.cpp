/*
 * Builds the registration form, checks what was typed and turns it into a registered pupil. The
 * constructor lays out the controls and wires buttons, keys and focus events; loading fills the
 * lists, scales the form and then shows or cuts off the alphabet strip. OK_Click collects the
 * entries into a PupilEntries for RegisterPupil, and the result decides whether the form stays
 * open or hides and calls onRegistered. The alphabet depends on m_target, which eventFilter sets
 * and Abc_Click reads.
 */
#include "journal/fr_user.h"

#include "journal/fr_login.h"
#include "journal/registration.h"
#include "journal/writable_state.h"
#include "services/journal_services.h"
#include "platform/forms/screen.h"
#include "platform/forms/vb.h"
#include "platform/runtime/messages.h"
#include "platform/runtime/runtime.h"
#include "shell/fr_r1.h"
#include "shell/layout.h"
#include "shell/state.h"
#include "shell/form_scaling.h"
#include "journal/journal_state.h"

#include <QCloseEvent>
#include <QEvent>

namespace journal {

namespace {

// The order matters: OK_Click stores the list index plus 1 as the month, so "мая" at index 4
// becomes 5.
const char16_t *const kMonths[] = {u"января", u"февраля", u"марта",    u"апреля",  u"мая",    u"июня",
                                   u"июля",   u"августа", u"сентября", u"октября", u"ноября", u"декабря"};

// The alphabet strip starts exactly where the entry fields end, so cutting the form at the strip's
// left edge removes the strip and nothing else.
constexpr double kFormWidth = 6300, kFormHeight = 4200, kAbcLeft = 6300, kAbcWidth = 600;

// The label starts 30 lower and is 30 shorter than the box beside it, so both end level: for a row
// at 150, at 480.
plat::Label *caption(QWidget *parent, const QString &text, double left, double top, double width)
{
    auto *l = new plat::Label(parent);
    l->setCaption(text);
    l->setBackStyle(0);
    l->Move(left, top + 30, width, 300);
    return l;
}

plat::TextBox *box(QWidget *parent, const QString &name, double left, double top, double width)
{
    auto *t = new plat::TextBox(parent);
    t->setName(name);
    t->setMaxLength(21);
    t->Move(left, top, width, 330);
    return t;
}

// Style 2 is the VB drop-down list, which takes a choice but no typing; ListIndex therefore tells
// all that OK_Click needs.
plat::ComboBox *list(QWidget *parent, const QString &name, double left, double top, double width)
{
    auto *c = new plat::ComboBox(parent, 2);
    c->setName(name);
    c->Move(left, top, width, 330);
    return c;
}

} // namespace

FR_UserForm::FR_UserForm() : plat::Form(plat::Form::Windowed)
{
    setName(QStringLiteral("FR_User"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFontName(QStringLiteral("Arial"));
    setFontSize(8.4);
    setFontBold(true);
    Move(0, 0, kFormWidth + kAbcWidth, kFormHeight);

    const double labelLeft = 120, boxLeft = 3000, boxWidth = 3100;
    caption(this, QStringLiteral("Фамилия:"), labelLeft, 150, 2850);
    Surname = box(this, QStringLiteral("Surname"), boxLeft, 150, boxWidth);
    caption(this, QStringLiteral("Имя:"), labelLeft, 570, 2850);
    Firstname = box(this, QStringLiteral("Firstname"), boxLeft, 570, boxWidth);
    caption(this, QStringLiteral("Отчество:"), labelLeft, 990, 2850);
    Secondname = box(this, QStringLiteral("Secondname"), boxLeft, 990, boxWidth);
    caption(this, QStringLiteral("День рождения:"), labelLeft, 1410, 2850);
    Day = list(this, QStringLiteral("Day"), boxLeft, 1410, 700);
    Mounth = list(this, QStringLiteral("Mounth"), boxLeft + 760, 1410, 1400);
    Year = box(this, QStringLiteral("Year"), boxLeft + 2220, 1410, 880);
    // Replaces the limit of 21 set by box(); the year is judged by RegistrationYearAccepted
    // instead.
    Year->setMaxLength(0);
    caption(this, QStringLiteral("Уровень сложности:"), labelLeft, 1830, 2850);
    Ur = list(this, QStringLiteral("Ur"), boxLeft, 1830, boxWidth);
    caption(this, QStringLiteral("Пароль (может быть пустым):"), labelLeft, 2250, 2850);
    Password1 = box(this, QStringLiteral("Password1"), boxLeft, 2250, boxWidth);
    Password1->setPasswordChar(QStringLiteral("*"));
    caption(this, QStringLiteral("Пароль (повторите):"), labelLeft, 2670, 2850);
    Password2 = box(this, QStringLiteral("Password2"), boxLeft, 2670, boxWidth);
    Password2->setPasswordChar(QStringLiteral("*"));
    OK = new plat::CommandButton(this);
    OK->setName(QStringLiteral("OK"));
    OK->setCaption(QStringLiteral("ОК"));
    OK->Move(1500, 3300, 1400, 420);
    OK->onClick = [this] { OK_Click(); };
    Cancel = new plat::CommandButton(this);
    Cancel->setName(QStringLiteral("Cancel"));
    Cancel->setCaption(QStringLiteral("Отмена"));
    Cancel->Move(3400, 3300, 1400, 420);
    Cancel->onClick = [this] { Cancel_Click(); };
    Abc = MakeAbcList(this, kAbcLeft, 0, kAbcWidth, kFormHeight, [this] { Abc_Click(); });

    // The alphabet's target: the text box that lost the focus last; a list clears it.
    for (plat::ControlBase *c : std::initializer_list<plat::ControlBase *>{Surname, Firstname, Secondname, Year,
                                                                           Password1, Password2, Day, Mounth, Ur}) {
        c->widget()->installEventFilter(this);
        // The focus may sit in a widget inside the control, whose events do not pass through the
        // outer one, so both levels are watched. Only children that exist by now are covered.
        for (QWidget *inner : c->widget()->findChildren<QWidget *>())
            inner->installEventFilter(this);
    }
    // The keys run the same handlers as the buttons, so the checks in OK_Click hold for both.
    SetDialogKeys(
        *this, [this] { OK_Click(); }, [this] { Cancel_Click(); });
    onLoad = [this] { Form_Load(); };
}

// Only observes: the event goes on to the base class in every case. The alphabet and the buttons
// are not watched, so clicking a letter after leaving Surname keeps Surname as the target, while
// leaving Day clears it.
bool FR_UserForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut) {
        for (plat::TextBox *t : {Surname, Firstname, Secondname, Year, Password1, Password2})
            if (watched == t || watched == t->editor())
                m_target = t;
        for (plat::ComboBox *c : {Day, Mounth, Ur})
            if (watched == c || c->isAncestorOf(qobject_cast<QWidget *>(watched)))
                m_target = nullptr;
    }
    return plat::Form::eventFilter(watched, event);
}

// Adds to the lists without clearing them, so it expects them empty.
void FR_UserForm::Form_Load()
{
    setCaption(QStringLiteral("Регистрация пользователя"));
    m_target = nullptr;
    setIcon(shell::FR_R1().Icon());
    for (const char *level : {"1-й уровень", "2-й уровень", "3-й уровень"})
        Ur->AddItem(QString::fromUtf8(level));
    Ur->setCurrentIndex(0);
    for (int d = 1; d <= 31; ++d)
        Day->AddItem(QString::number(d));
    for (const char16_t *m : kMonths)
        Mounth->AddItem(QString::fromUtf16(m));
    // Index -1 means nothing chosen, which OK_Click tests for; the level starts at its first entry
    // and needs no such test.
    Day->setCurrentIndex(-1);
    Mounth->setCurrentIndex(-1);
    // Scaling comes first, because the heights and Abc->Left() read below must be the scaled ones;
    // centring comes last, because the width may still change.
    shell::ScaleFormToScreen(*this);
    Year->setHeight(Mounth->Height());
    if (shell::state().MouseOnly != 1) {
        setWidth(Abc->Left());
    } else {
        Abc->setTop(0);
        // Hidden while it is filled; the tail must follow FillAbc to stand at the end.
        Abc->setVisible(false);
        shell::FillAbc(*this);
        AddAbcTail(*Abc);
        Abc->setVisible(true);
    }
    shell::CenterForm(*this);
}

// The whole text is replaced by what ApplyAbcEntry makes of it; without a target or a chosen entry
// nothing happens.
void FR_UserForm::Abc_Click()
{
    const QString entry = Abc->Text();
    if (m_target && !entry.isEmpty())
        m_target->setText(ApplyAbcEntry(m_target->Text(), entry));
}

// The first failing check ends the method with the form still open, and nothing is registered
// before all have passed. The patronymic may stay empty.
void FR_UserForm::OK_Click()
{
    if (Password1->Text() != Password2->Text()) {
        plat::MsgBox(QStringLiteral("Ошибка при вводе пароля. Повторите"), plat::vbOKOnly);
        // Both are emptied because the masked text does not show which one was mistyped. Two empty
        // passwords are equal and pass.
        Password1->setText(QString());
        Password2->setText(QString());
        Password1->SetFocus();
        return;
    }
    if (Surname->Text().trimmed().isEmpty())
        return Surname->SetFocus();
    if (Firstname->Text().trimmed().isEmpty())
        return Firstname->SetFocus();
    // A birthday not chosen: the focus goes to its list, which opens, so that the pupil
    // sees what is missing.
    for (plat::ComboBox *list : {Day, Mounth}) {
        if (list->ListIndex() < 0) {
            list->SetFocus();
            list->showPopup();
            return;
        }
    }
    // One reading of the clock serves both the year check and the registration, so the two cannot
    // disagree around midnight.
    const QDateTime now = plat::runtime().now();
    if (!RegistrationYearAccepted(Year->Text(), now.date().year()))
        return Year->SetFocus();
    // The pupil's files hold single-byte text: a character they cannot hold would be
    // stored as "?" while the file name kept it.
    for (plat::TextBox *box : {Surname, Firstname, Secondname}) {
        const QString outside = CharactersOutsideCodePage(box->Text());
        if (!outside.isEmpty()) {
            plat::MsgBox(UnstorableCharactersMessage(outside), plat::vbOKOnly);
            return box->SetFocus();
        }
    }

    PupilEntries e;
    e.Surname = Surname->Text();
    e.FirstName = Firstname->Text();
    e.SecondName = Secondname->Text();
    // List indexes start at 0: the entry "31" has index 30 and gives 31. The check above has ruled
    // out -1, which would give 0.
    e.Day = Day->ListIndex() + 1;
    e.Month = Mounth->ListIndex() + 1;
    e.Year = Year->Text().trimmed().toInt();
    e.Level = Ur->ListIndex() + 1;
    e.Password = Password1->Text();
    // Each way out below must set the pointer back; the failing ones do so before their message
    // box opens.
    plat::Screen::setMousePointer(plat::vbHourglass);
    QString why;
    const RegistrationResult result = RegisterPupil(e, journalState().JournalRow, now, nullptr, &why);
    // onRegistered runs here too, though nobody was registered, because it is what makes the
    // journal fill its rows again.
    if (result == RegistrationResult::RowTaken) {
        // The journal shows who took the row; the pupil picks another free one.
        plat::Screen::setMousePointer(plat::vbDefault);
        plat::MsgBox(QString::fromUtf16(kRowTaken), plat::vbOKOnly);
        Hide();
        if (onRegistered)
            onRegistered();
        return;
    }
    // The form stays open with its entries kept, so the pupil can correct them or try again. A
    // result not named here is reported as data not written.
    if (result != RegistrationResult::Registered) {
        plat::Screen::setMousePointer(plat::vbDefault);
        // A journal that cannot be locked says why: a bare "not written" left the class
        // guessing at a planted lock name or a full disk.
        plat::MsgBox(result == RegistrationResult::RowsNotLocked
                         ? why
                         : QString::fromUtf16(result == RegistrationResult::AlreadyRegistered ? kAlreadyRegistered
                                                                                              : kPupilDataNotWritten),
                     plat::vbOKOnly);
        Surname->SetFocus();
        return;
    }
    // Hidden first, as onRegistered expects; the hourglass stays until the journal has filled its
    // rows. Calling an empty std::function would throw, hence the test.
    Hide();
    if (onRegistered)
        onRegistered();
    plat::Screen::setMousePointer(plat::vbDefault);
}

void FR_UserForm::Cancel_Click() { Hide(); }

// Ignoring the event keeps Qt from closing the window itself, so the close box ends in the same
// Hide as the Cancel button.
void FR_UserForm::closeEvent(QCloseEvent *event)
{
    event->ignore();
    Cancel_Click();
}

} // namespace journal
