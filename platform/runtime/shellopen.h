#pragma once
// Opening a link with the desktop's handler. Only http, https and mailto addresses are
// opened: a link from content must never start a program or open a local file. The
// program's own output files are opened by a call of their own.

#include <QString>
#include <functional>

namespace plat {

// True when the address was handed to the desktop; false for other schemes or a failure.
bool openUrl(const QString &address);
// True for the schemes openUrl accepts.
bool isOpenableUrl(const QString &address);
// Tests replace the desktop with a recorder (nullptr restores it).
void setUrlOpener(std::function<bool(const QString &)> opener);

// Opens a local file that the program itself has just written (an exported document)
// with the desktop's handler for its type. Never for a path that content names: only
// the program's own output is opened this way. False when nothing opened it.
bool openWrittenFile(const QString &path);
// Tests and the headless runner replace the desktop here too (nullptr restores it).
void setWrittenFileOpener(std::function<bool(const QString &)> opener);

} // namespace plat
