/*
 * Pins down what a reset of the program's state does: parts return to their first values at the
 * same addresses, an installed service gives way to the registered default, open files are closed
 * and closing steps are dropped. Greeter plays an interface with a default, registered before main
 * runs, and Unserved one without. The state belongs to the whole process, so the checks that end
 * the program run in a child process.
 */
#include "platform/state/program_state.h"

#include "platform/files/handles.h"
#include "platform/runtime/endprogram.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <gmock/gmock.h>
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
    // Built on the first call, so the function can be registered during static initialisation
    // without depending on the order in which globals are constructed.
    static Greeter standIn;
    return standIn;
}

// The comma expression turns the registration into part of a constant's initialisation, so the
// default is in place before the first test asks for it.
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
    // A plain int has no constructor to set it, so the reset must value-initialise the part to
    // bring 42 back to 0.
    EXPECT_EQ(plat::program().part<int>(), 0);
}

TEST(ProgramState, AResetTakesAnInstalledImplementationAway)
{
    // This object dies with the test, so the reset below must also drop the pointer to it, or a
    // later lookup would reach a dead object.
    RealGreeter real;
    EXPECT_TRUE(plat::serviceIsStandIn<Greeter>());
    plat::installService<Greeter>(&real);
    EXPECT_EQ(greeter().greet(), QStringLiteral("real"));
    EXPECT_FALSE(plat::serviceIsStandIn<Greeter>());

    plat::resetProgramState();

    EXPECT_EQ(greeter().greet(), QStringLiteral("stand-in"));
}

// The platform keeps its run's state in parts too: a fresh program has no file open and
// no closing step of the one before.
TEST(ProgramState, AResetClosesTheRunsFilesAndForgetsItsClosingSteps)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.txt"));
    // The file holds three bytes, so the -1 expected after the reset cannot be explained by an
    // empty file.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write("abc") == 3);
    f.close();
    const int32_t first = plat::openFile(path, plat::OpenRead);
    ASSERT_GE(first, 0);

    plat::resetProgramState();

    char byte = 0;
    EXPECT_EQ(plat::readFile(first, &byte, 1), -1); // closed with the run that opened it
    EXPECT_EQ(plat::openFile(path, plat::OpenRead), first);
    EXPECT_EXIT(
        {
            plat::addClosingStep([] { fputs("the old run's step\n", stderr); });
            plat::resetProgramState();
            plat::addClosingStep([] { fputs("this run's step\n", stderr); });
            plat::EndProgram(3);
        },
        testing::ExitedWithCode(3),
        testing::AllOf(testing::HasSubstr("this run's step"), testing::Not(testing::HasSubstr("the old run's step"))));
}

TEST(ProgramStateDeathTest, AServiceNobodyInstalledOrRegisteredEndsWithItsInterfacesName)
{
    // The expected text is a regular expression, hence the escaped parentheses around the
    // anonymous namespace.
    EXPECT_DEATH(plat::service<Unserved>().answer(),
                 "No implementation of \\(anonymous namespace\\)::Unserved is installed and none is registered");
}

} // namespace
