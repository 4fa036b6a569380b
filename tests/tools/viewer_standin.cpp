/*
 * Keeps one viewer form at a time, built on the first request and found again through a pointer
 * that turns null when the form is deleted. Each request reads the caption and text afresh from
 * the shared works state, so that state must be filled beforehand. Esc and the exit label end in
 * the same unload, whose handler clears the open flag; nothing here sets it.
 */
#include "tests/tools/viewer_standin.h"

#include "platform/forms/vb.h"
#include "shell/textutil.h"
#include "works/works_frame.h"
#include "services/works_services.h"
#include "works/works_state.h"
#include "works/writable_state.h"

#include <QPointer>

namespace {

QPointer<FR_ViewStandIn> g_viewer;

} // namespace

FR_ViewStandIn::FR_ViewStandIn() : plat::Form(plat::Form::Hosted)
{
    setName(QStringLiteral("FR_View"));
    setVisible(false);
    // The form gets keys before the focused text box does, so Esc works from there too.
    setKeyPreview(true);
    setBackColor(0xF0F0F0);
    Move(0, 0, plat::host().width() * 15.0, plat::host().height() * 15.0);

    Title = new plat::Label(this);
    Title->setName(QStringLiteral("Title"));
    Title->setFontName(QStringLiteral("Arial"));
    Title->setFontSize(12);
    Title->setFontBold(true);
    Title->Move(240, 120, Width() - 480, 360);

    Text = new plat::TextBox(this, true);
    Text->setName(QStringLiteral("Text"));
    Text->setLocked(true);
    Text->setFontName(QStringLiteral("Times New Roman"));
    Text->setFontSize(13);
    // Ends at Height() - 720, which leaves 120 units above the exit label at Height() - 600.
    Text->Move(240, 540, Width() - 480, Height() - 1260);

    LExit = new plat::Label(this);
    LExit->setName(QStringLiteral("LExit"));
    LExit->setCaption(QStringLiteral("Выход"));
    LExit->setFontName(QStringLiteral("Arial"));
    LExit->setFontSize(12);
    LExit->setFontUnderline(true);
    LExit->setCursor(Qt::PointingHandCursor);
    LExit->Move(Width() - 1440, Height() - 600, 1200, 360);
    LExit->onClick = [this] { LExit_Click(); };

    onKeyDown = [this](int &keyCode, int) {
        if (keyCode == plat::vbKeyEscape) {
            // Cleared before the close, because the unload deletes the form that owns this
            // handler.
            keyCode = 0;
            LExit_Click();
        }
    };
    onUnload = [](int &) {
        if (works::viewerOpen())
            works::setViewerOpen(false);
        works::HideWorksFrame(); // the editor's frame goes with the viewer; the editor keeps its work
    };
}

void FR_ViewStandIn::ShowText()
{
    Title->setCaption(works::worksState().ViewerCaption);
    QString text = shell::StripLinks(works::worksState().ViewerText);
    // Pairs go first: replacing lone CRs first would turn "a\r\nb" into "a\n\nb", a blank line too
    // many.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(u'\r', u'\n');
    // Loaders begin the text with a line end of their own.
    if (text.startsWith(u'\n'))
        text.remove(0, 1);
    Text->setText(text);
    Text->setSelStart(0);
}

void FR_ViewStandIn::LExit_Click()
{
    // Unloading from the label's own click is safe: the form is deleted at once.
    plat::Form::Unload(this);
}

void ShowViewerStandIn()
{
    // Null before the first request and again after an unload; otherwise the open form is
    // refilled.
    if (!g_viewer)
        g_viewer = new FR_ViewStandIn;
    g_viewer->ShowText();
    g_viewer->Show();
    g_viewer->ZOrder(0);
    g_viewer->SetFocus();
}

FR_ViewStandIn *ViewerStandInIfOpen() { return g_viewer.data(); }
