#pragma once
// The look of what a lecture shows and a few player settings, set by the script's setter
// words one value per word and put back to the defaults at the start of every call level.
// Colours are red + 256 * green + 65536 * blue; -1 means no colour where a field allows it.

#include "script/arguments.h"
#include "script/command_table.h"

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

namespace script {

struct PlayerStyle {
    QString PFontName; // captions and legend
    float PFontSize = 9.75f;
    int32_t PFontColor = 0;
    int32_t PBackColor = -1;    // -1: transparent caption back
    int32_t TextBackColor = -1; // running-text back, -1: transparent
    int16_t PFontBold = -1;
    int16_t TextCenter = 2; // text-panel alignment: 2, or 6 (centred)
    int16_t PFont3D = 5;
    QString TextFontName; // text panel, running text, choice items
    float TextFontSize = 12;
    int32_t TextFontColor = 0;
    int32_t TextShadowColor = 0;
    int16_t TextFontBold = 0;
    int16_t Grain = 5; // design pixels
    int16_t TextFontItalic = 0;
    int16_t TextFont3D = 5;
    int16_t TextFontDropX = 3;
    int16_t TextFontDropY = 3;
    int16_t TextFontBlockSize = 3;
    int16_t UpdateArea = 0;
    int16_t UpdateX = 0; // the update rectangle keeps its values across resets
    int16_t UpdateY = 0;
    int16_t UpdateH = 0;
    int16_t UpdateW = 0;
    int16_t Wand = 0;
    int32_t WandColor = 0;
    int16_t WandWidth = 1;
    std::array<int16_t, 4> CropMargins{}; // left, top, right, bottom
    int32_t MenuFontColor = 0;
    int32_t MenuInnerColor1 = 0;
    int32_t MenuInnerColor2 = 0;
    int32_t MenuBackColor = 0;
    int32_t BorderColor1 = 0;
    int32_t BorderColor2 = 0;
    int16_t BorderWidth = 2; // screen pixels
    int16_t Shape = 0;
    int32_t ShadowColor = 0;
    int16_t ShadowDropX = 0;
    int16_t ShadowDropY = 0;
    float ScalePic = 1;
    int16_t ZazorPodpis = 0;
    int32_t TransparentColor = -1;
};

// Player settings set by words.
struct PlayerSettings {
    float ScriptVolume = 100; // percent of the user's volume
    int16_t VideoMuted = 0;   // 1: clips play without sound
    int16_t NonStopMode = 0;  // kept across resets
    int16_t NoPauseMode = 0;  // kept across resets
};

const PlayerStyle &playerStyle();
const PlayerSettings &playerSettings();

// The frame of the clips played from now: border in screen pixels, grain in design pixels.
void SetClipFrame(int16_t borderWidth, int16_t grain);
// The text panel's, running text's and choice items' font from now.
void SetTextFontBold(int16_t bold);
void SetTextFont(const QString &name, int16_t bold);

// The colour of a colour argument: a name (Russian or English, exact case, the text
// trimmed), "#rrggbb" or "r/g/b". Anything else shows "Неверный цвет <text>" and gives 0.
int32_t ParseColor(const QString &text);

// The value of the first character of c read as a hexadecimal digit (not validated).
int16_t HexDigitValue(const QString &c);

// The start of the program: no idle demonstration, no non-stop play and the condition
// lines' variants and values as no command line or setting has given them.
void SetStartValues();

// Every field back to its default, with the stage's, the filter's and the engine's share.
void ResetPlayerDefaults();

// The setter words with what each stores: the style group of the command table.
const std::vector<CommandSpec> &StyleCommands();

} // namespace script
