/*
 * Checks how script words and colour texts become values in the player's state, and how that state
 * goes back to its defaults. Tables of cases drive most of it: a line goes through ExecCommand,
 * the result is read back through playerStyle, playerSettings, engine and lineFilter, and any
 * message shown to the user is looked up in env.answers. State carries over from row to row within
 * a test, so the loops set or clear whatever an earlier row could leave behind.
 */
#include "script/dispatcher.h"
#include "script/engine_state.h"
#include "script/line_filter.h"
#include "script/player_style.h"
#include "script/writable_state.h"

#include "shell/state.h"
#include "shell/writable_state.h"
#include "tests/script/script_helpers.h"

using namespace script;

namespace {

using scripttest::calls;
using scripttest::ScriptTest;
using PlayerStyleTest = ScriptTest;

// Red sits in the lowest byte and blue in the third, so rgb(255, 128, 0) is 255 + 32768 = 33023.
// With parts from 0 to 255 the result is never negative, so -1 in a colour field cannot be
// mistaken for a colour.
constexpr int32_t rgb(int r, int g, int b) { return r + 256 * g + 65536 * b; }

TEST_F(PlayerStyleTest, ParseColorReadsNamesHexAndTriples)
{
    struct Case {
        QString text;
        int32_t colour;
        // The whole text expected, ending in the rejected input just as it was typed.
        QString message; // "" = none
    };
    // Parts above 255 are cut to 255, so "300/0/999" reads as 255/0/255, but a negative part or a
    // missing third one rejects the whole text. Hex digits come in the order red, green, blue, the
    // reverse of their weight in the stored number. A rejected text yields 0, the same number as
    // black, so only the message tells the two apart.
    const Case cases[] = {
        {" Red ", rgb(255, 0, 0), ""},           {"Голубой", rgb(0, 255, 255), ""},
        {"Cuan", rgb(0, 255, 255), ""},          {"Светло серый", rgb(192, 192, 192), ""},
        {"Темно серый", rgb(128, 128, 128), ""}, {"255/0/0", rgb(255, 0, 0), ""},
        {"255/128/0", rgb(255, 128, 0), ""},     {"300/0/999", rgb(255, 0, 255), ""},
        {"#00ff00", rgb(0, 255, 0), ""},         {"#FF8000", rgb(255, 128, 0), ""},
        {"255/0", 0, "Неверный цвет 255/0"},     {"black", 0, "Неверный цвет black"},
        {"белый", 0, "Неверный цвет белый"},     {"", 0, "Неверный цвет "},
        {"#12", 0, "Неверный цвет #12"},         {"-5/0/0", 0, "Неверный цвет -5/0/0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // Messages pile up across rows; without this the comparison below would also see those of
        // earlier rows.
        env.answers.clear();
        EXPECT_EQ(ParseColor(c.text), c.colour);
        EXPECT_EQ(env.answers.texts(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
        if (!c.message.isEmpty()) {
            EXPECT_EQ(env.answers.records()[0].request.style, plat::vbOKOnly);
        }
    }
}

// Letters count on from 10 in either case, and one past F simply continues the series: "g" gives
// 16 and no error.
TEST_F(PlayerStyleTest, HexDigitValueIsNotValidated)
{
    EXPECT_EQ(HexDigitValue(QStringLiteral("0")), 0);
    EXPECT_EQ(HexDigitValue(QStringLiteral("9")), 9);
    EXPECT_EQ(HexDigitValue(QStringLiteral("a")), 10);
    EXPECT_EQ(HexDigitValue(QStringLiteral("F")), 15);
    EXPECT_EQ(HexDigitValue(QStringLiteral("g")), 16);
}

TEST_F(PlayerStyleTest, SetterWordsStoreTheirConvertedArgument)
{
    // References to the live state, so the checks captured in the table see what each command has
    // just stored.
    const PlayerStyle &s = playerStyle();
    const PlayerSettings &p = playerSettings();
    struct Case {
        QString line;
        int16_t scale;
        std::function<bool()> holds;
    };
    // Border widths are limited to 0 to 240 before scaling: 99999 at scale 3 gives 240 * 3 = 720.
    // A 1 followed by 300 zeros must end at the same limit and not overflow. Update takes height
    // before width, and Grain stops at 32767, the top of a 16-bit integer.
    const Case cases[] = {
        {"PBackColor", 1, [&] { return s.PBackColor == -1; }},
        {"PBackColor Black", 1, [&] { return s.PBackColor == 0; }},
        {"TextBackColor 0/0/255", 1, [&] { return s.TextBackColor == rgb(0, 0, 255); }},
        {"TextCenter 1", 1, [&] { return s.TextCenter == 6; }},
        {"TextCenter 0", 1, [&] { return s.TextCenter == 2; }},
        {"TextCenter 2", 1, [&] { return s.TextCenter == 2; }},
        {"BorderWidth 3", 2, [&] { return s.BorderWidth == 6; }},
        {"BorderWidth 2.5", 1, [&] { return s.BorderWidth == 2; }}, // halves to even
        // Held to half the design frame's height: no clip window of gigabytes.
        {"BorderWidth 99999", 3, [&] { return s.BorderWidth == 720; }},
        {"BorderWidth 240", 2, [&] { return s.BorderWidth == 480; }},
        {"BorderWidth -5", 1, [&] { return s.BorderWidth == 0; }},
        {"BorderWidth 1" + QString(300, u'0'), 1, [&] { return s.BorderWidth == 240; }},
        {"Crop 10,0,5,0", 1,
         [&] {
             // Margins are stored doubled even at scale 1: 10 becomes 20 and 5 becomes 10.
             return s.CropMargins == std::array<int16_t, 4>{20, 0, 10, 0};
         }},
        {"Volume", 1, [&] { return p.ScriptVolume == 100; }},
        {"Volume 40", 1, [&] { return p.ScriptVolume == 40; }},
        {"Silent", 1, [&] { return p.VideoMuted == 0; }},
        {"Silent 1", 1, [&] { return p.VideoMuted == 1; }},
        {"Update 1,2,3,4", 1,
         [&] { return s.UpdateX == 1 && s.UpdateY == 2 && s.UpdateH == 3 && s.UpdateW == 4 && s.UpdateArea == 0; }},
        {"PFontName Times New Roman", 1, [&] { return s.PFontName == QLatin1String("Times New Roman"); }},
        {"PFontSize 10.5", 1, [&] { return s.PFontSize == 10.5f; }},
        {"Grain 99999", 1, [&] { return s.Grain == 32767; }},
        {"MenuBackColor #0000ff", 1, [&] { return s.MenuBackColor == rgb(0, 0, 255); }},
        {"TransparentColor Green", 1, [&] { return s.TransparentColor == rgb(0, 255, 0); }},
        {"ScalePic 1.5", 1, [&] { return s.ScalePic == 1.5f; }},
        {"NonStop 1", 1, [&] { return p.NonStopMode == 1; }},
        {"NoPause 1", 1, [&] { return p.NoPauseMode == 1; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        shell::writableState().ScaleFactor = c.scale;
        // The fixture's defaults already hold -1 here, so a bare "PBackColor" that stored nothing
        // would pass without this odd starting value.
        writablePlayerStyle().PBackColor = 12345;
        EXPECT_FALSE(ExecCommand(c.line));
        EXPECT_TRUE(c.holds());
    }
    // Nothing in the table may raise a message; this has to be checked before the bad colour below
    // adds one.
    EXPECT_TRUE(env.answers.records().empty());
    // A colour that is no colour is stored as black after the message.
    ExecCommand(QStringLiteral("PFontColor 255/0"));
    EXPECT_EQ(s.PFontColor, 0);
    EXPECT_EQ(env.answers.texts(), QStringList{QStringLiteral("Неверный цвет 255/0")});
}

TEST_F(PlayerStyleTest, ResetPlayerDefaultsRestoresTheStyleAndKeepsTheRest)
{
    struct Case {
        int16_t edition;
        int16_t scale;
        QString font;
    };
    // The edition picks the default font, Georgia for 19 and Arial Cyr for 20, and the scale
    // doubles the border from 2 to 4 in the second pass.
    for (const Case &c : {Case{19, 1, "Georgia"}, Case{20, 2, "Arial Cyr"}}) {
        SCOPED_TRACE(c.edition);
        shell::writableState().EditionNumber = c.edition;
        shell::writableState().ScaleFactor = c.scale;
        // Moves the fields away from their defaults first, so that the checks after the reset
        // prove a write and not a value left alone.
        for (const char *line :
             {"PFontName X", "TextFontName Y", "Crop 1,1,1,1", "Volume 5", "Silent 1", "UpdateX 7", "NonStop 1",
              "NoPause 1", "Click False", "Time 3", "TextCenter 1", "TransparentColor Red", "PBackColor Red"})
            ExecCommand(QString::fromLatin1(line));
        writableEngine().LastCallLabel = QStringLiteral("lbl");
        writableLineFilter().PBlockSkip = -1;
        writableLineFilter().ULevels = QStringLiteral("12");
        writableLineFilter().ZBlockVariant = 3;
        // Drops whatever the preparation logged, leaving only the reset's own calls for the
        // comparison at the end.
        calls().clear();

        ResetPlayerDefaults();

        const PlayerStyle &s = playerStyle();
        EXPECT_EQ(s.PFontName, c.font);
        EXPECT_EQ(s.TextFontName, c.font);
        EXPECT_EQ(s.BorderWidth, 2 * c.scale);
        EXPECT_EQ(s.CropMargins, (std::array<int16_t, 4>{0, 0, 0, 0}));
        EXPECT_EQ(s.MenuBackColor, rgb(192, 192, 192));
        EXPECT_EQ(s.MenuInnerColor1, rgb(128, 128, 128));
        EXPECT_EQ(s.PFontColor, rgb(255, 255, 255));
        EXPECT_EQ(s.PBackColor, -1);
        EXPECT_EQ(s.TransparentColor, -1);
        EXPECT_EQ(s.TextCenter, 2);
        EXPECT_EQ(s.PFontBold, -1);
        EXPECT_FLOAT_EQ(s.PFontSize, 9.75f);
        EXPECT_EQ(playerSettings().ScriptVolume, 100);
        EXPECT_EQ(playerSettings().VideoMuted, 0);
        EXPECT_EQ(engine().ClickMode, 0);
        EXPECT_EQ(engine().TimeMark, 0);
        EXPECT_EQ(lineFilter().PBlockSkip, 0);
        EXPECT_TRUE(lineFilter().ULevels.isEmpty());
        // Not reset: the update rectangle, the modes, the last label, the Z block.
        EXPECT_EQ(s.UpdateX, 7);
        EXPECT_EQ(playerSettings().NonStopMode, 1);
        EXPECT_EQ(playerSettings().NoPauseMode, 1);
        EXPECT_EQ(engine().LastCallLabel, QStringLiteral("lbl"));
        EXPECT_EQ(lineFilter().ZBlockVariant, 3);
        // The list is compared whole, so an extra call or a changed order fails too. The empty
        // first argument of ShowLegend is an empty text.
        EXPECT_EQ(calls(), (QStringList{"UnloadPictureViewer()", "ResetMovingTextLines()", "ResetPictureTransitions()",
                                        "ShowLegend(,0,0)"}));
    }
}

} // namespace
