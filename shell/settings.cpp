#include "shell/settings.h"

#include "platform/files/paths.h"
#include "platform/files/profile.h"
#include "platform/runtime/messages.h"
#include "platform/text/text.h"
#include "shell/state.h"
#include "shell/writable_state.h"

#include <QDir>
#include <QStringDecoder>
#include <cmath>

namespace shell {

namespace {

const QString kSection = QStringLiteral("VemraSoft");

// Reads a numeric key and writes it back at once as its number.
void readAndWriteBack(const QString &key, int16_t &value, const QString &defaultValue)
{
    ReadIni(key, value, defaultValue);
    // Only the stored number's form: the value holds for this run whether it is written or not.
    (void)WriteIni(key, QString::number(value));
}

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

// Texts the settings file's code page cannot hold are stored as one encoded word of
// RFC 2047 (Q encoding) of their UTF-8: plain ASCII on the disk, so no conversion, trim or
// quote of the file touches it, and a text that can be held is stored as before.
const QLatin1StringView kEncodedStart("=?UTF-8?Q?");
const QLatin1StringView kEncodedEnd("?=");

// Held as it stands: every character in the code page, and no control character (a line
// break would end the key's line and begin keys of its own).
bool heldByCodePage(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() < 0x20 || (c != u'?' && plat::toCp1251Char(c) == '?'))
            return false;
    return true;
}

bool isEncodedWord(const QString &text)
{
    return text.size() >= kEncodedStart.size() + kEncodedEnd.size() && text.startsWith(kEncodedStart)
           && text.endsWith(kEncodedEnd);
}

QString encodedWord(const QString &text)
{
    QString out(kEncodedStart);
    for (const char byte : text.toUtf8()) {
        const auto b = static_cast<unsigned char>(byte);
        if (b > 0x20 && b < 0x7F && b != '=' && b != '?' && b != '_')
            out += QChar(b);
        else
            out += QStringLiteral("=%1").arg(int(b), 2, 16, QChar(u'0')).toUpper();
    }
    return out + kEncodedEnd;
}

// The value of a hexadecimal digit, -1 for any other character.
int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

// The text of an encoded word, decoded only as far as its first limit + 1 characters: a
// reader keeps at most `limit`, and one more tells a longer text, so a value of megabytes
// costs no more than a short one. A word that does not decode that far stays as stored.
QString decodedWord(const QString &stored, qsizetype limit)
{
    const qsizetype end = stored.size() - kEncodedEnd.size();
    QByteArray bytes;
    qsizetype begun = 0; // characters begun: bytes that do not go on a character's bytes
    for (qsizetype i = kEncodedStart.size(); i < end; ++i) {
        const char16_t c = stored[i].unicode();
        char byte = 0;
        if (c == u'_') {
            byte = ' ';
        } else if (c == u'=') {
            const int high = i + 2 < end ? hexValue(stored[i + 1]) : -1;
            const int low = i + 2 < end ? hexValue(stored[i + 2]) : -1;
            if (high < 0 || low < 0)
                return stored;
            byte = char(high * 16 + low);
            i += 2;
        } else if (c < 0x80) {
            byte = char(c);
        } else {
            return stored;
        }
        if ((static_cast<unsigned char>(byte) & 0xC0) != 0x80 && ++begun > limit + 1)
            break;
        bytes += byte;
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    return utf8.hasError() ? stored : text;
}

} // namespace

QString ReadIniUpTo(const QString &key, const QString &defaultValue, qsizetype limit)
{
    const QString stored = plat::readProfileString(SettingsFilePath(), kSection, key, defaultValue, 0);
    return (isEncodedWord(stored) ? decodedWord(stored, limit) : stored).left(limit);
}

QString IniFile() { return QStringLiteral("KRONAV") + QString::number(shell::state().EditionNumber); }

QString SettingsFilePath() { return plat::joinPath(plat::windowsFolder(), IniFile() + QStringLiteral(".INI")); }

void ReadIni(const QString &key, QString &value, const QString &defaultValue)
{
    // The 199 characters of a read into a buffer of 200 are counted in the text itself,
    // not in its encoded form.
    value = ReadIniUpTo(key, defaultValue, 199);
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
    // A held text that looks like an encoded word is stored encoded too, so it reads back
    // as itself.
    const bool plain = heldByCodePage(text) && !isEncodedWord(text);
    return plat::writeProfileString(SettingsFilePath(), kSection, key, plain ? text : encodedWord(text));
}

void ParseMainCommandLine(const QString &line)
{
    ShellState &s = writableState();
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

void ReadCourseFonts()
{
    ShellState &s = writableState();
    ReadIni(QStringLiteral("ARIAL"), s.FontArial, QStringLiteral("Arial Cyr"));
    ReadIni(QStringLiteral("SSERIF"), s.FontSansSerif, QStringLiteral("MS Sans Serif"));
    ReadIni(QStringLiteral("COURIER"), s.FontCourier, QStringLiteral("Courier New Cyr"));
    ReadIni(QStringLiteral("TIMES"), s.FontTimes, QStringLiteral("Times New Roman Cyr"));
}

void StoreCourseFonts(const QString &arial, const QString &sansSerif, const QString &courier, const QString &times)
{
    ShellState &s = writableState();
    s.FontArial = arial;
    s.FontSansSerif = sansSerif;
    s.FontCourier = courier;
    s.FontTimes = times;
    // The fonts chosen hold for this run; unwritten, the next start would show the old ones.
    bool stored = WriteIni(QStringLiteral("ARIAL"), s.FontArial);
    stored = WriteIni(QStringLiteral("SSERIF"), s.FontSansSerif) && stored;
    stored = WriteIni(QStringLiteral("COURIER"), s.FontCourier) && stored;
    stored = WriteIni(QStringLiteral("TIMES"), s.FontTimes) && stored;
    if (!stored)
        plat::MsgBox(plat::writeFailureText(SettingsFilePath()), plat::vbExclamation);
}

void ReadLectureChoices()
{
    ShellState &s = writableState();
    ReadIni(QStringLiteral("Test"), s.SkipQuestions, QStringLiteral("0"));
    ReadIni(QStringLiteral("Humor"), s.HumorOff, QStringLiteral("0"));
    ReadIni(QStringLiteral("NoAnim"), s.NoAnimation, QStringLiteral("1"));
}

void ReadBannerHours()
{
    ShellState &s = writableState();
    QString hour;
    ReadIni(QStringLiteral("RolikStart"), hour, QStringLiteral("0"));
    // Written back only to show the keys in the file; the hours hold for this run either way.
    (void)WriteIni(QStringLiteral("RolikStart"), hour);
    s.BannerFromHour = plat::textToSingle(hour);
    ReadIni(QStringLiteral("RolikStop"), hour, QStringLiteral("24"));
    (void)WriteIni(QStringLiteral("RolikStop"), hour);
    s.BannerToHour = plat::textToSingle(hour);
}

void ReadStartSettings()
{
    ShellState &s = writableState();
    readAndWriteBack(QStringLiteral("Udvoen"), s.DoubleVideo, QStringLiteral("0"));
    readAndWriteBack(QStringLiteral("Full"), s.FullInstall, QStringLiteral("0"));
    readAndWriteBack(QStringLiteral("WAIT"), s.IdleMinutes, QStringLiteral("10"));
}

void ReadPointerSettings()
{
    ShellState &s = writableState();
    readAndWriteBack(QStringLiteral("Extern"), s.ExternSetting, QStringLiteral("0"));
    readAndWriteBack(QStringLiteral("Mouse"), s.MouseOnly, QStringLiteral("0"));
}

void ReadExchangeMode()
{
    ShellState &s = writableState();
    ReadIni(QStringLiteral("FTP"), s.ExchangeMode, QStringLiteral("2"));
    if (s.ExchangeMode == 2) {
        s.ExchangeMode = 1;
        // Unwritten, the next start makes the same change again.
        (void)WriteIni(QStringLiteral("FTP"), QStringLiteral("1"));
    }
}

} // namespace shell
