#pragma once
// The runner's scripted user: answers to message boxes, file dialogs and input boxes,
// and actions at given times of the virtual clock. One action a line:
//   answer <OK|Cancel|Abort|Retry|Ignore|Yes|No|1..7>   the next message box
//   file <path>                                          the next file dialog ("" = Cancel)
//   input <text>                                         the next input box
//   at <ms> <action>                                     runs <action> at the first event
//                                                        pump at or after <ms> of virtual time
//   click <Form>[.<Control>[(<index>)]]                  a left click on the control's centre
//   key <code> [<Form>[.<Control>[(<index>)]]]           key press and release (run-time code)
//   drag <Form>.<Control>[(<i>)] <Form>.<Control>[(<i>)] a left press on the first control's
//                                                        centre, the mouse moved (seen by the
//                                                        pressed control, then by the second)
//                                                        onto the second's centre and let go
//                                                        there
//   type <Form>.<Control>[(<index>)] <text>              replaces a text box's text as typed
//                                                        (Change runs), key by key
//   choose <Form>.<Control>[(<index>)] <i>[,<j>...]      selects list or combo entries by
//                                                        position, each raising Click
//   choose <Form>.<Control>[(<index>)] <item text>       selects a combo entry by its text
//   advance <ms>                                         moves the clock on without a Sleep
//   show <Name> | <Field>(<level>)                       prints "state <name>=<value>"
//                                                        (see stateValue in actions.cpp)
//   set <Name>=<value>                                   sets a value as --set does (e.g. a
//                                                        flag a window not built yet would set)
//   delete <path>                                        removes a file (a disc taken out)
//   print <text>                                         echoes a marker line
// Blank lines and lines starting with "#" are skipped. Actions without "at" run before the
// start script. New actions: registerAction() in actions.cpp's builtins() or from any file.

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace plat {
class ScriptedAnswers;
class VirtualRuntime;
} // namespace plat

namespace runner {

// Runs an action's text after its word; returns an error text, or "" when it worked.
using ActionHandler = std::function<QString(const QString &rest)>;
void registerAction(const QString &word, ActionHandler handler);

// What the built-in actions act on.
struct ActionContext {
    plat::ScriptedAnswers *answers = nullptr;
    plat::VirtualRuntime *clock = nullptr;
};
void setActionContext(const ActionContext &context);

// Parses and either runs (no "at") or schedules one line; "" or an error text.
QString addActionLine(const QString &line);
// The value of an engine or shell state for "show" and --show: a global such as
// ScrambledFiles or CallLevel, or a level's field such as LevelResult(1). False if unknown.
bool stateValue(const QString &name, QString &value);
// Sets a start-up or state value by name (--set and "set"); false when unknown.
bool setStateValue(const QString &name, const QString &value);
QStringList settableNames();
// Runs the scheduled actions that are due at the clock's time, in time order.
void runDueActions(qint64 nowMs);
// The widget an action names ("Form", "Form.Control", "Form.Control(3)"), or nullptr.
QWidget *findWidget(const QString &path);

} // namespace runner
