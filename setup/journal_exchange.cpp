#include "setup/journal_exchange.h"

#include "journal/journal_services.h"
#include "platform/forms/screen.h"
#include "platform/runtime/messages.h"
#include "platform/runtime/runtime.h"
#include "script/line_filter.h"
#include "setup/fr_waitftp.h"
#include "setup/journal_zip.h"
#include "setup/multipart.h"
#include "setup/online.h"
#include "shell/scramble.h"
#include "shell/state.h"

#include <QFileInfo>
#include <QTemporaryDir>

bool ExchangeableId(const QString &id)
{
    if (id.isEmpty())
        return false;
    for (const QChar c : id) {
        if (c.unicode() < 32 || c.unicode() == 127 || c == u'"' || c == u'\'' || c == u'/' || c == u'\\')
            return false;
    }
    return true;
}

namespace {

QString serverFolder()
{
    const int variant = lineFilter().ContentVariant;
    return QStringLiteral("/K") + QString::number(shell().EditionNumber) + QStringLiteral("/") +
           (variant == 3 || variant == 4 ? QStringLiteral("W/") : QString());
}

// Packs one file into an archive in `folder` and posts it under the upload name.
void packAndPost(const QString &folder, const QString &source, const QString &entry, const QString &uploadName)
{
    QByteArray data;
    QString error;
    if (!ReadFileBytes(source, data, error)) {
        plat::MsgBox(error, plat::vbCritical, QStringLiteral("ERROR"));
        return;
    }
    const QString archive = folder + QStringLiteral("/") + uploadName;
    if (ZipAddBytes(archive, data, entry))
        UploadFile(serverFolder() + QStringLiteral("pd.php"), archive, uploadName);
    QFile::remove(archive);
}

} // namespace

void UploadJournal()
{
    const QString id = journalState().CurrentUser;
    if (shell().ExchangeMode != 1 || !ExchangeableId(id) || !IsOnline())
        return;
    plat::Screen::setMousePointer(11);
    QTemporaryDir folder(shell().WorkFolder + QStringLiteral("/.kronav-exchange-XXXXXX"));
    if (folder.isValid()) {
        packAndPost(folder.path(), UserFilePath(id), QStringLiteral("__") + id + QStringLiteral(".ini"),
                    id + QStringLiteral(".zip"));
        const QString protocol = UserFilePath(id, QStringLiteral(".log"));
        if (QFileInfo::exists(protocol))
            packAndPost(folder.path(), protocol, id + QStringLiteral(".log"), QStringLiteral("_") + id + QStringLiteral(".zip"));
    }
    plat::DoEvents();
    plat::DoEvents();
    UnloadFR_WaitFTP();
    plat::Screen::setMousePointer(0);
}
