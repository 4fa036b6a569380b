#pragma once
// What the headless script runner prints, and the recording doubles of the engine's
// neighbours. Every line goes to standard output at once, UTF-8, one event a line:
//   box <buttons>[,<icon>][,Default<n>] | <title> | <text> -> <answer>
//   protocol <text>
//   <category> <Name>(<arg>,<arg>,...)     categories: stage reference exercises journal
//                                         works setup
//   command <script line>                  every command the engine runs (and "command
//                                         unknown word ...")
//   level <n> opened|not opened|closed <name>  every call level
//   wait <seconds> | pause <seconds>       every wait for the lecture clock, every pause
// To record another call: add an override to the double of its neighbour below (each
// derives from the neighbour's placeholder, so calls nobody records do what the
// placeholder does) and log it with record().

#include <QString>
#include <QStringList>
#include <initializer_list>

namespace runner {

// Writes one line to standard output and flushes it.
void emitLine(const QString &line);
// "<category> <name>(<a>,<b>,...)".
void record(const QString &category, const QString &name, std::initializer_list<QString> args = {});
// The text of a number as the records write it.
QString num(double value);
// Line ends inside a text shown as "\n", so every event stays on one line.
QString oneLine(QString text);

// Installs the recording doubles of the stage, reference, exercises, journal, works and
// setup subsystems, and prints the engine's commands, call levels, waits and pauses from
// its trace. The engine's own routines (narration, clips, pauses, choice items...) run for
// real. The subsystems named in `real` run for real instead of their doubles: "stage"
// (its calls are still printed, then drawn), "reference", "exercises", "journal" (records
// are still printed, then written to the pupil files of the work folder). Returns an error
// text for a name that has no real subsystem yet, else "".
QString installRecorders(const QStringList &real = {});

} // namespace runner
