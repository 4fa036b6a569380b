#include "setup/download.h"

#include "platform/runtime/runtime.h"
#include "platform/text/text.h"
#include "setup/fr_waitftp.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>
#include <algorithm>
#include <cmath>

namespace setup {

namespace {

bool cancelAsked(const FR_WaitFTPForm &wait) { return wait.Tag() == QLatin1String("1"); }

// The one progress line, rewritten only when it says something new.
void showProgressLine(FR_WaitFTPForm &wait, const QString &line)
{
    if (wait.List1->ListCount() == 1 && wait.List1->List(0) == line)
        return;
    wait.List1->Clear();
    wait.List1->AddItem(line);
    wait.Refresh();
}

// The bytes come so far, in the word's form for the count: 1 байт, 2 байта, 5 байт.
QString bytesLoadedLine(qint64 received)
{
    return QStringLiteral("Загружено ") + QString::number(received) + QLatin1Char(' ')
           + plat::russianPlural(received, QStringLiteral("байт"), QStringLiteral("байта"), QStringLiteral("байт"));
}

// The kilobytes come so far, in the word's form for the count (4 килобайта, 5 килобайт).
QString kilobytesLoadedLine(qint64 bytes)
{
    const qint64 kilobytes = std::llround(double(bytes) / 1024.0);
    return QStringLiteral("Загружено ") + QString::number(kilobytes) + QLatin1Char(' ')
           + plat::russianPlural(kilobytes, QStringLiteral("килобайт"), QStringLiteral("килобайта"),
                                 QStringLiteral("килобайт"));
}

} // namespace

bool DownloadFile(const QString &url, const QString &path, const DownloadLimits &limits, bool *cancelled)
{
    if (cancelled)
        *cancelled = false;
    if (url.isEmpty() || path.isEmpty())
        return false;
    QFile::remove(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;

    qint64 total = 0;
    bool anyBlock = false;
    bool writeFailed = false;
    bool userCancelled = false;
    bool blockLineShown = false;
    qint64 bytesSaid = 0;
    QElapsedTimer waited;
    waited.start();
    HttpCall call;
    call.url = url;
    call.maxBytes = limits.maxBytes;
    call.limitMs = limits.limitMs;
    call.blockWaitMs = limits.blockWaitMs;
    call.onBlock = [&](const QByteArray &block) {
        anyBlock = true;
        plat::DoEvents();
        if (file.write(block) != block.size()) {
            writeFailed = true;
            return false;
        }
        if (total > 0) {
            FR_WaitFTPForm &wait = FR_WaitFTP();
            // Never fewer than the bytes already said: the byte line counts what arrived,
            // this one what was written before the block.
            showProgressLine(wait, kilobytesLoadedLine(std::max(total, bytesSaid)));
            blockLineShown = true;
            for (int i = 0; i < 5; ++i)
                plat::DoEvents();
        }
        total += block.size();
        if (FR_WaitFTPForm *wait = FR_WaitFTPIfLoaded(); wait && cancelAsked(*wait)) {
            userCancelled = true;
            return false;
        }
        return true;
    };
    // Between blocks, however slowly they come: the Cancel is seen within moments, and the
    // window says what the download is waiting for.
    call.onWait = [&](bool replied, qint64 received) {
        FR_WaitFTPForm *wait = FR_WaitFTPIfLoaded();
        if (!wait)
            return true;
        if (cancelAsked(*wait)) {
            userCancelled = true;
            return false;
        }
        if (!wait->Visible() && limits.showWaitAfterMs >= 0 && waited.elapsed() >= limits.showWaitAfterMs)
            wait->Show();
        if (!blockLineShown && wait->Visible()) {
            if (replied)
                bytesSaid = received;
            showProgressLine(*wait, replied ? bytesLoadedLine(received) : QStringLiteral("Соединение с сервером..."));
        }
        return true;
    };
    const HttpOutcome outcome = HttpExchange(call);
    // A click that came with the last bytes still counts: what the user cancelled is no
    // download to go on with.
    if (FR_WaitFTPForm *wait = FR_WaitFTPIfLoaded(); wait && cancelAsked(*wait))
        userCancelled = true;
    const bool ok = outcome.succeeded() && !writeFailed && !userCancelled;
    if (anyBlock)
        UnloadFR_WaitFTP();
    if (cancelled)
        *cancelled = userCancelled;
    if (!ok) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace setup
