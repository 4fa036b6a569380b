// The journal archives and their upload: only the expected entry ever comes out of an
// archive, and the uploads carry exactly the pupil's files.

#include "script/writable_state.h"
#include "services/journal_services.h"
#include "journal/journal_store.h"
#include "journal/password.h"
#include "journal/registration.h"
#include "platform/runtime/modules.h"
#include "platform/runtime/trace.h"
#include "platform/text/text.h"
#include "script/line_filter.h"
#include "platform/runtime/endprogram.h"
#include "setup/fr_waitftp.h"
#include "setup/http.h"
#include "setup/download.h"
#include "setup/journal_exchange.h"
#include "setup/journal_zip.h"
#include "setup/writable_state.h"
#include "shell/scramble.h"
#include "shell/state.h"
#include "shell/textutil.h"
#include "shell/writable_state.h"
#include "tests/setup/net_helpers.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <functional>
#include <sys/stat.h>
#include <zip.h>

using namespace setup;

using nettest::NetTest;
using nettest::Route;

namespace {

// A file that cannot be opened gives the same empty array as an empty file, so comparing the
// result with non-empty bytes also fails when the file is missing.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// An archive of the given entries; a `firstMode` gives the first entry that Unix mode
// (file type bits included).
QString makeZip(const QString &path, const QList<QPair<QByteArray, QByteArray>> &entries, zip_uint32_t firstMode = 0)
{
    // The entries are written in list order, and whatever stood at the path is replaced because of
    // ZIP_TRUNCATE.
    int error = 0;
    zip_t *zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    bool first = true;
    for (const auto &e : entries) {
        // The last argument 0 leaves the buffer with the caller: libzip neither copies nor frees
        // it. The bytes are read only at zip_close, so `entries` must stay alive and unchanged
        // until then.
        zip_source_t *src = zip_source_buffer(zip, e.second.constData(), zip_uint64_t(e.second.size()), 0);
        const zip_int64_t i = zip_file_add(zip, e.first.constData(), src, ZIP_FL_ENC_RAW);
        // Zip keeps a Unix mode in the upper 16 bits of the external attributes, hence the shift:
        // S_IFLNK | 0777 is 0xA1FF and is stored as 0xA1FF0000. With a mode of 0 the library's
        // default attributes stay.
        if (firstMode != 0 && first)
            zip_file_set_external_attributes(zip, zip_uint64_t(i), 0, ZIP_OPSYS_UNIX, firstMode << 16);
        first = false;
    }
    // Only the close writes the archive to disk, so the returned path can be read as soon as the
    // function is back.
    zip_close(zip);
    return path;
}

// Gives -1 for a file that does not open as an archive, which keeps it apart from an archive with
// 0 entries.
int entryCount(const QString &path)
{
    int error = 0;
    zip_t *zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!zip)
        return -1;
    const int n = int(zip_get_num_entries(zip, 0));
    // Nothing was changed, so the handle is dropped without a write.
    zip_discard(zip);
    return n;
}

} // namespace

// Without the zip module (a copy of the program that lost it) no archive is made or read,
// a target file does not stay behind, and the user is told once.
TEST_F(NetTest, WithoutTheZipModuleNoArchiveIsMadeOrReadAndTheUserIsToldOnce)
{
    const QString dir = env.folder(QStringLiteral("x"));
    const QString archive = dir + QStringLiteral("/a.zip"), target = dir + QStringLiteral("/a.ini");
    // The archive has to be made while the module can still be loaded; the reads below, without
    // and with the module, both use it.
    ASSERT_TRUE(ZipAddBytes(archive, "[A]\r\n", QStringLiteral("a.ini")));
    // An old target is put in place so that the failed extraction has something to remove. Without
    // it the check that no target exists would pass even if the extraction never touched the path.
    env.writeFile(QStringLiteral("x/a.ini"), "old");
    plat::setModuleFolder(env.folder(QStringLiteral("lib")));
    EXPECT_FALSE(ZipAddBytes(dir + QStringLiteral("/b.zip"), "x", QStringLiteral("b.ini")));
    EXPECT_FALSE(QFile::exists(dir + QStringLiteral("/b.zip")));
    EXPECT_FALSE(ExtractExpectedEntry(archive, QStringLiteral("a.ini"), target, kJournalEntryLimit));
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_TRUE(ZipArchiveBytes({{QStringLiteral("word/document.xml"), "<w/>"}}).isEmpty());
    // The folder is put back before the ASSERT below, because a failing ASSERT leaves the test
    // body at once and would skip the reset.
    plat::setModuleFolder(QString());
    // Three calls failed above (adding, extracting and packing in memory), yet one message box is
    // expected.
    ASSERT_EQ(env.answers.records().size(), 1u);
    EXPECT_TRUE(env.answers.records()[0].request.text.startsWith(
        QStringLiteral("Не удалось загрузить модуль libkronavia_zip.so, нужный для архивов zip:\n")))
        << env.answers.records()[0].request.text.toStdString();
    EXPECT_TRUE(ExtractExpectedEntry(archive, QStringLiteral("a.ini"), target, kJournalEntryLimit))
        << "with the module the same archive reads";
}

