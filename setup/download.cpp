#include "setup/download.h"

#include "platform/runtime/runtime.h"
#include "setup/fr_waitftp.h"
#include "setup/http.h"

#include <QFile>
#include <QSaveFile>
#include <cmath>

bool DownloadFile(const QString &url, const QString &path, const DownloadLimits &limits)
{
    if (url.isEmpty() || path.isEmpty())
        return false;
    QFile::remove(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;

    qint64 total = 0;
    bool anyBlock = false;
    bool writeFailed = false;
    HttpCall call;
    call.url = url;
    call.maxBytes = limits.maxBytes;
    call.limitMs = limits.limitMs;
    call.onBlock = [&](const QByteArray &block) {
        anyBlock = true;
        plat::DoEvents();
        if (file.write(block) != block.size()) {
            writeFailed = true;
            return false;
        }
        if (total > 0) {
            FR_WaitFTPForm &wait = FR_WaitFTP();
            wait.List1->Clear();
            wait.List1->AddItem(QStringLiteral("Загружено ") +
                                QString::number(std::llround(double(total) / 1024.0)) +
                                QStringLiteral(" килобайт"));
            wait.Refresh();
            for (int i = 0; i < 5; ++i)
                plat::DoEvents();
            if (wait.Tag() == QLatin1String("1")) {
                total += block.size();
                return false;
            }
        }
        total += block.size();
        return true;
    };
    const HttpOutcome outcome = HttpExchange(call);
    const bool ok = outcome.succeeded() && !writeFailed;
    if (anyBlock)
        UnloadFR_WaitFTP();
    if (!ok) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
