// Dialogs scaled to the screen and design fonts mapped to the installed ones.
#include "controls/tovrelbutton/tovrelbutton.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/screen.h"
#include "shell/state.h"
#include "shell/form_scaling.h"
#include "shell/writable_state.h"
#include "tests/tools/testenv.h"

#include <QFont>
#include <gtest/gtest.h>

using namespace shell;

KRON_FIXED_TEST_SCREEN(1024, 768);

namespace {

class FormScaling : public testenv::Test {
protected:
    FormScaling()
    {
        // Four different families, so a mapped name shows which of these fields it was taken from.
        ShellState &s = shell::writableState();
        s.FontArial = QStringLiteral("Liberation Sans");
        s.FontSansSerif = QStringLiteral("DejaVu Sans");
        s.FontTimes = QStringLiteral("Liberation Serif");
        s.FontCourier = QStringLiteral("Liberation Mono");
    }
    // The host is torn down after each test, so the next one does not begin with it.
    ~FormScaling() override { plat::destroyHost(); }
};

TEST_F(FormScaling, DesignNamesGoToTheChosenFontsAndUnknownOnesAreReported)
{
    struct Case {
        QString name;
        int scale;
        QString result;
        bool message;
    };
    // The scale matters for MS Sans Serif: at 1 it goes to FontSansSerif, at 2 to FontArial. An
    // unknown name falls back to FontArial and is reported. An empty name and Georgia pass through
    // unchanged and without a box.
    const Case cases[] = {
        {QStringLiteral("Arial Cyr"), 1, QStringLiteral("Liberation Sans"), false},
        {QStringLiteral("MS Sans Serif"), 1, QStringLiteral("DejaVu Sans"), false},
        {QStringLiteral("MS Sans Serif"), 2, QStringLiteral("Liberation Sans"), false},
        {QStringLiteral("Times New Roman Cyr"), 3, QStringLiteral("Liberation Serif"), false},
        {QStringLiteral("Courier New"), 1, QStringLiteral("Liberation Mono"), false},
        {QString(), 1, QString(), false},
        // The default of courses below edition 20: drawn with the serif stand-in.
        {QStringLiteral("Georgia"), 1, QStringLiteral("Georgia"), false},
        {QStringLiteral("Arial Narrow Cyr"), 1, QStringLiteral("Liberation Sans"), true}, // whole names only
        {QStringLiteral("No Such Font 123"), 1, QStringLiteral("Liberation Sans"), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.name.toStdString() << " scale " << c.scale);
        // The records pile up over the cases, so they are cleared for the comparison below to see
        // this case's box alone.
        env.answers.clear();
        shell::writableState().ScaleFactor = static_cast<int16_t>(c.scale);
        EXPECT_EQ(MapFontName(c.name), c.result);
        EXPECT_EQ(env.answers.texts(),
                  c.message ? QStringList{QStringLiteral("Неверное имя шрифта ") + c.name} : QStringList());
    }
    EXPECT_EQ(plat::resolveFontFamily(QStringLiteral("Georgia")), QStringLiteral("Liberation Serif"));
}

TEST_F(FormScaling, ADialogAndEveryControlGrowWithTheScaleOwnerDrawnButtonsFontsToo)
{
    struct Case {
        int scale;
        QString labelFont;
    };
    // Scale 1 must leave the design's measures as they are while the font names are still mapped.
    // Scale 2 doubles the measures and also sends the label to another font.
    for (const Case &c : {Case{1, QStringLiteral("DejaVu Sans")}, Case{2, QStringLiteral("Liberation Sans")}}) {
        SCOPED_TRACE(c.scale);
        shell::writableState().ScaleFactor = static_cast<int16_t>(c.scale);
        plat::Form form(plat::Form::Windowed);
        form.Move(0, 0, 4800, 3600);
        auto *label = new plat::Label(&form);
        label->Move(150, 300, 1500, 450);
        label->setFontName(QStringLiteral("MS Sans Serif"));
        label->setFontSize(8);
        auto *button = new TovrelButton(&form, QStringLiteral("StartWork"));
        button->initNew();
        // The button is placed by Qt's integer geometry and the label by Move, so both ways of
        // holding a position must grow by the same factor.
        button->setGeometry(20, 40, 100, 30);
        button->buttonFont().setName(QStringLiteral("Arial"));
        button->buttonFont().setSize(9);
        // Its pressed and hover fonts, addressed by property name as outside buttons are.
        QFont down(QStringLiteral("Arial"));
        down.setPointSizeF(7);
        QFont over = down;
        over.setPointSizeF(11);
        // The sizes 7 and 11 differ from the button's own 9, so finding 9 * k in both afterwards
        // proves that they were replaced and not multiplied: 7 * 2 would give 14, not 18.
        button->setProperty("FontDown", down);
        button->setProperty("FontOver", over);

        // The scale is taken from the shared state, so ScaleFactor has to be set before this call.
        ScaleFormToScreen(form);

        // At scale 2 the form's width goes from 4800 to 9600 and the label's font from 8 to 16.
        const double k = c.scale;
        EXPECT_DOUBLE_EQ(form.Width(), 4800 * k);
        EXPECT_DOUBLE_EQ(form.Height(), 3600 * k);
        EXPECT_DOUBLE_EQ(label->Left(), 150 * k);
        EXPECT_DOUBLE_EQ(label->Top(), 300 * k);
        EXPECT_DOUBLE_EQ(label->Width(), 1500 * k);
        EXPECT_DOUBLE_EQ(label->Height(), 450 * k);
        EXPECT_DOUBLE_EQ(label->FontSize(), 8 * k);
        EXPECT_EQ(label->FontName(), c.labelFont);
        EXPECT_EQ(button->geometry(), QRect(20 * c.scale, 40 * c.scale, 100 * c.scale, 30 * c.scale));
        EXPECT_DOUBLE_EQ(button->buttonFont().size(), 9 * k);
        EXPECT_EQ(button->buttonFont().name(), QStringLiteral("Liberation Sans"));
        // All three faces end at one size, whatever the design gave the pressed and hover ones.
        EXPECT_DOUBLE_EQ(button->property("FontDown").value<QFont>().pointSizeF(), 9 * k);
        EXPECT_DOUBLE_EQ(button->property("FontOver").value<QFont>().pointSizeF(), 9 * k);
        // The design uses font names that the mapping knows, so a box here would mean that a name
        // was looked up wrongly.
        EXPECT_TRUE(env.answers.texts().isEmpty()) << env.answers.texts().join(u'|').toStdString();
    }
}

} // namespace