TEST_F(NetTest, OnlyTheExpectedEntryComesOutOfAnArchive)
{
    const QString dir = env.folder(QStringLiteral("x"));
    const QString target = dir + QStringLiteral("/out.ini");
    const QByteArray pupil = "[VemraSoft]\r\nLW=05.03.2020\r\n";
    const QString good = makeZip(dir + QStringLiteral("/good.zip"), {{"__p1.ini", pupil}});
    QByteArray cut = readAll(good);
    // A zip keeps its directory at the end, so dropping the back half leaves an archive that
    // starts properly but has no list of entries.
    cut.chop(cut.size() / 2);
    QByteArray corrupt = readAll(good);
    // The local header takes 30 bytes and the name "__p1.ini" another 8, so the data starts at
    // offset 38 and byte 40 is its third. The XOR with a non-zero value is sure to change the
    // byte, while the headers and the directory stay intact: only unpacking or the checksum can
    // notice it.
    corrupt[40] = char(corrupt[40] ^ 0x55); // inside the compressed data
    // All archives are built while the table is initialised, before the first extraction.
    // `extracted` is both the expected result and whether the target may exist afterwards. The
    // oversized entry is one byte above kJournalEntryLimit and all zeros, so its archive is tiny
    // and only the unpacked size can give it away.
    const struct {
        const char *what;
        QString archive;
        bool extracted;
    } cases[] = {
        {"the expected entry", good, true},
        {"the common file", makeZip(dir + QStringLiteral("/a.zip"), {{"All.txt", "x"}}), false},
        {"another pupil", makeZip(dir + QStringLiteral("/b.zip"), {{"p2.ini", "x"}}), false},
        {"a path", makeZip(dir + QStringLiteral("/c.zip"), {{"../__p1.ini", "x"}, {"/abs/__p1.ini", "x"}}), false},
        {"a link", makeZip(dir + QStringLiteral("/d.zip"), {{"__p1.ini", "/etc/passwd"}}, S_IFLNK | 0777), false},
        {"a folder", makeZip(dir + QStringLiteral("/d2.zip"), {{"__p1.ini", pupil}}, S_IFDIR | 0755), false},
        {"a device", makeZip(dir + QStringLiteral("/d3.zip"), {{"__p1.ini", pupil}}, S_IFCHR | 0600), false},
        {"a regular file", makeZip(dir + QStringLiteral("/d4.zip"), {{"__p1.ini", pupil}}, S_IFREG | 0644), true},
        // Python's zipfile writes the mode bits alone, without the file type.
        {"a file of mode 0600 and no type", makeZip(dir + QStringLiteral("/d5.zip"), {{"__p1.ini", pupil}}, 0600),
         true},
        {"a bomb", makeZip(dir + QStringLiteral("/e.zip"), {{"__p1.ini", QByteArray(kJournalEntryLimit + 1, '\0')}}),
         false},
        {"an error page", env.writeFile(QStringLiteral("x/f.zip"), "<html>404</html>"), false},
        {"a cut archive", env.writeFile(QStringLiteral("x/g.zip"), cut), false},
        {"a broken checksum", env.writeFile(QStringLiteral("x/h.zip"), corrupt), false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ExtractExpectedEntry(c.archive, QStringLiteral("__p1.ini"), target, kJournalEntryLimit), c.extracted)
            << c.what;
        // A refusal must leave no target behind, not even an empty or partly written one.
        EXPECT_EQ(QFile::exists(target), c.extracted) << c.what;
        if (c.extracted) {
            EXPECT_EQ(readAll(target), pupil);
        }
        // The next case must start without a target, or a file left by an accepted archive would
        // count as the output of a refused one.
        QFile::remove(target);
    }
    // These are the places where the two entries of the "a path" case would land if their names
    // were followed: one level above the target's folder, and an absolute path.
    EXPECT_FALSE(QFile::exists(env.root() + QStringLiteral("/__p1.ini")));
    EXPECT_FALSE(QFile::exists(QStringLiteral("/abs/__p1.ini")));
}

