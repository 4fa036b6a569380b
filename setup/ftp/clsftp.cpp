/*
 * An FTP client over one libcurl handle, which Connect creates after a trial login and Disconnect
 * frees; a null handle means not connected. Each request follows the same path: prepare resets the
 * handle and sets address and login, the method adds its own options, and perform runs it,
 * blocking until it ends. The current folder is kept here, and relative paths are made absolute
 * against it before they go to the server. Success is 1; a failure is an error code or, for the
 * folder calls, also 0.
 */
#include "setup/ftp/clsftp.h"

#include "platform/forms/screen.h"
#include "platform/forms/vb.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QUrl>

#include <curl/curl.h>
#include <mutex>

namespace setup {

namespace {

CURL *handle(void *p) { return static_cast<CURL *>(p); }

// libcurl is started once a process; false when it cannot be.
bool startLibrary()
{
    // The outcome is kept, so a failed start is reported to later calls too and not tried again.
    static std::once_flag once;
    static bool started = false;
    std::call_once(once, [] { started = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
    return started;
}

// A name with a line break would end an FTP command early and add one of its own.
bool safeName(const QString &name)
{
    // A zero character is refused as well: commands go to libcurl as C strings and would be cut
    // off there.
    return !name.contains(u'\r') && !name.contains(u'\n') && !name.contains(QChar(0));
}

// Claims the whole block as taken; a smaller number would make libcurl abort the transfer.
size_t discard(char *, size_t size, size_t count, void *) { return size * count; }

// A failed write returns 0, which differs from the block's size, so libcurl stops and perform
// reports failure.
size_t toFile(char *data, size_t size, size_t count, void *file)
{
    return static_cast<QSaveFile *>(file)->write(data, static_cast<qint64>(size * count)) < 0 ? 0 : size * count;
}

// At the end of the file read gives 0, which tells libcurl the upload is complete; a read error
// (-1) must become the abort code, or it would turn into a huge count.
size_t fromFile(char *data, size_t size, size_t count, void *file)
{
    const qint64 n = static_cast<QFile *>(file)->read(data, static_cast<qint64>(size * count));
    return n < 0 ? CURL_READFUNC_ABORT : static_cast<size_t>(n);
}

// The two lists belong to the caller of GetDirListing; count is the number of entries taken so far
// and thus the index of the next one.
struct Listing {
    QStringList *names;
    std::vector<int32_t> *sizes;
    int count = 0;
};

// libcurl calls this for each entry that matches the pattern. Both lists are fitted to k + 1 items
// each time, so the first entry (k = 0) cuts a list of five old names down to one, which it then
// overwrites.
long listEntry(const void *info, void *data, int)
{
    const auto *entry = static_cast<const curl_fileinfo *>(info);
    auto *listing = static_cast<Listing *>(data);
    const QString name = QString::fromUtf8(entry->filename ? entry->filename : "");
    if (name == u"." || name == u"..")
        return CURL_CHUNK_BGN_FUNC_SKIP;
    const int k = listing->count++;
    while (listing->names->size() < k + 1)
        listing->names->append(QString());
    while (listing->names->size() > k + 1)
        listing->names->removeLast();
    listing->sizes->resize(k + 1, 0);
    if (!name.isEmpty()) {
        // A folder is told from a file by the slash after its name, and its size is 0. A file's
        // size is stored as its low 32 bits read as signed: 3 GiB, 3221225472, becomes
        // -1073741824.
        const bool folder = entry->filetype == CURLFILETYPE_DIRECTORY;
        (*listing->names)[k] = folder ? name + u'/' : name;
        (*listing->sizes)[k] = folder ? 0 : static_cast<int32_t>(static_cast<uint32_t>(entry->size));
    }
    return CURL_CHUNK_BGN_FUNC_SKIP; // the listing only: nothing is downloaded
}

} // namespace

clsFTP::clsFTP() = default;

clsFTP::~clsFTP() { Disconnect(); }

// The property's name goes into the error's source text: "Host" gives "clsFTP:Host [Let]".
clsFTP::Error clsFTP::refusedWhileConnected(const char *property) const
{
    return {errorCode(AlreadyConnected), QStringLiteral("clsFTP:") + QLatin1String(property) + QStringLiteral(" [Let]"),
            QStringLiteral("Cannot change property while connected to FTP server")};
}

// Host, port, user and password are read again by prepare for each request, so changing one during
// a connection would send the next request elsewhere or under another login. The four setters
// therefore refuse while a handle exists; an empty Error means success.
clsFTP::Error clsFTP::setHost(const QString &value)
{
    if (m_connection)
        return refusedWhileConnected("Host");
    m_host = value;
    return {};
}

clsFTP::Error clsFTP::setPort(int16_t value)
{
    if (m_connection)
        return refusedWhileConnected("Port");
    m_port = value;
    return {};
}

clsFTP::Error clsFTP::setUser(const QString &value)
{
    if (m_connection)
        return refusedWhileConnected("User");
    m_user = value;
    return {};
}

clsFTP::Error clsFTP::setPassword(const QString &value)
{
    if (m_connection)
        return refusedWhileConnected("Password");
    m_password = value;
    return {};
}

// Asks the server through GetDirName, so reading this property costs a round trip and can block.
QString clsFTP::Directory()
{
    QString folder;
    return GetDirName(folder) == 1 ? folder : QStringLiteral("<Unknown>");
}

// Only a missing connection is reported here; whether the folder was entered shows in Directory
// afterwards.
clsFTP::Error clsFTP::setDirectory(const QString &folder)
{
    if (!m_connection)
        return {errorCode(NotConnected), QStringLiteral("clsFTP:Directory [Let]"),
                QStringLiteral("Cannot connect to FTP server")};
    ChangeDir(folder);
    return {};
}

// A live test with a request to the server, not just a look at the handle.
bool clsFTP::IsConnected()
{
    QString folder;
    return GetDirName(folder) == 1;
}

// With "/pub" as the current folder, "a\..\b.txt" becomes "/pub/b.txt". cleanPath drops a final
// slash, so it is put back: in the URL that slash marks a folder, and without it the last part
// would be taken for a file.
QString clsFTP::absolutePath(const QString &path) const
{
    QString p = path;
    p.replace(u'\\', u'/');
    const bool folder = p.endsWith(u'/');
    QString full = QDir::cleanPath(p.startsWith(u'/') ? p : m_currentFolder + u'/' + p);
    if (folder && !full.endsWith(u'/'))
        full += u'/';
    return full;
}

bool clsFTP::prepare(const QString &serverPath, const QByteArray &pattern)
{
    CURL *c = handle(m_connection);
    // A reset keeps the open connection; only the options of the last request go.
    curl_easy_reset(c);
    QUrl base;
    base.setScheme(QStringLiteral("ftp"));
    base.setHost(m_host);
    // Port 0 leaves the port out, which means FTP's usual 21. The cast brings back ports above
    // 32767, which are negative in an int16_t: -25536 is 40000.
    if (m_port != 0)
        base.setPort(static_cast<uint16_t>(m_port));
    if (!base.isValid() || m_host.isEmpty())
        return false;
    // "%2F" makes the path absolute on the server rather than relative to the login folder;
    // no path is the login folder itself.
    // The root itself is "%2F/": "%2F" alone would be taken for a file named "/", and a
    // listing pattern after it for a name beginning with "/", which matches nothing.
    const QString relative = serverPath.startsWith(u'/') ? serverPath.mid(1) : serverPath;
    const QByteArray url = serverPath.isEmpty() ? base.toEncoded() + '/'
                           : relative.isEmpty()
                               ? base.toEncoded() + "/%2F/" + pattern
                               : base.toEncoded() + "/%2F" + QUrl::toPercentEncoding(relative, "/") + pattern;
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "ftp");
    // libcurl copies string options, so these temporary byte arrays may go right after the call.
    curl_easy_setopt(c, CURLOPT_USERNAME, m_user.isEmpty() ? "anonymous" : m_user.toUtf8().constData());
    curl_easy_setopt(c, CURLOPT_PASSWORD, m_password.toUtf8().constData());
    // Changes to the target folder with one command instead of one for each level.
    curl_easy_setopt(c, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_SINGLECWD));
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 10L);
    // A server that stops sending for 30 s is given up, so no call hangs for ever.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 30L);
    // Keeps libcurl's time-outs from using signals, which do not go well with threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    // Without a write function libcurl would print received data to standard output; GetFile puts
    // its own in place.
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, discard);
    return true;
}

