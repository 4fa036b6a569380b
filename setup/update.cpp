#include "setup/update.h"

#include "platform/files/paths.h"
#include "platform/forms/screen.h"
#include "platform/forms/vb.h"
#include "platform/runtime/endprogram.h"
#include "platform/runtime/messages.h"
#include "platform/state/program_state.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/trace.h"
#include "script/line_filter.h"
#include "setup/writable_state.h"
#include "shell/folders.h"
#include "shell/linereader.h"
#include "shell/settings.h"
#include "shell/state.h"
#include "setup/download.h"
#include "setup/fr_waitftp.h"
#include "setup/http.h"
#include "setup/online.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <cmath>
#include <sodium.h>

#include "platform/files/handles.h"
#include "platform/text/text.h"

namespace setup {

const QString kUpdateNotVerifiedMessage =
    QStringLiteral("Загруженное обновление не прошло проверку подлинности и не будет установлено.");
const QString kUpdateNotLoadedMessage =
    QStringLiteral("Обновление не удалось загрузить с сайта техподдержки. Программа продолжит работу без него.");
const QString kUpdateNotStartedMessage =
    QStringLiteral("Загруженное обновление не удалось запустить. Программа продолжит работу без него.");

BannerWeightsState &BannerWeights() { return plat::program().part<BannerWeightsState>(); }

namespace {

// A whole-text integer as the run time converts it (rounded); false when it is none or
// out of the 16-bit range.
bool toInt16Strict(const QString &text, int16_t &value)
{
    bool ok = false;
    const double number = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return false;
    const int16_t converted = plat::toInt16(number, &ok);
    if (!ok)
        return false;
    value = converted;
    return true;
}

void traceNet(const QString &text) { plat::trace(plat::TraceTopic::Net, text); }

} // namespace

bool ReadUpdateInfo(const QString &path, QString &date, QString &url, QString &size)
{
    const int16_t h = shell::OpenTextFile(path, 64);
    if (h < 0)
        return false;
    shell::RewindLineReader(h);
    QString line;
    for (int i = 0; i < 4; ++i)
        script::ReadFilteredLine(h, line);
    script::ReadFilteredLine(h, date);
    script::ReadFilteredLine(h, url);
    script::ReadFilteredLine(h, size);
    BannerWeightsState &weights = BannerWeights();
    script::ReadFilteredLine(h, line);
    // A count line there means the size line ended with its line end: lines 5-7 are whole.
    const bool whole = !shell::state().LineReaderAtEnd[h];
    toInt16Strict(line, weights.Count);
    for (int i = 1; i <= weights.Count; ++i) {
        script::ReadFilteredLine(h, line);
        if (i <= 10)
            toInt16Strict(line, weights.Weight[size_t(i)]);
    }
    plat::closeFile(h);
    return whole;
}

QDate ParseUpdateDate(const QString &text)
{
    const QString t = text.trimmed();
    QDate d = QDate::fromString(t, QStringLiteral("dd.MM.yyyy"));
    if (!d.isValid())
        d = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
    return d;
}

namespace {

// The public key of the setting, 32 bytes; empty when the setting is no 64 hex digits.
QByteArray updateKey(const QString &keyHex)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{64}$"));
    if (!hex.match(keyHex.trimmed()).hasMatch())
        return {};
    return QByteArray::fromHex(keyHex.trimmed().toLatin1());
}

bool verifyDetached(const unsigned char *content, qint64 size, const QByteArray &signature, const QString &keyHex)
{
    if (sodium_init() < 0)
        return false;
    const QByteArray key = updateKey(keyHex);
    if (key.size() != crypto_sign_PUBLICKEYBYTES || signature.size() != crypto_sign_BYTES || size < 0)
        return false;
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(signature.constData()), content,
                                       static_cast<unsigned long long>(size),
                                       reinterpret_cast<const unsigned char *>(key.constData()))
           == 0;
}

} // namespace

bool VerifyUpdateSignature(const QByteArray &content, const QByteArray &signature, const QString &keyHex)
{
    return verifyDetached(reinterpret_cast<const unsigned char *>(content.constData()), content.size(), signature,
                          keyHex);
}

namespace {

// VerifyUpdateSignature for the file at `path`, checked without reading it into memory.
bool VerifyUpdateFile(const QString &path, const QByteArray &signature, const QString &keyHex)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    if (f.size() == 0)
        return VerifyUpdateSignature(QByteArray(), signature, keyHex);
    // Mapped, not read: the pages come from the file as the check passes over them and the
    // kernel may drop them again, so the program's memory does not grow with the update.
    uchar *content = f.map(0, f.size());
    if (!content)
        return false;
    const bool ok = verifyDetached(content, f.size(), signature, keyHex);
    f.unmap(content);
    return ok;
}

