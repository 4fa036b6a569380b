// The trace channel of a whole run: KRONAV_TRACE switches topics on, and the lines come on
// standard error while the run's own output stays as it was.
#include "platform/text/text.h"
#include "tests/tools/runner/runner_client.h"
#include "tests/tools/testenv.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

class TraceRunTest : public testenv::Test {
protected:
    ~TraceRunTest() override { qunsetenv("KRONAV_TRACE"); }

    // Runs \P1\P1 of the demo course (or of `content`) with the topics on; returns the
    // trace lines.
    QStringList traced(const QString &topics, const QString &content = QStringLiteral(KRONAV_SOURCE_DIR "/demo/course"))
    {
        qputenv("KRONAV_TRACE", topics.toUtf8());
        const runner::RunResult r =
            runner::runScript({QStringLiteral("--content"), content, QStringLiteral("--script"),
                               QStringLiteral("\\P1\\P1"), QStringLiteral("--media"), QStringLiteral("P1\\P1.wav=5200"),
                               QStringLiteral("--limit"), QStringLiteral("60000")});
        EXPECT_EQ(r.exitCode, 0) << r.errors.toStdString();
        lines = r.lines;
        QStringList out;
        for (const QString &l : r.errors.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            if (l.startsWith(QLatin1String("kronav ")))
                out << l;
        return out;
    }

    QStringList lines; // the run's standard output
};

TEST_F(TraceRunTest, CommandsTraceEveryLineOfTheDemoParagraphInOrder)
{
    QStringList t = traced(QStringLiteral("commands"));
    // The runner starts with scrambled files on: the first line, read scrambled, is no
    // command, and the level reads its script again as plain text. One readable line says
    // so; the garbled text is no unknown word.
    ASSERT_FALSE(t.isEmpty());
    EXPECT_EQ(t.takeFirst(),
              QStringLiteral("kronav commands: \\P1\\P1 read scrambled is no script: read again as plain text"));
    // Every command line of the paragraph, in order.
    QFile script(QStringLiteral(KRONAV_SOURCE_DIR "/demo/course/P1/P1.SCR"));
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    QStringList expected;
    for (const QString &line : plat::fromCp1251(script.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        if (!line.startsWith(QLatin1Char('\'')))
            expected << QStringLiteral("kronav commands: ") + line.trimmed();
    ASSERT_GE(expected.size(), 5);
    EXPECT_EQ(t, expected) << t.join(u'\n').toStdString();

    qunsetenv("KRONAV_TRACE");
    const QStringList plainLines = lines;
    EXPECT_TRUE(traced(QString()).isEmpty()); // off: not a line
    EXPECT_EQ(lines, plainLines);             // the run's own output is the same either way
}

TEST_F(TraceRunTest, LevelsUnknownWordsAndMediaErrorsAreTraced)
{
    env.writeText(QStringLiteral("course/P1/P1.SCR"),
                  QStringLiteral("Wav \\P1\\nowhere.wav\r\nCall :Pic1 \\x.pic\r\nFlyAway 3\r\n"));
    const QStringList t = traced(QStringLiteral("levels, media,commands"), env.folder(QStringLiteral("course")));
    const auto at = [&](const QString &line) { return t.indexOf(line); };
    EXPECT_EQ(at("kronav levels: level 0 opened \\P1\\P1"), 0) << t.join(u'\n').toStdString();
    // The narration is nowhere, so the player is asked to open no file, and says so.
    const qsizetype wav = at("kronav commands: Wav \\P1\\nowhere.wav");
    ASSERT_GT(wav, 0) << t.join(u'\n').toStdString();
    const qsizetype failed = at("kronav media: command 3 failed (): No media file named");
    EXPECT_GT(failed, wav) << t.join(u'\n').toStdString();
    const qsizetype inner = at("kronav levels: level 1 opened :Pic1 \\x.pic");
    EXPECT_GT(inner, failed);
    EXPECT_GT(at("kronav levels: level 1 closed :Pic1 \\x.pic"), inner);
    EXPECT_GT(at("kronav commands: unknown word \"FlyAway\": FlyAway 3"), inner);
    EXPECT_EQ(t.last(), "kronav levels: level 0 closed \\P1\\P1");
}

} // namespace
