#pragma once
// The program's trace: lines on standard error that show what the program does and where
// it goes wrong, switched on by topic with the environment variable KRONAV_TRACE, a comma
// list of topics ("KRONAV_TRACE=commands,levels,media,stand-ins"). Off, a trace call costs
// one test of a flag.
//
//   commands   every script command run, and every unknown command word
//   levels     every call level opened and closed
//   media      every media command that failed, with the player's reason
//   stand-ins  every call that lands on a subsystem's stand-in (not yet built)

#include <QString>

namespace plat {

enum class TraceTopic { Commands, Levels, Media, StandIns };

// True when the topic is switched on (read from KRONAV_TRACE at the first question).
bool traceOn(TraceTopic topic);

// Writes "kronav <topic>: <text>" as one line to standard error when the topic is on.
void trace(TraceTopic topic, const QString &text);

// Switches topics as KRONAV_TRACE would (tests; "" switches every topic off).
void setTraceTopics(const QString &list);

} // namespace plat
