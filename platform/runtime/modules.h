#pragma once
// Modules: the parts of the program that the first screen does not need (the media back
// end, the HTTP layer, the printer, the zip archives) live in libraries of their own
// beside libkronavia.so and are loaded on first use. The libraries they pull in (Qt
// Multimedia with the sound server's client, QtNetwork, PrintSupport, libzip with
// OpenSSL's libcrypto) are then not loaded before the program's first frame; a process that never plays, prints or asks
// the server never loads them.
//
// A module that cannot be loaded (a file missing from an installed copy, a library of
// the system it needs) is no crash: the caller goes on without it, and the user is told
// once a run which module is missing and what it is needed for.

#include <QString>

namespace plat {

// The program's modules: the file names (in RuntimeFileList too) and what each serves.
struct ModuleName {
    const char *file; // e.g. "libkronavia_media.so"
    const char *what; // for the message, e.g. "звука и видео"
};
inline constexpr ModuleName kMediaModule{"libkronavia_media.so", "звука и видео"};
inline constexpr ModuleName kNetModule{"libkronavia_net.so", "связи с сервером"};
inline constexpr ModuleName kPrintModule{"libkronavia_print.so", "печати"};
inline constexpr ModuleName kZipModule{"libkronavia_zip.so", "архивов zip"};

// The function `entry` of the module, loaded on first use; nullptr when the module or the
// function cannot be loaded: then the user is told, once a run for each module,
// "Не удалось загрузить модуль <file>, нужный для <what>:" and the reason, and the error
// is also in *why (when given).
void *moduleEntry(const ModuleName &module, const char *entry, QString *why = nullptr);

// Tests load the modules from another folder (an empty string restores the folder of
// libkronavia.so).
void setModuleFolder(const QString &folder);

} // namespace plat
