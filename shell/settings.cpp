#include "shell/settings.h"

#include "platform/files/paths.h"
#include "platform/files/profile.h"
#include "platform/text/text.h"
#include "platform/runtime/messages.h"
#include "shell/scramble.h"
#include "shell/state.h"

#include <QDir>
#include <cmath>

namespace {

const QString kSection = QStringLiteral("VemraSoft");

// The number a whole text holds, as the run time converts a text into a number variable;
// false for a text that is no number.
bool wholeNumber(const QString &text, double &number)
{
    bool ok = false;
    number = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(number);
}

double numberOrDefault(const QString &text, const QString &defaultValue)
{
    double n = 0;
    if (wholeNumber(text, n))
        return n;
    return wholeNumber(defaultValue, n) ? n : 0;
}

} // namespace

QString IniFile() { return QStringLiteral("KRONAV") + QString::number(shell().EditionNumber); }

QString SettingsFilePath() { return plat::joinPath(plat::windowsFolder(), IniFile() + QStringLiteral(".INI")); }

void ReadIni(const QString &key, QString &value, const QString &defaultValue)
{
    value = plat::readProfileString(SettingsFilePath(), kSection, key, defaultValue, 200);
}

void ReadIni(const QString &key, int16_t &value, const QString &defaultValue)
{
    QString text;
    ReadIni(key, text, defaultValue);
    bool ok = false;
    const int16_t n = plat::toInt16(numberOrDefault(text, defaultValue), &ok);
    value = ok ? n : plat::toInt16(numberOrDefault(defaultValue, QString()));
}

void ReadIni(const QString &key, float &value, const QString &defaultValue)
{
    QString text;
    ReadIni(key, text, defaultValue);
    value = static_cast<float>(numberOrDefault(text, defaultValue));
}

bool WriteIni(const QString &key, const QString &text)
{
    return plat::writeProfileString(SettingsFilePath(), kSection, key, text);
}

void ParseMainCommandLine(const QString &line)
{
    ShellState &s = shell();
    QString rest = line;
    s.EditionNumber = 20;
    const qsizetype hash = rest.indexOf(u'#');
    if (!rest.isEmpty() && hash >= 0) {
        s.EditionNumber = plat::textToInt(rest.mid(hash + 1));
        rest.truncate(hash);
    }
    s.CurrentFolderMode = false;
    if (rest.startsWith(u'*')) {
        s.ProgramFolder = rest.mid(1);
    } else if (rest.isEmpty()) {
        s.ProgramFolder = QDir::currentPath();
    } else if (rest == u"W") {
        s.ProgramFolder = QDir::currentPath();
        s.CurrentFolderMode = true;
    } else {
        s.ProgramFolder = rest;
    }
    // One trailing separator goes ("C:\" gives "C:"); a Linux folder may end in "/".
    if (s.ProgramFolder.endsWith(u'\\') || s.ProgramFolder.endsWith(u'/'))
        s.ProgramFolder.chop(1);
}

void ReadScrambleKey()
{
    QString text;
    ReadIni(QStringLiteral("XORKEY"), text, QString::number(kDefaultScrambleKey));
    bool ok = false;
    const int key = text.trimmed().toInt(&ok);
    shell().ScrambleKey = (ok && key >= 1 && key <= 255) ? static_cast<uint8_t>(key) : kDefaultScrambleKey;
    if (!KeyNamesStayApartUnder(shell().ScrambleKey)) {
        plat::MsgBox(QStringLiteral("Ключ шифрования XORKEY=%1 не подходит: при нём записи журнала смешиваются. "
                                    "Используется ключ %2.")
                         .arg(key)
                         .arg(kDefaultScrambleKey),
                     plat::vbExclamation);
        shell().ScrambleKey = kDefaultScrambleKey;
    }
    shell().UsersScrambleKey = shell().ScrambleKey;
}
