/*
 * Builds the hidden legend window and passes its key presses and clicks to the lecture, so it has
 * no input rules of its own. The constructor plugs the window into the lecture and the destructor
 * unplugs it.
 */
#include "stage/fr_leg.h"

#include "lecture/keys.h"
#include "lecture/lecture_clock.h"
#include "lecture/panel.h"

#include <QApplication>

namespace stage {

namespace {
plat::FormSlot<FR_LegForm> g_leg;
} // namespace

FR_LegForm &FR_Leg() { return g_leg.get(); }

FR_LegForm::FR_LegForm() : plat::Form(plat::Form::Hosted)
{
    setName(QStringLiteral("FR_Leg"));
    setVisible(false);
    setCaptionBarWhenTitled(true); // fixed single border
    setCaption(QStringLiteral("Легенда"));
    setKeyPreview(true);
    Pic = new plat::FxImage(this);
    Pic->setName(QStringLiteral("Pic"));
    Pic->setProp(plat::FxImageProp::SizeMode, 2); // the picture fills the control as sized
    Pic->onMouseDown = [](int button, int, double, double) { lecture::LectureClick(static_cast<int16_t>(button)); };
    onKeyDown = [](int &keyCode, int) { lecture::LectureKeyDown(static_cast<int16_t>(keyCode)); };
    onUnload = [](int &) { lecture::HideMenu(); };
    onLoad = [this] {
        setIcon(QApplication::windowIcon());
        Pic->Move(0, 0);
    };
    // Comes last, when the picture control and the handlers exist, so the lecture is never given a
    // half-built window.
    lecture::PlugInLegendWindow(this);
}

FR_LegForm::~FR_LegForm() { lecture::UnplugLegendWindow(this); }

} // namespace stage
