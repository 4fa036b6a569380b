#pragma once
// The numbered properties of the FX controls, as the program's call sites use them.
// Each control has its own numbering.

namespace plat {

// FxLabel.
enum class FxProp : int {
    DrawSwitch = 1,   // False keeps the shown image while properties change; True draws
    MousePointer = 2, // 0 normal, 11 busy, 21 link
    BackColor = 3,
    LinkLook = 9, // underlined
    TextColor = 11,
    BackStyle = 12, // 0 transparent, 1 opaque, 5 background (what lay beneath at capture 1)
    Text3D = 13,    // 4, 5 drop shadow, 6 block
    Alignment = 14, // 6 centred, 0 or 2 left, 1 right
    Border1Width = 16,
    Border1Color2 = 17,
    Border1Style = 18,
    Border1Color1 = 19,
    Speed = 20, // transition speed
    Step = 21,  // transition step
    ShadowColor = 24,
    ShadowX = 25,
    ShadowY = 26,
    BlockDepth = 27,
    Border2Style = 31,
    Border2Width = 32,
    Border2Color1 = 33,
    Border2Color2 = 34,
    WandWidth = 36,
    CaptureState = 39,     // 1 snapshot beneath, 2 drop, 3 then 4 render into the picture
    TextOffsetX = 41,      // pixels (also the room left for a mark picture)
    TextOffsetY = 42,      // pixels, negative = scrolled up
    PicturePlacement = 46, // 9 no picture, 10 + m a mark picture at the left
    Picture = 48,
    PictureWidth = 50,  // read: twips
    PictureHeight = 51, // read: twips
    Transparent = 60,
    PrintHeight = 62,
    PrintTop = 64,
    PrintWidth = 65,
    PictureX = 67, // pixels
    PictureY = 68, // pixels
    UpdateArea = 69,
    UpdateX = 70,
    UpdateY = 71,
    UpdateWidth = 72,
    UpdateHeight = 73,
    Effect = 77, // transition effect 0 (none) to 113
    Notify = 92, // True: raise Notify when the pending transition has been drawn
    WandSwitch = 93,
    WandColor = 94,
    TransparentColor = 101,
    CaptureMode = 102, // 1: a capture takes the whole stage under the label
    BackgroundCommand = 108,
};

// FxImage.
enum class FxImageProp : int {
    Picture = 4,
    SizeMode = 5,     // 1 the control takes the picture's size, 2 the picture is scaled to the control
    ImageWidth = 19,  // twips, natural
    ImageHeight = 20, // twips, natural
    CaptureMode = 37, // 5 the scaled image becomes the picture, 2 reset
    PrintDC = 38,
    PrintTop = 39,
    PrintWidth = 40,
    PrintLeft = 41,
    PrintHeight = 42,
    CropX = 43, // pixels
    CropY = 44, // pixels
    ColorDepth = 47,
    FileSize = 49,
    Error = 50, // 0 loaded, -1 not found, other: error
    FileName = 51,
};

// FxPic.
enum class FxPicProp : int {
    Picture = 3,
    AutoSize = 4,  // 1 the control takes the picture's size, 2 the image is scaled to the control
    FXWidth = 18,  // twips, natural
    FXHeight = 19, // twips, natural
    Capture = 36,  // 5 the scaled image becomes the picture, 2 reset
    CropX = 42,
    CropY = 43,
    IFilesize = 48,
    FXError = 51,  // 0 loaded, -1 not found, other: error
    FileName = 86, // "" after a failed load
};

// FxShape.
enum class FxShapeProp : int {
    MousePointer = 2, // 0 normal, 11 busy, 21 link
    FillColor = 3,
    Border1Width = 7,
    Border1Color2 = 8,
    Border1Style = 9,
    Border1Color1 = 10,
    ShadowColor = 19,
    ShadowX = 20,
    ShadowY = 21,
    Border2Style = 24,
    Border2Width = 25,
    Border2Color1 = 26,
    Border2Color2 = 27,
    Shape = 29,        // 0 rectangle, 1 ellipse, 2 rounded rectangle, 16 region from a region file
    CaptureState = 44, // 3 then 4 composes shadow, border and picture into Picture; 2 done
    Picture = 46,
    MouseInside = 50, // read
    RegionStyle = 81,
    HalfBorderX = 84,
    HalfBorderY = 85,
    RegionFile = 88,
    RegionNumber = 93,
};

// FxShape command: redraw.
constexpr int kFxShapeRedraw = 103;

} // namespace plat
