/*
 * Runs the password dialog from the question to the stored answer. AskPupilPassword creates the
 * form, gives it the stored value and shows it modally; the buttons and keys only record the
 * outcome in the form's fields and hide it, after which AskPupilPassword reads those fields,
 * unloads the form and writes a new hash if there is one. In mouse-only mode an alphabet list
 * beside the field types the password by clicks. The helpers for that list and for the Enter and
 * Esc keys take any form.
 */
#include "journal/fr_login.h"

#include "journal/password.h"
#include "platform/forms/screen.h"
#include "platform/forms/vb.h"
#include "platform/runtime/messages.h"
#include "shell/fr_r1.h"
#include "shell/layout.h"
#include "shell/scramble.h"
#include "shell/state.h"
#include "shell/form_scaling.h"

#include <QCloseEvent>
#include <QLineEdit>

namespace journal {

void AddAbcTail(plat::ListBox &abc)
{
    for (char c = 'A'; c <= 'Z'; ++c)
        abc.AddItem(QString(QLatin1Char(c)));
    for (char c = '0'; c <= '9'; ++c)
        abc.AddItem(QString(QLatin1Char(c)));
    abc.AddItem(QStringLiteral("<"));
}

// Works at the end of the text, wherever the cursor stands: "AB1" with "<" becomes "AB", with "C"
// it becomes "AB1C". "<" on an empty text changes nothing.
QString ApplyAbcEntry(const QString &text, const QString &entry)
{
    if (entry == QLatin1String("<"))
        return text.isEmpty() ? text : text.left(text.size() - 1);
    return text + entry;
}

FR_LoginForm::FR_LoginForm() : plat::Form(plat::Form::Windowed)
{
    setName(QStringLiteral("FR_Login"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFontName(QStringLiteral("Arial"));
    setFontSize(8.4);
    setFontBold(true);
    Move(0, 0, 4200, 1500);

    lblLabels1 = new plat::Label(this);
    lblLabels1->setName(QStringLiteral("lblLabels"));
    lblLabels1->setIndex(1);
    lblLabels1->setBackStyle(0); // on the dialog's face, as every caption of the dialogs
    lblLabels1->setCaption(QStringLiteral("Пароль:"));
    lblLabels1->Move(120, 180, 900, 300);
    txtPassword = new plat::TextBox(this);
    txtPassword->setName(QStringLiteral("txtPassword"));
    txtPassword->setPasswordChar(QStringLiteral("*"));
    txtPassword->Move(1080, 150, 2400, 330);
    cmdOK = new plat::CommandButton(this);
    cmdOK->setName(QStringLiteral("cmdOK"));
    cmdOK->setCaption(QStringLiteral("OK"));
    cmdOK->Move(600, 780, 1200, 390);
    cmdOK->onClick = [this] { cmdOK_Click(); };
    cmdCancel = new plat::CommandButton(this);
    cmdCancel->setName(QStringLiteral("cmdCancel"));
    cmdCancel->setCaption(QStringLiteral("Отмена"));
    cmdCancel->Move(2100, 780, 1200, 390);
    cmdCancel->onClick = [this] { cmdCancel_Click(); };
    Abc = MakeAbcList(this, 3600, 0, 600, 1500, [this] { Abc_Click(); });
    SetDialogKeys(
        *this, [this] { cmdOK_Click(); }, [this] { cmdCancel_Click(); });
    onLoad = [this] { Form_Load(); };
}

void FR_LoginForm::Form_Load()
{
    setCaption(QStringLiteral("Ввод пароля"));
    setIcon(shell::FR_R1().Icon());
    shell::ScaleFormToScreen(*this);
    // The list is filled after scaling and while hidden. AddAbcTail must follow FillAbc, which
    // puts in the letters that come first.
    if (shell::state().MouseOnly == 1) {
        Abc->setTop(0);
        Abc->setHeight(Height());
        Abc->setVisible(false);
        shell::FillAbc(*this);
        AddAbcTail(*Abc);
        Abc->setVisible(true);
    } else {
        // The list occupies the right strip, 3600 to 4200 in design units, so cutting the form at
        // the list's left edge removes it. This needs the scaled Left(), and centering has to wait
        // until the width is final.
        setWidth(Abc->Left());
    }
    shell::CenterForm(*this);
    plat::Screen::setMousePointer(plat::vbDefault);
}

void FR_LoginForm::cmdOK_Click()
{
    const QString typed = txtPassword->Text();
    if (CheckPassword(typed, ExpectedPassword)) {
        // The hourglass outlasts the dialog: neither this form nor AskPupilPassword sets the
        // pointer back.
        plat::Screen::setMousePointer(plat::vbHourglass);
        LoginSucceeded = true;
        // Only here is the plain text known to be right, so the hash is made now. A value already
        // hashed leaves UpgradedPassword empty, which tells AskPupilPassword to write nothing.
        if (!IsPasswordHash(ExpectedPassword))
            UpgradedPassword = HashPassword(typed);
        Hide();
        return;
    }
    plat::MsgBox(QStringLiteral("Неправильный пароль, попробуйте ещё!"), plat::vbOKOnly, QStringLiteral("Ввод пароля"));
    // The form may have been hidden while the message was up; then the focus is left alone.
    if (!isVisible())
        return;
    txtPassword->SetFocus();
    // Selects the whole wrong entry, so that the next key typed replaces it.
    txtPassword->setSelStart(0);
    txtPassword->setSelLength(static_cast<int>(txtPassword->Text().size()));
}

void FR_LoginForm::cmdCancel_Click()
{
    LoginSucceeded = false;
    Hide();
}

void FR_LoginForm::Abc_Click()
{
    const QString entry = Abc->Text();
    if (!entry.isEmpty())
        txtPassword->setText(ApplyAbcEntry(txtPassword->Text(), entry));
}

void FR_LoginForm::closeEvent(QCloseEvent *event)
{
    // Refusing the close keeps Qt from closing the window itself; the form is hidden as by Cancel,
    // and AskPupilPassword can still read its fields.
    event->ignore();
    cmdCancel_Click();
}

bool AskPupilPassword(const QString &id, const QString &stored, QString *typed)
{
    auto *login = new FR_LoginForm;
    login->ExpectedPassword = stored;
    login->Load();
    login->Show(1);
    // The results are copied out before Unload, after which the form must not be touched. `typed`
    // stays unchanged when the dialog was cancelled.
    const bool ok = login->LoginSucceeded;
    if (ok && typed)
        *typed = login->txtPassword->Text();
    const QString upgraded = login->UpgradedPassword;
    plat::Form::Unload(login);
    // A failed write is ignored: the password was right, so the pupil is let in either way.
    if (ok && !upgraded.isEmpty())
        // The old form still opens the pupil's file; the next login upgrades it again.
        (void)shell::WriteUserValue(id, QStringLiteral("PA"), upgraded);
    return ok;
}

// The place is in design units, so the list has to be made before the form is scaled, as
// FR_LoginForm does in its constructor.
plat::ListBox *MakeAbcList(plat::Form *form, double left, double top, double width, double height,
                           std::function<void()> onClick)
{
    auto *abc = new plat::ListBox(form);
    abc->setName(QStringLiteral("Abc"));
    abc->setBackColor(0xFFFFFF);
    abc->setForeColor(0);
    abc->setFontName(QStringLiteral("Arial Cyr"));
    abc->setFontSize(9.6);
    abc->setFontBold(true);
    abc->Move(left, top, width, height);
    abc->setVisible(false);
    abc->onClick = std::move(onClick);
    return abc;
}

// Key preview lets the form see the keys before the focused control, so Enter means `ok` even with
// the focus on Cancel. This takes over the form's onKeyDown, replacing a handler set earlier.
void SetDialogKeys(plat::Form &form, std::function<void()> ok, std::function<void()> cancel)
{
    form.setKeyPreview(true);
    form.onKeyDown = [ok = std::move(ok), cancel = std::move(cancel)](int &keyCode, int) {
        // The key is zeroed first, which swallows it and leaves keyCode untouched after a callback
        // that may hide the form.
        if (keyCode == plat::vbKeyReturn) {
            keyCode = 0;
            ok();
        } else if (keyCode == plat::vbKeyEscape) {
            keyCode = 0;
            cancel();
        }
    };
}

} // namespace journal
