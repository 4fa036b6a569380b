#pragma once
// What the headless script runner prints, and the recording doubles of the engine's
// neighbours. Every line goes to standard output at once, UTF-8, one event a line:
//   box <buttons>[,<icon>][,Default<n>] | <title> | <text> -> <answer>
//   protocol <text>
//   <category> <Name>(<arg>,<arg>,...)     categories: stage reference exercises journal
//                                         works setup engine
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
// setup subsystems, and the engine's own routines wrapped so that each call is printed and
// then runs for real. With realStage the stage's calls are printed and then drawn by the
// lecture stage.
void installRecorders(bool realStage = false);

} // namespace runner
