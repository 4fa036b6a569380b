#pragma once
// The fixture of the FX tests: a white form on the host, labels placed in twips, grabs.

#include "platform/forms/form.h"
#include "platform/fx/fxlabel.h"
#include "tests/tools/testenv.h"

#include <QImage>

namespace fxtest {

class FxTest : public testenv::Test {
protected:
    void SetUp() override
    {
        form = new plat::Form;
        form->Move(0, 0, 6000, 4500);
        form->setBackColor(0xFFFFFF);
        form->Show();
    }
    void TearDown() override { plat::destroyHost(); }
    plat::FxLabel *label(double l, double t, double w, double h)
    {
        auto *x = new plat::FxLabel(form);
        x->Move(l, t, w, h);
        x->setFontName("Arial");
        x->setFontSize(28);
        x->setVisible(true);
        return x;
    }
    static QImage grab(QWidget *w) { return w->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    plat::Form *form = nullptr;
};

// A sky-like picture: a gradient from blue at the top to sand at the bottom.
QImage skyPicture(int width, int height);

// Saves an image under build*/screenshots/ for a person to look at.
bool saveScreenshot(const QImage &image, const QString &name);

} // namespace fxtest
