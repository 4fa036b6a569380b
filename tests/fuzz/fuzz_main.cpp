// One libFuzzer program: the target named by KRONAV_FUZZ_TARGET (see fuzz_targets.h).
#include "tests/fuzz/fuzz_targets.h"
#include "tests/tools/stand_ins.h"

#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>

namespace {
const FuzzTarget *g_target = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // A GUI application on the offscreen platform: readers of style keys map font names
    // through the font database, which needs one.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    g_target = findFuzzTarget(KRONAV_FUZZ_TARGET);
    if (!g_target) {
        std::fprintf(stderr, "no fuzz target %s\n", KRONAV_FUZZ_TARGET);
        std::exit(2);
    }
    registerStandIns(); // as in the tests: no subsystem window opens
    prepareFuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    g_target->run(data, size);
    return 0;
}
