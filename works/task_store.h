#pragma once
// The creative tasks of a course section N (1..9), kept as files under the work folder:
//   R<N>\<name>.txt                    the task's text: its first line is the title
//   R<N>\<name>.rft                    the template work the teacher prepares
//   USERS\<pupil>\R<N>\<name>.rft      the pupil's own copy, made once from the template
// A task exists when its .txt does; its base name is the .txt's name up to the first ".".

#include <QString>
#include <vector>

namespace works {

struct TaskEntry {
    QString title; // the text's first line, "Новое задание" when it is empty
    QString name;  // base name
};

// "<WorkFolder>\R<N>" and the pupil's "<WorkFolder>\USERS\<id>\R<N>" (content spelling).
QString TaskFolder(int section);
QString PupilTaskFolder(int section, const QString &pupil);

// The section's tasks in folder order. A text that cannot be opened ends the listing
// there. Names holding a double quote are left out: they could not be handed to the
// Album command as one argument.
std::vector<TaskEntry> ListTasks(int section);

// The first free "Task_<k>" (k = 0, 1, ...): its text and template are created empty (an
// existing template of that name is emptied). Returns the name, empty when the folder
// cannot be written.
[[nodiscard]] QString CreateTask(int section);

// Deletes the task's text and template; one already gone is no error. Pupils' copies stay.
void DeleteTask(int section, const QString &name);

// The pupil's copy of the template, made when it does not exist yet (never refreshed
// from a changed template; a missing template gives an empty work). Returns the copy's
// path relative to the work folder ("\USERS\<id>\R<N>\<name>.rft").
QString PupilTaskWork(int section, const QString &pupil, const QString &name);

} // namespace works
