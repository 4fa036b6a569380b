// The multipart upload against a loopback server that records the bytes it got.

#include "setup/multipart.h"
#include "tests/setup/net_helpers.h"

#include <QRegularExpression>

using namespace setup;

using nettest::NetTest;
using nettest::Route;

// The boundary is passed in here, so the whole body can be compared as one literal. The expected
// form is exact in small ways: the content type has a comma before the boundary, and nothing
// follows the closing two dashes, not even a line break. The 184 bytes are 34 for the opening
// boundary line, 67 for the disposition with its line breaks, 42 for the type and blank line, 3 of
// data and 38 for the close.
TEST(MultipartTest, TheBodyIsByteForByteTheServersForm)
{
    QByteArray contentType;
    const QString b = QStringLiteral("B").repeated(32);
    const QByteArray body = BuildMultipart(QByteArray("\x01\x02\x03", 3), contentType, QStringLiteral("file"),
                                           QStringLiteral("abc.zip"), QStringLiteral("application/octet-stream"), b);
    const QByteArray B = b.toLatin1();
    EXPECT_EQ(body, "--" + B
                        + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"abc.zip\"\r\n"
                          "Content-Type: application/octet-stream\r\n\r\n\x01\x02\x03\r\n--"
                        + B + "--");
    EXPECT_EQ(body.size(), 184);
    EXPECT_EQ(contentType, "multipart/form-data, boundary=" + B);
}

// Two identical uploads must differ in their boundary alone, so each request is matched against
// the pattern and its captured boundary is then looked for at the end of its own body.
TEST_F(NetTest, AnUploadPostsTheFileWithAFreshBoundaryEachTime)
{
    server.route(QStringLiteral("/K20/pd.php"), Route{200, "ok"});
    const QString file = env.writeFile(QStringLiteral("work/abc.zip"), QByteArray("\x01\x02\x03", 3));
    EXPECT_TRUE(UploadFile(QStringLiteral("/K20/pd.php"), file, QStringLiteral("abc.zip")));
    EXPECT_TRUE(UploadFile(QStringLiteral("/K20/pd.php"), file, QStringLiteral("abc.zip")));
    // Fatal, because the indexing of the boundaries at the end needs two entries.
    ASSERT_EQ(server.requests().size(), 2);
    static const QRegularExpression form(QStringLiteral("^multipart/form-data, boundary=([A-Za-z0-9]{32})$"));
    QStringList boundaries;
    for (const nettest::Request &r : server.requests()) {
        EXPECT_EQ(r.method + " " + r.path + " " + r.version, "POST /K20/pd.php HTTP/1.1");
        EXPECT_EQ(r.headers.value("user-agent"), "kronav32");
        const QRegularExpressionMatch m = form.match(QString::fromLatin1(r.headers.value("content-type")));
        ASSERT_TRUE(m.hasMatch()) << r.headers.value("content-type").toStdString();
        boundaries << m.captured(1);
        EXPECT_EQ(r.body.size(), 184);
        EXPECT_TRUE(r.body.endsWith("\x01\x02\x03\r\n--" + m.captured(1).toLatin1() + "--"));
    }
    EXPECT_NE(boundaries[0], boundaries[1]);
}

TEST_F(NetTest, NoHostOrNoReadableFilePostsNothing)
{
    const QString file = env.writeFile(QStringLiteral("work/abc.zip"), "zip");
    // An empty host makes the upload fail silently: no message is recorded, unlike the unreadable
    // file below, which gives exactly one.
    setSetting(QStringLiteral("ExchangeHost"), QString());
    EXPECT_FALSE(UploadFile(QStringLiteral("/K20/pd.php"), file, QStringLiteral("abc.zip")));
    EXPECT_TRUE(env.answers.records().empty());

    setSetting(QStringLiteral("ExchangeHost"), server.host());
    EXPECT_FALSE(UploadFile(QStringLiteral("/K20/pd.php"), env.root() + QStringLiteral("/work/none.zip"),
                            QStringLiteral("none.zip")));
    ASSERT_EQ(env.answers.records().size(), 1u);
    EXPECT_EQ(env.answers.records()[0].line(), QStringLiteral("ERROR|16|Не удалось прочитать файл ") + env.root()
                                                   + QStringLiteral("/work/none.zip: нет такого файла.|1"));
    // Covers both attempts, since the server keeps every complete request.
    EXPECT_TRUE(server.paths().isEmpty());
}
