/*
 * Checks which trace lines go where. A comma-separated list switches topics for standard error,
 * while an observer, once set, receives lines of topics that are switched off as well. The list
 * and the observer outlive a single test, so each test puts back what it set.
 */
#include "platform/runtime/trace.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

TEST(Trace, TheListSwitchesExactlyItsTopics)
{
    using plat::TraceTopic;
    struct Case {
        const char *list;
        bool commands, levels, media, waits, standIns;
    };
    // Blanks around a name and its case don't matter, and empty or unknown names are skipped
    // without spoiling their neighbours.
    const Case cases[] = {
        {"", false, false, false, false, false},
        {"commands", true, false, false, false, false},
        {"commands,levels,media,waits,stand-ins", true, true, true, true, true},
        {" Media , STAND-INS ", false, false, true, false, true},
        {"levels,,nonsense,WAITS", false, true, false, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.list);
        // A new list replaces the one before: the fourth row expects commands off right after the
        // third switched it on.
        plat::setTraceTopics(QString::fromLatin1(c.list));
        EXPECT_EQ(plat::traceOn(TraceTopic::Commands), c.commands);
        EXPECT_EQ(plat::traceOn(TraceTopic::Levels), c.levels);
        EXPECT_EQ(plat::traceOn(TraceTopic::Media), c.media);
        EXPECT_EQ(plat::traceOn(TraceTopic::Waits), c.waits);
        EXPECT_EQ(plat::traceOn(TraceTopic::StandIns), c.standIns);
    }
    plat::setTraceTopics(QString());
}

TEST(Trace, AnObserverGetsEveryTopicWhileStandardErrorGetsOnlyTheSwitchedOnes)
{
    using plat::TraceTopic;
    plat::setTraceTopics(QStringLiteral("levels"));
    QStringList seen;
    plat::setTraceObserver([&](TraceTopic topic, const QString &text) {
        seen << QString::number(static_cast<int>(topic)) + QLatin1Char(' ') + text;
    });
    EXPECT_TRUE(plat::traceOn(TraceTopic::Waits)); // the observer wants every line
    testing::internal::CaptureStderr();
    // Waits is not in the list, so this line must reach the observer alone; the next one goes to
    // both.
    plat::trace(TraceTopic::Waits, QStringLiteral("wait 5.2"));
    plat::trace(TraceTopic::Levels, QStringLiteral("level 0 opened \\Main"));
    const std::string err = testing::internal::GetCapturedStderr();
    // The digits are the topics' enum values, so reordering the enum breaks this check.
    EXPECT_EQ(seen, (QStringList{"3 wait 5.2", "1 level 0 opened \\Main"}));
    EXPECT_EQ(err, "kronav levels: level 0 opened \\Main\n");

    // The observer holds a reference to the local list, so it must be removed before the test
    // returns. Without it, traceOn goes by the list again.
    plat::setTraceObserver(nullptr);
    seen.clear();
    plat::trace(TraceTopic::Waits, QStringLiteral("wait 1"));
    EXPECT_TRUE(seen.isEmpty());
    EXPECT_FALSE(plat::traceOn(TraceTopic::Waits));
    plat::setTraceTopics(QString());
}

} // namespace
