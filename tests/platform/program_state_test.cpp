#include "platform/runtime/program_state.h"

#include <QString>
#include <gtest/gtest.h>

namespace {

struct Counters {
    int calls = 0;
    QString last = QStringLiteral("none");
};

struct Greeter {
    virtual ~Greeter() = default;
    virtual QString greet() { return QStringLiteral("stand-in"); }
};

struct RealGreeter : Greeter {
    QString greet() override { return QStringLiteral("real"); }
};

Greeter &greeter() { return plat::service<Greeter>(); }

Greeter &defaultGreeter()
{
    static Greeter standIn;
    return standIn;
}

const bool g_registered = (plat::registerDefaultService<Greeter>(defaultGreeter), true);

// An interface nobody installs and nobody registers a default for.
struct Unserved {
    virtual ~Unserved() = default;
    virtual int answer() { return 0; }
};

TEST(ProgramState, OneResetGivesEveryPartItsFirstValueInPlace)
{
    Counters &c = plat::program().part<Counters>();
    c.calls = 7;
    c.last = QStringLiteral("seven");
    plat::program().part<int>() = 42;

    plat::resetProgramState();

    EXPECT_EQ(&plat::program().part<Counters>(), &c); // references taken earlier stay valid
    EXPECT_EQ(c.calls, 0);
    EXPECT_EQ(c.last, QStringLiteral("none"));
    EXPECT_EQ(plat::program().part<int>(), 0);
}

TEST(ProgramState, AResetTakesAnInstalledImplementationAway)
{
    RealGreeter real;
    EXPECT_TRUE(plat::serviceIsStandIn<Greeter>());
    plat::installService<Greeter>(&real);
    EXPECT_EQ(greeter().greet(), QStringLiteral("real"));
    EXPECT_FALSE(plat::serviceIsStandIn<Greeter>());

    plat::resetProgramState();

    EXPECT_EQ(greeter().greet(), QStringLiteral("stand-in"));
}

TEST(ProgramStateDeathTest, AServiceNobodyInstalledOrRegisteredEndsWithItsInterfacesName)
{
    EXPECT_DEATH(plat::service<Unserved>().answer(),
                 "No implementation of \\(anonymous namespace\\)::Unserved is installed and none is registered");
}

} // namespace
