#pragma once
// The program's trace: lines on standard error that show what the program does and where
// it goes wrong, switched on by topic with the environment variable KRONAV_TRACE, a comma
// list of topics ("KRONAV_TRACE=commands,levels,media,waits,stand-ins"). Off, a trace call costs
// one test of a flag.
//
//   commands   every script command run, and every unknown command word
//   levels     every call level opened and closed
//   media      every media command that failed, with the player's reason, and every
//              clip that broke off or stood still and was started once more
//   waits      every wait of the lecture for its clock, and every pause
//   stand-ins  every call that lands on a test program's stand-in of a subsystem
//   platform   notices of Qt that are expected on a machine without a desktop session
//   exercises  lines of exercise files that were passed over without a message
//   net        every request to the maker's server and how it ended

#include <QString>
#include <functional>

namespace plat {

enum class TraceTopic { Commands, Levels, Media, Waits, StandIns, Platform, Exercises, Net, Reference };

// True when the topic is switched on (read from KRONAV_TRACE at the first question).
bool traceOn(TraceTopic topic);

// Writes "kronav <topic>: <text>" as one line to standard error when the topic is on.
void trace(TraceTopic topic, const QString &text);

// Switches topics as KRONAV_TRACE would (tests; "" switches every topic off).
void setTraceTopics(const QString &list);

// Hands every trace line of every topic to `observer` as well (the text without the
// "kronav <topic>: " prefix), whether or not the topic is switched on for standard error:
// tests and the headless runner read what the engine ran from it. nullptr removes it.
using TraceObserver = std::function<void(TraceTopic topic, const QString &text)>;
void setTraceObserver(TraceObserver observer);

// Sends Qt's own warnings that a person need not see to the trace: the multimedia
// back end's (no sound server: "Failed to connect" for every file, the sound-server
// line) to "media", a missing session folder to "platform". Critical and fatal messages
// and every other message go to standard error as before. Call before the application
// object is made.
void routeQtNoticesToTrace();

} // namespace plat
