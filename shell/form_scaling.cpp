#include "shell/form_scaling.h"

#include "controls/tovrelbutton/tovrelbutton.h"
#include "platform/forms/form.h"
#include "platform/forms/screen.h"
#include "platform/forms/vb.h"
#include "platform/runtime/messages.h"
#include "platform/state/program_state.h"
#include "shell/state.h"

#include <QFont>
#include <QStringList>
#include <QVariant>

namespace shell {

namespace {

// Font names already reported missing in this run: each is reported once, not at every
// label that asks for it (one Text line asks once a word).
struct MissingFonts {
    QStringList reported;
};

// The pressed-state and hover fonts follow the face's new size.
void sizeStateFonts(QWidget &w, double points)
{
    for (const char *name : {"FontDown", "FontOver"}) {
        const QVariant v = w.property(name);
        if (!v.canConvert<QFont>())
            continue;
        QFont f = v.value<QFont>();
        f.setPointSizeF(points);
        w.setProperty(name, f);
    }
}

} // namespace

QString MapFontName(const QString &name)
{
    const ShellState &s = shell::state();
    QString mapped = name;
    if (name == u"Arial" || name == u"Arial Cyr")
        mapped = s.FontArial;
    else if (name == u"MS Sans Serif")
        mapped = (plat::Screen::TwipsPerPixelX() == plat::kTwipsPerPixel && s.ScaleFactor == 1) ? s.FontSansSerif
                                                                                                : s.FontArial;
    else if (name == u"Times New Roman" || name == u"Times New Roman Cyr")
        mapped = s.FontTimes;
    else if (name == u"Courier New" || name == u"Courier New Cyr")
        mapped = s.FontCourier;
    if (mapped.isEmpty())
        return mapped;
    // The installed fonts are asked directly; a design name counts when a family stands in
    // for it, so the names that fail are those no font of this machine serves.
    if (!plat::isFontInstalled(mapped) && !plat::isFontInstalled(plat::resolveFontFamily(mapped))) {
        QStringList &reported = plat::program().part<MissingFonts>().reported;
        if (!reported.contains(name)) {
            reported << name;
            plat::MsgBox(QStringLiteral("Неверное имя шрифта ") + name);
        }
        return s.FontArial;
    }
    return mapped;
}

void ScaleFormToScreen(plat::Form &form)
{
    const double scale = shell::state().ScaleFactor;
    const double kX = scale * plat::Screen::TwipsPerPixelX() / plat::kTwipsPerPixel;
    const double kY = scale * plat::Screen::TwipsPerPixelY() / plat::kTwipsPerPixel;
    form.setWidth(form.Width() * kY);
    form.setHeight(form.Height() * kX);
    for (QWidget *w : form.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (auto *c = dynamic_cast<plat::ControlBase *>(w)) {
            c->Move(c->Left() * kY, c->Top() * kX, c->Width() * kY, c->Height() * kX);
            if (!c->FontName().isEmpty())
                c->setFontName(MapFontName(c->FontName()));
            c->setFontSize(c->FontSize() * kX);
            sizeStateFonts(*w, c->FontSize());
        } else if (auto *b = qobject_cast<TovrelButton *>(w)) {
            // The owner-drawn button keeps its geometry in pixels.
            const QRect g = b->geometry();
            b->setGeometry(qRound(g.left() * kY), qRound(g.top() * kX), qRound(g.width() * kY),
                           qRound(g.height() * kX));
            tovrel::ButtonFont &f = b->buttonFont();
            if (!f.name().isEmpty())
                f.setName(MapFontName(f.name()));
            f.setSize(f.size() * kX);
            sizeStateFonts(*w, f.size());
        }
    }
}

} // namespace shell
