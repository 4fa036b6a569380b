/*
 * Checks the arithmetic that places windows, controls and texts on the screen. The fixture shows a
 * form named FR_Photo with a picture frame PicE, index 0; no test hands it to the layout
 * functions, which find it for themselves, so it must exist before ScaleForm or FitFormToPicArea
 * runs. The scale comes from the shared writable state, and results are read back from the
 * controls' positions in twips. Text measures, the size of the base picture and the alphabet list
 * are checked with them.
 */
#include "shell/layout.h"
#include "shell/fr_r1.h"

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/screen.h"
#include "platform/fx/fxlabel.h"
#include "platform/runtime/runtime.h"
#include "shell/state.h"
#include "shell/writable_state.h"
#include "tests/shell/shell_helpers.h"

#include <QFontMetricsF>

using namespace shell;

KRON_FIXED_TEST_SCREEN(1024, 768);

namespace {

// A lecture screen with its picture frame, and a section window at design size.
class LayoutTest : public shelltest::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        photo = new plat::Form;
        photo->setName(QStringLiteral("FR_Photo"));
        frame = new plat::FxLabel(photo);
        frame->setName(QStringLiteral("PicE"));
        frame->setIndex(0);
        // Twice the design size of 9600 by 7200, so at scale 2 the design fills the frame exactly.
        // The offset of 1000 and 500 shows whether positions are counted from the frame's corner.
        frame->Move(1000, 500, 9600 * 2, 7200 * 2);
        photo->Show();
    }
    void TearDown() override
    {
        // The mapper is set for the whole program, so one left in place would change font names in
        // the next test.
        setFontNameMapper(nullptr);
        plat::destroyHost();
        ShellTest::TearDown();
    }
    plat::Form *photo = nullptr;
    plat::FxLabel *frame = nullptr;
};

TEST_F(LayoutTest, ScaleFormStretchesTheDesignOntoThePictureFrame)
{
    shell::writableState().ScaleFactor = 2;
    shell::writableState().CourseTitle = QStringLiteral("Курс");
    setFontNameMapper([](const QString &n) { return n == QLatin1String("Arial") ? QStringLiteral("Arial Cyr") : n; });
    plat::Form form;
    form.setBackColor(0xFFFFFF);
    auto *phon = new plat::FxLabel(&form);
    phon->setName(QStringLiteral("FXPhon"));
    phon->setProperty("MGrain", 3);
    phon->Move(0, 0, 9600, 7200);
    auto *label = new plat::Label(&form);
    label->setFontName(QStringLiteral("Arial"));
    label->Move(1200, 600, 1500, 300);
    auto *timer = new plat::Timer(&form); // no position: skipped, the layout goes on
    Q_UNUSED(timer);
    auto *wide = new plat::Label(&form);
    wide->Move(150, 300, 20000, 400);

    // A position is scaled and then moved by the frame's corner: the label's left edge goes from
    // 1200 to 1000 + 1200 * 2 = 3400, its top from 600 to 500 + 600 * 2 = 1700.
    ScaleForm(form);

    // The white set above is replaced by black, and the caption comes from CourseTitle.
    EXPECT_EQ(form.BackColor(), 0);
    EXPECT_EQ(form.Caption(), QStringLiteral("Курс"));
    // The background covers the frame: its place moves onto the frame, its size stays.
    EXPECT_EQ(phon->Top(), 500);
    EXPECT_EQ(phon->Left(), 1000);
    EXPECT_EQ(phon->Width(), 19200);
    EXPECT_EQ(phon->Height(), 14400);
    EXPECT_EQ(phon->property("MGrain").toDouble(), 6);
    EXPECT_EQ(label->Top(), 500 + 1200);
    EXPECT_EQ(label->Left(), 1000 + 2400);
    EXPECT_EQ(label->Width(), 3000);
    EXPECT_EQ(label->Height(), 600);
    EXPECT_EQ(label->FontName(), QStringLiteral("Arial Cyr"));
    // As wide as the frame or wider: only the position moves.
    EXPECT_EQ(wide->Top(), 500 + 600);
    // The position is still scaled before it moves, 150 * 2 = 300, though the width of 20000,
    // above the frame's 19200, stays.
    EXPECT_EQ(wide->Left(), 1000 + 300);
    EXPECT_EQ(wide->Width(), 20000);
    EXPECT_EQ(wide->Height(), 400);
}

