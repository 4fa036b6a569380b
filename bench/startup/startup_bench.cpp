// Time from the start of kronav32 to the hand-over to the main script, on the demo course,
// offscreen, as the program itself reports it (KRONAV_TRACE_STARTUP). The command line is
// empty (the demo course is the current folder), so the start-up's one-second wait for a
// start program does not apply. Goal: under 150 ms. The second case starts with a settings
// file of 10 MiB (one key with a long value): the start-up reads it once, however many
// keys it asks for and writes nothing back that did not change. Goal: at most twice the
// time of the small file.
#include "shell/scramble.h"
#include "shell/state.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

static void BM_StartupToMainScript(benchmark::State &state)
{
    QTemporaryDir dir;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("KRONAV_TRACE_STARTUP", "1");
    env.insert("KRONAV_WINDOWS_DIR", dir.path() + "/windows");
    env.insert("KRONAV_TEMP_DIR", dir.path() + "/temp");
    env.insert("KRONAV_TEST_MESSAGES", dir.path() + "/messages.txt");
    // The work folder goes to the temporary tree, not into the demo course.
    QDir().mkpath(dir.path() + "/windows");
    QFile ini(dir.path() + "/windows/KRONAV20.INI");
    if (ini.open(QIODevice::WriteOnly)) {
        ini.write(("[VemraSoft]\r\nVDIR=" + dir.path() + "/work\r\n").toUtf8());
        if (state.range(0) > 0)
            ini.write("Notes=" + QByteArray(state.range(0), 'x') + "\r\n");
    }
    ini.close();
    // Installed (a first run shows the installer and waits for it); menus and shortcuts in
    // the temporary tree.
    for (const char *xdg : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "KRONAV_DESKTOP_DIR"})
        env.insert(xdg, dir.path() + "/xdg/" + xdg);
    shell().WorkFolder = dir.path() + "/work";
    QDir().mkpath(shell().WorkFolder + "/USERS");
    WriteCommonValue("FIRSTLOAD", "1");
    // One start, untimed, that starts the program as a first start does (fonts chosen and
    // written, the settings written back once); the timed ones are the starts of every day.
    const auto startOnce = [&]() -> double {
        QProcess p;
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(KRONAV_SOURCE_DIR "/demo/course");
        p.setReadChannel(QProcess::StandardError);
        p.start(KRONAV_BINARY_DIR "/bin/kronav32", {});
        // The demo's main menu then waits for a pupil: stop the program once it reported.
        const QRegularExpression report("startup-ms (\\d+)");
        QString err;
        QRegularExpressionMatch m;
        while (!(m = report.match(err)).hasMatch() && p.waitForReadyRead(60000))
            err += QString::fromUtf8(p.readAllStandardError());
        p.kill();
        p.waitForFinished(10000);
        return m.hasMatch() ? m.captured(1).toDouble() / 1000.0 : 0.0;
    };
    startOnce();
    for (auto _ : state)
        state.SetIterationTime(startOnce());
}
BENCHMARK(BM_StartupToMainScript)
    ->ArgName("settings_padding")
    ->Arg(0)
    ->Arg(10 << 20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
