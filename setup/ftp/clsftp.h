#pragma once
// clsFTP: a small FTP client (connect, get and put a file, list a folder, rename and delete
// files, read or change the current server folder) on libcurl, which keeps the control
// connection between the calls. Nothing in the program creates one: the online exchange
// goes by HTTP; the class is kept for callers to come.
//
// Methods return 1 on success or an error number (the object-error base plus an offset)
// and never throw. A property change refused while connected returns the error the run
// time's Err object would carry. The password stays in memory only and is never logged.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace setup {

class clsFTP {
public:
    static constexpr int32_t vbObjectError = -2147221504; // 0x80040000 as a 32-bit number
    enum ErrorOffset : int32_t {
        ConnectFailed = 2001,    // the connection with the host, user and password failed
        PutFailed = 2003,        // upload or rename failed
        DeleteFailed = 2004,     // delete failed
        NotConnected = 2005,     // not connected
        GetFailed = 2006,        // download failed
        AlreadyConnected = 2007, // property change or second connect while connected
        NoRootHandle = 2008,     // the FTP library could not be started
    };
    static constexpr int32_t errorCode(int32_t offset) { return vbObjectError + offset; }
    enum TransferType { FTP_TRANSFER_TYPE_ASCII = 1, FTP_TRANSFER_TYPE_BINARY = 2 };

    // A refused property change: Number 0 when the change was made.
    struct Error {
        int32_t Number = 0;
        QString Source;
        QString Description;
    };

    clsFTP();
    ~clsFTP();
    clsFTP(const clsFTP &) = delete;
    clsFTP &operator=(const clsFTP &) = delete;

    QString host() const { return m_host; }
    Error setHost(const QString &value);
    // 0: the service's default port (21).
    int16_t Port() const { return m_port; }
    Error setPort(int16_t value);
    QString User() const { return m_user; }
    Error setUser(const QString &value);
    QString Password() const { return m_password; }
    Error setPassword(const QString &value);
    // The current server folder, "<Unknown>" when it cannot be read (not connected).
    QString Directory();
    // Changes the server folder when connected ("\" read as "/"); else error 2005.
    Error setDirectory(const QString &folder);
    bool IsConnected();

    // Each argument that is given (a non-empty text, a non-zero port) replaces the property.
    int32_t Connect(const QString &hostName = QString(), int16_t hostPort = 0, const QString &userName = QString(),
                    const QString &password = QString());
    // Closes the connection and forgets host, user, password and the current folder.
    void Disconnect();
    // Host paths are relative to the current server folder unless they begin with "/".
    int32_t GetFile(const QString &hostFile, const QString &toLocalFile, int transferType = FTP_TRANSFER_TYPE_BINARY);
    int32_t PutFile(const QString &localFile, const QString &toHostFile, int transferType = FTP_TRANSFER_TYPE_BINARY);
    // The entries of the current folder + subDir: folders as "name/" with size 0, files
    // with the low 32 bits of their size. Both arrays end with one element per entry; an
    // empty folder leaves them as they were.
    int32_t GetDirListing(QStringList &fileNames, std::vector<int32_t> &fileSizes, const QString &subDir = QString());
    int32_t RenameFile(const QString &fileNameOld, const QString &fileNameNew);
    int32_t DeleteFile(const QString &fileToDelete);
    // true: adds a trailing "\" when missing; false: removes one.
    static void AddRemSlash(QString &pathName, bool isSlash);

private:
    int32_t GetDirName(QString &folder);
    int32_t ChangeDir(const QString &folder);
    Error refusedWhileConnected(const char *property) const;
    // Prepares the connection handle for one request on the path (absolute, "/" ends a
    // folder; empty: the login folder), followed by a file-name pattern as it is (a
    // listing's "*"). False for a host that makes no address.
    bool prepare(const QString &serverPath, const QByteArray &pattern = QByteArray());
    QString absolutePath(const QString &path) const;
    bool perform();
    // Sends the commands (after the login, before any transfer) on the prepared handle.
    bool performCommands(const QStringList &commands);

    void *m_connection = nullptr; // the libcurl handle that holds the control connection
    QString m_host;
    int16_t m_port = 0;
    QString m_user;
    QString m_password;
    QString m_currentFolder;
};

} // namespace setup
