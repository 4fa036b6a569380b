// Every input kept in tests/fuzz/<target>/ (seeds, and each crash the fuzzers found) runs
// through its target in every build, clang or not.
#include "tests/fuzz/fuzz_targets.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

TEST(FuzzCorpus, EveryTargetRunsItsWholeCorpus)
{
    prepareFuzzing();
    for (const FuzzTarget &target : fuzzTargets()) {
        const QDir folder(QStringLiteral(KRONAV_SOURCE_DIR "/tests/fuzz/") + QString::fromLatin1(target.name));
        const QStringList inputs = folder.entryList(QDir::Files | QDir::Hidden, QDir::Name);
        EXPECT_FALSE(inputs.isEmpty()) << "no corpus for " << target.name;
        for (const QString &name : inputs) {
            SCOPED_TRACE(std::string(target.name) + "/" + name.toStdString());
            QFile f(folder.filePath(name));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            const QByteArray data = f.readAll();
            target.run(reinterpret_cast<const uint8_t *>(data.constData()), static_cast<size_t>(data.size()));
        }
    }
}

} // namespace
