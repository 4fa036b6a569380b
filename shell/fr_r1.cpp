#include "shell/fr_r1.h"

namespace shell {

namespace {
plat::FormSlot<FR_R1Form> g_r1;
}

FR_R1Form &FR_R1() { return g_r1.get(); }

FR_R1Form::FR_R1Form() : plat::Form(plat::Form::Hosted)
{
    setName(QStringLiteral("FR_R1"));
    setBackColor(0);
    setFontName(QStringLiteral("MS Sans Serif"));
    setFontSize(12);
    setFontBold(true);
    setEnabled(false);
    setVisible(false);

    Message = new plat::FxLabel(this);
    Message->setName(QStringLiteral("Message"));
    Message->setVisible(false);
    // White letters across the middle of the black screen: the label draws its caption
    // in its text colour (black, as it comes, shows nothing there).
    Message->setProp(plat::FxProp::TextColor, 0xFFFFFF);
    Message->setProp(plat::FxProp::Alignment, 6);
    Message->setProp(plat::FxProp::DrawSwitch, true);
    FXSnd1 = new plat::FxSnd(this);
    Timer1 = new plat::Timer(this);
    Label1 = new plat::Label(this);
    Label1->setName(QStringLiteral("Label1"));
    Label1->setVisible(false);
    Label1->setAutoSize(true); // its size after a caption is set is what the caption takes
    // The start-up form stays behind every window of the program and may hold the
    // keyboard (the first start enables it after the installer): its keys are the
    // lecture's, so F4 ends the program before any lecture window is shown.
    onKeyDown = [](int &keyCode, int) {
        if (plat::handleStrayKey(keyCode))
            keyCode = 0;
    };
}

plat::ListBox *FR_R1Form::ListPers()
{
    if (!m_listPers) {
        m_listPers = new plat::ListBox(this);
        m_listPers->setSorted(true);
        m_listPers->setVisible(false);
    }
    return m_listPers;
}

void FR_R1Form::showMessage(const QString &text)
{
    Message->setCaption(text);
    Message->Refresh();
    plat::DoEvents();
}

} // namespace shell
