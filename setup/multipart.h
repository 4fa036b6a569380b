#pragma once
// Posting one file to a script on the maker's server as a multipart form upload with a
// single field "file", byte for byte as the server's script has always received it:
//
//   Content-Type: multipart/form-data, boundary=<B>      (a comma before "boundary")
//   --<B> CR LF
//   Content-Disposition: form-data; name="file"; filename="<upload name>" CR LF
//   Content-Type: application/octet-stream CR LF
//   CR LF
//   <the file's bytes> CR LF --<B>--
//
// B is 32 letters and digits drawn afresh for every request. The HTTP layer's time-outs
// hold; the server's answer is read and dropped, failures are silent.

#include <QByteArray>
#include <QString>

namespace setup {

// The body, and the header line's value ("multipart/form-data, boundary=" + boundary).
QByteArray BuildMultipart(const QByteArray &data, QByteArray &contentType, const QString &fieldName,
                          const QString &uploadName, const QString &fileContentType, const QString &boundary);

// Posts the local file under the upload name to "http://<ExchangeHost><serverPath>".
// No valid ExchangeHost: no request. A file that cannot be read shows its error in a
// critical box titled "ERROR" and posts nothing (an empty part would replace the pupil's
// archive on the server). True when the server took the request with a 2xx status.
// `limitMs` (> 0) bounds the whole request, answer included, on the real clock.
bool UploadFile(const QString &serverPath, const QString &localFile, const QString &uploadName, int limitMs = -1);

} // namespace setup
