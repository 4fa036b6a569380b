#pragma once
// What the script engine asks of the exercises and tests: the test form, the mark of a
// test, answers by marking regions of a picture. The subsystem installs its
// implementation with exercises::setServices(); until then its own serves (registered as
// the library loads; test programs register stand-ins instead).

#include <QString>
#include <cstdint>

namespace exercises {

class ExerciseServices {
public:
    virtual ~ExerciseServices() = default;
    // Runs the test of the paragraph (or, with paragraph 0, the question file `name`) and
    // returns the done flag (-1) with the weighted counts of questions and right answers.
    virtual int16_t RunParagraphCheck(int16_t paragraph, float &questions, float &right, const QString &name) = 0;
    // Runs test n and stores its mark; 0 only plays a prize clip that is still due.
    virtual void FinishTest(int16_t n) = 0;
    // Lays the regions of a region file over the background picture.
    virtual void LoadHotspot(const QString &file) = 0;
    // list: "+" and the numbers of the right regions, each followed by "+".
    virtual void CheckPictureAnswer(const QString &list) = 0;
    // The region shapes FR_Photo.FXShape(0 .. RegionCount() - 1) of the picture-region
    // answer on screen (0 = none). Until picture-region answers exist no shape is laid.
    virtual int16_t RegionCount() const { return 0; }
    // Takes the region shapes away and sets RegionCount() to 0 (every picture command).
    virtual void HideRegionShapes() {}
};

ExerciseServices &services();
// Installs an implementation (not owned); nullptr restores the subsystem's own.
void setServices(ExerciseServices *implementation);

} // namespace exercises