// Downloads the update and its signature into `folder` and checks them. True when the
// update program there may be started; a failed check deletes both files and says so.
// False without a word when the user cancelled the download; a download that failed is said.
bool fetchVerifiedUpdate(const QString &url, const QString &program)
{
    bool cancelled = false;
    if (!DownloadFile(url, program, kUpdateProgramDownload, &cancelled) || !QFileInfo::exists(program)) {
        QFile::remove(program);
        traceNet(QStringLiteral("update %1 %2")
                     .arg(url, cancelled ? QStringLiteral("cancelled") : QStringLiteral("not loaded")));
        if (!cancelled)
            plat::MsgBox(kUpdateNotLoadedMessage, plat::vbCritical);
        return false;
    }
    const QString signatureFile = program + QStringLiteral(".sig");
    QString key;
    shell::ReadIni(QStringLiteral("UpdateKey"), key, QString());
    bool verified = false;
    if (DownloadFile(url + QStringLiteral(".sig"), signatureFile, kSignatureDownload)) {
        QFile s(signatureFile);
        if (s.open(QIODevice::ReadOnly))
            verified = VerifyUpdateFile(program, s.read(crypto_sign_BYTES + 1), key);
    }
    if (!verified) {
        traceNet(QStringLiteral("update %1 failed its check").arg(url));
        QFile::remove(program);
        QFile::remove(signatureFile);
        plat::MsgBox(kUpdateNotVerifiedMessage, plat::vbCritical);
        return false;
    }
    return true;
}

// Why the information read cannot be offered; empty when it can. A file cut on its way (a
// dropped connection, a reply without a length) would offer half an update at every start.
QString whyNotOffered(bool whole, const QDate &date, const QString &url, const QString &size)
{
    if (!whole)
        return QStringLiteral("it is cut before its banner count");
    if (!date.isValid())
        return QStringLiteral("line 5 is no date");
    if (!SameServer(QUrl(ExchangeUrl(QStringLiteral("/"))), QUrl(url.trimmed())))
        return QStringLiteral("the address %1 is not on the exchange server").arg(url);
    if (size.trimmed().isEmpty())
        return QStringLiteral("line 7 gives no size");
    return {};
}

// Offers the update of that date and size: true when it is to be loaded. Some editions
// of the course load it without asking, and then it cannot be cancelled.
bool updateTaken(const QString &dateText, const QString &size)
{
    const QString offer = QStringLiteral("На сайте техподдержки появилось обновление к учебнику (версия от ") + dateText
                          + QStringLiteral("). Размер обновления - ") + size + QStringLiteral(". ");
    const int variant = script::lineFilter().ContentVariant;
    if (variant == 3 || variant == 4) {
        plat::MsgBox(offer + QStringLiteral("Сейчас будет произведена его загрузка и установка."),
                     plat::vbOKOnly + plat::vbInformation);
        FR_WaitFTP().Cancel->setVisible(false);
        return true;
    }
    return plat::MsgBox(offer + QStringLiteral("Желаете загрузить и установить?"), plat::vbYesNo + plat::vbInformation)
           == plat::vbYes;
}

void finish()
{
    UnloadFR_WaitFTP();
    plat::Screen::setMousePointer(plat::vbDefault);
}

} // namespace

void CheckForUpdate()
{
    const shell::ShellState &s = shell::state();
    if (s.ExchangeMode != 1)
        return;
    if (!IsOnline())
        return finish();
    plat::Screen::setMousePointer(plat::vbHourglass);

    const QString edition = QString::number(s.EditionNumber);
    const QString info = s.WorkFolder + QStringLiteral("/") + edition + QStringLiteral(".ini");
    if (!DownloadFile(ExchangeUrl(QStringLiteral("/") + edition + QStringLiteral(".txt")), info, kUpdateInfoDownload)) {
        QFile::remove(info);
        return finish();
    }
    if (!QFileInfo::exists(info))
        return finish();
    QString dateText, url, size;
    const bool whole = ReadUpdateInfo(info, dateText, url, size);
    const QDate updateDate = ParseUpdateDate(dateText);
    if (const QString why = whyNotOffered(whole, updateDate, url, size); !why.isEmpty()) {
        traceNet(QStringLiteral("update information %1 not offered: %2").arg(info, why));
        return finish();
    }

    const QString person = shell::FindFile(QStringLiteral("\\ini\\Person.txt"));
    if (person.isEmpty())
        return finish();
    const QDate courseDate = QFileInfo(person).lastModified().date();
    if (courseDate.daysTo(updateDate) <= 0)
        return finish();
    // Without a key nothing could ever pass the check: the update is not offered at all.
    QString key;
    shell::ReadIni(QStringLiteral("UpdateKey"), key, QString());
    if (updateKey(key).isEmpty()) {
        traceNet(QStringLiteral("update of %1 not offered: no UpdateKey").arg(dateText));
        return finish();
    }

    if (!updateTaken(dateText, size))
        return finish();

    plat::Screen::setMousePointer(plat::vbHourglass);
    FR_WaitFTPForm &wait = FR_WaitFTP();
    wait.Label1->setCaption(
        QStringLiteral("Ждите, идет загрузка обновления. После установки обновления программу надо вызвать повторно."));
    wait.Show();
    wait.List1->Refresh();
    plat::DoEvents();

    // A fresh folder only this user can enter: nobody can swap the program between its
    // check and its start.
    QTemporaryDir folder(plat::tempFolder() + QStringLiteral("/kronav-update-XXXXXX"));
    if (!folder.isValid())
        return finish();
    QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString program = folder.filePath(QStringLiteral("LastUpdate.exe"));
    plat::Screen::setMousePointer(plat::vbDefault);
    if (!fetchVerifiedUpdate(url, program))
        return finish();

    QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (QProcess::startDetached(program, {}, folder.path())) {
        folder.setAutoRemove(false); // the update runs from there
        traceNet(QStringLiteral("update %1 started").arg(program));
        plat::EndProgram(0);
    }
    traceNet(QStringLiteral("update %1 could not be started").arg(program));
    plat::MsgBox(kUpdateNotStartedMessage, plat::vbCritical);
    finish();
}

} // namespace setup