bool clsFTP::perform() { return curl_easy_perform(handle(m_connection)) == CURLE_OK; }

// Empty arguments and port 0 keep what the setters stored. A failed login frees the handle but
// leaves these settings for another try.
int32_t clsFTP::Connect(const QString &hostName, int16_t hostPort, const QString &userName, const QString &password)
{
    if (!startLibrary())
        return errorCode(NoRootHandle);
    if (m_connection)
        return errorCode(AlreadyConnected);
    if (!hostName.isEmpty())
        m_host = hostName;
    if (hostPort != 0)
        m_port = hostPort;
    if (!userName.isEmpty())
        m_user = userName;
    if (!password.isEmpty())
        m_password = password;
    m_connection = curl_easy_init();
    if (!m_connection)
        return errorCode(NoRootHandle);
    // Log in and learn the folder the server starts in.
    bool ok = prepare(QString());
    if (ok) {
        CURL *c = handle(m_connection);
        curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
        ok = perform();
        const char *entry = nullptr;
        // The text belongs to the handle, so it is copied into m_currentFolder before the handle
        // is used again or freed.
        if (ok && curl_easy_getinfo(c, CURLINFO_FTP_ENTRY_PATH, &entry) == CURLE_OK && entry)
            m_currentFolder = QString::fromUtf8(entry);
        if (m_currentFolder.isEmpty())
            m_currentFolder = QStringLiteral("/");
    }
    if (!ok) {
        curl_easy_cleanup(handle(m_connection));
        m_connection = nullptr;
        m_currentFolder.clear();
        return errorCode(ConnectFailed);
    }
    return 1;
}

