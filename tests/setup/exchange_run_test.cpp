// kronrun with the real setup subsystem: its actions upload and fetch reach the server of
// the settings key ExchangeHost (a loopback server of this test, which answers while the
// test waits for the child).

#include "tests/setup/net_helpers.h"
#include "tests/tools/runner/runner_client.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

using nettest::NetTest;
using nettest::Route;

TEST_F(NetTest, KronrunExchangesAPupilsJournalWithTheServer)
{
    server.route(QStringLiteral("/K20/pd.php"), Route{200, "ok"});
    env.writeFile(QStringLiteral("work/USERS/p1.ini"), "NM=x\r\n");
    env.writeFile(QStringLiteral("course/main.scr"), "Pause 1\r\n");
    QProcess p;
    p.setProgram(runner::runnerProgram());
    p.setArguments({QStringLiteral("--content"), env.root() + QStringLiteral("/course"), QStringLiteral("--extra"),
                    QStringLiteral(KRONAV_SOURCE_DIR "/demo/course"), QStringLiteral("--work"),
                    env.root() + QStringLiteral("/work"), QStringLiteral("--real"), QStringLiteral("setup"),
                    QStringLiteral("--set"), QStringLiteral("ExchangeMode=1"), QStringLiteral("--do"),
                    QStringLiteral("upload p1"), QStringLiteral("--do"), QStringLiteral("fetch p1")});
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(environment);
    p.setStandardOutputFile(QProcess::nullDevice()); // the lecture's lines are not looked at
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start();
    QElapsedTimer waited;
    waited.start();
    while (!p.waitForFinished(10) && waited.elapsed() < 60000)
        QCoreApplication::processEvents(); // the server answers meanwhile
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0); // the script ran to its end
    EXPECT_EQ(server.paths(),
              (QStringList{QStringLiteral("/test.html"), QStringLiteral("/K20/pd.php"), QStringLiteral("/test.html"),
                           QStringLiteral("/K20/uploaded_files/files/p1.zip")}));
}
