// Main of every test program: a QApplication on the offscreen platform (unless the
// environment chose another), the subsystems' stand-ins serving what a test does not
// install, then GoogleTest.
#include "tests/tools/stand_ins.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Without a session (CI, a console) Qt says on every start that it has no runtime
    // folder. The tests bring their own, private to the user as Qt asks (0700) and kept
    // between runs; the programs they start inherit it.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QByteArray dir = QDir::tempPath().toLocal8Bit() + "/kronav-test-runtime-" + QByteArray::number(getuid());
        mkdir(dir.constData(), 0700);
        qputenv("XDG_RUNTIME_DIR", dir);
    }
    registerStandIns();
    ::testing::InitGoogleTest(&argc, argv);
    // Death tests fork; "threadsafe" re-runs the test binary, which Qt tolerates better.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A death test's child (this binary run again for one test) ends inside its test,
    // before the fixture's tear-down: the temporary folders it made would stay behind in
    // /tmp after every run. Its temporary folders go into one its parent removes when it
    // ends, open to every account as /tmp is.
    std::optional<QTemporaryDir> childrenTemp;
    if (GTEST_FLAG_GET(internal_run_death_test).empty()) {
        childrenTemp.emplace(QDir::tempPath() + QStringLiteral("/kronav-death-tests-XXXXXX"));
        if (childrenTemp->isValid() && chmod(QFile::encodeName(childrenTemp->path()).constData(), 01777) == 0)
            qputenv("KRONAV_DEATH_TEST_TEMP", QFile::encodeName(childrenTemp->path()));
    } else if (!qEnvironmentVariableIsEmpty("KRONAV_DEATH_TEST_TEMP")) {
        qputenv("TMPDIR", qgetenv("KRONAV_DEATH_TEST_TEMP"));
    }
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
