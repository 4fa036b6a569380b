#pragma once
// A test environment (a fresh program state) with the program folder "course" and the work
// folder "work" under the temporary root.

#include "shell/state.h"
#include "shell/writable_state.h"
#include "tests/tools/testenv.h"

namespace shelltest {

class ShellTest : public testenv::Test {
protected:
    void SetUp() override
    {
        shell::writableState().ProgramFolder = env.folder(QStringLiteral("course"));
        shell::writableState().WorkFolder = env.folder(QStringLiteral("work"));
    }
};

} // namespace shelltest
