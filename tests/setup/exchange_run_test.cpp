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

namespace {

// kronrun on a small course with the real setup and the given actions, run to its end
// while the test's server answers; its exit code.
int runKronrun(testenv::Environment &env, const QStringList &actions, const QProcessEnvironment &extra = {})
{
    env.writeFile(QStringLiteral("work/USERS/p1.ini"), "NM=x\r\n");
    env.writeFile(QStringLiteral("course/main.scr"), "Pause 1\r\n");
    QStringList arguments{QStringLiteral("--content"), env.root() + QStringLiteral("/course"),
                          QStringLiteral("--extra"),   QStringLiteral(KRONAV_SOURCE_DIR "/demo/course"),
                          QStringLiteral("--work"),    env.root() + QStringLiteral("/work"),
                          QStringLiteral("--real"),    QStringLiteral("setup"),
                          QStringLiteral("--set"),     QStringLiteral("ExchangeMode=1")};
    for (const QString &action : actions)
        arguments << QStringLiteral("--do") << action;
    QProcess p;
    p.setProgram(runner::runnerProgram());
    p.setArguments(arguments);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(extra);
    p.setProcessEnvironment(environment);
    p.setStandardOutputFile(QProcess::nullDevice()); // the lecture's lines are not looked at
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start();
    QElapsedTimer waited;
    waited.start();
    while (!p.waitForFinished(10) && waited.elapsed() < 60000)
        QCoreApplication::processEvents(); // the server answers meanwhile
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    return p.exitCode();
}

} // namespace

TEST_F(NetTest, KronrunExchangesAPupilsJournalWithTheServer)
{
    server.route(QStringLiteral("/K20/pd.php"), Route{200, "ok"});
    // The script runs to its end.
    EXPECT_EQ(runKronrun(env, {QStringLiteral("upload p1"), QStringLiteral("fetch p1")}), 0);
    EXPECT_EQ(server.paths(),
              (QStringList{QStringLiteral("/test.html"), QStringLiteral("/K20/pd.php"), QStringLiteral("/test.html"),
                           QStringLiteral("/K20/uploaded_files/files/p1.zip")}));
}

// A site that moved to https answers every old http address with a redirect to https on
// its own port: the pupil's journal still goes up there, whole, and is asked for there.
TEST_F(NetTest, KronrunExchangesAJournalWithASiteThatMovedToHttps)
{
    const nettest::TestCertificate certificate = nettest::MakeTestCertificate(env.folder(QStringLiteral("tls")));
    if (!server.serveTlsToo(certificate))
        GTEST_SKIP() << "no https server: " << certificate.why.toStdString();
    const QStringList paths{QStringLiteral("/test.html"), QStringLiteral("/K20/pd.php"),
                            QStringLiteral("/K20/uploaded_files/files/p1.zip")};
    for (const QString &path : paths) {
        Route moved{301, "moved"};
        moved.headers = "Location: https://" + server.host().toLatin1() + path.toLatin1() + "\r\n";
        server.route(path, moved);
        server.routeTls(path, Route{path.endsWith(QLatin1String(".zip")) ? 404 : 200, "ok"});
    }
    QProcessEnvironment extra;
    extra.insert(QStringLiteral("SSL_CERT_FILE"), certificate.certFile);
    EXPECT_EQ(runKronrun(env, {QStringLiteral("upload p1"), QStringLiteral("fetch p1")}, extra), 0);
    QStringList seen;
    for (const nettest::Request &r : server.requests())
        seen << (r.tls ? QStringLiteral("https ") : QStringLiteral("http "))
                    + QString::fromLatin1(r.method + " " + r.path);
    EXPECT_EQ(seen, (QStringList{QStringLiteral("http GET /test.html"), QStringLiteral("http POST /K20/pd.php"),
                                 QStringLiteral("https POST /K20/pd.php"), QStringLiteral("http GET /test.html"),
                                 QStringLiteral("http GET /K20/uploaded_files/files/p1.zip"),
                                 QStringLiteral("https GET /K20/uploaded_files/files/p1.zip")}));
    for (const nettest::Request &r : server.requests())
        if (r.method == "POST") {
            EXPECT_TRUE(r.body.contains("filename=\"p1.zip\"")) << (r.tls ? "https" : "http");
            EXPECT_TRUE(r.body.contains("__p1.ini")) << "the zipped pupil file, " << (r.tls ? "https" : "http");
        }
}
