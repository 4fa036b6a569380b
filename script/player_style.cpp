/*
 * Keeps the player's drawing style and playback settings and the script commands that change them.
 * Each command in StyleCommands converts its text arguments and writes one or more fields of the
 * shared PlayerStyle or PlayerSettings; nothing is drawn at that point, and the values count when
 * other code reads them through playerStyle or playerSettings. Colours go through ParseColor,
 * whether they come from a script or from the defaults. SetStartValues and ResetPlayerDefaults
 * restore different sets of fields and also reach into the engine and the line filter, so neither
 * replaces the other.
 */
#include "script/player_style.h"

#include "script/engine_state.h"
#include "script/line_filter.h"
#include "script/writable_state.h"

#include "platform/runtime/messages.h"
#include "platform/state/program_state.h"
#include "shell/state.h"
#include "services/stage_services.h"

#include <algorithm>
#include <cmath>

namespace script {

namespace {

// Red is the lowest byte: rgb(255, 128, 0) is 255 + 256 * 128 = 33023. Each part must be within
// 0..255, or it would spill into its neighbour. Results run from 0 to 16777215, which leaves -1
// free to mean "no colour".
constexpr int32_t rgb(int r, int g, int b) { return r + 256 * g + 65536 * b; }

struct NamedColour {
    const char16_t *name;
    int32_t value;
};

// Names are compared exactly, case included, so "blue" is not found. ResetPlayerDefaults looks up
// its colours here by their Russian names; renaming or removing one of those entries would bring
// up the error message at every reset.
const NamedColour kColours[] = {
    {u"Черный", rgb(0, 0, 0)},
    {u"Black", rgb(0, 0, 0)},
    {u"Синий", rgb(0, 0, 255)},
    {u"Blue", rgb(0, 0, 255)},
    {u"Зеленый", rgb(0, 255, 0)},
    {u"Green", rgb(0, 255, 0)},
    {u"Голубой", rgb(0, 255, 255)},
    {u"Cuan", rgb(0, 255, 255)},
    {u"Красный", rgb(255, 0, 0)},
    {u"Red", rgb(255, 0, 0)},
    {u"Малиновый", rgb(255, 0, 255)},
    {u"Magenta", rgb(255, 0, 255)},
    {u"Желтый", rgb(255, 255, 0)},
    {u"Yellow", rgb(255, 255, 0)},
    {u"Белый", rgb(255, 255, 255)},
    {u"White", rgb(255, 255, 255)},
    {u"Серый", rgb(128, 128, 128)},
    {u"Gray", rgb(128, 128, 128)},
    {u"Светло серый", rgb(192, 192, 192)},
    {u"Light Gray", rgb(192, 192, 192)},
    {u"Темно серый", rgb(128, 128, 128)},
    {u"Dark Gray", rgb(128, 128, 128)},
};

// The 0 returned after the message is also the value of black. A command with a wrong colour
// therefore still stores a colour, and the caller cannot tell the two cases apart.
int32_t badColour(const QString &text)
{
    plat::MsgBox(QStringLiteral("Неверный цвет ") + text, plat::vbOKOnly);
    return 0;
}

// A colour field that an empty argument sets to "no colour".
int32_t colourOrNone(const QString &a) { return a.isEmpty() ? -1 : ParseColor(a); }

// Goes through the same lookup as script text, so the defaults and the colour names in scripts
// cannot drift apart.
int32_t named(const char16_t *name) { return ParseColor(QString::fromUtf16(name)); }

// The BorderWidth command's value in screen pixels: the design pixels times the scale,
// clamped to 0 .. half the design frame's height (240 x scale).
int16_t FrameBorderWidth(double designPixels, int scaleFactor)
{
    // The frame goes round a picture inside the 480-pixel-high design frame: a border
    // wider than half of it has nothing left to frame, and "BorderWidth 99999" would make
    // a clip window (and the image its label renders) of gigabytes.
    const double widest = 240.0 * std::max(scaleFactor, 1);
    // At scale 2 the limit is 480: a width of 10 gives 20, 99999 gives 480 and -3 gives 0. The
    // finite test comes first because std::clamp does not bring a NaN into range; an infinite
    // width becomes 0 too, not the limit.
    const double pixels = designPixels * scaleFactor;
    return plat::toInt16(std::isfinite(pixels) ? std::clamp(pixels, 0.0, widest) : 0.0);
}

// The ShadowDropX / ShadowDropY value in pixels, clamped to the design frame's width or
// height (640 or 480) times the scale either way: a shadow further off than the frame
// would show nothing more, and "ShadowDropX -32768" would make a composed picture of
// gigabytes.
int16_t ShadowDrop(double pixels, int frameDesignPixels, int scaleFactor)
{
    // Unlike the border width, the value itself is not multiplied by the scale; only the limit is.
    // At scale 2 a horizontal offset may run from -1280 to 1280, so 5 stays 5 and -32768 becomes
    // -1280.
    const double widest = double(frameDesignPixels) * std::max(scaleFactor, 1);
    return plat::toInt16(std::isfinite(pixels) ? std::clamp(pixels, -widest, widest) : 0.0);
}
} // namespace

// The one writable instance belongs to the program state, and playerStyle gives the same object as
// const. A reference kept by a reader therefore shows later changes made by commands.
PlayerStyle &writablePlayerStyle() { return plat::program().part<PlayerStyle>(); }
PlayerSettings &writablePlayerSettings() { return plat::program().part<PlayerSettings>(); }
const PlayerStyle &playerStyle() { return writablePlayerStyle(); }
const PlayerSettings &playerSettings() { return writablePlayerSettings(); }

// Sets the same fields as the BorderWidth and Grain commands, but takes the width as final pixels:
// it is neither scaled nor limited here, so the caller has to pass a value that already is.
void SetClipFrame(int16_t borderWidth, int16_t grain)
{
    writablePlayerStyle().BorderWidth = borderWidth;
    writablePlayerStyle().Grain = grain;
}

void SetTextFontBold(int16_t bold) { writablePlayerStyle().TextFontBold = bold; }

void SetTextFont(const QString &name, int16_t bold)
{
    writablePlayerStyle().TextFontBold = bold;
    writablePlayerStyle().TextFontName = name;
}

int16_t HexDigitValue(const QString &c)
{
    if (c.isEmpty())
        return 0;
    // Lowering the case first makes "A" and "a" both code 97, which gives 10; "7" is code 55 and
    // gives 7. Lower-case Latin letters start above 90, so that bound separates them from the
    // digits. Only the first character of the argument is looked at.
    const int code = static_cast<unsigned char>(plat::toCp1251Char(plat::lowerCase(c.left(1)).at(0)));
    return static_cast<int16_t>(code <= 90 ? code - 48 : code - 87);
}

// Tries the colour names first, then "#" with hexadecimal digits, then three decimal numbers
// separated by "/", in the order red, green, blue. "#FF8000" and "255/128/0" both give 33023.
// Blanks are trimmed for the name lookup only; the "#" has to be the very first character.
int32_t ParseColor(const QString &text)
{
    const QString t = TrimBlanks(text);
    for (const NamedColour &c : kColours) {
        if (t == QString::fromUtf16(c.name))
            return c.value;
    }
    int parts[3];
    if (text.startsWith(QLatin1Char('#'))) {
        // "#" and six hexadecimal digits; a shorter text is no colour.
        if (text.size() < 7)
            return badColour(text);
        // The pairs start at positions 1, 3 and 5, so "FF" is 16 * 15 + 15 = 255. The length test
        // above guarantees that all six positions exist; anything after the seventh character is
        // ignored.
        for (int i = 0; i < 3; ++i)
            parts[i] = 16 * HexDigitValue(text.mid(1 + 2 * i, 1)) + HexDigitValue(text.mid(2 + 2 * i, 1));
    } else {
        const qsizetype p1 = text.indexOf(QLatin1Char('/'));
        // Stays -1 when the first slash is missing, so the one test below catches both a text
        // without slashes and one like "255/128". For "10/20/30" the slashes are at 2 and 5, and
        // the middle part is the two characters from position 3.
        const qsizetype p2 = p1 < 0 ? -1 : text.indexOf(QLatin1Char('/'), p1 + 1);
        if (p2 < 0)
            return badColour(text);
        parts[0] = argInt(text.left(p1));
        parts[1] = argInt(text.mid(p1 + 1, p2 - p1 - 1));
        parts[2] = argInt(text.mid(p2 + 1));
    }
    // A component above 255 counts as 255; a negative one makes no colour.
    for (int &p : parts) {
        if (p < 0)
            return badColour(text);
        p = std::min(p, 255);
    }
    return rgb(parts[0], parts[1], parts[2]);
}

// Puts back the demo and non-stop modes and the Z, V and X conditions with the values they are
// compared with. The filter's fields are set one by one because LineFilterState::reset would also
// empty the alternation memory. The P and U conditions are left to ResetPlayerDefaults.
void SetStartValues()
{
    writableEngine().IdleDemo = 0;
    writablePlayerSettings().NonStopMode = 0;
    LineFilterState &filter = writableLineFilter();
    filter.ContentVariant = 0;
    filter.ZBlockVariant = -1;
    filter.VValue = 0;
    filter.VBlockValue = -1;
    filter.XBlockScale = -1;
}

// Brings style, pictures, moving text and the engine's time marks back to their defaults. The Z, V
// and X conditions, NonStopMode and NoPauseMode keep their values, so a choice made there outlasts
// this reset. A new style field needs a line here, or a script's setting for it would stay in
// force afterwards.
void ResetPlayerDefaults()
{
    PlayerStyle &s = writablePlayerStyle();
    EngineState &e = writableEngine();
    const shell::ShellState &sh = shell::state();

    stage::services().UnloadPictureViewer();
    // Ends an open P or U block, which would otherwise go on skipping lines read after the reset.
    // The last decision, PLastSkip, and the alternation memory remain.
    writableLineFilter().PBlockSkip = 0;
    writableLineFilter().ULevels.clear();
    stage::services().ResetMovingTextLines();
    s.CropMargins = {0, 0, 0, 0};
    e.PanelStartTime = 0;
    e.ZeroPauseActive = false;
    e.ClickMode = 0;
    stage::services().ResetPictureTransitions();

    s.MenuBackColor = named(u"Светло серый");
    s.MenuFontColor = named(u"Черный");
    s.MenuInnerColor1 = named(u"Серый");
    s.MenuInnerColor2 = named(u"Белый");
    s.BorderColor1 = named(u"Серый");
    s.BorderColor2 = named(u"Белый");
    // Two design pixels, scaled as the BorderWidth command does it: at scale 3 both this and
    // "BorderWidth 2" give 6.
    s.BorderWidth = static_cast<int16_t>(2 * sh.ScaleFactor);
    s.Shape = 0;
    s.ShadowColor = named(u"Черный");

    e.SeekTarget = 0;
    // -1 is "no colour", the value colourOrNone gives for an empty argument; 0 would be black. The
    // two background colours below use it in the same way.
    s.TransparentColor = -1;
    s.ShadowDropX = 0;
    s.ShadowDropY = 0;

    // Editions below 20 get Georgia, 20 and above Arial Cyr, for captions and text alike.
    const QString font = sh.EditionNumber < 20 ? QStringLiteral("Georgia") : QStringLiteral("Arial Cyr");
    s.TextFontName = font;
    s.PFontName = font;

    s.PFontSize = 9.75f;
    s.PFontColor = named(u"Белый");
    s.PBackColor = -1;
    s.TextBackColor = -1;
    s.PFontBold = -1;
    s.PFont3D = 5;
    s.TextFontSize = 12;
    s.TextFontColor = named(u"Белый");
    s.TextShadowColor = named(u"Черный");

    s.TextFontBold = 0;
    // The value that the TextCenter command stores for any argument but 1, so the default is text
    // that is not centred.
    s.TextCenter = 2;
    s.TextFontItalic = 0;
    s.TextFont3D = 5;
    s.TextFontDropX = 3;
    s.TextFontDropY = 3;
    s.TextFontBlockSize = 3;
    s.Grain = 5;
    s.Wand = 0;
    // Only the switch is turned off; UpdateX, UpdateY, UpdateH and UpdateW keep their last values,
    // and a later "UpdateArea 1" finds them again unless the script sets new ones.
    s.UpdateArea = 0;
    s.WandWidth = 1;
    s.WandColor = named(u"Белый");

    s.ScalePic = 1;
    s.ZazorPodpis = 0;
    e.TimeMark = 0;
    // The same values that "Volume" and "Silent" set when they are given without an argument.
    writablePlayerSettings().ScriptVolume = 100;
    writablePlayerSettings().VideoMuted = 0;

    stage::services().ShowLegend(QString(), 0, 0);
}

// The table is built on the first call and lives until the program ends, so the reference stays
// valid. In each row the two numbers are the fewest and the most arguments. Handlers read them
// from a[1] on, and those of "Volume" and "Silent" rely on a[1] being readable and empty when the
// argument is left out.
const std::vector<CommandSpec> &StyleCommands()
{
    using A = const CommandArgs &;
    // Handlers fetch the style anew on each run and capture nothing, so the static table holds no
    // reference to program state. Most store the converted argument as it is. The exceptions
    // matter when adding rows: TextCenter maps 1 to 6 and anything else to 2, BorderWidth is
    // scaled and limited, and the two shadow offsets are only limited.
    static const std::vector<CommandSpec> table = {
        {u"PFontName", 1, 1, [](A a) { writablePlayerStyle().PFontName = a[1]; }, "caption font name"},
        {u"PFontSize", 1, 1, [](A a) { writablePlayerStyle().PFontSize = argSingle(a[1]); }, "caption font size"},
        {u"PFontColor", 1, 1, [](A a) { writablePlayerStyle().PFontColor = ParseColor(a[1]); }, "caption colour"},
        {u"PBackColor", 1, 1, [](A a) { writablePlayerStyle().PBackColor = colourOrNone(a[1]); },
         "caption background colour (\"none\" for none)"},
        {u"TextBackColor", 1, 1, [](A a) { writablePlayerStyle().TextBackColor = colourOrNone(a[1]); },
         "text background colour (\"none\" for none)"},
        {u"PFontBold", 1, 1, [](A a) { writablePlayerStyle().PFontBold = argInt(a[1]); }, "caption bold"},
        {u"TextCenter", 1, 1, [](A a) { writablePlayerStyle().TextCenter = argInt(a[1]) == 1 ? 6 : 2; },
         "1 centres the text panel's lines"},
        {u"PFont3D", 1, 1, [](A a) { writablePlayerStyle().PFont3D = argInt(a[1]); }, "caption relief"},
        {u"TextFontName", 1, 1, [](A a) { writablePlayerStyle().TextFontName = a[1]; }, "text font name"},
        {u"TextFontSize", 1, 1, [](A a) { writablePlayerStyle().TextFontSize = argSingle(a[1]); }, "text font size"},
        {u"TextFontColor", 1, 1, [](A a) { writablePlayerStyle().TextFontColor = ParseColor(a[1]); }, "text colour"},
        {u"TextShadowColor", 1, 1, [](A a) { writablePlayerStyle().TextShadowColor = ParseColor(a[1]); },
         "text shadow colour"},
        {u"TextFontBold", 1, 1, [](A a) { writablePlayerStyle().TextFontBold = argInt(a[1]); },
         "text bold (bold numbered items count as unfinished)"},
        {u"Grain", 1, 1, [](A a) { writablePlayerStyle().Grain = argInt(a[1]); }, "picture grain"},
        {u"TextFontItalic", 1, 1, [](A a) { writablePlayerStyle().TextFontItalic = argInt(a[1]); }, "text italic"},
        {u"TextFont3D", 1, 1, [](A a) { writablePlayerStyle().TextFont3D = argInt(a[1]); }, "text relief"},
        {u"TextFontDropX", 1, 1, [](A a) { writablePlayerStyle().TextFontDropX = argInt(a[1]); },
         "text shadow x offset"},
        {u"TextFontDropY", 1, 1, [](A a) { writablePlayerStyle().TextFontDropY = argInt(a[1]); },
         "text shadow y offset"},
        {u"TextFontBlockSize", 1, 1, [](A a) { writablePlayerStyle().TextFontBlockSize = argInt(a[1]); },
         "text block size"},
        {u"UpdateArea", 1, 1, [](A a) { writablePlayerStyle().UpdateArea = argInt(a[1]); },
         "1 limits picture updates to the area"},
        {u"UpdateX", 1, 1, [](A a) { writablePlayerStyle().UpdateX = argInt(a[1]); }, "update area x"},
        {u"UpdateY", 1, 1, [](A a) { writablePlayerStyle().UpdateY = argInt(a[1]); }, "update area y"},
        {u"UpdateH", 1, 1, [](A a) { writablePlayerStyle().UpdateH = argInt(a[1]); }, "update area height"},
        {u"UpdateW", 1, 1, [](A a) { writablePlayerStyle().UpdateW = argInt(a[1]); }, "update area width"},
        {u"Update", 4, 4,
         [](A a) {
             // Height comes before width: "Update 10 20 300 400" makes an area 300 high and 400
             // wide. The area is only stored; UpdateArea is a separate command.
             writablePlayerStyle().UpdateX = argInt(a[1]);
             writablePlayerStyle().UpdateY = argInt(a[2]);
             writablePlayerStyle().UpdateH = argInt(a[3]);
             writablePlayerStyle().UpdateW = argInt(a[4]);
         },
         "update area x, y, height, width at once"},
        {u"Wand", 1, 1, [](A a) { writablePlayerStyle().Wand = argInt(a[1]); }, "pointer wand on or off"},
        {u"WandColor", 1, 1, [](A a) { writablePlayerStyle().WandColor = ParseColor(a[1]); }, "wand colour"},
        {u"WandWidth", 1, 1, [](A a) { writablePlayerStyle().WandWidth = argInt(a[1]); }, "wand width"},
        {u"NonStop", 1, 1, [](A a) { writablePlayerSettings().NonStopMode = argInt(a[1]); },
         "1 plays on without stopping for the user"},
        {u"NoPause", 1, 1, [](A a) { writablePlayerSettings().NoPauseMode = argInt(a[1]); },
         "1 skips the pauses for the user"},
        {u"Crop", 4, 4,
         [](A a) {
             // The margins are stored doubled, so an argument of 5 becomes 10. Index i + 1 is used
             // because the arguments start at a[1] and the margins at 0.
             for (int i = 0; i < 4; ++i)
                 writablePlayerStyle().CropMargins[i] = plat::toInt16(2 * argNumber(a[i + 1]));
         },
         "picture margins cut off (left, top, right, bottom)"},
        {u"Volume", 0, 1,
         [](A a) { writablePlayerSettings().ScriptVolume = a[1].isEmpty() ? 100.0f : argSingle(a[1]); },
         "script volume in per cent (none: 100)"},
        {u"Silent", 0, 1, [](A a) { writablePlayerSettings().VideoMuted = a[1].isEmpty() ? 0 : argInt(a[1]); },
         "1 mutes the clips (none: 0)"},
        {u"MenuFontColor", 1, 1, [](A a) { writablePlayerStyle().MenuFontColor = ParseColor(a[1]); },
         "menu text colour"},
        {u"MenuInnerColor1", 1, 1, [](A a) { writablePlayerStyle().MenuInnerColor1 = ParseColor(a[1]); },
         "menu inner colour 1"},
        {u"MenuInnerColor2", 1, 1, [](A a) { writablePlayerStyle().MenuInnerColor2 = ParseColor(a[1]); },
         "menu inner colour 2"},
        {u"MenuBackColor", 1, 1, [](A a) { writablePlayerStyle().MenuBackColor = ParseColor(a[1]); },
         "menu background colour"},
        {u"BorderColor1", 1, 1, [](A a) { writablePlayerStyle().BorderColor1 = ParseColor(a[1]); },
         "picture frame colour 1"},
        {u"BorderColor2", 1, 1, [](A a) { writablePlayerStyle().BorderColor2 = ParseColor(a[1]); },
         "picture frame colour 2"},
        {u"BorderWidth", 1, 1,
         [](A a) { writablePlayerStyle().BorderWidth = FrameBorderWidth(argNumber(a[1]), shell::state().ScaleFactor); },
         "picture frame width (scaled, at most half the frame)"},
        {u"Shape", 1, 1, [](A a) { writablePlayerStyle().Shape = argInt(a[1]); }, "picture frame shape"},
        {u"ShadowColor", 1, 1, [](A a) { writablePlayerStyle().ShadowColor = ParseColor(a[1]); },
         "picture shadow colour"},
        {u"ShadowDropX", 1, 1,
         [](A a) { writablePlayerStyle().ShadowDropX = ShadowDrop(argInt(a[1]), 640, shell::state().ScaleFactor); },
         "picture shadow x offset"},
        {u"ShadowDropY", 1, 1,
         [](A a) { writablePlayerStyle().ShadowDropY = ShadowDrop(argInt(a[1]), 480, shell::state().ScaleFactor); },
         "picture shadow y offset"},
        {u"ScalePic", 1, 1, [](A a) { writablePlayerStyle().ScalePic = argSingle(a[1]); }, "picture scale"},
        {u"ZazorPodpis", 1, 1, [](A a) { writablePlayerStyle().ZazorPodpis = argInt(a[1]); },
         "gap between a picture and its caption"},
        {u"TransparentColor", 1, 1, [](A a) { writablePlayerStyle().TransparentColor = colourOrNone(a[1]); },
         "picture colour drawn transparent (\"none\" for none)"},
    };
    return table;
}

} // namespace script
