/*
 * Writes diagnostic lines to stderr for the topics switched on, and hands traces of every topic to
 * an observer when one is set. The calls share one Switches object, filled from the list given to
 * setTraceTopics or, failing that, from KRONAV_TRACE at the first query. routeQtNoticesToTrace
 * installs a Qt message handler that turns certain Qt notices into traces and passes the others
 * on.
 */
#include "platform/runtime/trace.h"

#include <QByteArray>
#include <QtGlobal>
#include <QStringList>
#include <array>
#include <cstdio>

namespace plat {

namespace {

struct Topic {
    TraceTopic topic;
    const char *name;
};

// The order must follow the values of TraceTopic: parse marks a switch by its position here, while
// traceOn and trace look it up by enum value.
constexpr std::array<Topic, 9> kTopics = {{{TraceTopic::Commands, "commands"},
                                           {TraceTopic::Levels, "levels"},
                                           {TraceTopic::Media, "media"},
                                           {TraceTopic::Waits, "waits"},
                                           {TraceTopic::StandIns, "stand-ins"},
                                           {TraceTopic::Platform, "platform"},
                                           {TraceTopic::Exercises, "exercises"},
                                           {TraceTopic::Net, "net"},
                                           {TraceTopic::Reference, "reference"}}};

struct Switches {
    bool read = false;
    std::array<bool, kTopics.size()> on{};
    TraceObserver observer;
};

Switches &switches()
{
    static Switches s;
    return s;
}

// The new list replaces the old. "Media, net,,x" switches on media and net: case and spaces around
// a name do not count, and the unknown x is ignored.
void parse(const QString &list)
{
    Switches &s = switches();
    s.read = true;
    s.on.fill(false);
    const QStringList wanted = list.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &w : wanted)
        for (std::size_t i = 0; i < kTopics.size(); ++i)
            if (w.trimmed().compare(QLatin1String(kTopics[i].name), Qt::CaseInsensitive) == 0)
                s.on[i] = true;
}

} // namespace

bool traceOn(TraceTopic topic)
{
    Switches &s = switches();
    if (!s.read)
        parse(qEnvironmentVariable("KRONAV_TRACE"));
    // An observer makes every topic count as on, so callers that test first still build their text
    // for it.
    return s.on[static_cast<std::size_t>(topic)] || s.observer;
}

void trace(TraceTopic topic, const QString &text)
{
    if (!traceOn(topic))
        return;
    Switches &s = switches();
    if (s.observer)
        s.observer(topic, text);
    // When only the observer wanted this topic, nothing goes to stderr. With media switched on,
    // the text "play" is written as "kronav media: play".
    if (!s.on[static_cast<std::size_t>(topic)])
        return;
    // One write a line, flushed at once: the trace stays in order with the program's
    // other output and survives an abrupt end.
    const QByteArray line = QByteArrayLiteral("kronav ") + kTopics[static_cast<std::size_t>(topic)].name
                            + QByteArrayLiteral(": ") + text.toUtf8() + '\n';
    std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stderr);
    std::fflush(stderr);
}

void setTraceTopics(const QString &list) { parse(list); }

void setTraceObserver(TraceObserver observer) { switches().observer = std::move(observer); }

namespace {

QtMessageHandler g_previousHandler = nullptr;

void noticeHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Critical and fatal messages go to the previous handler whatever their category.
    if (type != QtCriticalMsg && type != QtFatalMsg) {
        const QLatin1String category(context.category ? context.category : "");
        // The video sink without a GPU renders on the CPU and says so.
        if (category.startsWith(QLatin1String("qt.multimedia"))
            || message.startsWith(QLatin1String("PulseAudioService:"))
            || message.contains(QLatin1String("No RHI backend"))) {
            trace(TraceTopic::Media, category.isEmpty() || category == QLatin1String("default")
                                         ? message
                                         : QString(category) + QStringLiteral(": ") + message);
            return;
        }
        if (message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set"))) {
            trace(TraceTopic::Platform, message);
            return;
        }
    }
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

} // namespace

void routeQtNoticesToTrace()
{
    QtMessageHandler previous = qInstallMessageHandler(noticeHandler);
    // On a second call the handler replaced is noticeHandler itself; keeping that as the previous
    // one would make it call itself without end.
    if (previous != noticeHandler)
        g_previousHandler = previous;
}

} // namespace plat
