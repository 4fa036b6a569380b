#include "journal/fr_jorn.h"

#include "platform/forms/vb.h"
#include "shell/layout.h"

namespace {

constexpr double kRowLeft = 1200, kRowTop = 1230, kRowWidth = 5400, kRowHeight = 360; // on the page's ruling

plat::Label *label(QWidget *parent, const QString &name, double left, double top, double width, double height)
{
    auto *l = new plat::Label(parent);
    l->setName(name);
    l->Move(left, top, width, height);
    l->setBackStyle(0);
    l->setFontName(QStringLiteral("Arial"));
    l->setFontSize(9.75);
    l->setFontBold(true);
    return l;
}

} // namespace

FR_JornForm::FR_JornForm() : plat::Form(plat::Form::Hosted)
{
    setName(QStringLiteral("FR_Jorn"));
    setVisible(false);
    setKeyPreview(true);

    FXPhon = new plat::PictureBox(this);
    FXPhon->setName(QStringLiteral("FXPhon"));
    FXPhon->Move(0, 0, 9600, 7200);
    FXPhon->setVisible(false);
    for (int i = 0; i < kRows; ++i) {
        plat::Label *row = label(this, QStringLiteral("Uchenik"), kRowLeft, kRowTop + i * kRowHeight, kRowWidth,
                                 kRowHeight);
        row->setIndex(i);
        row->setCursor(Qt::PointingHandCursor);
        row->onClick = [this, i] { Uchenik_Click(i); };
        row->onMouseMove = [this, i](int b, int s, double x, double y) { Uchenik_MouseMove(i, b, s, x, y); };
        Uchenik[i] = row;
    }
    Help = label(this, QStringLiteral("Help"), kRowLeft, 6000, 7200, 360);
    Help->setVisible(false);
    LExit = label(this, QStringLiteral("LExit"), 8100, 6600, 1200, 360);
    LExit->setCaption(QStringLiteral("Выход"));
    LExit->setFontUnderline(true);
    LExit->setVisible(false);
    LExit->setCursor(Qt::PointingHandCursor);
    LExit->onClick = [this] { LExit_Click(); };
    onKeyDown = [this](int &keyCode, int) { Form_KeyDown(keyCode); };
    onLoad = [this] { Form_Load(); };
}

void FR_JornForm::Form_Load()
{
    ScaleForm(*this);
    FXPhon->setBackColor(0);
}

void FR_JornForm::setVisible(bool on)
{
    if (on)
        for (plat::Label *row : Uchenik)
            row->setCaption(row->Tag().isEmpty() ? QStringLiteral("%1. —").arg(row->Index()) : row->Tag());
    plat::Form::setVisible(on);
}

void FR_JornForm::Uchenik_MouseMove(int row, int, int, double, double)
{
    if (row < 1 || row >= kRows || !Uchenik[row]->Tag().isEmpty())
        return;
    Help->setCaption(QStringLiteral("Строка %1 свободна: здесь записывается новый ученик").arg(row));
    Help->setVisible(true);
}

void FR_JornForm::Uchenik_Click(int row)
{
    if (row >= 0 && row < kRows && !Uchenik[row]->Tag().isEmpty())
        LExit->setTag(QStringLiteral("Call \\R1"));
}

void FR_JornForm::LExit_Click() { LExit->setTag(QStringLiteral("1")); }

void FR_JornForm::Form_KeyDown(int &keyCode)
{
    if (keyCode == plat::vbKeyEscape)
        LExit_Click();
}