TEST_F(NetTest, AnUploadCarriesThePupilFileAndTheProtocolEachAlone)
{
    shell::ShellState &s = shell::writableState();
    s.WorkFolder = env.folder(QStringLiteral("work"));
    const QByteArray pupil = "[VemraSoft]\r\nLW=05.03.2020\r\n";
    const QByteArray protocol = "01.03.2020 Вход в раздел 1\r\n";
    env.writeFile(QStringLiteral("work/USERS/p1.ini"), pupil);
    journal::setCurrentUser(QStringLiteral("p1"));
    // Both addresses answer, so a wrong choice of address shows as a difference in the list of
    // uploads and not as a failed request.
    server.route(QStringLiteral("/K20/pd.php"), Route{200, "ok"});
    server.route(QStringLiteral("/K20/W/pd.php"), Route{200, "ok"});
    // `uploads` lists the expected POST requests in order, each as the path, a blank and the file
    // name sent.
    const struct {
        const char *what;
        bool withProtocol;
        int variant;
        QStringList uploads;
    } cases[] = {
        {"no protocol", false, 0, {QStringLiteral("/K20/pd.php p1.zip")}},
        {"with protocol", true, 0, {QStringLiteral("/K20/pd.php p1.zip"), QStringLiteral("/K20/pd.php _p1.zip")}},
        {"variant 3", false, 3, {QStringLiteral("/K20/W/pd.php p1.zip")}},
    };
    for (const auto &c : cases) {
        // The protocol is optional, and its presence on disk decides whether a second upload is
        // expected. It is removed in the other cases because the "with protocol" case wrote one
        // that may still lie there when "variant 3" runs.
        if (c.withProtocol)
            env.writeFile(QStringLiteral("work/USERS/p1.log"), protocol);
        else
            QFile::remove(s.WorkFolder + QStringLiteral("/USERS/p1.log"));
        script::writableLineFilter().ContentVariant = int16_t(c.variant);
        // The server's request list grows over all cases; everything from this index on belongs to
        // the current one.
        const qsizetype before = server.requests().size();
        UploadJournal();
        QStringList uploads;
        for (qsizetype i = before; i < server.requests().size(); ++i) {
            const nettest::Request &r = server.requests()[i];
            // Requests that are no POST carry no file and are left out of the comparison.
            if (r.method != "POST")
                continue;
            // The text searched for is 10 characters long, so `nameAt` is the first character of
            // the file name; the name runs up to the next quote.
            const qsizetype nameAt = r.body.indexOf("filename=\"") + 10;
            const QByteArray name = r.body.mid(nameAt, r.body.indexOf('"', nameAt) - nameAt);
            uploads << QString::fromUtf8(r.path + " " + name);
            // The first blank line ends the headers of the multipart part, and the 4 skips its two
            // line ends. The end is searched from the back, since the zip's binary data could
            // itself hold the bytes of a boundary start.
            const qsizetype dataAt = r.body.indexOf("\r\n\r\n") + 4;
            const QByteArray zipBytes = r.body.mid(dataAt, r.body.lastIndexOf("\r\n--") - dataAt);
            const QString archive = env.writeFile(QStringLiteral("got.zip"), zipBytes);
            const QString out = env.root() + QStringLiteral("/got.bin");
            // One entry in each archive shows that the pupil file and the protocol never share
            // one; the extraction below then shows which of them it is.
            EXPECT_EQ(entryCount(archive), 1) << c.what;
            // The archive name settles the rest: p1.zip holds the pupil file as "__p1.ini", and
            // _p1.zip holds the protocol as "p1.log".
            const bool isPupil = name == "p1.zip";
            EXPECT_TRUE(ExtractExpectedEntry(archive, isPupil ? QStringLiteral("__p1.ini") : QStringLiteral("p1.log"),
                                             out, kJournalEntryLimit))
                << c.what;
            EXPECT_EQ(readAll(out), isPupil ? pupil : protocol) << c.what;
        }
        // The list comparison also checks the order, the pupil file before the protocol, and
        // catches an extra or missing upload.
        EXPECT_EQ(uploads, c.uploads) << c.what;
        // Nothing left over in USERS or in the work folder.
        QStringList users = QDir(s.WorkFolder + QStringLiteral("/USERS")).entryList(QDir::Files);
        // The protocol exists in some cases only, so it is taken out and a single expected list
        // fits them all.
        users.removeAll(QStringLiteral("p1.log"));
        EXPECT_EQ(users, QStringList{QStringLiteral("p1.ini")}) << c.what;
        // Hidden entries are listed too, so a temporary folder whose name starts with a dot would
        // be found.
        EXPECT_EQ(QDir(s.WorkFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("USERS")})
            << c.what;
    }
}

// A link or a pipe put at the pupil's file (every account may write USERS) is not sent,
// and the pupil is told so in Russian, naming the file.
TEST_F(NetTest, APupilFileThatIsNoRegularFileIsNotSentAndTheUserIsToldWhy)
{
    shell::ShellState &s = shell::writableState();
    s.WorkFolder = env.folder(QStringLiteral("work"));
    // The link's target is an ordinary readable file. The refusal must therefore come from what
    // stands at the pupil's path, not from a read that fails.
    const QString secret = env.writeFile(QStringLiteral("secret.txt"), "not the pupil's");
    const QString pupil = s.WorkFolder + QStringLiteral("/USERS/p1.ini");
    QDir().mkpath(s.WorkFolder + QStringLiteral("/USERS"));
    journal::setCurrentUser(QStringLiteral("p1"));
    server.route(QStringLiteral("/K20/pd.php"), Route{200, "ok"});
    const struct {
        const char *what;
        // Puts the special file at the pupil's path and says whether that worked, so a system that
        // refuses to create it stops the test instead of passing it.
        std::function<bool()> make;
    } cases[] = {
        {"a link", [&] { return QFile::link(secret, pupil); }},
        {"a pipe", [&] { return ::mkfifo(QFile::encodeName(pupil).constData(), 0600) == 0; }},
    };
    for (const auto &c : cases) {
        // Both ways of creating the file fail if the path is taken, so the previous case is
        // cleared first. Removing a link deletes the link itself and leaves its target alone.
        QFile::remove(pupil);
        ASSERT_TRUE(c.make()) << c.what;
        env.answers.clear();
        const qsizetype before = server.requests().size();
        UploadJournal();
        for (qsizetype i = before; i < server.requests().size(); ++i)
            EXPECT_NE(server.requests()[i].method, "POST") << c.what; // the online probe only
        ASSERT_EQ(env.answers.records().size(), 1u) << c.what;
        const QString line = env.answers.records()[0].line();
        // The text holds the full path, which depends on the test's folder, so only the beginning
        // and the end of the line are compared. The 16 is the critical icon and the last 1 the OK
        // answer.
        EXPECT_TRUE(line.startsWith(QStringLiteral("ERROR|16|Не удалось прочитать файл "))
                    && line.endsWith(QStringLiteral("/USERS/p1.ini: это не обычный файл.|1")))
            << c.what << " " << line.toStdString();
    }
    QFile::remove(pupil);
}

