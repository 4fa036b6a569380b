#include "kronav32/startup_logic.h"

#include <gtest/gtest.h>

namespace {

constexpr double kTpp = 15; // twips per pixel of a 96-dpi screen

TEST(StartupLogic, ScaleFactorFromScreenSize)
{
    struct Case {
        int w, h, scale;
    };
    const Case cases[] = {
        {1024, 768, 1},  {800, 600, 1}, {1280, 1024, 2}, {1920, 1080, 2}, {2560, 1440, 3},
        {3840, 2160, 3}, {640, 480, 1}, {600, 400, 1}, // smaller than the design: 0 would divide later layouts by zero
    };
    for (const Case &c : cases)
        EXPECT_EQ(ComputeScaleFactor(c.w * kTpp, c.h * kTpp, kTpp, kTpp), c.scale) << c.w << "x" << c.h;
}

TEST(StartupLogic, PictureFrameTop)
{
    // Panel heights as the control panel gets them: 19 px times width / 640.
    struct Case {
        int screenH, scale;
        double panelPx;
        double topPx;
    };
    const Case cases[] = {
        {768, 1, 30.4, 128},                         // room enough: the middle, on a 4-pixel step
        {1080, 2, 57, 0},                            // 1080 - 960 - 57 leaves 63 px: moved up to keep 60, 3 px
        {1024, 2, 38, 0},                            // less than 60 px left: never above the screen's top
        {2160, 3, 114, 300}, {600, 1, 23.75, 36.25}, // 96.25 px free: the middle (48) would leave 48, so 60 below
    };
    for (const Case &c : cases) {
        const double top = PictureFrameTop(c.screenH * kTpp, 480 * c.scale * kTpp, c.panelPx * kTpp, kTpp);
        const double below = c.screenH * kTpp - top - 480 * c.scale * kTpp - c.panelPx * kTpp;
        if (c.topPx > 0) {
            EXPECT_DOUBLE_EQ(top, c.topPx * kTpp) << c.screenH;
        }
        EXPECT_GE(top, 0) << c.screenH;
        // Either 60 pixels stay below the panel, or the frame sits at the top.
        EXPECT_TRUE(below >= 60 * kTpp - 1e-9 || top == 0) << c.screenH;
    }
    // 1080 at scale 2: free = 63 px, so top = 63 - 60 = 3 px.
    EXPECT_DOUBLE_EQ(PictureFrameTop(1080 * kTpp, 960 * kTpp, 57 * kTpp, kTpp), 3 * kTpp);
}

TEST(StartupLogic, ColorCount)
{
    EXPECT_EQ(GetColorCount(8, 1), 256);
    EXPECT_EQ(GetColorCount(16, 1), 65536);
    EXPECT_EQ(GetColorCount(32, 1), 4294967296.0);
}

TEST(StartupLogic, FontChoice)
{
    struct Case {
        QStringList installed;
        CourseFonts expect;
    };
    const Case cases[] = {
        // The exact "Cyr" names win over earlier candidates.
        {{"Arial", "Courier", "Arial Cyr", "Times New Roman", "Courier New Cyr", "Times New Roman Cyr",
          "MS Sans Serif"},
         {"Arial Cyr", "MS Sans Serif", "Courier New Cyr", "Times New Roman Cyr"}},
        // First candidate of each family; sans serif falls back to Arial.
        {{"DejaVu Sans", "Arial Narrow", "Arial", "Courier 10 Pitch", "Times New Roman"},
         {"Arial Narrow", "Arial Narrow", "Courier 10 Pitch", "Times New Roman"}},
        // Nothing that starts with "Arial": the first installed font everywhere missing.
        {{"DejaVu Sans", "Liberation Serif"}, {"DejaVu Sans", "DejaVu Sans", "DejaVu Sans", "DejaVu Sans"}},
        {{}, {"", "", "", ""}},
    };
    for (const Case &c : cases) {
        const CourseFonts got = ChooseCourseFonts(c.installed);
        EXPECT_EQ(got.arial, c.expect.arial) << c.installed.join(',').toStdString();
        EXPECT_EQ(got.sansSerif, c.expect.sansSerif) << c.installed.join(',').toStdString();
        EXPECT_EQ(got.courier, c.expect.courier) << c.installed.join(',').toStdString();
        EXPECT_EQ(got.times, c.expect.times) << c.installed.join(',').toStdString();
    }
}

TEST(StartupLogic, FontCheckIgnoresSansSerifAndCase)
{
    const QStringList installed = {"Arial", "Courier New", "Times New Roman"};
    EXPECT_TRUE(CourseFontsPresent({"Arial", "Missing Font", "Courier New", "Times New Roman"}, installed));
    EXPECT_FALSE(CourseFontsPresent({"arial", "", "Courier New", "Times New Roman"}, installed));
    EXPECT_FALSE(CourseFontsPresent({"Arial Cyr", "", "Courier New", "Times New Roman"}, installed));
}

} // namespace
