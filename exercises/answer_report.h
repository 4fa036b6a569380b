#pragma once
// What follows a judged answer: a wrong one goes to the pupil's protocol and, in a
// paragraph test, takes back the progress ticks its question names; the pupil hears the
// error sound or, in the edition with reaction clips, sees a short clip.

#include <QString>

namespace exercises {

struct AnswerReportState {
    QString FragmentComment; // the R value of the question shown
};

// right: the answer was right. picture: the exercise's picture file; only the place of a
// reaction clip depends on its name.
void ReportAnswer(bool right, const QString &picture);

} // namespace exercises
