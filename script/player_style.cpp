#include "script/player_style.h"

#include "script/engine_state.h"
#include "script/line_filter.h"

#include "platform/runtime/messages.h"
#include "platform/runtime/program_state.h"
#include "reference/reference_services.h"
#include "shell/state.h"
#include "stage/stage_services.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t rgb(int r, int g, int b) { return r + 256 * g + 65536 * b; }

struct NamedColour {
    const char16_t *name;
    int32_t value;
};

const NamedColour kColours[] = {
    {u"Черный", rgb(0, 0, 0)},          {u"Black", rgb(0, 0, 0)},
    {u"Синий", rgb(0, 0, 255)},         {u"Blue", rgb(0, 0, 255)},
    {u"Зеленый", rgb(0, 255, 0)},       {u"Green", rgb(0, 255, 0)},
    {u"Голубой", rgb(0, 255, 255)},     {u"Cuan", rgb(0, 255, 255)},
    {u"Красный", rgb(255, 0, 0)},       {u"Red", rgb(255, 0, 0)},
    {u"Малиновый", rgb(255, 0, 255)},   {u"Magenta", rgb(255, 0, 255)},
    {u"Желтый", rgb(255, 255, 0)},      {u"Yellow", rgb(255, 255, 0)},
    {u"Белый", rgb(255, 255, 255)},     {u"White", rgb(255, 255, 255)},
    {u"Серый", rgb(128, 128, 128)},     {u"Gray", rgb(128, 128, 128)},
    {u"Светло серый", rgb(192, 192, 192)}, {u"Light Gray", rgb(192, 192, 192)},
    {u"Темно серый", rgb(128, 128, 128)},  {u"Dark Gray", rgb(128, 128, 128)},
};

int32_t badColour(const QString &text)
{
    plat::MsgBox(QStringLiteral("Неверный цвет ") + text, plat::vbOKOnly);
    return 0;
}

// A colour field that an empty argument sets to "no colour".
int32_t colourOrNone(const QString &a) { return a.isEmpty() ? -1 : ParseColor(a); }

int32_t named(const char16_t *name) { return ParseColor(QString::fromUtf16(name)); }

} // namespace

int16_t FrameBorderWidth(double designPixels, int scaleFactor)
{
    // The frame goes round a picture inside the 480-pixel-high design frame: a border
    // wider than half of it has nothing left to frame, and "BorderWidth 99999" would make
    // a clip window (and the image its label renders) of gigabytes.
    const double widest = 240.0 * std::max(scaleFactor, 1);
    const double pixels = designPixels * scaleFactor;
    return plat::toInt16(std::isfinite(pixels) ? std::clamp(pixels, 0.0, widest) : 0.0);
}

PlayerStyle &playerStyle() { return plat::program().part<PlayerStyle>(); }
PlayerSettings &playerSettings() { return plat::program().part<PlayerSettings>(); }

