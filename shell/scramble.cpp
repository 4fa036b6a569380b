/*
 * Keeps pupil values and shared program values in settings files whose key names and values are
 * XORed and then armoured as ASCII text, and XORs content buffers in place. Settings access runs
 * through readScrambled and writeScrambled, whatever the file. Two keys live in the shell state:
 * ScrambleKey for content and UsersScrambleKey for the settings files. ReadScrambleKey comes first
 * because it sets both; TellUsersScrambleKey may then switch the second to the legacy key, and has
 * to do so before values written under that key are read. CountLaunch builds on the number
 * ReadLaunchCount left in the state.
 */
#include "shell/scramble.h"

#include "blkcode/blkcode32.h"
#include "platform/files/paths.h"
#include "platform/files/profile.h"
#include "platform/text/text.h"
#include "platform/runtime/messages.h"
#include "shell/folders.h"
#include "shell/settings.h"
#include "shell/state.h"
#include "shell/writable_state.h"

#include <QSet>
#include <algorithm>

namespace shell {

namespace {

// Reads, writes and the key listing share this section; under another name, existing entries would
// no longer be found.
const QString kSection = QStringLiteral("VemraSoft");

// Blanks only, as the run time's Trim drops them.
QString trimBlanks(const QString &text)
{
    qsizetype begin = 0, end = text.size();
    while (begin < end && text[begin] == u' ')
        ++begin;
    while (end > begin && text[end - 1] == u' ')
        --end;
    return text.mid(begin, end - begin);
}

// XOR with the key of the USERS files (which may be the legacy one, unlike the content's).
void scrambleUsersBytes(QByteArray &text, qsizetype count)
{
    // Fetched from the state at each call, so KeyNamesStayApartUnder and TellUsersScrambleKey can
    // try a key by setting the field and calling scrambledKey.
    const auto key = static_cast<char>(shell::state().UsersScrambleKey);
    for (qsizetype i = 0; i < std::min(count, text.size()); ++i)
        text[i] = static_cast<char>(text[i] ^ key);
}

// True for a key name the program stores in a pupil or the common file.
bool isStoredName(const QString &name)
{
    // Built once, on the first call, from the names of both files together, in upper case so that
    // the lookup ignores case.
    static const QSet<QString> names = [] {
        QSet<QString> all;
        for (const QString &n : PupilFileKeyNames() + CommonFileKeyNames())
            all.insert(n.toUpper());
        return all;
    }();
    return names.contains(name.toUpper());
}

// The key name as it stands in the file: scrambled, armoured, "=" written as "W". The
// armour fills a name up with plain blanks, so a name whose last character the key makes
// a blank would stand as the name without it (under 16, "U10" as "U1", and row 10 would
// be row 1): when that shorter name is one the program stores too, the last character is
// kept as it is. The shorter name's own entry stays where older versions wrote it.
QString scrambledKey(const QString &key)
{
    const QByteArray plain = plat::toCp1251(key);
    QByteArray k = plain;
    scrambleUsersBytes(k, k.size());
    // Only names whose last armour group is short of three bytes when the blank is dropped can
    // clash. With a length such as 4 the last character opens a group of its own, so the shorter
    // name has one group less and stays distinct.
    if (!k.isEmpty() && k.size() % 3 != 1 && k.back() == ' ' && isStoredName(key.chopped(1)))
        k.back() = plain.back();
    int16_t count = static_cast<int16_t>(std::min<qsizetype>(k.size(), 32767));
    ArmourEncode(k, count, k);
    // An "=" would end the key name in the settings file. Names are compared in this form and
    // never decoded here, so the change needs no way back.
    k.replace('=', 'W');
    return QString::fromLatin1(k);
}

QString readScrambled(const QString &file, const QString &key, const QString &defaultValue)
{
    // The limit of 200 applies to the armoured text, which takes four characters for every three
    // of the value.
    const QString r = plat::readProfileString(file, kSection, scrambledKey(key), defaultValue, 200);
    // What the settings reader gives for a missing key: the default without its end blanks.
    const QString missing = defaultValue.trimmed().left(199);
    // A default comes back as plain text; decoding it would turn it into garbage.
    if (r == defaultValue || r == missing)
        return trimBlanks(r);
    if (r.isEmpty())
        return QString();
    QByteArray d;
    int32_t m = static_cast<int32_t>(r.size());
    // m goes in as a count of characters and comes back as a count of bytes: 8 characters give 6
    // bytes. The trim below drops the filling blanks, and with them any blanks at the value's own
    // ends.
    ArmourDecode(plat::toCp1251(r), m, d);
    scrambleUsersBytes(d, m);
    return trimBlanks(plat::fromCp1251(d));
}

bool writeScrambled(const QString &file, const QString &key, const QString &value)
{
    QByteArray t = plat::toCp1251(value);
    const qsizetype n = std::min<qsizetype>(t.size(), 32767);
    // Two blanks are scrambled along with the value but not counted in n, so the last armour group
    // is filled from them. For 4 bytes the second group holds the fourth byte and both blanks,
    // which decode to blanks again; the armour's own plain blanks would decode to other
    // characters.
    t.append("  ");
    scrambleUsersBytes(t, n + 2);
    int16_t count = static_cast<int16_t>(n);
    ArmourEncode(t, count, t);
    if (count == 0)
        t.clear();
    return plat::writeProfileString(file, kSection, scrambledKey(key), QString::fromLatin1(t));
}

} // namespace

// Takes count as bytes and returns it as characters, four per started group of three: 4 bytes make
// 2 groups, so 8. The result is built apart and assigned last, so text and out may be the same
// array, as the callers here use it.
void ArmourEncode(const QByteArray &text, int16_t &count, QByteArray &out)
{
    QByteArray result;
    int groups = 0;
    for (int start = 0; start < count; start += 3, ++groups) {
        unsigned char in[3] = {' ', ' ', ' '};
        for (int i = 0; i < 3 && start + i < text.size(); ++i)
            in[i] = static_cast<unsigned char>(text[start + i]);
        char four[4];
        Binary3toASCII4(in, four);
        result.append(four, 4);
    }
    count = static_cast<int16_t>(4 * groups);
    out = result;
}

// The reverse count: four characters, or a started group filled with blanks, give three bytes.
// Filling bytes cannot be told from data, so the caller has to trim them.
void ArmourDecode(const QByteArray &text, int32_t &count, QByteArray &out)
{
    QByteArray result;
    int32_t groups = 0;
    for (int32_t start = 0; start < count; start += 4, ++groups) {
        char in[4] = {' ', ' ', ' ', ' '};
        for (int i = 0; i < 4 && start + i < text.size(); ++i)
            in[i] = text[start + i];
        unsigned char three[3];
        ASCII4toBinary3(in, three);
        result.append(reinterpret_cast<const char *>(three), 3);
    }
    count = 3 * groups;
    out = result;
}

void ScrambleBuffer(char *data, int32_t count)
{
    if (count < 1 || !data)
        return;
    const char key[2] = {static_cast<char>(shell::state().ScrambleKey), 0};
    EncryptXORBlock(reinterpret_cast<unsigned char *>(data), count, key);
}

// The count is cut to the array's size, and data() detaches a shared array, so other copies keep
// their bytes.
void ScrambleBuffer(QByteArray &text, int32_t count)
{
    ScrambleBuffer(text.data(), static_cast<int32_t>(std::min<qsizetype>(count, text.size())));
}

// XOR with the same key undoes itself: 0x41 under 16 becomes 0x51, and then 0x41 again.
void DescrambleBuffer(QByteArray &text, int32_t count) { ScrambleBuffer(text, count); }

// The extension brings its own dot, as in ".ini".
QString UserFilePath(const QString &user, const QString &extension)
{
    return LocalPath(shell::state().WorkFolder + QStringLiteral("\\USERS\\") + user + extension);
}

QString CommonUserFilePath() { return LocalPath(shell::state().WorkFolder + QStringLiteral("\\USERS\\All.txt")); }

void ReadUserIni(const QString &user, const QString &key, QString &value, const QString &defaultValue)
{
    ReadUserFileValue(user, key, value, defaultValue, QStringLiteral(".ini"));
}

void ReadUserFileValue(const QString &user, const QString &key, QString &value, const QString &defaultValue,
                       const QString &extension)
{
    value = readScrambled(UserFilePath(user, extension), key, defaultValue);
}

// The path is used as given, without the USERS folder or LocalPath being applied.
void ReadUserFileAt(const QString &path, const QString &key, QString &value, const QString &defaultValue)
{
    value = readScrambled(path, key, defaultValue);
}

void ReadCommonValue(const QString &key, QString &value, const QString &defaultValue)
{
    value = readScrambled(CommonUserFilePath(), key, defaultValue);
}

bool WriteUserValue(const QString &user, const QString &key, const QString &value)
{
    return WriteUserFileValue(user, key, value, QStringLiteral(".ini"));
}

bool WriteUserFileValue(const QString &user, const QString &key, const QString &value, const QString &extension)
{
    return writeScrambled(UserFilePath(user, extension), key, value);
}

bool WriteCommonValue(const QString &key, const QString &value)
{
    return writeScrambled(CommonUserFilePath(), key, value);
}

// A name stored in the common file belongs in this list, or the clash checks and the key detection
// miss it. The list also feeds isStoredName, so a new name can change how an existing longer name
// is written.
QStringList CommonFileKeyNames()
{
    QStringList names{QStringLiteral("XYZ"), QStringLiteral("VOLUME"), QStringLiteral("FIRSTLOAD")};
    for (int row = 0; row <= 11; ++row)
        names << QStringLiteral("U%1").arg(row) << QStringLiteral("RAZ%1").arg(row) << QStringLiteral("PRZ%1").arg(row);
    return names;
}

// Paragraph names always have two digits, "00" to "99", so "10" without its last character is no
// stored name.
QStringList PupilFileKeyNames()
{
    QStringList names{
        QStringLiteral("UN"), QStringLiteral("UR"),  QStringLiteral("PA"),        QStringLiteral("SN"),
        QStringLiteral("FN"), QStringLiteral("SEN"), QStringLiteral("UM"),        QStringLiteral("UD"),
        QStringLiteral("UY"), QStringLiteral("LOG"), QStringLiteral("LOGDATE"),   QStringLiteral("LW"),
        QStringLiteral("R"),  QStringLiteral("XYZ"), QStringLiteral("Splitter1"), QStringLiteral("Splitter2")};
    for (int paragraph = 0; paragraph <= 99; ++paragraph)
        names << QStringLiteral("%1").arg(paragraph, 2, 10, QLatin1Char('0'));
    return names;
}

// Tries the key by putting it in the state for a while, so there must be no return before the old
// one is restored. Each list is checked by itself because its names share one file; "XYZ" stands
// in both.
bool KeyNamesStayApartUnder(uint8_t key)
{
    ShellState &s = writableState();
    const uint8_t kept = s.UsersScrambleKey;
    s.UsersScrambleKey = key;
    bool apart = true;
    for (const QStringList &names : {PupilFileKeyNames(), CommonFileKeyNames()}) {
        QSet<QString> stored;
        for (const QString &name : names) {
            // The settings reader compares names in any case and drops their end blanks.
            const QString entry = scrambledKey(name).toUpper();
            // Armoured names may differ only in case, which counts as a clash here. A leading "["
            // would read as a section heading.
            apart = apart && entry == entry.trimmed() && !entry.startsWith(u'[') && !stored.contains(entry);
            stored.insert(entry);
        }
    }
    s.UsersScrambleKey = kept;
    return apart;
}

void TellUsersScrambleKey()
{
    ShellState &s = writableState();
    s.UsersScrambleKey = s.ScrambleKey;
    const QStringList stored = plat::profileKeys(CommonUserFilePath(), kSection);
    if (stored.isEmpty() || s.ScrambleKey == kLegacyScrambleKey)
        return;
    // One recognised name is enough. The key tried stays in the state, so a successful call has
    // already made the choice.
    const auto writtenWith = [&](uint8_t key) {
        s.UsersScrambleKey = key;
        for (const QString &name : CommonFileKeyNames())
            if (stored.contains(scrambledKey(name), Qt::CaseInsensitive))
                return true;
        return false;
    };
    // The content's key is tried first. When neither fits, the last trial has left the legacy key
    // behind, so the content's key is put back.
    if (!writtenWith(s.ScrambleKey) && !writtenWith(kLegacyScrambleKey))
        s.UsersScrambleKey = s.ScrambleKey;
}

void ReadScrambleKey()
{
    QString text;
    ReadIni(QStringLiteral("XORKEY"), text, QString::number(kDefaultScrambleKey));
    bool ok = false;
    const int key = text.trimmed().toInt(&ok);
    // Text that is no number, and numbers such as 0 or 256, give the default key.
    writableState().ScrambleKey = (ok && key >= 1 && key <= 255) ? static_cast<uint8_t>(key) : kDefaultScrambleKey;
    if (!KeyNamesStayApartUnder(shell::state().ScrambleKey)) {
        plat::MsgBox(QStringLiteral("Ключ шифрования XORKEY=%1 не подходит: при нём записи журнала смешиваются. "
                                    "Используется ключ %2.")
                         .arg(key)
                         .arg(kDefaultScrambleKey),
                     plat::vbExclamation);
        writableState().ScrambleKey = kDefaultScrambleKey;
    }
    // Set only after the checks, so that a rejected key does not reach the USERS files.
    writableState().UsersScrambleKey = state().ScrambleKey;
}

// ReadTextLine looks at this flag for each line, so a switch takes effect from the next line, even
// inside its read-ahead.
void SetScrambledFiles(bool on) { writableState().ScrambledFiles = on; }

void ReadSoundVolume()
{
    QString volume;
    ReadCommonValue(QStringLiteral("VOLUME"), volume, QStringLiteral("100"));
    writableState().SoundVolume = plat::textToInt(volume);
}

void ReadLaunchCount()
{
    QString launches;
    ReadCommonValue(QStringLiteral("FIRSTLOAD"), launches, QString());
    writableState().LaunchCount = plat::textToInt(launches);
}

void CountLaunch()
{
    ShellState &s = writableState();
    // The count stops at 30000: 29999 becomes 30000, and later starts write 30000 again.
    if (s.LaunchCount < 30000)
        ++s.LaunchCount;
    // Only a count of starts: an unwritten one counts this start again next time.
    (void)WriteCommonValue(QStringLiteral("FIRSTLOAD"), QString::number(s.LaunchCount));
}

} // namespace shell
