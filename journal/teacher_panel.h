#pragma once
// What the teacher panel lists and deletes, without its window: every registered pupil
// with the display text the journal shows, who works now (a protocol line written within
// the last 40 minutes, by the time of day), the question asked before a deletion and the
// deletion of a pupil's file and protocol.

#include <QList>
#include <QString>

namespace journal {

struct PanelPupil {
    QString Id;   // the base name of the pupil file
    QString Text; // UN with the level text
    bool WorksNow = false;
};

// A pupil works now when his LOG is not 0 and lies less than this many seconds from the
// time of day (either way: another computer's clock may run ahead).
constexpr double kWorkingSeconds = 2400;
bool WorksNow(const QString &log, double secondsSinceMidnight, const QString &logDate = QString());

// The pupils of the users folder in the order the folder lists their files.
QList<PanelPupil> ListPanelPupils(double secondsSinceMidnight);

// The question before deleting `count` pupils (text: the one pupil's display text).
QString DeletionQuestion(int count, const QString &text);

// The path of a pupil's work protocol (USERS\<id>.log).
QString ProtocolPath(const QString &id);

// Deletes the pupil's file, then his protocol when there is one. False when either
// stays; the pupil file is kept whole when it cannot go (the protocol is then not
// touched), and the pupil's own folder USERS\<id>\ is left in place.
[[nodiscard]] bool DeletePupilFiles(const QString &id);

} // namespace journal