TEST_F(NetTest, AnIdThatCouldChangeTheRequestIsNeverSent)
{
    // Refused are a quote, both slashes, line ends and the empty id. Accepted below are Cyrillic
    // letters, an apostrophe and a blank, which real names bring along.
    for (const char *id : {"p\"1", "p/1", "p\\1", "p\r\n1", ""})
        EXPECT_FALSE(ExchangeableId(QString::fromLatin1(id))) << id;
    for (const QString &id : {QStringLiteral("Иванов1"), QStringLiteral("dem'ianenko1"), QStringLiteral("a b1")})
        EXPECT_TRUE(ExchangeableId(id)) << id.toStdString();
    shell::writableState().WorkFolder = env.folder(QStringLiteral("work"));
    // The pupil file does exist, so the missing upload cannot be put down to a missing file.
    env.writeFile(QStringLiteral("work/USERS/a\"b.ini"), "x");
    journal::setCurrentUser(QStringLiteral("a\"b"));
    UploadJournal();
    // No request at all may arrive, not even the online probe.
    EXPECT_TRUE(server.paths().isEmpty());
}

// A pupil whose journal cannot travel is not left without a word: the trace says why, at
// the end of the work and at the section entry alike.
TEST_F(NetTest, TheTraceSaysWhyAnIdIsNotExchanged)
{
    shell::writableState().WorkFolder = env.folder(QStringLiteral("work"));
    QStringList traced;
    // The observer holds a reference to the local `traced`, so it has to be taken off before the
    // test returns.
    plat::setTraceObserver([&traced](plat::TraceTopic topic, const QString &text) {
        if (topic == plat::TraceTopic::Net)
            traced << text;
    });
    // The trace names the first character that stands in the way. In the id with a line end both
    // control characters are shown as question marks, and the code given is 13, the carriage
    // return that comes first.
    const struct {
        QString id, line;
    } cases[] = {
        {QStringLiteral("a\"b1"), QStringLiteral("journal of \"a\"b1\" not exchanged: its id holds \"")},
        {QStringLiteral("a/b1"), QStringLiteral("journal of \"a/b1\" not exchanged: its id holds /")},
        {QStringLiteral("a\\b1"), QStringLiteral("journal of \"a\\b1\" not exchanged: its id holds \\")},
        {QStringLiteral("a\r\nb1"),
         QStringLiteral("journal of \"a??b1\" not exchanged: its id holds the control character 13")},
        {QString(), QStringLiteral("journal of \"\" not exchanged: no pupil id")},
    };
    for (const auto &c : cases) {
        traced.clear();
        journal::setCurrentUser(c.id);
        UploadJournal();
        FetchJournal(QString());
        // Two equal lines are expected for each id: one from UploadJournal and one from
        // FetchJournal.
        EXPECT_EQ(traced, QStringList(2, c.line)) << c.line.toStdString();
    }
    plat::setTraceObserver(nullptr);
    EXPECT_TRUE(server.paths().isEmpty());
}

