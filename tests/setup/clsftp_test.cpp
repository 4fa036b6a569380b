// clsFTP against a local FTP server (pyftpdlib, started for each test with its own
// folder); skipped where python3-pyftpdlib is missing.
#include "setup/ftp/clsftp.h"
#include "tests/tools/testenv.h"

#include <QDir>
#include <QFile>
#include <QProcess>

using namespace setup;

namespace {

// Drives a clsFTP client through transfers, listings, property changes and disconnecting, then
// checks both its return values and what really lies on disk. The fixture gives each FTP test a
// fresh Python server on a free loopback port whose root is a temporary folder, so a test can
// prepare or inspect the server side with plain file calls. Results are 1 for success or an error
// code; property setters instead return an Error whose Number is 0 when accepted. The slash test
// needs no server.
constexpr int32_t code(int32_t offset) { return clsFTP::errorCode(offset); }

class FtpClass : public testenv::Test {
protected:
    void SetUp() override
    {
        m_root = env.folder("server");
        // Binding to port 0 lets the system pick a free port, which the script prints as its first
        // line. The flush matters: Python buffers output to a pipe, and serve_forever would never
        // let the line out.
        const char *script = "import sys\n"
                             "from pyftpdlib.authorizers import DummyAuthorizer\n"
                             "from pyftpdlib.handlers import FTPHandler\n"
                             "from pyftpdlib.servers import FTPServer\n"
                             "a = DummyAuthorizer()\n"
                             "a.add_user('pupil', 'secret', sys.argv[1], perm='elradfmwMT')\n"
                             "FTPHandler.authorizer = a\n"
                             "s = FTPServer(('127.0.0.1', 0), FTPHandler)\n"
                             "print(s.socket.getsockname()[1], flush=True)\n"
                             "s.serve_forever()\n";
        // The Debian package installs the server for the system's python.
        const QString python = QFile::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
        m_server.start(python, {"-c", script, m_root});
        // If the Python module is missing, the script exits without printing, so the wait for
        // output fails and the test is skipped rather than failed.
        if (!m_server.waitForStarted(5000) || !m_server.waitForReadyRead(10000)) {
            m_server.kill();
            GTEST_SKIP() << "no local FTP server (python3-pyftpdlib)";
        }
        // Ports above 32767 wrap to negative here, for example 40000 becomes -25536. That is why
        // only 0, which toInt also gives for text that is no number, counts as failure.
        m_port = static_cast<int16_t>(m_server.readLine().trimmed().toInt());
        if (m_port == 0) {
            m_server.kill();
            GTEST_SKIP() << "no local FTP server (python3-pyftpdlib)";
        }
    }
    void TearDown() override
    {
        // This also runs after a skip in SetUp, where kill() was requested but the process may not
        // have ended yet.
        if (m_server.state() != QProcess::NotRunning) {
            m_server.kill();
            m_server.waitForFinished(5000);
        }
    }
    int32_t connect(clsFTP &ftp, const QString &password = "secret")
    {
        return ftp.Connect("127.0.0.1", m_port, "pupil", password);
    }
    QByteArray read(const QString &path) const
    {
        QFile f(path);
        // The marker keeps an absent file distinguishable from an empty one.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    QString m_root;
    int16_t m_port = 0;

private:
    QProcess m_server;
};

TEST_F(FtpClass, AFileGoesUpAndComesBackAndIsRenamedAndDeleted)
{
    clsFTP ftp;
    ASSERT_EQ(connect(ftp), 1);
    EXPECT_EQ(ftp.Directory(), "/");
    EXPECT_TRUE(ftp.IsConnected());
    // The explicit length carries the data past the embedded zero byte: 6 control bytes, 8
    // characters of text and the literal's closing zero make 15. The line break and zero would
    // expose a transfer that treats the file as text.
    const QByteArray bytes("\x01\x02\r\n\x00\xff journal", 15);
    const QString local = env.writeFile("local.zip", bytes);
    EXPECT_EQ(ftp.PutFile(local, "up.zip"), 1);
    EXPECT_EQ(read(m_root + "/up.zip"), bytes);
    QDir(m_root).mkdir("sub");
    EXPECT_EQ(ftp.setDirectory("sub").Number, 0);
    EXPECT_EQ(ftp.Directory(), "/sub");
    EXPECT_EQ(ftp.GetFile("/up.zip", env.root() + "/back.zip"), 1);
    EXPECT_EQ(read(env.root() + "/back.zip"), bytes);
    // The local file still holds the earlier download, so the next check can tell an untouched
    // file from one emptied by the failed attempt.
    EXPECT_EQ(ftp.GetFile("missing.zip", env.root() + "/back.zip"), code(clsFTP::GetFailed));
    EXPECT_EQ(read(env.root() + "/back.zip"), bytes) << "a failed download keeps the local file";
    // The new name is relative, so it resolves against the current directory /sub and the rename
    // also moves the file.
    EXPECT_EQ(ftp.RenameFile("/up.zip", "moved.zip"), 1);
    EXPECT_TRUE(QFile::exists(m_root + "/sub/moved.zip"));
    EXPECT_EQ(ftp.RenameFile("absent", "x"), code(clsFTP::PutFailed));
    EXPECT_EQ(ftp.DeleteFile("moved.zip"), 1);
    EXPECT_FALSE(QFile::exists(m_root + "/sub/moved.zip"));
    EXPECT_EQ(ftp.DeleteFile("moved.zip"), code(clsFTP::DeleteFailed));
    // A line break inside the name would split the control line into two FTP commands.
    EXPECT_EQ(ftp.DeleteFile("x\r\nDELE /keep"), code(clsFTP::DeleteFailed)) << "no command rides on a name";
}

TEST_F(FtpClass, AListingGivesFoldersWithASlashAndFilesWithTheirSizes)
{
    QDir(m_root).mkpath("data/sub");
    QDir(m_root).mkpath("empty");
    QFile f(m_root + "/data/file.txt");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(1234, 'x'));
    f.close();
    clsFTP ftp;
    ASSERT_EQ(connect(ftp), 1);
    QStringList names;
    std::vector<int32_t> sizes;
    EXPECT_EQ(ftp.GetDirListing(names, sizes, "data"), 1);
    ASSERT_EQ(names.size(), 2);
    ASSERT_EQ(sizes.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        // The server's order is not assumed, so either entry may come first.
        if (names[i] == "sub/")
            EXPECT_EQ(sizes[i], 0);
        else
            EXPECT_EQ(names[i] + "=" + QString::number(sizes[i]), "file.txt=1234");
    }
    // The root lists as any folder does (it once listed nothing and said it had).
    for (const QString &root : {QString("/"), QString("\\")}) {
        names.clear();
        sizes.clear();
        ASSERT_EQ(ftp.setDirectory(root).Number, 0);
        EXPECT_EQ(ftp.GetDirListing(names, sizes), 1);
        names.sort();
        EXPECT_EQ(names, QStringList({"data/", "empty/"})) << root.toStdString();
    }
    QStringList keptNames = {"a", "b", "c"};
    std::vector<int32_t> keptSizes = {1, 2, 3};
    // An empty folder is a success that leaves the caller's lists as they were; old entries must
    // not be taken for results.
    EXPECT_EQ(ftp.GetDirListing(keptNames, keptSizes, "empty"), 1);
    EXPECT_EQ(keptNames, QStringList({"a", "b", "c"}));
    EXPECT_EQ(keptSizes, std::vector<int32_t>({1, 2, 3}));
}

TEST_F(FtpClass, ConnectionStatesAndRefusedChanges)
{
    clsFTP ftp;
    EXPECT_EQ(ftp.Directory(), "<Unknown>");
    EXPECT_FALSE(ftp.IsConnected());
    const clsFTP::Error notConnected = ftp.setDirectory("sub");
    EXPECT_EQ(notConnected.Number, code(clsFTP::NotConnected));
    EXPECT_EQ(notConnected.Source, "clsFTP:Directory [Let]");
    EXPECT_EQ(notConnected.Description, "Cannot connect to FTP server");
    QStringList names;
    std::vector<int32_t> sizes;
    EXPECT_EQ(ftp.GetDirListing(names, sizes), code(clsFTP::NotConnected));
    EXPECT_EQ(ftp.GetFile("a", env.root() + "/a"), code(clsFTP::NotConnected));

    // The codes are written as plain numbers here, so a change in their values is caught too.
    EXPECT_EQ(connect(ftp, "wrong"), -2147219503);
    EXPECT_FALSE(ftp.IsConnected());
    // A refused login leaves the object usable for another attempt.
    ASSERT_EQ(connect(ftp), 1);
    EXPECT_EQ(connect(ftp), -2147219497);
    const clsFTP::Error refused = ftp.setHost("elsewhere");
    EXPECT_EQ(refused.Number, -2147219497);
    EXPECT_EQ(refused.Source, "clsFTP:Host [Let]");
    EXPECT_EQ(refused.Description, "Cannot change property while connected to FTP server");
    EXPECT_EQ(ftp.host(), "127.0.0.1");
    EXPECT_EQ(ftp.setPassword("x").Source, "clsFTP:Password [Let]");
    EXPECT_EQ(ftp.Password(), "secret");
    // Disconnecting also forgets host and password, and unlocks the properties for change.
    ftp.Disconnect();
    EXPECT_EQ(ftp.host(), "");
    EXPECT_EQ(ftp.Password(), "");
    EXPECT_EQ(ftp.Directory(), "<Unknown>");
    EXPECT_EQ(ftp.setHost("127.0.0.1").Number, 0);
}

TEST(FtpSlash, AddRemSlashAddsOrRemovesOneBackslash)
{
    struct Case {
        const char *in;
        bool add;
        const char *out;
    };
    for (const Case &c : {Case{"a", true, "a\\"}, Case{"a\\", true, "a\\"}, Case{"a\\", false, "a"},
                          Case{"a", false, "a"}, Case{"", true, "\\"}}) {
        // AddRemSlash edits its argument in place, so each case works on its own copy.
        QString path = c.in;
        clsFTP::AddRemSlash(path, c.add);
        EXPECT_EQ(path, c.out) << c.in;
    }
}

} // namespace
