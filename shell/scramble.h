#pragma once
// Pupil files (USERS\<user>.ini) and the common file (USERS\All.txt): settings files whose
// key names and values are XORed with the one-byte scrambling key and armoured 3 bytes to
// 4 printable characters. Below them the buffer operations, which the line reader shares.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace shell {

// Armours the groups of 3 bytes that begin within the first `count` bytes (a group takes
// its bytes from the text even beyond count; blanks past the text's end); count becomes
// 4 x groups. `out` may be `text`.
void ArmourEncode(const QByteArray &text, int16_t &count, QByteArray &out);
// Decodes the groups of 4 characters that begin within the first `count` characters
// (blanks past the text's end); count becomes 3 x groups. `out` may be `text`.
void ArmourDecode(const QByteArray &text, int32_t &count, QByteArray &out);

// XOR of the first `count` bytes with the scrambling key (nothing when count < 1, never
// beyond the buffer). The same call undoes it.
void ScrambleBuffer(QByteArray &text, int32_t count);
void DescrambleBuffer(QByteArray &text, int32_t count);
void ScrambleBuffer(char *data, int32_t count);

// One key of WorkFolder\USERS\<user><extension> or of the common file. A read gives the
// default when the file or key is missing (not decoded), the empty text for a stored empty
// value, else the decoded value; blanks at both ends are dropped.
void ReadUserIni(const QString &user, const QString &key, QString &value, const QString &defaultValue);
void ReadUserFileValue(const QString &user, const QString &key, QString &value, const QString &defaultValue,
                       const QString &extension);
void ReadCommonValue(const QString &key, QString &value, const QString &defaultValue);
// The same for a pupil file at any path (a copy from the server, checked before it may
// replace the pupil's own file).
void ReadUserFileAt(const QString &path, const QString &key, QString &value, const QString &defaultValue);
// Writes one key (values up to 147 characters read back whole). False when the file
// cannot be written.
[[nodiscard]] bool WriteUserValue(const QString &user, const QString &key, const QString &value);
[[nodiscard]] bool WriteUserFileValue(const QString &user, const QString &key, const QString &value,
                                      const QString &extension);
[[nodiscard]] bool WriteCommonValue(const QString &key, const QString &value);

// The paths of a pupil file and of the common file.
QString UserFilePath(const QString &user, const QString &extension = QStringLiteral(".ini"));
QString CommonUserFilePath();

// The key names the program stores in the common file and in a pupil file.
QStringList CommonFileKeyNames();
QStringList PupilFileKeyNames();
// True when under `key` every name of each list above is a stored key of its own. (The
// armour fills a name up with plain blanks: under 16 "U10" would stand as "U1", so such a
// name keeps its last character unscrambled.)
bool KeyNamesStayApartUnder(uint8_t key);
// Tells the key the work folder's USERS files were written with from the common file's key
// names: the key of the settings when it finds one of them under it (or the file has
// none), else the legacy key when it does under that one, so a folder an older version
// wrote stays readable. Pupil and common files are then read and written with it.
void TellUsersScrambleKey();

// Reads the scrambling key of pupil, common and scrambled content files from the setting
// XORKEY (a byte 1..255 in decimal; missing or invalid: kDefaultScrambleKey), for the
// pupil files too until TellUsersScrambleKey looks at the work folder. A key under which
// the stored key names run together (KeyNamesStayApartUnder) is refused with a message and
// the default used. The start-up calls it once the edition is known.
void ReadScrambleKey();

// From now on the line reader descrambles what it reads and scrambles what it writes
// (on), or takes files as they are (off).
void SetScrambledFiles(bool on);

// The sound volume becomes the one the common file keeps (VOLUME; 100 where it has none).
void ReadSoundVolume();
// LaunchCount becomes the number of starts the common file counts (FIRSTLOAD).
void ReadLaunchCount();
// This start counts: LaunchCount grows by one (up to 30000), and the common file keeps it.
void CountLaunch();

} // namespace shell
