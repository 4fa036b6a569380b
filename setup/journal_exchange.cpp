#include "setup/journal_exchange.h"

#include "services/journal_services.h"
#include "journal/password.h"
#include "platform/files/paths.h"
#include "platform/files/regular_files.h"
#include "platform/forms/screen.h"
#include "platform/forms/vb.h"
#include "platform/runtime/endprogram.h"
#include "platform/runtime/messages.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/trace.h"
#include "script/line_filter.h"
#include "setup/download.h"
#include "setup/fr_waitftp.h"
#include "setup/http.h"
#include "setup/journal_zip.h"
#include "setup/multipart.h"
#include "setup/online.h"
#include "setup/writable_state.h"
#include "shell/scramble.h"
#include "shell/state.h"
#include "platform/text/text.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <cstdio>
#include <QUrl>

namespace setup {

namespace {

// Why the id may not go into a request; empty when it may. The id stands in the upload's
// file name between double quotes and, percent-encoded, in the archives' URLs: an
// apostrophe or a blank is harmless there, a double quote or a line break would end the
// name or the header, a slash would make a path of it.
QString idRefusal(const QString &id)
{
    if (id.isEmpty())
        return QStringLiteral("no pupil id");
    for (const QChar c : id) {
        if (c.unicode() < 32 || c.unicode() == 127)
            return QStringLiteral("its id holds the control character %1").arg(c.unicode());
        if (c == u'"' || c == u'/' || c == u'\\')
            return QStringLiteral("its id holds %1").arg(c);
    }
    return QString();
}

// Whether the id may go into a request; the trace says why not.
bool exchangeable(const QString &id)
{
    const QString why = idRefusal(id);
    if (!why.isEmpty()) {
        QString shown = id;
        for (QChar &c : shown)
            if (c.unicode() < 32 || c.unicode() == 127)
                c = u'?'; // one trace line, whatever the id holds
        plat::trace(plat::TraceTopic::Net, QStringLiteral("journal of \"%1\" not exchanged: %2").arg(shown, why));
    }
    return why.isEmpty();
}

// The id in a URL: percent-encoded from its single-byte form, as the server names the files.
QString urlId(const QString &id) { return QString::fromLatin1(plat::toCp1251(id).toPercentEncoding()); }

QString serverFolder()
{
    const int variant = script::lineFilter().ContentVariant;
    return QStringLiteral("/K") + QString::number(shell::state().EditionNumber) + QStringLiteral("/")
           + (variant == 3 || variant == 4 ? QStringLiteral("W/") : QString());
}

// A private folder for one exchange inside the work folder. It goes on every way out: at
// the end of the exchange, and with the program when it ends during a slow one; one that a
// killed program left (a pupil's archive in it) goes at the next exchange on this computer.
class ExchangeFolder {
public:
    ExchangeFolder() : m_path(plat::makeRunFolder(shell::state().WorkFolder, QStringLiteral("exchange")))
    {
        if (!m_path.isEmpty())
            plat::addClosingStep([path = m_path] { QDir(path).removeRecursively(); });
    }
    ~ExchangeFolder()
    {
        if (!m_path.isEmpty())
            QDir(m_path).removeRecursively();
    }
    ExchangeFolder(const ExchangeFolder &) = delete;
    ExchangeFolder &operator=(const ExchangeFolder &) = delete;
    bool isValid() const { return !m_path.isEmpty(); }
    QString path() const { return m_path; }
    QString filePath(const QString &name) const { return m_path + u'/' + name; }

private:
    QString m_path;
};

// Packs one file into an archive in `folder` and posts it under the upload name, within
// `limitMs`.
void packAndPost(const QString &folder, const QString &source, const QString &entry, const QString &uploadName,
                 qint64 limitMs)
{
    if (limitMs <= 0)
        return;
    // Every account may write the pupils' folder: only the pupil's own regular file goes
    // out, never what a link put at its name points to.
    constexpr qint64 kMaxUpload = 64 * 1024 * 1024;
    QByteArray data;
    if (!plat::readRegularFile(source, data, kMaxUpload)) {
        plat::MsgBox(plat::readFailureText(source), plat::vbCritical, QStringLiteral("ERROR"));
        return;
    }
    const QString archive = folder + QStringLiteral("/") + uploadName;
    if (ZipAddBytes(archive, data, entry))
        UploadFile(serverFolder() + QStringLiteral("pd.php"), archive, uploadName, int(limitMs));
    QFile::remove(archive);
}

} // namespace

bool ExchangeableId(const QString &id) { return idRefusal(id).isEmpty(); }

void UploadJournal()
{
    const QString id = journal::currentUser();
    if (shell::state().ExchangeMode != 1 || !exchangeable(id) || !IsOnline())
        return;
    plat::Screen::setMousePointer(plat::vbHourglass);
    // The upload runs whenever a pupil's work ends, quitting included: however the server
    // answers, both files together get no longer than a journal download.
    QElapsedTimer clock;
    clock.start();
    const auto left = [&clock] { return httpLimits().journalUploadMs - clock.elapsed(); };
    ExchangeFolder folder;
    if (folder.isValid()) {
        packAndPost(folder.path(), shell::UserFilePath(id), QStringLiteral("__") + id + QStringLiteral(".ini"),
                    id + QStringLiteral(".zip"), left());
        const QString protocol = shell::UserFilePath(id, QStringLiteral(".log"));
        if (QFileInfo::exists(protocol))
            packAndPost(folder.path(), protocol, id + QStringLiteral(".log"),
                        QStringLiteral("_") + id + QStringLiteral(".zip"), left());
    }
    plat::DoEvents();
    plat::DoEvents();
    UnloadFR_WaitFTP();
    plat::Screen::setMousePointer(plat::vbDefault);
}

namespace {

QDate pupilDate(const QString &text) { return QDate::fromString(text.trimmed(), QStringLiteral("dd.MM.yyyy")); }

// Moves a checked copy over the pupil's file in one step (same file system).
bool replaceWith(const QString &copy, const QString &target)
{
    return std::rename(QFile::encodeName(copy).constData(), QFile::encodeName(target).constData()) == 0;
}

// Readies the window of a journal download: it shows, with its Cancel, once the wait
// grows long enough to be noticed.
void prepareJournalWait()
{
    FR_WaitFTP().Label1->setCaption(QStringLiteral("Ждите, идет загрузка журнала из интернет-архива..."));
}

void endFetch()
{
    UnloadFR_WaitFTP();
    plat::Screen::setMousePointer(plat::vbDefault);
}

} // namespace

void FetchJournal(const QString &password)
{
    const QString id = journal::currentUser();
    if (shell::state().ExchangeMode != 1 || !exchangeable(id))
        return;
    QString localText;
    shell::ReadUserIni(id, QStringLiteral("LW"), localText, QString());
    QDate local = pupilDate(localText);
    if (!local.isValid())
        local = QDate(1900, 1, 1);
    const QDate today = plat::runtime().now().date();
    // Fetched at most once a day on this computer: then not even the server is asked.
    if (local == today || !IsOnline())
        return;

    ExchangeFolder folder;
    if (!folder.isValid())
        return;
    const QString files = ExchangeUrl(serverFolder() + QStringLiteral("uploaded_files/files/"));
    const QString archive = folder.filePath(id + QStringLiteral(".zip"));
    const QString copy = folder.filePath(QStringLiteral("__") + id + QStringLiteral(".ini"));
    prepareJournalWait();
    if (!DownloadFile(files + urlId(id) + QStringLiteral(".zip"), archive, kJournalArchiveDownload))
        return endFetch();
    if (!ExtractExpectedEntry(archive, QStringLiteral("__") + id + QStringLiteral(".ini"), copy, kJournalEntryLimit)) {
        // The server had a copy, but not one this program can take: the pupil keeps the
        // local journal and is told why no newer one came.
        endFetch();
        plat::MsgBox(QStringLiteral("Журнал из интернет-архива не удалось прочитать: архив повреждён. "
                                    "Используется журнал с жесткого диска."),
                     plat::vbOKOnly);
        return;
    }

    QString serverText;
    shell::ReadUserFileAt(copy, QStringLiteral("LW"), serverText, QString());
    if (serverText.trimmed().isEmpty())
        serverText = today.toString(QStringLiteral("dd.MM.yyyy"));
    const QDate server = pupilDate(serverText);
    if (!server.isValid() || server <= local)
        return endFetch();

    QString serverPassword;
    shell::ReadUserFileAt(copy, QStringLiteral("PA"), serverPassword, QString());
    const bool samePupil =
        serverPassword.isEmpty() ? password.isEmpty() : journal::CheckPassword(password, serverPassword);
    if (!samePupil) {
        plat::MsgBox(QStringLiteral("Локальная версия журнала не может быть заменена на более свежую версию (от ")
                         + serverText
                         + QStringLiteral(") из интернет-архива, так как обнаружено несовпадение паролей."),
                     plat::vbOKOnly);
        return endFetch();
    }
    if (plat::MsgBox(QStringLiteral("В интернет-архиве обнаружена более свежая, чем на жестком диске, версия журнала. "
                                    "Загрузить её?"),
                     plat::vbYesNo)
        != plat::vbYes)
        return endFetch();
    if (!replaceWith(copy, shell::UserFilePath(id)))
        return endFetch();

    const QString protocolArchive = folder.filePath(QStringLiteral("_") + id + QStringLiteral(".zip"));
    const QString protocol = folder.filePath(id + QStringLiteral(".log"));
    prepareJournalWait();
    if (DownloadFile(files + QStringLiteral("_") + urlId(id) + QStringLiteral(".zip"), protocolArchive,
                     kJournalArchiveDownload)
        && ExtractExpectedEntry(protocolArchive, id + QStringLiteral(".log"), protocol, kJournalEntryLimit))
        replaceWith(protocol, shell::UserFilePath(id, QStringLiteral(".log")));
    endFetch();
}

} // namespace setup
