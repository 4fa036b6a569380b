#pragma once
// Picture services of the stage that are not lecture commands: the enlarged picture in the
// viewer FR_Pic, the section windows' screen pictures (the folder "\zast\") loaded through
// the viewer's hidden holder FXPic1, and a person's portrait fitted into its box.

#include <QString>

namespace plat {
class FxPic;
}

namespace stage {

// Prepares the viewer FR_Pic for one picture (a media path as the course stores it)
// without showing it: ".pic" files (any case) go to FXPic1, others to Pic99; the large
// "\X4\" variant is kept even at scale 1. The picture is fitted to the screen without
// enlarging it, centred and kept clear of the print label; the exit and print labels
// sit at the lower right; the exit label window is disabled while it is visible. The
// caller then makes FR_Pic visible.
void ShowPictureEnlarged(const QString &file);

// Loads the screen picture "\zast\<name>" into FR_Pic.FXPic1 (hidden): below edition 20
// and above scale 1 the large picture of "\zast\x4\" where it exists, else the plain one
// stretched by the scale. A missing picture leaves the holder empty. The caller copies
// FXPic1's picture and then empties the holder.
void LoadZastPicture(const QString &name);

// Lets go of the scaled copy of "\zast\<name>" kept for the next LoadZastPicture: for a
// window that keeps itself hidden between openings and gives its picture up meanwhile.
void ForgetZastPicture(const QString &name);

// Sizes and places a person's portrait that has just been given its file: a large "\X4\"
// portrait of exactly twice the box is replaced by the plain one; the portrait is fitted
// into a box of 190 x 260 design pixels at the scale, in its own proportions, and centred
// in the box, whose place on the lecture picture frame depends on the edition. An empty
// file name leaves the control where it was.
void FitPortrait(plat::FxPic &portrait);

} // namespace stage