namespace {

// A pupil's local journal and a server copy of it, as the journal writes pupil files.
class FetchTest : public NetTest {
protected:
    // Both archives are missing on the server until a test calls serve() or sets a route of its
    // own, and the local files are missing until local() is called.
    FetchTest()
    {
        shell::writableState().WorkFolder = env.folder(QStringLiteral("work"));
        env.folder(QStringLiteral("work/USERS"));
        journal::setCurrentUser(QStringLiteral("p1"));
        server.route(QStringLiteral("/K20/uploaded_files/files/p1.zip"), Route{404, "<html>404</html>"});
        server.route(QStringLiteral("/K20/uploaded_files/files/_p1.zip"), Route{404, "<html>404</html>"});
    }
    // The bytes of a pupil file with these keys (written, read back, removed).
    static QByteArray pupilFile(const QString &lw, const QString &pa)
    {
        // The file is written through shell::WriteUserValue under a spare id, so its bytes have
        // exactly the form the program writes. WorkFolder must be set before this, and the spare
        // file is removed because tests compare the whole listing of USERS.
        const QString scratch = QStringLiteral("scratch");
        EXPECT_TRUE(shell::WriteUserValue(scratch, QStringLiteral("NM"), QStringLiteral("Иванов")));
        // An empty value leaves the key out altogether, which is how a journal without LW or PA is
        // made. NM is always written, so the file exists even then.
        if (!lw.isEmpty()) {
            EXPECT_TRUE(shell::WriteUserValue(scratch, QStringLiteral("LW"), lw));
        }
        if (!pa.isEmpty()) {
            EXPECT_TRUE(shell::WriteUserValue(scratch, QStringLiteral("PA"), pa));
        }
        const QByteArray bytes = readAll(shell::UserFilePath(scratch));
        QFile::remove(shell::UserFilePath(scratch));
        return bytes;
    }
    // Puts both archives on the server under the names an upload gives them, with the same entry
    // names inside. They are built in a folder beside the work folder, so they do not show in
    // workEntries().
    void serve(const QByteArray &pupil, const QByteArray &protocol)
    {
        const QString dir = env.folder(QStringLiteral("served"));
        server.route(QStringLiteral("/K20/uploaded_files/files/p1.zip"),
                     Route{200, readAll(makeZip(dir + QStringLiteral("/a.zip"), {{"__p1.ini", pupil}}))});
        server.route(QStringLiteral("/K20/uploaded_files/files/_p1.zip"),
                     Route{200, readAll(makeZip(dir + QStringLiteral("/b.zip"), {{"p1.log", protocol}}))});
    }
    // Overwrites both local files, so it also serves as a reset between the cases of one test.
    void local(const QByteArray &pupil, const QByteArray &protocol)
    {
        env.writeFile(QStringLiteral("work/USERS/p1.ini"), pupil);
        env.writeFile(QStringLiteral("work/USERS/p1.log"), protocol);
    }
    QByteArray localPupil() const { return readAll(shell::UserFilePath(QStringLiteral("p1"))); }
    QByteArray localProtocol() const
    {
        return readAll(shell::UserFilePath(QStringLiteral("p1"), QStringLiteral(".log")));
    }
    // Lists hidden entries as well; a test that expects only USERS thereby proves that no
    // temporary folder was left.
    QStringList workEntries() const
    {
        return QDir(shell::state().WorkFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
};

// The recorded line up to the bar before the answer: title, the button value 4 for Yes and No, and
// the text. Tests add the answer, "6" for Yes or "7" for No.
const QString kAsk =
    QStringLiteral("Кронавия|4|В интернет-архиве обнаружена более свежая, чем на жестком диске, версия "
                   "журнала. Загрузить её?|");

} // namespace

TEST_F(FetchTest, ANewerServerCopyIsOfferedOnlyWhenItCouldBeNewer)
{
    const QByteArray server05 = pupilFile(QStringLiteral("05.03.2020"), QString());
    serve(server05, "server protocol");
    // `requests` counts what one FetchJournal sends. With the same LW the archive is still
    // fetched, since the server's date is only known from inside it, but no question follows. With
    // 01.03.2020 here against 05.03.2020 there, the question comes.
    const struct {
        const char *what;
        QString localLw;
        int requests;
        bool asked;
    } cases[] = {
        {"worked here today", QStringLiteral("15.01.2026"), 0, false},
        {"no LW here", QString(), 2, true}, // the probe and the archive
        {"the same LW", QStringLiteral("05.03.2020"), 2, false},
        {"an older LW", QStringLiteral("01.03.2020"), 2, true},
    };
    for (const auto &c : cases) {
        env.answers.clear();
        local(pupilFile(c.localLw, QString()), "local protocol");
        const QByteArray before = localPupil();
        const qsizetype requests = server.requests().size();
        // The answer is prepared before the call, because the box is answered while FetchJournal
        // runs. No is chosen so that the local file has to stay as it was in every case.
        env.answers.answer(plat::vbNo);
        FetchJournal(QString());
        EXPECT_EQ(server.requests().size() - requests, c.requests) << c.what;
        EXPECT_EQ(env.answers.records().size(), c.asked ? 1u : 0u) << c.what;
        if (c.asked) {
            EXPECT_EQ(env.answers.records()[0].line(), kAsk + QStringLiteral("7")) << c.what;
        }
        // Neither the download nor the declined offer may touch the local file, so its bytes are
        // compared with those taken before the call.
        EXPECT_EQ(localPupil(), before) << c.what;
        EXPECT_EQ(workEntries(), QStringList{QStringLiteral("USERS")}) << c.what;
    }
}

TEST_F(FetchTest, AnotherPasswordIsRefusedAndYesReplacesBothFilesWhole)
{
    // Both copies hold the hash of the same password and differ only in LW. What decides below is
    // the password handed to FetchJournal: one that does not match first, then the matching one.
    const QByteArray localFile = pupilFile(QStringLiteral("01.03.2020"), journal::HashPassword(QStringLiteral("ЛЕС")));
    const QByteArray serverFile = pupilFile(QStringLiteral("05.03.2020"), journal::HashPassword(QStringLiteral("ЛЕС")));
    local(localFile, "local protocol");
    serve(serverFile, "server protocol\r\n");

    FetchJournal(QStringLiteral("ГОРА"));
    ASSERT_EQ(env.answers.records().size(), 1u);
    // The refusal comes instead of the question and has just an OK button. It names the date of
    // the server's copy.
    EXPECT_EQ(env.answers.records()[0].line(),
              QStringLiteral("Кронавия|0|Локальная версия журнала не может быть заменена на более свежую версию (от "
                             "05.03.2020) из интернет-архива, так как обнаружено несовпадение паролей.|1"));
    EXPECT_EQ(localPupil(), localFile);
    EXPECT_EQ(localProtocol(), "local protocol");

    // The record of the refusal is dropped, so that the count of 1 below is about the question
    // alone.
    env.answers.clear();
    env.answers.answer(plat::vbYes);
    FetchJournal(QStringLiteral("ЛЕС"));
    ASSERT_EQ(env.answers.records().size(), 1u);
    EXPECT_EQ(env.answers.records()[0].line(), kAsk + QStringLiteral("6"));
    // The file must equal the server's copy byte for byte: it is replaced, not merged key by key.
    EXPECT_EQ(localPupil(), serverFile);
    EXPECT_EQ(localProtocol(), "server protocol\r\n");
    EXPECT_EQ(workEntries(), QStringList{QStringLiteral("USERS")});
    // Listing USERS as well shows that the exchange of the two files left no spare or half-written
    // copy beside them.
    EXPECT_EQ(QDir(shell::state().WorkFolder + QStringLiteral("/USERS")).entryList(QDir::Files),
              (QStringList{QStringLiteral("p1.ini"), QStringLiteral("p1.log")}));
}

// An archive from the server that holds no pupil copy this program can take (other names,
// a way out of the folder, or no archive at all) changes nothing, and the pupil is told.
TEST_F(FetchTest, AHostileOrBrokenArchiveChangesNothingAndIsSaidSo)
{
    local(pupilFile(QStringLiteral("01.03.2020"), QString()), "local protocol");
    const QByteArray common = "common";
    // The archive below also has an entry of this name; the file shared by all pupils must keep
    // its content.
    env.writeFile(QStringLiteral("work/USERS/All.txt"), common);
    const QString dir = env.folder(QStringLiteral("served"));
    const QByteArray newer = pupilFile(QStringLiteral("05.03.2020"), QString());
    // Even "p1.ini" with a newer LW is not taken, because the entry looked for is "__p1.ini". The
    // content is a proper, newer journal, so the names alone are the reason for the refusal.
    server.route(
        QStringLiteral("/K20/uploaded_files/files/p1.zip"),
        Route{200, readAll(makeZip(dir + QStringLiteral("/h.zip"),
                                   {{"All.txt", "x"}, {"p2.ini", newer}, {"../p1.ini", newer}, {"p1.ini", newer}}))});
    const QByteArray before = localPupil();
    FetchJournal(QString());
    ASSERT_EQ(env.answers.records().size(), 1u);
    EXPECT_EQ(env.answers.records()[0].request.text,
              QStringLiteral("Журнал из интернет-архива не удалось прочитать: архив повреждён. "
                             "Используется журнал с жесткого диска."));
    EXPECT_EQ(localPupil(), before);
    EXPECT_EQ(readAll(shell::state().WorkFolder + QStringLiteral("/USERS/All.txt")), common);
    EXPECT_EQ(QDir(shell::state().WorkFolder + QStringLiteral("/USERS")).entryList(QDir::Files),
              (QStringList{QStringLiteral("All.txt"), QStringLiteral("p1.ini"), QStringLiteral("p1.log")}));
    EXPECT_EQ(workEntries(), QStringList{QStringLiteral("USERS")});

    // An archive that is no archive at all (cut on the way, or another file) is said the same.
    server.route(QStringLiteral("/K20/uploaded_files/files/p1.zip"), Route{200, QByteArray("PK\x03\x04 cut")});
    // The answers were not cleared, so this box becomes the second record and can be compared with
    // the first.
    FetchJournal(QString());
    ASSERT_EQ(env.answers.records().size(), 2u);
    EXPECT_EQ(env.answers.records()[1].request.text, env.answers.records()[0].request.text);
    EXPECT_EQ(localPupil(), before);
}

// In code page 1251 the four letters of "Иван" are the single bytes C8, E2, E0 and ED, each sent
// as one percent escape. UTF-8 would give two escapes for each letter and so another file name on
// the server.
TEST_F(FetchTest, TheIdGoesIntoTheUrlFromItsSingleByteForm)
{
    journal::setCurrentUser(QStringLiteral("Иван"));
    FetchJournal(QString());
    EXPECT_TRUE(server.paths().contains(QStringLiteral("/K20/uploaded_files/files/%C8%E2%E0%ED.zip")))
        << server.paths().join(QLatin1Char(' ')).toStdString();
}

namespace {

// The ids of pupils registered with every character the registration takes (every one the
// pupil files can hold; control characters stay refused), one id for each kind: letters
// the transliteration leaves as they are, letters it replaces, Latin letters and digits,
// and the signs.
QList<QPair<QString, QString>> idsOfEveryKindOfCharacter()
{
    QString kept, replaced, latin, signs;
    // Goes through the code page byte by byte from the blank on. The control characters below 32
    // and the one at 127 are left out, as are the characters the registration itself would refuse.
    for (int b = 32; b < 256; ++b) {
        const QChar c = plat::fromCp1251Char(uchar(b));
        if (b == 127 || !journal::CharactersOutsideCodePage(c).isEmpty())
            continue;
        const QString transliterated = shell::TransliterateName(c);
        // The order of the questions matters: signs are split off first, then ASCII, so that only
        // other letters reach the transliteration test. "A" and "7" count as Latin and an
        // apostrophe as a sign. A letter that becomes nothing or starts with an ASCII character is
        // replaced; one like "ґ" is kept.
        QString &kind = !c.isLetterOrNumber()                                           ? signs
                        : c.unicode() < 128                                             ? latin
                        : transliterated.isEmpty() || transliterated[0].unicode() < 128 ? replaced
                                                                                        : kept;
        kind += c;
    }
    QList<QPair<QString, QString>> ids;
    // Each group becomes the name of one pupil, so a single round trip covers all its characters,
    // and the label tells which group failed.
    for (const auto &[what, name] :
         {std::pair{"letters the transliteration keeps", kept}, std::pair{"letters it replaces", replaced},
          std::pair{"Latin letters and digits", latin}, std::pair{"signs", signs}})
        ids.append({QString::fromLatin1(what), journal::MakePupilId(name, 1, 3, 1, 2010)});
    return ids;
}

} // namespace

// The journal goes up from one computer and comes back on a second, where the local copy
// is older, whatever the pupil's id holds: letters of a Ukrainian name that the
// transliteration keeps, an apostrophe, a blank, every character the registration takes.
TEST_F(NetTest, AJournalComesBackOnASecondComputerWhateverItsIdHolds)
{
    // What is posted to the first address can afterwards be fetched below the second, which joins
    // UploadJournal and FetchJournal into one round trip.
    server.keepUploads(QStringLiteral("/K20/pd.php"), QStringLiteral("/K20/uploaded_files/files/"));
    QList<QPair<QString, QString>> ids = {
        {QStringLiteral("і"), QStringLiteral("іvanova_marіia-olena301302010")},
        {QStringLiteral("ї, є, ґ"), QStringLiteral("ґudz_їvga_єvgenіvna101012012")},
        {QStringLiteral("an apostrophe"), QStringLiteral("dem'ianenko_ivan101012012")},
        {QStringLiteral("a blank"), QStringLiteral("petrenko ivan101012012")},
    };
    ids += idsOfEveryKindOfCharacter();
    // Writes the pupil's file and protocol on one computer; gives the file's bytes.
    const auto pupilOn = [this](const QString &computer, const QString &id, const QString &lw,
                                const QByteArray &protocol) {
        // The work folder stands for the computer and stays switched after the lambda returns. The
        // calls that follow therefore act on the computer named last: the upload on "first", the
        // fetch on "second".
        shell::writableState().WorkFolder = env.folder(computer);
        env.folder(computer + QStringLiteral("/USERS"));
        EXPECT_TRUE(shell::WriteUserValue(id, QStringLiteral("LW"), lw));
        QFile log(shell::UserFilePath(id, QStringLiteral(".log")));
        EXPECT_TRUE(log.open(QIODevice::WriteOnly) && log.write(protocol) == protocol.size());
        return readAll(shell::UserFilePath(id));
    };
    for (const auto &[what, id] : ids) {
        const std::string where = what.toStdString() + ": " + id.toStdString();
        journal::setCurrentUser(id);
        // These bytes are the yardstick for the fetched file. The call for the second computer
        // drops its result, since that older file is to be replaced.
        const QByteArray pupil = pupilOn(QStringLiteral("first"), id, QStringLiteral("05.03.2020"), "worked here\r\n");
        UploadJournal();
        pupilOn(QStringLiteral("second"), id, QStringLiteral("01.03.2020"), "older\r\n");
        env.answers.clear();
        env.answers.answer(plat::vbYes);
        FetchJournal(QString());
        QStringList boxes;
        // All boxes are gathered, so an error message before or after the question fails the
        // comparison as well.
        for (const auto &box : env.answers.records())
            boxes << box.line();
        EXPECT_EQ(boxes, QStringList{kAsk + QStringLiteral("6")}) << where;
        // The work folder is still that of the second computer, so these are the files the fetch
        // replaced; before it they held the older LW and "older".
        EXPECT_EQ(readAll(shell::UserFilePath(id)), pupil) << where;
        EXPECT_EQ(readAll(shell::UserFilePath(id, QStringLiteral(".log"))), "worked here\r\n") << where;
    }
}

// A section entry against a server that gives nothing useful (silence, or a byte now and
// then) is over within the journal download's few seconds, not the minute of its whole
// deadline; meanwhile the wait shows with its Cancel, which ends it at once.
TEST_F(FetchTest, ASectionEntryWaitsForAPoorServerOnlySecondsAndCanBeCancelled)
{
    local(pupilFile(QStringLiteral("01.03.2020"), QString()), "local protocol");
    // Only the journal download's own limits may end the wait.
    httpLimits().firstReplyMs = 120000;
    httpLimits().stallMs = 120000;
    Route silent;
    silent.neverAnswer = true;
    // One byte every 100 ms makes 50000 bytes last 5000 seconds. Data keeps coming, so a check for
    // silence alone would not end the download.
    Route trickle{200, QByteArray(50000, 'z')};
    trickle.pieceBytes = 1;
    trickle.pieceGapMs = 100;
    const int few = kJournalArchiveDownload.blockWaitMs;
    // Keeps the time check below meaningful: if six waits are shorter than the whole deadline, the
    // bound of three waits is less than half of it, and a run to the deadline cannot pass.
    ASSERT_LT(few * 6, kJournalArchiveDownload.limitMs);
    const struct {
        const char *what;
        Route route;
        bool cancel;
    } cases[] = {{"silent", silent, false}, {"trickling", trickle, false}, {"trickling, cancelled", trickle, true}};
    for (const auto &c : cases) {
        server.route(QStringLiteral("/K20/uploaded_files/files/p1.zip"), c.route);
        bool shown = false;
        QElapsedTimer sinceClick;
        // Called while FetchJournal waits, this is the only place where the test can see the wait
        // form and click on it. It holds references to locals of this round and is therefore taken
        // off right after the call.
        env.clock.onDoEvents = [&] {
            FR_WaitFTPForm *wait = FR_WaitFTPIfLoaded();
            if (!wait || !wait->isVisible())
                return;
            // Once seen stays seen, since the form is gone again when FetchJournal returns.
            shown = shown || (wait->Cancel->isVisible() && !wait->Label1->Caption().isEmpty());
            // The timer starts with the click, so its validity doubles as the mark that Cancel was
            // already pressed, and later calls do not click again.
            if (c.cancel && !sinceClick.isValid()) {
                QTest::mouseClick(wait->Cancel, Qt::LeftButton);
                sinceClick.start();
            }
        };
        const QByteArray before = localPupil();
        QElapsedTimer clock;
        clock.start();
        FetchJournal(QString());
        const qint64 took = clock.elapsed();
        env.clock.onDoEvents = nullptr;
        EXPECT_TRUE(shown) << c.what;
        EXPECT_LT(took, few * 3) << c.what;
        if (c.cancel) {
            // An elapsed time has no meaning if the timer never started, so the test stops here
            // when no click took place.
            ASSERT_TRUE(sinceClick.isValid()) << c.what;
            EXPECT_LT(sinceClick.elapsed(), few / 2) << c.what;
        }
        // The entry goes on without a message: a poor server or a cancelled wait leaves the local
        // journal in use and asks nothing.
        EXPECT_TRUE(env.answers.records().empty()) << c.what;
        EXPECT_EQ(localPupil(), before) << c.what;
        EXPECT_EQ(workEntries(), QStringList{QStringLiteral("USERS")}) << c.what;
        EXPECT_EQ(FR_WaitFTPIfLoaded(), nullptr) << c.what;
    }
}

namespace {

// A pupil with a pupil file and a protocol, and a server that takes the upload but answers
// a byte every half second: a reply that would go on for many minutes.
class SlowUploadTest : public NetTest {
protected:
    SlowUploadTest()
    {
        // The same work folder in a death test's child, which runs the test anew.
        QString work = qEnvironmentVariable("KRONAV_TEST_EXCHANGE_WORK");
        if (work.isEmpty()) {
            work = env.folder(QStringLiteral("work"));
            qputenv("KRONAV_TEST_EXCHANGE_WORK", work.toUtf8());
        }
        shell::writableState().WorkFolder = work;
        QDir().mkpath(work + QStringLiteral("/USERS"));
        writeTo(work + QStringLiteral("/USERS/p1.ini"), "[VemraSoft]\r\nLW=05.03.2020\r\n");
        writeTo(work + QStringLiteral("/USERS/p1.log"), "01.03.2020 Вход в раздел 1\r\n");
        journal::setCurrentUser(QStringLiteral("p1"));
        Route trickle{200, QByteArray(2000, 'k')};
        // 2000 bytes at one every half second make a reply of 1000 seconds.
        trickle.pieceBytes = 1;
        trickle.pieceGapMs = 500;
        server.route(QStringLiteral("/K20/pd.php"), trickle);
        httpLimits().stallMs = 60000; // a trickle is no stall: only the upload's deadline ends it
        // The short deadline suits the first test; the second raises it again.
        httpLimits().journalUploadMs = 2000;
    }
    // The next test must choose its own folder and not take over this one's, so the variable goes
    // with the fixture.
    ~SlowUploadTest() override { qunsetenv("KRONAV_TEST_EXCHANGE_WORK"); }
    // A separate function because a gtest ASSERT returns from where it stands, which a constructor
    // does not allow. It takes full paths, since in a child the work folder is the parent's.
    static void writeTo(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QStringList workEntries() const
    {
        return QDir(shell::state().WorkFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
};

} // namespace

TEST_F(SlowUploadTest, AnUploadToATricklingServerEndsAtItsDeadlineAndLeavesNoFolder)
{
    QElapsedTimer clock;
    clock.start();
    UploadJournal();
    // Both files together within the deadline (and a margin for a busy machine), not the
    // reply's 1000 seconds.
    EXPECT_LT(clock.elapsed(), 3 * httpLimits().journalUploadMs);
    // An upload that returned without sending anything would also be quick and leave nothing, so
    // at least one request must have arrived. Two are not demanded, as the first file may use up
    // the whole time.
    EXPECT_GE(server.paths().count(QStringLiteral("/K20/pd.php")), 1);
    EXPECT_EQ(workEntries(), QStringList{QStringLiteral("USERS")});
}

TEST_F(SlowUploadTest, AProgramThatEndsDuringAnUploadLeavesNoFolder)
{
    // Ten minutes, so that the upload's deadline cannot end the upload before the program is ended
    // from within it.
    httpLimits().journalUploadMs = 600000;
    EXPECT_EXIT(
        {
            env.clock.onDoEvents = [this] {
                // Waits until the server has the request, so the end comes in the middle of an
                // upload. Code 3 cannot be mistaken for a normal exit, and if UploadJournal
                // returned instead, the death test would fail.
                if (server.paths().contains(QStringLiteral("/K20/pd.php")))
                    plat::EndProgram(3);
            };
            UploadJournal();
        },
        ::testing::ExitedWithCode(3), "");
    // Runs in the parent, after the child is gone, and looks at the folder both share: whatever
    // the child had not removed before ending would still be there.
    EXPECT_EQ(workEntries(), QStringList{QStringLiteral("USERS")});
}
