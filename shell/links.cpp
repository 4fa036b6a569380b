#include "shell/links.h"

#include "platform/runtime/messages.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/shellopen.h"
#include "shell/settings.h"

#include <QClipboard>
#include <QCursor>
#include <QDir>
#include <QGuiApplication>
#include <QProcess>

namespace shell {

const QString kDictionaryKey = QStringLiteral("DICTIONARY");

void ExecuteLink(const QString &target)
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // Only web and mail addresses are handed to the desktop: a link from content must
    // never start a program or open a local file. Anything else is dropped quietly, as a
    // file without an associated program always was.
    if (plat::isOpenableUrl(target) && !plat::openUrl(target)) {
        QGuiApplication::restoreOverrideCursor();
        plat::MsgBox(QStringLiteral("Ошибка при открытии ссылки ") + target + QStringLiteral("\r\n\r\n")
                         + QString::number(kNoAssociationError),
                     plat::vbOKOnly, QStringLiteral("frmAbout::ExecuteLink"));
        return;
    }
    QGuiApplication::restoreOverrideCursor();
}

namespace {

void pumpEvents(int times)
{
    for (int i = 0; i < times; ++i)
        plat::DoEvents();
}

// The dictionary program from the settings file of the current edition.
QString dictionaryCommand()
{
    QString command;
    ReadIni(kDictionaryKey, command, QString());
    return command.trimmed();
}

// Starts the program with the word as its last argument, without a shell between. "--"
// ends the options, so a word that begins with "-" is never taken for one.
bool startDictionary(const QString &command, const QString &word)
{
    QStringList args = QProcess::splitCommand(command);
    if (args.isEmpty())
        return false;
    const QString program = args.takeFirst();
    args << QStringLiteral("--") << word;
    return QProcess::startDetached(program, args);
}

} // namespace

void LookUpInDictionary(const QString &word)
{
    const QString folder = QDir::currentPath();
    plat::DoEvents();
    if (QClipboard *clipboard = QGuiApplication::clipboard()) {
        clipboard->clear();
        pumpEvents(30);
        clipboard->setText(word);
        pumpEvents(30);
    }
    if (!startDictionary(dictionaryCommand(), word))
        plat::MsgBox(QStringLiteral("Сначала надо запустить программу Lingvo 7.0 (www.lingvo.ru)"), plat::vbCritical);
    QDir::setCurrent(folder);
}

} // namespace shell
