#pragma once
// Opening a link with the desktop's handler. Only http, https and mailto addresses are
// opened: a link from content must never start a program or open a local file.

#include <QString>
#include <functional>

namespace plat {

// True when the address was handed to the desktop; false for other schemes or a failure.
bool openUrl(const QString &address);
// True for the schemes openUrl accepts.
bool isOpenableUrl(const QString &address);
// Tests replace the desktop with a recorder (nullptr restores it).
void setUrlOpener(std::function<bool(const QString &)> opener);

} // namespace plat