// Host, user and password are forgotten too, so the next Connect needs them again; the port stays.
void clsFTP::Disconnect()
{
    if (m_connection)
        curl_easy_cleanup(handle(m_connection));
    m_connection = nullptr;
    m_host.clear();
    m_user.clear();
    m_password.clear();
    m_currentFolder.clear();
}

int32_t clsFTP::GetDirName(QString &folder)
{
    if (!m_connection)
        return errorCode(NotConnected);
    // The folder is ours to remember; asking for it proves the connection still works.
    if (!prepare(absolutePath(m_currentFolder + u'/')))
        return 0;
    // No data is wanted: going into the folder is the whole test, and it fails if the folder has
    // gone.
    curl_easy_setopt(handle(m_connection), CURLOPT_NOBODY, 1L);
    if (!perform())
        return 0;
    folder = m_currentFolder;
    return 1;
}

// From "/pub", "docs" becomes "docs\", then "docs/", and is tried as "/pub/docs/". The current
// folder changes only once the server has accepted it, so a failure leaves the old one in force.
int32_t clsFTP::ChangeDir(const QString &folder)
{
    if (!m_connection)
        return errorCode(NotConnected);
    QString path = folder;
    AddRemSlash(path, true);
    path.replace(u'\\', u'/');
    if (!safeName(path))
        return 0;
    const QString target = absolutePath(path);
    if (!prepare(target))
        return 0;
    curl_easy_setopt(handle(m_connection), CURLOPT_NOBODY, 1L);
    if (!perform())
        return 0;
    // Stored without the final slash, except for the root, which is nothing but that slash.
    m_currentFolder = target.size() > 1 && target.endsWith(u'/') ? target.chopped(1) : target;
    return 1;
}

int32_t clsFTP::GetFile(const QString &hostFile, const QString &toLocalFile, int transferType)
{
    if (!m_connection)
        return errorCode(NotConnected);
    if (!safeName(hostFile) || !prepare(absolutePath(hostFile)))
        return errorCode(GetFailed);
    // The local file is replaced only by a whole download.
    QSaveFile file(toLocalFile);
    if (!file.open(QIODevice::WriteOnly))
        return errorCode(GetFailed);
    CURL *c = handle(m_connection);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, toFile);
    // The handle keeps this pointer to a local object after the return; the reset in prepare drops
    // it before the next request.
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &file);
    // Only the low two bits choose between text and binary; other flags are ignored.
    curl_easy_setopt(c, CURLOPT_TRANSFERTEXT, (transferType & 3) == FTP_TRANSFER_TYPE_ASCII ? 1L : 0L);
    if (!perform()) {
        file.cancelWriting();
        return errorCode(GetFailed);
    }
    return file.commit() ? 1 : errorCode(GetFailed);
}

