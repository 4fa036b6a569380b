/*
 * Wraps one file's bytes in a multipart form body and posts it through the HTTP layer. UploadFile
 * resolves the URL first, reads the whole file into memory, then has BuildMultipart fill both the
 * body and the content type of one HttpCall under a random boundary. A failed read ends in a
 * message box instead of a request.
 */
#include "setup/multipart.h"

#include "platform/files/paths.h"
#include "platform/forms/screen.h"
#include "platform/forms/vb.h"
#include "platform/runtime/messages.h"
#include "platform/text/text.h"
#include "setup/http.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>

namespace setup {

namespace {

// n characters from "A".."Z", "a".."z", "0".."9", uniformly (QRandomGenerator).
QString RandomAlnum(int n)
{
    static const QByteArray alphabet =
        QByteArrayLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
    QString out;
    out.reserve(n);
    // bounded(62) yields 0 to 61, so the index stays inside the alphabet.
    for (int i = 0; i < n; ++i)
        out += QLatin1Char(alphabet.at(QRandomGenerator::global()->bounded(int(alphabet.size()))));
    return out;
}

} // namespace

QByteArray BuildMultipart(const QByteArray &data, QByteArray &contentType, const QString &fieldName,
                          const QString &uploadName, const QString &fileContentType, const QString &boundary)
{
    // Every text is single-byte, as the server's script reads it.
    const QByteArray b = plat::toCp1251(boundary);
    contentType = QByteArrayLiteral("multipart/form-data, boundary=") + b;
    QByteArray body;
    body += "--" + b + "\r\n";
    body += "Content-Disposition: form-data; name=\"" + plat::toCp1251(fieldName) + "\"; filename=\""
            + plat::toCp1251(uploadName) + "\"\r\n";
    body += "Content-Type: " + plat::toCp1251(fileContentType) + "\r\n";
    body += "\r\n";
    body += data;
    // The CR LF before the closing delimiter belongs to the delimiter, not to the file, so even
    // empty data gives a well-formed part.
    body += "\r\n--" + b + "--";
    return body;
}

namespace {

// The whole file; false with the description of the error when it cannot be read
// ("Не удалось прочитать файл <path>: нет такого файла.").
bool ReadFileBytes(const QString &path, QByteArray &data, QString &error)
{
    QFile f(path);
    if (!QFileInfo::exists(path) || !f.open(QIODevice::ReadOnly)) {
        // readFailureText receives only the path, so the reason is left in errno right before the
        // call.
        errno = QFileInfo::exists(path) ? EACCES : ENOENT;
        error = plat::readFailureText(path);
        return false;
    }
    data = f.readAll();
    // readAll has no failure result of its own: without this check a read broken off midway would
    // pass as a shorter file.
    if (f.error() != QFileDevice::NoError) {
        errno = EIO;
        error = plat::readFailureText(path);
        return false;
    }
    return true;
}

} // namespace

bool UploadFile(const QString &serverPath, const QString &localFile, const QString &uploadName, int limitMs)
{
    const QString url = ExchangeUrl(serverPath);
    if (url.isEmpty())
        return false;
    // No return may come between here and the reset below, or the hourglass would stay.
    plat::Screen::setMousePointer(plat::vbHourglass);
    QByteArray data;
    QString error;
    bool ok = false;
    if (!ReadFileBytes(localFile, data, error)) {
        plat::MsgBox(error, plat::vbCritical, QStringLiteral("ERROR"));
    } else {
        HttpCall call;
        call.url = url;
        call.method = "POST";
        // Zero and negative limits both become -1; 5000 stays 5000.
        call.limitMs = limitMs > 0 ? limitMs : -1;
        call.body = BuildMultipart(data, call.contentType, QStringLiteral("file"), uploadName,
                                   QStringLiteral("application/octet-stream"), RandomAlnum(32));
        ok = HttpExchange(call).succeeded();
    }
    plat::Screen::setMousePointer(plat::vbDefault);
    return ok;
}

} // namespace setup
