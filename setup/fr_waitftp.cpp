/*
 * Builds the download window and turns a click on its button into a flag that others read. The
 * constructor makes the controls, Form_Load sets the Tag to "0", and Cancel_Click sets it to "1";
 * nothing here stops a transfer or closes the window. One form slot owns the single instance.
 */
#include "setup/fr_waitftp.h"

#include "platform/forms/screen.h"
#include "platform/forms/vb.h"
#include "shell/fr_r1.h"
#include "shell/layout.h"
#include "shell/form_scaling.h"

namespace setup {

namespace {
plat::FormSlot<FR_WaitFTPForm> g_waitFtp;
}

FR_WaitFTPForm::FR_WaitFTPForm() : plat::Form(plat::Form::Windowed)
{
    setName(QStringLiteral("FR_WaitFTP"));
    // A fixed dialog without control box: the window cannot be closed past the download.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setBackColor(0xE0E0E0);
    // Only the size counts here: Form_Load scales and centres the window.
    Move(0, 0, 7248, 2856);

    Label1 = new plat::Label(this);
    Label1->setName(QStringLiteral("Label1"));
    Label1->setAlignment(2);
    Label1->setWordWrap(true);
    Label1->setBackColor(0xE0E0E0);
    // Colours are in blue-green-red order, so 0xFF0000 is blue.
    Label1->setForeColor(0xFF0000);
    Label1->setFontName(QStringLiteral("Arial"));
    Label1->setFontSize(9);
    Label1->setFontBold(true);
    Label1->Move(150, 120, 6945, 585);

    List1 = new plat::ListBox(this);
    List1->setName(QStringLiteral("List1"));
    List1->setFontName(QStringLiteral("Arial"));
    List1->setFontSize(8.4);
    List1->setFontBold(true);
    List1->Move(120, 750, 7005, 1176);

    Cancel = new plat::CommandButton(this);
    Cancel->setName(QStringLiteral("Cancel"));
    Cancel->setCaption(QStringLiteral("Прервать"));
    Cancel->setFontName(QStringLiteral("Arial"));
    Cancel->setFontSize(9);
    Cancel->setFontBold(true);
    Cancel->Move(2520, 2400, 2115, 315);
    Cancel->onClick = [this] { Cancel_Click(); };

    onLoad = [this] { Form_Load(); };
}

void FR_WaitFTPForm::Form_Load()
{
    setIcon(shell::FR_R1().Icon());
    // Scaling comes first, since centring depends on the final size.
    shell::ScaleFormToScreen(*this);
    shell::CenterForm(*this);
    setTag(QStringLiteral("0"));
}

void FR_WaitFTPForm::Cancel_Click()
{
    Cancel->setCaption(QStringLiteral("Ждите..."));
    // Painted at once, because a busy download may not let the window repaint soon.
    Cancel->repaint();
    setTag(QStringLiteral("1"));
    plat::Screen::setMousePointer(plat::vbHourglass);
}

FR_WaitFTPForm &FR_WaitFTP() { return g_waitFtp.get(); }

FR_WaitFTPForm *FR_WaitFTPIfLoaded() { return g_waitFtp.peek(); }

void UnloadFR_WaitFTP() { g_waitFtp.unload(); }

} // namespace setup