int32_t clsFTP::PutFile(const QString &localFile, const QString &toHostFile, int transferType)
{
    if (!m_connection)
        return errorCode(NotConnected);
    QFile file(localFile);
    // The local file is opened before the server is contacted, so an unreadable one costs no
    // request.
    if (!safeName(toHostFile) || !file.open(QIODevice::ReadOnly) || !prepare(absolutePath(toHostFile)))
        return errorCode(PutFailed);
    CURL *c = handle(m_connection);
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, fromFile);
    curl_easy_setopt(c, CURLOPT_READDATA, &file);
    // Announces the length in advance, so libcurl can tell an upload that ended short.
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(file.size()));
    curl_easy_setopt(c, CURLOPT_TRANSFERTEXT, (transferType & 3) == FTP_TRANSFER_TYPE_ASCII ? 1L : 0L);
    return perform() ? 1 : errorCode(PutFailed);
}

// subDir is joined to the current folder as it stands: "/pub" and "/docs" give "/pub/docs/". The
// hourglass is taken back on both ways out.
int32_t clsFTP::GetDirListing(QStringList &fileNames, std::vector<int32_t> &fileSizes, const QString &subDir)
{
    plat::Screen::setMousePointer(plat::vbHourglass);
    QString path = m_currentFolder + subDir;
    if (!path.endsWith(u'/'))
        path += u'/';
    if (!m_connection) {
        plat::Screen::setMousePointer(plat::vbDefault);
        return errorCode(NotConnected);
    }
    Listing listing{&fileNames, &fileSizes};
    if (safeName(path) && prepare(absolutePath(path), "*")) {
        CURL *c = handle(m_connection);
        // Makes libcurl read the folder's listing and match its names against the pattern, calling
        // listEntry for each match.
        curl_easy_setopt(c, CURLOPT_WILDCARDMATCH, 1L);
        curl_easy_setopt(c, CURLOPT_CHUNK_BGN_FUNCTION, listEntry);
        curl_easy_setopt(c, CURLOPT_CHUNK_DATA, &listing);
        perform(); // an empty or missing folder lists nothing
    }
    plat::Screen::setMousePointer(plat::vbDefault);
    return 1;
}

// The server expects RNTO straight after RNFR, so both go in one request, in this order. Full
// paths make them independent of the folder the server is in.
int32_t clsFTP::RenameFile(const QString &fileNameOld, const QString &fileNameNew)
{
    if (!m_connection)
        return errorCode(NotConnected);
    if (!safeName(fileNameOld) || !safeName(fileNameNew) || !prepare(absolutePath(m_currentFolder + u'/')))
        return errorCode(PutFailed);
    const bool ok = performCommands(
        {QStringLiteral("RNFR ") + absolutePath(fileNameOld), QStringLiteral("RNTO ") + absolutePath(fileNameNew)});
    return ok ? 1 : errorCode(PutFailed);
}

int32_t clsFTP::DeleteFile(const QString &fileToDelete)
{
    if (!m_connection)
        return errorCode(NotConnected);
    if (!safeName(fileToDelete) || !prepare(absolutePath(m_currentFolder + u'/')))
        return errorCode(DeleteFailed);
    return performCommands({QStringLiteral("DELE ") + absolutePath(fileToDelete)}) ? 1 : errorCode(DeleteFailed);
}

// Runs raw FTP commands ahead of an otherwise empty request; prepare must have been called. If one
// is refused, libcurl sends no more and the result is false.
bool clsFTP::performCommands(const QStringList &commands)
{
    curl_slist *list = nullptr;
    for (const QString &command : commands)
        list = curl_slist_append(list, command.toUtf8().constData());
    CURL *c = handle(m_connection);
    curl_easy_setopt(c, CURLOPT_QUOTE, list);
    curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    const bool ok = perform();
    // libcurl does not copy the list, so it must live through perform and be detached from the
    // handle before it is freed.
    curl_easy_setopt(c, CURLOPT_QUOTE, nullptr);
    curl_slist_free_all(list);
    return ok;
}

// Looks at backslashes only: true makes sure there is one at the end, false takes one off. "a/"
// with true becomes "a/\", which ChangeDir then turns into slashes and absolutePath tidies.
void clsFTP::AddRemSlash(QString &pathName, bool isSlash)
{
    if (isSlash) {
        if (!pathName.endsWith(u'\\'))
            pathName += u'\\';
    } else if (pathName.endsWith(u'\\')) {
        pathName.chop(1);
    }
}

} // namespace setup
