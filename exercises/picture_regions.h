#pragma once
// Answers given by marking regions of the background picture: a region file, drawn for
// the 640 x 480 design, is copied scaled to the screen into a temporary file that the
// region shapes FR_Photo.FXShape(0..18) read; a click toggles a region's mark (the lecture
// stage), and the check compares the marked regions with the list of right ones.

#include "platform/fx/fxshape.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace exercises {

struct PictureRegionState {
    int16_t RegionCount = 0;                 // region shapes in use (0 = none), at most 19
    std::vector<plat::RegionRecord> Regions; // the records read, RegionCount of them
};

// Copies the region file at path into a new temporary file with every point, the width
// and the height multiplied by ScaleFactor; copy receives its full path. When a file
// cannot be opened, "Ошибка при открытии файла <path>." is shown and copy is empty. A
// broken file (short, a bad point count, a value beyond 16 bits when scaled) stops the
// copy silently; copy then names the partial copy. Fills RegionCount and Regions.
void ScaleHotspotFile(const QString &path, QString &copy);

// The command "Hotspot <file>": one white shape per region over the background picture.
void LoadHotspot(const QString &file);
// The command "CheckHotspot": list is "+" and the right region numbers, each followed by
// "+". Counts the answer into the test counters, reports it and hides the shapes.
void CheckPictureAnswer(const QString &list);
// Hides the shapes in use and sets RegionCount to 0.
void HideRegionShapes();

} // namespace exercises