TEST_F(LayoutTest, FitAndCentrePlaceFormsOnTheFrameAndTheScreen)
{
    plat::Form a;
    FitFormToPicArea(a);
    EXPECT_EQ(a.Left(), 1000);
    EXPECT_EQ(a.Top(), 500);
    EXPECT_EQ(a.Width(), 19200);
    EXPECT_EQ(a.Height(), 14400);

    plat::Form b;
    b.Move(0, 0, 6000, 3000);
    CenterForm(b);
    // At 15 twips to the pixel the screen is 15360 by 11520 twips, so the form lands at 4680 and
    // 4260.
    EXPECT_EQ(b.Left(), (1024 * 15 - 6000) / 2.0);
    EXPECT_EQ(b.Top(), (768 * 15 - 3000) / 2.0);
}

TEST_F(LayoutTest, TextHeightIsInPixelsAndCaptionWidthInTwips)
{
    plat::Label l(photo);
    l.setFontName(QStringLiteral("Liberation Serif"));
    l.setFontSize(12);
    l.setCaption(QStringLiteral("Термины"));
    QFont f(QStringLiteral("Liberation Serif"));
    f.setPointSizeF(12);
    const QFontMetricsF m(f);
    // Both results may be off by one pixel, which is 1.0 for the height and 15 twips for the
    // width.
    EXPECT_NEAR(GetTextHeight(l), m.height(), 1.0);
    EXPECT_NEAR(GetCaptionWidth(l), m.horizontalAdvance(QStringLiteral("Термины")) * 15, 15.0);
    // The start-up form keeps the font copied last.
    EXPECT_EQ(FR_R1().FontSize(), 12);
}

TEST_F(LayoutTest, TheBasePictureIsTheDesignTimesTheScreensScale)
{
    struct Case {
        int16_t scale;
        double tppX, tppY;
        float width, height;
    };
    // The expected size is 9600 by 7200 times the scale, times the twips per pixel over 15, for
    // each direction by itself. In the last case the width is 9600 * 3 * 12 / 15 = 23040 and the
    // height 7200 * 3 * 10 / 15 = 14400.
    const Case cases[] = {{1, 15, 15, 9600, 7200}, {2, 15, 15, 19200, 14400}, {3, 12, 10, 23040, 14400}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.scale);
        SetScreenScale(c.scale, c.tppX, c.tppY);
        EXPECT_EQ(shell::state().ScaleFactor, c.scale);
        EXPECT_FLOAT_EQ(shell::state().BasePicWidth, c.width);
        EXPECT_FLOAT_EQ(shell::state().BasePicHeight, c.height);
    }
}

TEST_F(LayoutTest, FillAbcShowsTheAlphabetOnlyForMouseInput)
{
    plat::Form form;
    auto *abc = new plat::ListBox(&form);
    abc->setName(QStringLiteral("Abc"));
    abc->setVisible(false);

    // MouseOnly is not set yet, so the list must stay hidden and empty.
    FillAbc(form);
    EXPECT_FALSE(abc->Visible());
    EXPECT_EQ(abc->ListCount(), 0);

    shell::writableState().MouseOnly = 1;
    shell::writableState().ScaleFactor = 1;
    FillAbc(form);
    EXPECT_TRUE(abc->Visible());
    // From А to Я there are 32 entries, one fewer than the 33 letters of the Russian alphabet.
    ASSERT_EQ(abc->ListCount(), 32);
    EXPECT_EQ(abc->List(0), QStringLiteral("А"));
    EXPECT_EQ(abc->List(31), QStringLiteral("Я"));
    EXPECT_DOUBLE_EQ(abc->FontSize(), 13.5);
}

} // namespace
