#pragma once
// The settings file KRONAV<nn>.INI (section "VemraSoft", in the Windows folder) and the
// main program's command line.

#include <QString>
#include <cstdint>

namespace shell {

// "KRONAV" followed by the edition number: the settings file's base name.
QString IniFile();
// The full path of the settings file of the current edition.
QString SettingsFilePath();

// One key of the settings file, at most 199 characters; the default when the file,
// section or key is missing (a stored empty value reads as empty). Number variables take
// the number the text holds; a text that is no number gives the default's number.
void ReadIni(const QString &key, QString &value, const QString &defaultValue);
void ReadIni(const QString &key, int16_t &value, const QString &defaultValue);
void ReadIni(const QString &key, float &value, const QString &defaultValue);
// One key as ReadIni reads it, but cut after `limit` characters: a limit of 200 tells a
// value that ReadIni would cut (a folder longer than 199 characters names another folder
// once cut). A value stored encoded is decoded only that far.
QString ReadIniUpTo(const QString &key, const QString &defaultValue, qsizetype limit);
// Writes one key, creating the file, section or key. False when the file cannot be written
// (the start-up ignores it, as the next start then reads the old values). The file is
// Windows-1251: a text with a character outside it ("/home/josé") is written as an RFC
// 2047 encoded word of its UTF-8 ("=?UTF-8?Q?/home/jos=C3=A9?="), which the reads turn
// back into the same text; every other text is written as it is.
[[nodiscard]] bool WriteIni(const QString &key, const QString &text);

// Reads the command line (the text after the program name): "*<folder>", "W", a folder
// or nothing, each optionally followed by "#<edition>". Sets EditionNumber,
// ProgramFolder and CurrentFolderMode.
void ParseMainCommandLine(const QString &line);

// The course's four fonts become those the settings file keeps (ARIAL, SSERIF, COURIER,
// TIMES), each the first version's font where the file has none.
void ReadCourseFonts();
// The fonts chosen for this machine become the course's fonts, and the settings file keeps
// them for the next start.
void StoreCourseFonts(const QString &arial, const QString &sansSerif, const QString &courier, const QString &times);
// The pupil's choices for the lecture: questions skipped (Test), no humour (Humor), no
// animation (NoAnim; on where the file has none).
void ReadLectureChoices();
// The hours of the day between which the idle banner may run (RolikStart, RolikStop; 0
// and 24 where the file has none), written back as read.
void ReadBannerHours();
// How the journal is exchanged (FTP); the old default 2 becomes 1, and the file says so.
void ReadExchangeMode();
// The start's numeric settings, each written back at once as its number: double-size video
// (Udvoen), a full installation (Full) and the idle minutes before the demonstration (WAIT).
void ReadStartSettings();
// The outside-player setting (Extern) and pointer-only control (Mouse), written back the
// same way. The start reads them once the lecture screens are loaded.
void ReadPointerSettings();

} // namespace shell