int16_t HexDigitValue(const QString &c)
{
    if (c.isEmpty())
        return 0;
    const int code = static_cast<unsigned char>(plat::toCp1251Char(plat::lowerCase(c.left(1)).at(0)));
    return static_cast<int16_t>(code <= 90 ? code - 48 : code - 87);
}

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
        for (int i = 0; i < 3; ++i)
            parts[i] = 16 * HexDigitValue(text.mid(1 + 2 * i, 1)) + HexDigitValue(text.mid(2 + 2 * i, 1));
    } else {
        const qsizetype p1 = text.indexOf(QLatin1Char('/'));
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

void ResetPlayerDefaults()
{
    PlayerStyle &s = playerStyle();
    EngineState &e = engine();
    const ShellState &sh = shell();

    reference().UnloadPictureViewer();
    lineFilter().PBlockSkip = 0;
    lineFilter().ULevels.clear();
    stage().ResetMovingTextLines();
    s.CropMargins = {0, 0, 0, 0};
    e.PanelStartTime = 0;
    e.ZeroPauseActive = 0;
    e.ClickMode = 0;
    stage().ResetPictureTransitions();

    s.MenuBackColor = named(u"Светло серый");
    s.MenuFontColor = named(u"Черный");
    s.MenuInnerColor1 = named(u"Серый");
    s.MenuInnerColor2 = named(u"Белый");
    s.BorderColor1 = named(u"Серый");
    s.BorderColor2 = named(u"Белый");
    s.BorderWidth = static_cast<int16_t>(2 * sh.ScaleFactor);
    s.Shape = 0;
    s.ShadowColor = named(u"Черный");

    e.SeekTarget = 0;
    s.TransparentColor = -1;
    s.ShadowDropX = 0;
    s.ShadowDropY = 0;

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
    s.TextCenter = 2;
    s.TextFontItalic = 0;
    s.TextFont3D = 5;
    s.TextFontDropX = 3;
    s.TextFontDropY = 3;
    s.TextFontBlockSize = 3;
    s.Grain = 5;
    s.Wand = 0;
    s.UpdateArea = 0;
    s.WandWidth = 1;
    s.WandColor = named(u"Белый");

    s.ScalePic = 1;
    s.ZazorPodpis = 0;
    e.TimeMark = 0;
    playerSettings().ScriptVolume = 100;
    playerSettings().VideoMuted = 0;

    stage().ShowLegend(QString(), 0, 0);
}

const std::vector<CommandEntry> &StyleCommands()
{
    using A = const CommandArgs &;
    static const std::vector<CommandEntry> table = {
        {u"PFontName", [](A a) { playerStyle().PFontName = a[1]; }},
        {u"PFontSize", [](A a) { playerStyle().PFontSize = argSingle(a[1]); }},
        {u"PFontColor", [](A a) { playerStyle().PFontColor = ParseColor(a[1]); }},
        {u"PBackColor", [](A a) { playerStyle().PBackColor = colourOrNone(a[1]); }},
        {u"TextBackColor", [](A a) { playerStyle().TextBackColor = colourOrNone(a[1]); }},
        {u"PFontBold", [](A a) { playerStyle().PFontBold = argInt(a[1]); }},
        {u"TextCenter", [](A a) { playerStyle().TextCenter = argInt(a[1]) == 1 ? 6 : 2; }},
        {u"PFont3D", [](A a) { playerStyle().PFont3D = argInt(a[1]); }},
        {u"TextFontName", [](A a) { playerStyle().TextFontName = a[1]; }},
        {u"TextFontSize", [](A a) { playerStyle().TextFontSize = argSingle(a[1]); }},
        {u"TextFontColor", [](A a) { playerStyle().TextFontColor = ParseColor(a[1]); }},
        {u"TextShadowColor", [](A a) { playerStyle().TextShadowColor = ParseColor(a[1]); }},
        {u"TextFontBold", [](A a) { playerStyle().TextFontBold = argInt(a[1]); }},
        {u"Grain", [](A a) { playerStyle().Grain = argInt(a[1]); }},
        {u"TextFontItalic", [](A a) { playerStyle().TextFontItalic = argInt(a[1]); }},
        {u"TextFont3D", [](A a) { playerStyle().TextFont3D = argInt(a[1]); }},
        {u"TextFontDropX", [](A a) { playerStyle().TextFontDropX = argInt(a[1]); }},
        {u"TextFontDropY", [](A a) { playerStyle().TextFontDropY = argInt(a[1]); }},
        {u"TextFontBlockSize", [](A a) { playerStyle().TextFontBlockSize = argInt(a[1]); }},
        {u"UpdateArea", [](A a) { playerStyle().UpdateArea = argInt(a[1]); }},
        {u"UpdateX", [](A a) { playerStyle().UpdateX = argInt(a[1]); }},
        {u"UpdateY", [](A a) { playerStyle().UpdateY = argInt(a[1]); }},
        {u"UpdateH", [](A a) { playerStyle().UpdateH = argInt(a[1]); }},
        {u"UpdateW", [](A a) { playerStyle().UpdateW = argInt(a[1]); }},
        {u"Update",
         [](A a) {
             playerStyle().UpdateX = argInt(a[1]);
             playerStyle().UpdateY = argInt(a[2]);
             playerStyle().UpdateH = argInt(a[3]);
             playerStyle().UpdateW = argInt(a[4]);
         }},
        {u"Wand", [](A a) { playerStyle().Wand = argInt(a[1]); }},
        {u"WandColor", [](A a) { playerStyle().WandColor = ParseColor(a[1]); }},
        {u"WandWidth", [](A a) { playerStyle().WandWidth = argInt(a[1]); }},
        {u"NonStop", [](A a) { playerSettings().NonStopMode = argInt(a[1]); }},
        {u"NoPause", [](A a) { playerSettings().NoPauseMode = argInt(a[1]); }},
        {u"Crop",
         [](A a) {
             for (int i = 0; i < 4; ++i)
                 playerStyle().CropMargins[i] = plat::toInt16(2 * argNumber(a[i + 1]));
         }},
        {u"Volume", [](A a) { playerSettings().ScriptVolume = a[1].isEmpty() ? 100.0f : argSingle(a[1]); }},
        {u"Silent", [](A a) { playerSettings().VideoMuted = a[1].isEmpty() ? 0 : argInt(a[1]); }},
        {u"MenuFontColor", [](A a) { playerStyle().MenuFontColor = ParseColor(a[1]); }},
        {u"MenuInnerColor1", [](A a) { playerStyle().MenuInnerColor1 = ParseColor(a[1]); }},
        {u"MenuInnerColor2", [](A a) { playerStyle().MenuInnerColor2 = ParseColor(a[1]); }},
        {u"MenuBackColor", [](A a) { playerStyle().MenuBackColor = ParseColor(a[1]); }},
        {u"BorderColor1", [](A a) { playerStyle().BorderColor1 = ParseColor(a[1]); }},
        {u"BorderColor2", [](A a) { playerStyle().BorderColor2 = ParseColor(a[1]); }},
        {u"BorderWidth", [](A a) { playerStyle().BorderWidth = FrameBorderWidth(argNumber(a[1]), shell().ScaleFactor); }},
        {u"Shape", [](A a) { playerStyle().Shape = argInt(a[1]); }},
        {u"ShadowColor", [](A a) { playerStyle().ShadowColor = ParseColor(a[1]); }},
        {u"ShadowDropX", [](A a) { playerStyle().ShadowDropX = argInt(a[1]); }},
        {u"ShadowDropY", [](A a) { playerStyle().ShadowDropY = argInt(a[1]); }},
        {u"ScalePic", [](A a) { playerStyle().ScalePic = argSingle(a[1]); }},
        {u"ZazorPodpis", [](A a) { playerStyle().ZazorPodpis = argInt(a[1]); }},
        {u"TransparentColor", [](A a) { playerStyle().TransparentColor = colourOrNone(a[1]); }},
    };
    return table;
}
