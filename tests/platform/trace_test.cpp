#include "platform/runtime/trace.h"

#include <gtest/gtest.h>

namespace {

TEST(Trace, TheListSwitchesExactlyItsTopics)
{
    using plat::TraceTopic;
    struct Case {
        const char *list;
        bool commands, levels, media, standIns;
    };
    const Case cases[] = {
        {"", false, false, false, false},
        {"commands", true, false, false, false},
        {"commands,levels,media,stand-ins", true, true, true, true},
        {" Media , STAND-INS ", false, false, true, true},
        {"levels,,nonsense", false, true, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.list);
        plat::setTraceTopics(QString::fromLatin1(c.list));
        EXPECT_EQ(plat::traceOn(TraceTopic::Commands), c.commands);
        EXPECT_EQ(plat::traceOn(TraceTopic::Levels), c.levels);
        EXPECT_EQ(plat::traceOn(TraceTopic::Media), c.media);
        EXPECT_EQ(plat::traceOn(TraceTopic::StandIns), c.standIns);
    }
    plat::setTraceTopics(QString());
}

} // namespace
